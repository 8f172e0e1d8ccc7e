// SPDX-License-Identifier: GPL-3.0-or-later
#include "fonts.h"

#include <QStringList>

namespace Fonts {

// The Japanese proportional Gothic faces that Linux distributions package.
void installSubstitutions()
{
    static const bool done = [] {
        QFont::insertSubstitutions(kFace, {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
                                           QStringLiteral("Noto Sans CJK JP")});
        return true;
    }();
    (void)done;
}

} // namespace Fonts
