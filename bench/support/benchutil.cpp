// SPDX-License-Identifier: GPL-3.0-or-later
#include "benchutil.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <malloc.h>

namespace Bench {

void defaultToOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

double maximum(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

Memory memoryNow()
{
    Memory m;
    QFile file(QStringLiteral("/proc/self/smaps_rollup"));
    if (!file.open(QIODevice::ReadOnly))
        return m;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        const qint64 kib = parts[1].toLongLong();
        if (parts[0] == "Rss:")
            m.rssKiB = kib;
        else if (parts[0] == "Anonymous:")
            m.anonymousKiB = kib;
        else if (parts[0] == "Private_Dirty:")
            m.privateDirtyKiB = kib;
    }
    return m;
}

qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<qint64>(info.uordblks + info.hblkhd);
}

Sample sample(bool trimHeap)
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    if (trimHeap)
        malloc_trim(0);
    return {memoryNow(), heapInUse()};
}

QString ms(double milliseconds)
{
    const int decimals = milliseconds < 10 ? 2 : 1;
    return QStringLiteral("%1 ms").arg(milliseconds, 0, 'f', decimals);
}

QString mib(double kib)
{
    return QStringLiteral("%1 MiB").arg(kib / 1024.0, 0, 'f', 2);
}

QString kib(qint64 kib)
{
    return QStringLiteral("%1 KiB").arg(kib);
}

void result(const QString& what, const QString& figure, const QString& goal, bool met)
{
    std::printf("result: %s | %s | %s | %s\n", qPrintable(what), qPrintable(figure), qPrintable(goal),
                met ? "met" : "MISSED");
    std::fflush(stdout);
}

void note(const QString& what, const QString& figure)
{
    std::printf("result: %s | %s | — | \n", qPrintable(what), qPrintable(figure));
    std::fflush(stdout);
}

void fail(const QString& why)
{
    std::fprintf(stderr, "broken: %s\n", qPrintable(why));
    std::fflush(stdout);
    std::exit(1);
}

qint64 monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<qint64>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

double option(const QStringList& args, const QString& name, double fallback, double least)
{
    const qsizetype at = args.indexOf(name);
    if (at <= 0 || at + 1 >= args.size())
        return fallback;
    return std::max(least, args[at + 1].toDouble());
}

} // namespace Bench
