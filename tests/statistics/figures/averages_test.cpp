// SPDX-License-Identifier: GPL-3.0-or-later
#include "averages.h"

#include <QTest>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <vector>

using namespace Statistics;

namespace {

using Times = std::vector<qint32>;

// The plain way, each window sorted on its own: what the sliding one must match.
qint64 slowAverage(const Times& times, size_t from, int count)
{
    Times w(times.begin() + static_cast<qsizetype>(from), times.begin() + static_cast<qsizetype>(from) + count);
    std::sort(w.begin(), w.end());
    const int trim = trimmedPerSide(count);
    const qint64 sum = std::accumulate(w.begin() + trim, w.end() - trim, qint64{0});
    const qint64 n = count - 2 * trim;
    return (2 * sum + n) / (2 * n);
}

} // namespace

class AveragesTest : public QObject {
    Q_OBJECT

private slots:
    void trimmed_data();
    void trimmed();
    void sliding_data();
    void sliding();
    void everyWindow_data();
    void everyWindow();
    void bestBefore();
    void newBests_data();
    void newBests();
    void spread_data();
    void spread();
    void percentile();
};

void AveragesTest::trimmed_data()
{
    QTest::addColumn<Times>("times");
    QTest::addColumn<int>("perSide");
    QTest::addColumn<qint64>("average");

    QTest::newRow("of 5: best and worst go") << Times{500, 100, 300, 900, 200} << 1 << qint64{333};
    QTest::newRow("of 5: halves round up") << Times{100, 100, 101, 102, 200} << 1 << qint64{101};
    QTest::newRow("of 12: one a side") << Times{1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 99} << 1 << qint64{2};
    Times fifty(50, 1000);
    fifty[0] = fifty[1] = fifty[2] = 1;        // three fast ones dropped...
    fifty[47] = fifty[48] = fifty[49] = 90000; // ...and three slow ones
    QTest::newRow("of 50: three a side") << fifty << 3 << qint64{1000};
    Times hundred(100, 2000);
    for (int i = 0; i < 5; ++i)
        hundred[static_cast<size_t>(i)] = 10, hundred[static_cast<size_t>(99 - i)] = 99999;
    QTest::newRow("of 100: five a side") << hundred << 5 << qint64{2000};
}

void AveragesTest::trimmed()
{
    QFETCH(Times, times);
    QFETCH(int, perSide);
    QFETCH(qint64, average);
    QCOMPARE(trimmedPerSide(static_cast<int>(times.size())), perSide);
    QCOMPARE(trimmedAverage(times), average);
}

void AveragesTest::sliding_data()
{
    QTest::addColumn<int>("count");
    // Up to 12 the window is scanned, beyond it kept sorted.
    for (int count : {3, 5, 12, 13, 21, 50, 100})
        QTest::newRow(qPrintable(QStringLiteral("of %1").arg(count))) << count;
}

// Against every window sorted apart, over times with many equal values.
void AveragesTest::sliding()
{
    QFETCH(int, count);
    Times times;
    quint32 x = 12345;
    for (int i = 0; i < 1000; ++i) {
        x = x * 1103515245u + 12345u;
        times.push_back(static_cast<qint32>(2000 + (x >> 16) % 300));
    }
    const Averages a = averagesOf(times, count);
    qint64 best = std::numeric_limits<qint64>::max();
    int bestEnd = -1;
    for (size_t from = 0; from + static_cast<size_t>(count) <= times.size(); ++from) {
        const qint64 v = slowAverage(times, from, count);
        if (v < best)
            best = v, bestEnd = static_cast<int>(from) + count - 1;
    }
    QCOMPARE(a.current, slowAverage(times, times.size() - static_cast<size_t>(count), count));
    QCOMPARE(a.best, best);
    QCOMPARE(a.bestEnd, bestEnd);
    QVERIFY(!averagesOf(Times(static_cast<size_t>(count - 1), 100), count).current);
}

void AveragesTest::everyWindow_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<Times>("times");
    Times ties, few, rising, falling, same, swings;
    quint32 x = 777;
    for (int i = 0; i < 600; ++i) {
        x = x * 1103515245u + 12345u;
        ties.push_back(static_cast<qint32>(2000 + (x >> 16) % 300));
        few.push_back(static_cast<qint32>((x >> 16) % 3));
        rising.push_back(1000 + i);
        falling.push_back(9000 - 2 * i);
        same.push_back(4200);
        // Long runs up and down, so the fastest and the slowest keep leaving.
        swings.push_back(3000 + (i / 150 % 2 == 0 ? i % 150 : 150 - i % 150) * 7 + static_cast<qint32>((x >> 16) % 5));
    }
    const std::pair<const char*, Times> runs[] = {{"ties", ties},       {"three values", few}, {"rising", rising},
                                                  {"falling", falling}, {"all equal", same},   {"swings", swings}};
    for (int count : {3, 5, 12, 13, 50, 100, 250}) {
        for (const auto& [name, times] : runs)
            QTest::newRow(qPrintable(QStringLiteral("%1 of %2").arg(QLatin1StringView(name)).arg(count))) << count << times;
    }
}

