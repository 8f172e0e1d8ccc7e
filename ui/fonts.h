// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

namespace Fonts {

// The face every control asks for.
inline const QString kFace = QStringLiteral("ＭＳ Ｐゴシック");

// Maps the face to the Japanese proportional Gothic faces the platform has
// when it lacks the face itself (fonts_posix.cpp, fonts_win.cpp); must
// run before the first font is resolved. Safe to call more than once.
void installSubstitutions();

QFont font(double pointSize, bool bold);

} // namespace Fonts
