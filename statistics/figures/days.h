// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "statistics.h"

#include <QDate>

#include <vector>

// The chart's series by day and the spread of the play times, for the
// window's other views: made only while one of them is shown.
namespace Statistics {

// Every day from the first game's to the last's, those without a game too:
// their best and mean are NaN, which the chart draws as a gap.
struct DaySeries {
    std::vector<QDate> days;
    std::vector<double> best;  // seconds
    std::vector<double> mean;  // seconds
    std::vector<int> counts;   // games
};

// The games whose date reads; the others are on no day.
DaySeries daySeries(const std::vector<Game>& games);

// Bins of `width` seconds, the first from `from`, over the bulk of the
// times (the 1st to the 99th percentile): the few very slow games would
// flatten the rest into a bin or two.
struct Histogram {
    double from = 0;
    double width = 1;
    std::vector<int> counts;
    int left = 0; // times beyond the bins
};

// A width of 0.1, 0.2 or 0.5 times a power of ten near Freedman and
// Diaconis's 2 IQR / n^(1/3), at least 0.1 s; 1 s when the times do not
// spread.
Histogram histogram(std::vector<double> seconds);

} // namespace Statistics
