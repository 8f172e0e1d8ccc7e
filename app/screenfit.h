// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>

#include <optional>

// At start, the game window at the scale Qt was given (QT_SCALE_FACTOR, the
// screen's own) may not fit the screen: twice the scale on a 1024-pixel
// screen runs it off the bottom. Qt fixes its scale when the application
// is made, so the program makes it again, once, at the largest scale at
// which the window fits.
namespace ScreenFit {

// The window's frame in the application's pixels: the client area of the
// layout and room for a title bar and borders.
QSize frameNeeded();

// The factor to scale everything by so that `frame` fits in `available`
// (both in the same pixels), or nothing when it fits already. Rounded down,
// to two places.
std::optional<double> shrinkToFit(const QSize& frame, const QRect& available);

// QT_SCALE_FACTOR for the application made again, or nothing when the
// window fits the primary screen of the running application, or where the
// platform scales or places windows itself (Wayland) or has no real screen.
std::optional<double> scaleFactorToFit();

} // namespace ScreenFit
