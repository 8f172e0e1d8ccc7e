// SPDX-License-Identifier: GPL-3.0-or-later
#include "fonts.h"

namespace Fonts {

QFont font(double pointSize, bool bold)
{
    QFont f(kFace);
    // The size may be fractional but must be above zero: Qt ignores others, leaving the default
    // size.
    f.setPointSizeF(pointSize);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    return f;
}

} // namespace Fonts
