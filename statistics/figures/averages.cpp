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
    // The average of the window that ends before `end`.
    const auto note = [&a, &times](qint64 value, size_t end) {
        if (end == times.size()) {
            a.bestBefore = a.best;
            a.current = value;
        }
        if (!a.best || value < *a.best) {
            a.best = value;
            a.bestEnd = static_cast<int>(end) - 1;
        }
    };
    qint64 sum = 0;
    for (size_t i = 0; i < static_cast<size_t>(count); ++i)
        sum += times[i];
    if (trim == 1 && count <= 12) {
        // A scan of a dozen times for the best and the worst costs less
        // than keeping them sorted.
        for (size_t end = static_cast<size_t>(count);; ++end) {
            const qint32* window = times.data() + end - static_cast<size_t>(count);
            qint32 low = window[0];
            qint32 high = window[0];
            for (int i = 1; i < count; ++i) {
                low = std::min(low, window[i]);
                high = std::max(high, window[i]);
            }
            note(roundedQuotient(sum - low - high, count - 2), end);
            if (end == times.size())
                break;
            sum += static_cast<qint64>(times[end]) - window[0];
        }
        return a;
    }
    // The window kept sorted as it slides: one insertion and one removal a
    // game, so a history of tens of thousands costs a few milliseconds.
    std::vector<qint32> window(times.begin(), times.begin() + count);
    std::sort(window.begin(), window.end());
    for (size_t end = static_cast<size_t>(count);; ++end) {
        note(trimmedOfSorted(window, sum, trim), end);
        if (end == times.size())
            break;
        const qint32 out = times[end - static_cast<size_t>(count)];
        const qint32 in = times[end];
        // The new time slides from the leaving one's place to its own, as
        // in an insertion sort: a short walk whose branches predict well.
        qint32* const first = window.data();
        qint32* const last = first + count - 1;
        qint32* place = std::lower_bound(first, last + 1, out);
        if (in > out) {
            for (; place != last && place[1] < in; ++place)
                place[0] = place[1];
        } else {
            for (; place != first && place[-1] > in; --place)
                place[0] = place[-1];
        }
        *place = in;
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
    // Only the middle is wanted in order: a partition, not a sort, keeps a
    // full history's figures within a few milliseconds.
    std::vector<qint32> part(times.begin(), times.end());
    const size_t n = part.size();
    const auto middle = part.begin() + static_cast<std::ptrdiff_t>(n / 2);
    std::nth_element(part.begin(), middle, part.end());
    Spread s;
    s.median = *middle;
    if (n % 2 == 0)
        s.median = roundedQuotient(static_cast<qint64>(*std::max_element(part.begin(), middle)) + *middle, 2);
    s.worst = *std::max_element(middle, part.end());
    if (n >= 2) {
        double mean = 0;
        for (qint32 t : times)
            mean += t;
        mean /= static_cast<double>(n);
        double squares = 0;
        for (qint32 t : times)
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
