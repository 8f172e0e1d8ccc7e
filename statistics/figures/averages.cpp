// SPDX-License-Identifier: GPL-3.0-or-later
#include "averages.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Statistics {

namespace {

// a / b to the nearest whole number, halves up; a >= 0, b > 0.
qint64 roundedQuotient(qint64 a, qint64 b)
{
    return (2 * a + b) / (2 * b);
}

// The mean of a sorted window without its `trim` smallest and largest.
qint64 trimmedOfSorted(const std::vector<qint32>& sorted, qint64 sum, int trim)
{
    const auto n = static_cast<int>(sorted.size());
    for (int i = 0; i < trim; ++i)
        sum -= static_cast<qint64>(sorted[static_cast<size_t>(i)]) + sorted[static_cast<size_t>(n - 1 - i)];
    return roundedQuotient(sum, n - 2 * trim);
}

} // namespace

int trimmedPerSide(int count)
{
    if (count <= 12)
        return 1;
    return (count + 19) / 20;
}

qint64 trimmedAverage(std::span<const qint32> times)
{
    std::vector<qint32> sorted(times.begin(), times.end());
    std::sort(sorted.begin(), sorted.end());
    qint64 sum = 0;
    for (qint32 t : sorted)
        sum += t;
    return trimmedOfSorted(sorted, sum, trimmedPerSide(static_cast<int>(sorted.size())));
}

Averages averagesOf(std::span<const qint32> times, int count)
{
    Averages a;
    if (count < 3 || times.size() < static_cast<size_t>(count))
        return a;
    const int trim = trimmedPerSide(count);
    // The window kept sorted as it slides: one insertion and one removal a
    // game, so a history of tens of thousands costs a few milliseconds.
    std::vector<qint32> window(times.begin(), times.begin() + count);
    std::sort(window.begin(), window.end());
    qint64 sum = 0;
    for (qint32 t : window)
        sum += t;
    for (size_t end = static_cast<size_t>(count);; ++end) {
        const qint64 value = trimmedOfSorted(window, sum, trim);
        if (end == times.size()) {
            a.bestBefore = a.best;
            a.current = value;
        }
        if (!a.best || value < *a.best) {
            a.best = value;
            a.bestEnd = static_cast<int>(end) - 1;
        }
        if (end == times.size())
            break;
        const qint32 out = times[end - static_cast<size_t>(count)];
        const qint32 in = times[end];
        window.erase(std::lower_bound(window.begin(), window.end(), out));
        window.insert(std::upper_bound(window.begin(), window.end(), in), in);
        sum += static_cast<qint64>(in) - out;
    }
    return a;
}

std::vector<NewBest> newBests(std::span<const qint32> times, std::span<const int> counts)
{
    std::vector<NewBest> bests;
    if (times.size() < 2)
        return bests;
    const qint32 last = times.back();
    const qint32 before = *std::min_element(times.begin(), times.end() - 1);
    if (last < before)
        bests.push_back({1, last, before});
    for (int count : counts) {
        const Averages a = averagesOf(times, count);
        if (a.current && a.bestBefore && *a.current < *a.bestBefore)
            bests.push_back({count, *a.current, *a.bestBefore});
    }
    return bests;
}

std::optional<Spread> spreadOf(std::span<const qint32> times)
{
    if (times.empty())
        return std::nullopt;
    std::vector<qint32> sorted(times.begin(), times.end());
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    Spread s;
    s.median = n % 2 == 1 ? sorted[n / 2]
                          : roundedQuotient(static_cast<qint64>(sorted[n / 2 - 1]) + sorted[n / 2], 2);
    s.worst = sorted.back();
    if (n >= 2) {
        double mean = 0;
        for (qint32 t : sorted)
            mean += t;
        mean /= static_cast<double>(n);
        double squares = 0;
        for (qint32 t : sorted)
            squares += (t - mean) * (t - mean);
        s.deviation = std::sqrt(squares / static_cast<double>(n - 1));
    }
    return s;
}

std::optional<double> percentileOf(std::span<const qint32> times, qint32 time)
{
    if (times.empty())
        return std::nullopt;
    const auto slowerOrEqual = std::count_if(times.begin(), times.end(), [time](qint32 t) { return t >= time; });
    return 100.0 * static_cast<double>(slowerOrEqual) / static_cast<double>(times.size());
}

} // namespace Statistics
