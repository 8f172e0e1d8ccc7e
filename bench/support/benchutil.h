// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

// What every benchmark shares: statistics, memory figures and the one-line
// results that ./benchmark gathers into its table.
namespace Bench {

// Benchmarks draw offscreen unless a platform is chosen (with-xvfb picks xcb).
// Call before the application object is made.
void defaultToOffscreen();

double median(std::vector<double> values);

// Nearest-rank percentile, p from 0 to 100.
double percentile(std::vector<double> values, double p);

double maximum(const std::vector<double>& values);

// The process's memory as the kernel counts it, from /proc/self/smaps_rollup.
struct Memory {
    qint64 rssKiB = -1;
    qint64 anonymousKiB = -1;
    qint64 privateDirtyKiB = -1;
};
Memory memoryNow();

// Bytes handed out by malloc and not yet freed: exact, unlike page counts.
qint64 heapInUse();

// Both, once pending events are handled. With `trimHeap`, malloc gives its
// free pages back to the system first, so that page counts compare.
struct Sample {
    Memory memory;
    qint64 heap = 0;
};
Sample sample(bool trimHeap = false);

// "12.3 ms", "0.84 ms", "1.23 MiB"...
QString ms(double milliseconds);
QString mib(double kib);
QString kib(qint64 kib);

// A figure against its goal, as a line ./benchmark puts in its summary:
// "result: what | figure | goal | met" (or "MISSED").
void result(const QString& what, const QString& figure, const QString& goal, bool met);

// A figure without a goal, for the summary too.
void note(const QString& what, const QString& figure);

// Something broke: says what and ends the program with status 1.
[[noreturn]] void fail(const QString& why);

// The number after `name` on the command line, at least `least`; `fallback` without it.
double option(const QStringList& args, const QString& name, double fallback, double least);

// How long f() takes, in milliseconds.
template <typename F>
double timedMs(F&& f)
{
    QElapsedTimer timer;
    timer.start();
    f();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Monotonic nanoseconds, comparable between processes on one machine.
qint64 monotonicNs();

} // namespace Bench
