// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <optional>
#include <span>
#include <vector>

// Averages of consecutive games and the spread of a run of play times, in
// hundredths of a second. Averages of up to 12 games drop the best and the
// worst; longer ones drop 5 % of the games from each end, rounded up (3 of 50,
// 5 of 100), as speed timers count them.
namespace Statistics {

// How many times an average of `count` games drops from each end.
int trimmedPerSide(int count);

// The trimmed mean of `times` to the nearest hundredth, halves up; at least
// 3 times.
qint64 trimmedAverage(std::span<const qint32> times);

// Every average of `count` consecutive times, from the first full one on.
struct Averages {
    std::optional<qint64> current;       // of the last `count` times
    std::optional<qint64> best;          // the smallest of all
    std::optional<qint64> bestBefore;    // the smallest but the last: what the last one beat
    int bestEnd = -1;                    // the index of the last time of the best, the earliest of equals
};
Averages averagesOf(std::span<const qint32> times, int count);
// The average of every `count` consecutive times in order, from the first
// full one on; none when there are fewer times or count is below 3.
std::vector<qint64> everyAverage(std::span<const qint32> times, int count);

// A best that the last of `times` set: a single time (count 1) or an
// average of `count`, with the best it beat. Only a best that beat one
// counts: the first average of a length is no new best.
struct NewBest {
    int count = 1;
    qint64 value = 0;
    qint64 previous = 0;
};
// Of a single and of the averages of `counts`, in that order.
std::vector<NewBest> newBests(std::span<const qint32> times, std::span<const int> counts);

// Sorted statistics of a run of times, empty when there are none.
struct Spread {
    qint64 median = 0;                    // the middle time, or the mean of the two middle ones (halves up)
    qint32 worst = 0;
    std::optional<double> deviation;      // of the sample (n - 1), in hundredths; needs two times
};
std::optional<Spread> spreadOf(std::span<const qint32> times);
// The same, with `times` reordered in place of a copy.
std::optional<Spread> spreadReordering(std::span<qint32> times);

// The share of `times` that `time` is at least as fast as, in percent (100
// for the fastest of all); nothing without times.
std::optional<double> percentileOf(std::span<const qint32> times, qint32 time);

} // namespace Statistics
