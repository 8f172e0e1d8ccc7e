// SPDX-License-Identifier: GPL-3.0-or-later
#include "fonts.h"

#include <QStringList>

namespace Fonts {

// Japanese Windows has the face under its Japanese name. Other languages'
// Windows list it as "MS PGothic"; failing that, the Japanese UI faces that
// every Windows 10 and 11 carries (Yu Gothic UI, Meiryo UI, MS UI Gothic),
// and last the IPA faces Wine finds through fontconfig on Linux.
void installSubstitutions()
{
    static const bool done = [] {
        QFont::insertSubstitutions(kFace, {QStringLiteral("MS PGothic"), QStringLiteral("Yu Gothic UI"),
                                           QStringLiteral("Meiryo UI"), QStringLiteral("MS UI Gothic"),
                                           QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック")});
        return true;
    }();
    (void)done;
}

} // namespace Fonts
