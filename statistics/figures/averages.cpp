// SPDX-License-Identifier: GPL-3.0-or-later
#include "averages.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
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

namespace {

// The few times of a window that come first by `Before` (the smallest or the
// largest), sorted: at least `trim` of them and a reserve of more, so that a
// time leaving from among them seldom has the window read again.
template <typename Before>
class Extremes {
public:
    explicit Extremes(int trim) : m_trim(static_cast<size_t>(trim)), m_most(2 * m_trim), m_kept(m_most + 1) {}

    void rescan(const qint32* window, int count)
    {
        m_size = 0;
        for (int i = 0; i < count; ++i) {
            if (m_size < m_most || Before{}(window[i], m_kept[m_size - 1]))
                insert(window[i]);
        }
        m_sum = 0;
        for (size_t i = 0; i < m_trim; ++i)
            m_sum += m_kept[i];
    }
    // The window slid: `out` left, `in` came; `window` is the new one.
    void slide(qint32 out, qint32 in, const qint32* window, int count)
    {
        // Those kept are the first of the window by Before, equals in any order.
        if (!Before{}(m_kept[m_size - 1], out)) {
            size_t i = 0;
            while (m_kept[i] != out)
                ++i;
            if (m_size <= m_trim) {
                rescan(window, count);
                return;
            }
            if (i < m_trim)
                m_sum += static_cast<qint64>(m_kept[m_trim]) - out;
            for (--m_size; i < m_size; ++i)
                m_kept[i] = m_kept[i + 1];
        }
        if (!Before{}(m_kept[m_size - 1], in)) {
            if (Before{}(in, m_kept[m_trim - 1]))
                m_sum += static_cast<qint64>(in) - m_kept[m_trim - 1];
            insert(in);
        }
    }
    // The sum of the first `trim`.
    qint64 sum() const { return m_sum; }

private:
    void insert(qint32 time)
    {
        size_t i = m_size;
        for (; i > 0 && Before{}(time, m_kept[i - 1]); --i)
            m_kept[i] = m_kept[i - 1];
        m_kept[i] = time;
        if (m_size < m_most)
            ++m_size;
    }

    size_t m_trim;
    size_t m_most;
    std::vector<qint32> m_kept; // the first m_size of them, one spare for an insertion
    size_t m_size = 0;
    qint64 m_sum = 0; // of the first m_trim
};

// Calls note(sum, end) for every window of `count` times with the sum of
// the times its average keeps, `end` one past its last; count at least 3 and
// at most the times.
template <typename Note>
void eachKeptSum(std::span<const qint32> times, int count, Note&& note)
{
    const int trim = trimmedPerSide(count);
    qint64 sum = 0;
    for (size_t i = 0; i < static_cast<size_t>(count); ++i)
        sum += times[i];
    if (trim == 1 && count <= 12) {
        // A scan of a dozen times for the best and the worst costs less
        // than keeping them.
        for (size_t end = static_cast<size_t>(count);; ++end) {
            const qint32* window = times.data() + end - static_cast<size_t>(count);
            qint32 low = window[0];
            qint32 high = window[0];
            for (int i = 1; i < count; ++i) {
                low = std::min(low, window[i]);
                high = std::max(high, window[i]);
            }
            note(sum - low - high, end);
            if (end == times.size())
                break;
            sum += static_cast<qint64>(times[end]) - window[0];
        }
        return;
    }
    // Only the few smallest and largest of the window matter, not its order.
    Extremes<std::less<>> smallest(trim);
    Extremes<std::greater<>> largest(trim);
    smallest.rescan(times.data(), count);
    largest.rescan(times.data(), count);
    for (size_t end = static_cast<size_t>(count);; ++end) {
        note(sum - smallest.sum() - largest.sum(), end);
        if (end == times.size())
            break;
        const qint32 out = times[end - static_cast<size_t>(count)];
        const qint32 in = times[end];
        const qint32* window = times.data() + end + 1 - static_cast<size_t>(count);
        smallest.slide(out, in, window, count);
        largest.slide(out, in, window, count);
        sum += static_cast<qint64>(in) - out;
    }
}

} // namespace

Averages averagesOf(std::span<const qint32> times, int count)
{
    Averages a;
    if (count < 3 || times.size() < static_cast<size_t>(count))
        return a;
    const qint64 kept = count - 2 * trimmedPerSide(count);
    // An average is below the best when 2 * sum + kept < 2 * kept * best:
    // no division but for a new best.
    qint64 bestBound = std::numeric_limits<qint64>::max();
    eachKeptSum(times, count, [&](qint64 sum, size_t end) {
        if (end == times.size()) {
            a.bestBefore = a.best;
            a.current = roundedQuotient(sum, kept);
        }
        if (2 * sum + kept < bestBound) {
            a.best = roundedQuotient(sum, kept);
            a.bestEnd = static_cast<int>(end) - 1;
            bestBound = 2 * kept * *a.best;
        }
    });
    return a;
}

std::vector<qint64> everyAverage(std::span<const qint32> times, int count)
{
    std::vector<qint64> averages;
    if (count < 3 || times.size() < static_cast<size_t>(count))
        return averages;
    averages.reserve(times.size() - static_cast<size_t>(count) + 1);
    const qint64 kept = count - 2 * trimmedPerSide(count);
    eachKeptSum(times, count, [&averages, kept](qint64 sum, size_t) { averages.push_back(roundedQuotient(sum, kept)); });
    return averages;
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
    std::vector<qint32> part(times.begin(), times.end());
    return spreadReordering(part);
}

std::optional<Spread> spreadReordering(std::span<qint32> times)
{
    if (times.empty())
        return std::nullopt;
    const size_t n = times.size();
    Spread s;
    // The deviation before the partition: the sums in the games' order.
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
    // Only the middle is wanted in order: a partition, not a sort, keeps a
    // full history's figures within a few milliseconds.
    const auto middle = times.begin() + static_cast<std::ptrdiff_t>(n / 2);
    std::nth_element(times.begin(), middle, times.end());
    s.median = *middle;
    if (n % 2 == 0)
        s.median = roundedQuotient(static_cast<qint64>(*std::max_element(times.begin(), middle)) + *middle, 2);
    s.worst = *std::max_element(middle, times.end());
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
