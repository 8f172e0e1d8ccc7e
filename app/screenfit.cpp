// SPDX-License-Identifier: GPL-3.0-or-later
#include "screenfit.h"

#include "layout.h"
#include "twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace ScreenFit {

namespace {

// A title bar and borders of the usual size, at scale 1.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 40;

} // namespace

QSize frameNeeded()
{
    return QSize(Twips::toPixels(Layout::kClientWidth) + kFrameWidth,
                 Twips::toPixels(Layout::kClientHeight) + kFrameHeight);
}

std::optional<double> shrinkToFit(const QSize& frame, const QRect& available)
{
    if (frame.isEmpty() || available.isEmpty())
        return std::nullopt;
    const double factor = std::min(double(available.width()) / frame.width(),
                                   double(available.height()) / frame.height());
    if (factor >= 1.0)
        return std::nullopt;
    return std::floor(factor * 100.0) / 100.0;
}

std::optional<double> scaleFactorToFit()
{
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && platform != QLatin1String("windows"))
        return std::nullopt;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    const std::optional<double> factor = shrinkToFit(frameNeeded(), screen->availableGeometry());
    if (!factor || *factor <= 0.0)
        return std::nullopt;
    bool given = false;
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&given);
    return (given && scale > 0.0 ? scale : 1.0) * *factor;
}

} // namespace ScreenFit