// Each window's average, in order, as that window sorted apart gives it.
void AveragesTest::everyWindow()
{
    QFETCH(int, count);
    QFETCH(Times, times);
    const std::vector<qint64> averages = everyAverage(times, count);
    QCOMPARE(averages.size(), times.size() - static_cast<size_t>(count) + 1);
    for (size_t from = 0; from < averages.size(); ++from)
        QCOMPARE(averages[from], slowAverage(times, from, count));
    QVERIFY(everyAverage(Times(static_cast<size_t>(count - 1), 100), count).empty());
    QVERIFY(everyAverage(times, 2).empty());
}

// The last average that sets a best names the best it beat; one that does
// not leaves the best as it was.
void AveragesTest::bestBefore()
{
    const Averages beaten = averagesOf(Times{900, 900, 900, 900, 900, 100, 100, 100}, 5);
    // 900, 900, 633, then 367.
    QCOMPARE(beaten.bestBefore, qint64{633});
    QCOMPARE(beaten.best, qint64{367});
    QCOMPARE(beaten.current, beaten.best);
    const Averages kept = averagesOf(Times{100, 100, 100, 100, 100, 900}, 5);
    QCOMPARE(kept.bestBefore, qint64{100});
    QCOMPARE(kept.best, qint64{100});
    QCOMPARE(kept.bestEnd, 4);
    QVERIFY(!averagesOf(Times{1, 2, 3, 4, 5}, 5).bestBefore);
}

void AveragesTest::newBests_data()
{
    QTest::addColumn<Times>("times");
    QTest::addColumn<QString>("bests"); // count:value:previous ...

    QTest::newRow("first game") << Times{500} << QString();
    QTest::newRow("a single beaten") << Times{500, 400} << QStringLiteral("1:400:500");
    QTest::newRow("a single tied is no best") << Times{500, 500} << QString();
    QTest::newRow("the first average is no best") << Times{500, 500, 500, 500, 100} << QStringLiteral("1:100:500");
    QTest::newRow("single and average of 5")
        << Times{500, 500, 500, 500, 500, 300, 200} << QStringLiteral("1:200:300 5:433:500");
    QTest::newRow("an average without a single")
        << Times{100, 900, 900, 900, 900, 200, 200} << QStringLiteral("5:667:900");
}

void AveragesTest::newBests()
{
    QFETCH(Times, times);
    QFETCH(QString, bests);
    const int counts[] = {5, 12};
    QStringList found;
    for (const NewBest& b : Statistics::newBests(times, counts))
        found << QStringLiteral("%1:%2:%3").arg(b.count).arg(b.value).arg(b.previous);
    QCOMPARE(found.join(u' '), bests);
}

void AveragesTest::spread_data()
{
    QTest::addColumn<Times>("times");
    QTest::addColumn<qint64>("median");
    QTest::addColumn<qint32>("worst");
    QTest::addColumn<double>("deviation"); // -1: none

    QTest::newRow("one game") << Times{700} << qint64{700} << 700 << -1.0;
    QTest::newRow("odd count") << Times{300, 100, 200} << qint64{200} << 300 << 100.0;
    QTest::newRow("even count: halves up") << Times{100, 200, 201, 900} << qint64{201} << 900 << 369.55;
    QTest::newRow("all equal") << Times{50, 50} << qint64{50} << 50 << 0.0;
    QTest::newRow("even count, in no order") << Times{900, 201, 100, 200} << qint64{201} << 900 << 369.55;
    QTest::newRow("even count, ties in the middle") << Times{7, 3, 3, 3, 1, 3} << qint64{3} << 7 << 1.97;
}

void AveragesTest::spread()
{
    QFETCH(Times, times);
    QFETCH(qint64, median);
    QFETCH(qint32, worst);
    QFETCH(double, deviation);
    const auto s = spreadOf(times);
    QVERIFY(s);
    QCOMPARE(s->median, median);
    QCOMPARE(s->worst, worst);
    if (deviation < 0)
        QVERIFY(!s->deviation);
    else
        QVERIFY2(s->deviation && std::abs(*s->deviation - deviation) < 0.01, qPrintable(QString::number(*s->deviation)));
    QVERIFY(!spreadOf({}));
    // In place, the same figures to the last bit.
    Times reordered = times;
    const auto r = spreadReordering(reordered);
    QVERIFY(r);
    QCOMPARE(r->median, s->median);
    QCOMPARE(r->worst, s->worst);
    QCOMPARE(r->deviation.has_value(), s->deviation.has_value());
    if (s->deviation)
        QCOMPARE(std::memcmp(&*r->deviation, &*s->deviation, sizeof(double)), 0);
    std::sort(reordered.begin(), reordered.end());
    Times sorted = times;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(reordered, sorted);
    QVERIFY(!spreadReordering({}));
}

void AveragesTest::percentile()
{
    const Times times{100, 200, 300, 400};
    QCOMPARE(percentileOf(times, 100), 100.0);
    QCOMPARE(percentileOf(times, 300), 50.0);
    QCOMPARE(percentileOf(times, 500), 0.0);
    QVERIFY(!percentileOf({}, 100));
}

QTEST_APPLESS_MAIN(AveragesTest)
#include "averages_test.moc"
