// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

#include <cmath>

// The window is laid out in twips (1/1440 inch; 15 make one pixel at 96 dpi).
// Every length goes through here, rounded to the nearest pixel, so that edges
// that meet in twips meet in pixels too.
namespace Twips {

inline constexpr int kPerPixel = 15;

inline int toPixels(int twips)
{
    return static_cast<int>(std::lround(static_cast<double>(twips) / kPerPixel));
}

inline QRect toPixels(int left, int top, int width, int height)
{
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

} // namespace Twips
