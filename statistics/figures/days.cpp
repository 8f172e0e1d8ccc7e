// SPDX-License-Identifier: GPL-3.0-or-later
#include "days.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Statistics {

DaySeries daySeries(const std::vector<Game>& games)
{
    DaySeries s;
    QDate first, last;
    for (const Game& g : games) {
        if (g.date.isValid()) {
            first = first.isValid() ? std::min(first, g.date) : g.date;
            last = last.isValid() ? std::max(last, g.date) : g.date;
        }
    }
    if (!first.isValid())
        return s;
    const auto count = static_cast<size_t>(first.daysTo(last) + 1);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    s.days.reserve(count);
    for (size_t i = 0; i < count; ++i)
        s.days.push_back(first.addDays(static_cast<qint64>(i)));
    s.best.assign(count, nan);
    s.mean.assign(count, nan);
    s.counts.assign(count, 0);
    std::vector<qint64> sums(count, 0);
    std::vector<qint32> bests(count, 0);
    for (const Game& g : games) {
        if (!g.date.isValid())
            continue;
        const auto i = static_cast<size_t>(first.daysTo(g.date));
        bests[i] = s.counts[i] == 0 ? g.time : std::min(bests[i], g.time);
        sums[i] += g.time;
        ++s.counts[i];
    }
    for (size_t i = 0; i < count; ++i) {
        if (s.counts[i] > 0) {
            s.best[i] = bests[i] / 100.0;
            s.mean[i] = static_cast<double>(sums[i]) / s.counts[i] / 100.0;
        }
    }
    return s;
}

namespace {

// The value of the nearest rank of a share of the sorted values.
double rankOf(const std::vector<double>& sorted, double share)
{
    const auto rank = static_cast<std::ptrdiff_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[static_cast<size_t>(std::max<std::ptrdiff_t>(rank - 1, 0))];
}

// The next of 0.1, 0.2, 0.5, 1, 2, 5... from `width` up.
double roundWidth(double width)
{
    double step = 0.1;
    for (;;) {
        for (double m : {1.0, 2.0, 5.0}) {
            if (step * m >= width - 1e-9)
                return step * m;
        }
        step *= 10;
    }
}

} // namespace

Histogram histogram(std::vector<double> seconds)
{
    Histogram h;
    if (seconds.empty())
        return h;
    std::sort(seconds.begin(), seconds.end());
    const double low = rankOf(seconds, 0.01);
    const double high = rankOf(seconds, 0.99);
    const double iqr = rankOf(seconds, 0.75) - rankOf(seconds, 0.25);
    const double n = static_cast<double>(seconds.size());
    double width = iqr > 0 ? roundWidth(2 * iqr / std::cbrt(n)) : 1.0;
    // A bar a few pixels wide at the least.
    constexpr double kMostBins = 200;
    while ((high - low) / width > kMostBins)
        width = roundWidth(width * 1.5);
    h.width = width;
    // Edges on whole multiples of the width: 0.5 s bins read 40.0, 40.5...
    h.from = std::floor(low / width + 1e-9) * width;
    const auto bins = static_cast<size_t>(std::floor((high - h.from) / width + 1e-9)) + 1;
    h.counts.assign(bins, 0);
    for (double s : seconds) {
        const double at = std::floor((s - h.from) / width + 1e-9);
        if (s < low || s > high || at < 0 || at >= static_cast<double>(bins))
            ++h.left;
        else
            ++h.counts[static_cast<size_t>(at)];
    }
    return h;
}

} // namespace Statistics
