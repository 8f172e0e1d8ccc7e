// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <algorithm>

// Where the window's frame goes so that the whole window, frame included, is
// centred on the screen's available area. A window taller or wider than the
// area keeps its top-left corner, and so its title bar, on the screen.
inline QPoint centredFrameOrigin(const QRect& available, const QSize& frame)
{
    const int left = available.left() + (available.width() - frame.width()) / 2;
    const int top = available.top() + (available.height() - frame.height()) / 2;
    return QPoint(std::max(left, available.left()), std::max(top, available.top()));
}
