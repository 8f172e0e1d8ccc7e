// SPDX-License-Identifier: GPL-3.0-or-later
#include "days.h"

#include <QTest>

#include <cmath>

using namespace Statistics;

namespace {

Game gameOn(const QDate& date, qint32 hundredths)
{
    Game g;
    g.time = hundredths;
    g.date = date;
    return g;
}

// NaN for a gap, which no QCOMPARE of doubles matches: -1 stands for it.
QList<double> withGaps(const std::vector<double>& values)
{
    QList<double> list;
    for (double v : values)
        list << (std::isnan(v) ? -1.0 : v);
    return list;
}

} // namespace

class DaysTest : public QObject {
    Q_OBJECT

private slots:
    void daysWithGapsAndCounts_data();
    void daysWithGapsAndCounts();
    void histogramBins_data();
    void histogramBins();
};

void DaysTest::daysWithGapsAndCounts_data()
{
    QTest::addColumn<QList<QDate>>("dates");
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QList<double>>("best");
    QTest::addColumn<QList<double>>("mean");
    const QDate d(2026, 12, 30);
    QTest::newRow("none") << QList<QDate>{} << QList<int>{} << QDate() << QList<int>{} << QList<double>{}
                          << QList<double>{};
    QTest::newRow("one day") << QList<QDate>{d, d} << QList<int>{4000, 5000} << d << QList<int>{2}
                             << QList<double>{40} << QList<double>{45};
    // Over the new year, with two days without a game between.
    QTest::newRow("gaps") << QList<QDate>{d, d, d.addDays(3), d.addDays(1), d.addDays(3), d.addDays(3)}
                          << QList<int>{4000, 4200, 3900, 5000, 4100, 4300} << d << QList<int>{2, 1, 0, 3}
                          << QList<double>{40, 50, -1, 39} << QList<double>{41, 50, -1, 41};
    QTest::newRow("no date") << QList<QDate>{QDate(), d.addDays(2), QDate(), d} << QList<int>{1000, 4000, 1000, 3000}
                             << d << QList<int>{1, 0, 1} << QList<double>{30, -1, 40} << QList<double>{30, -1, 40};
}

void DaysTest::daysWithGapsAndCounts()
{
    QFETCH(QList<QDate>, dates);
    QFETCH(QList<int>, times);
    QFETCH(QDate, first);
    QFETCH(QList<int>, counts);
    QFETCH(QList<double>, best);
    QFETCH(QList<double>, mean);
    std::vector<Game> games;
    for (int i = 0; i < dates.size(); ++i)
        games.push_back(gameOn(dates[i], times[i]));
    const DaySeries s = daySeries(games);
    QCOMPARE(s.days.size(), size_t(counts.size()));
    for (size_t i = 0; i < s.days.size(); ++i)
        QCOMPARE(s.days[i], first.addDays(static_cast<qint64>(i)));
    QCOMPARE(QList<int>(s.counts.begin(), s.counts.end()), counts);
    QCOMPARE(withGaps(s.best), best);
    QCOMPARE(withGaps(s.mean), mean);
}

void DaysTest::histogramBins_data()
{
    QTest::addColumn<QList<double>>("seconds");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("width");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<int>("left");
    QTest::newRow("none") << QList<double>{} << 0.0 << 1.0 << QList<int>{} << 0;
    // No spread: one bin of a second.
    QTest::newRow("same") << QList<double>{40.3, 40.3, 40.3} << 40.0 << 1.0 << QList<int>{3} << 0;
    // IQR 2 s of 8 games: 2 × 2 / 2 = 2 s.
    QTest::newRow("eight") << QList<double>{40, 41, 41.5, 42, 42.5, 43, 44, 45.9} << 40.0 << 2.0
                           << QList<int>{3, 3, 2} << 0;
    // IQR 1 s of 64 games: 2 / 4 = 0.5 s, the edges on halves.
    QList<double> many;
    for (int i = 0; i < 64; ++i)
        many << 40.25 + (i % 4) * 0.5;
    QTest::newRow("halves") << many << 40.0 << 0.5 << QList<int>{16, 16, 16, 16} << 0;
    // Past the 99th percentile of 200 games: the slowest two are left out.
    QList<double> slow;
    for (int i = 0; i < 198; ++i)
        slow << 40.0 + (i % 2);
    slow << 300 << 400;
    QTest::newRow("slow ones") << slow << 40.0 << 0.5 << QList<int>{99, 0, 99} << 2;
}

void DaysTest::histogramBins()
{
    QFETCH(QList<double>, seconds);
    QFETCH(double, from);
    QFETCH(double, width);
    QFETCH(QList<int>, counts);
    QFETCH(int, left);
    const Histogram h = histogram(std::vector<double>(seconds.begin(), seconds.end()));
    QCOMPARE(h.from, from);
    QCOMPARE(h.width, width);
    QCOMPARE(QList<int>(h.counts.begin(), h.counts.end()), counts);
    QCOMPARE(h.left, left);
}

QTEST_GUILESS_MAIN(DaysTest)
#include "days_test.moc"
