// SPDX-License-Identifier: GPL-3.0-or-later
// The player's figures against hand-made histories. A game is one short
// line: "play-time misses hint erase date", a mark written "○" or "-".
#include "statistics.h"
#include "averages.h"

#include <QTest>

#include <cmath>

using namespace Statistics;

namespace {

const QDate kToday(2026, 12, 25);

std::vector<Game> gamesOf(const QStringList& lines, int* unreadable = nullptr)
{
    std::vector<Game> games;
    int row = 0;
    for (const QString& line : lines) {
        const QStringList f = line.split(u' ');
        const QString mark = QStringLiteral("○");
        const auto game = readGame(++row, f.value(4, QStringLiteral("2026/12/1")), f.value(1, QStringLiteral("0")),
                                   f.value(0), QStringLiteral("0.73秒"), f.value(2) == mark ? mark : QString(),
                                   f.value(3) == mark ? mark : QString());
        if (game)
            games.push_back(*game);
        else if (unreadable)
            ++*unreadable;
    }
    return games;
}

// The value shown beside a figure's label.
QString shown(const Figures& f, const QString& label)
{
    for (const auto& [l, value] : figureTexts(f)) {
        if (l == label)
            return value;
    }
    return QStringLiteral("no figure %1").arg(label);
}

// Whole seconds from `first` to `last`, one game each, up or down.
QStringList seconds(int first, int last)
{
    QStringList lines;
    const int step = first <= last ? 1 : -1;
    for (int s = first;; s += step) {
        lines << playTimeText(s * 100);
        if (s == last)
            break;
    }
    return lines;
}

QString text(const std::optional<qint64>& hundredths)
{
    return hundredths ? playTimeText(*hundredths) : QStringLiteral("—");
}

} // namespace

class StatisticsTest : public QObject
{
    Q_OBJECT

private slots:
    void averages_data()
    {
        QTest::addColumn<QStringList>("games");
        QTest::addColumn<QString>("currentOf5");
        QTest::addColumn<QString>("bestOf5");
        QTest::addColumn<QString>("currentOf12");
        QTest::addColumn<QString>("bestOf12");
        QTest::addColumn<QString>("best");
        QTest::addColumn<QString>("mean");
        QTest::addColumn<QDate>("bestDate");

        const QDate day(2026, 12, 1); // gamesOf's date when a line gives none

        QTest::newRow("no games") << QStringList() << "—" << "—" << "—" << "—" << "—" << "—" << QDate();
        QTest::newRow("four: fewer than 5")
            << QStringList({"0:30:00", "0:40:00", "0:35:00", "0:50:00"}) << "—" << "—" << "—" << "—" << "0:30:00" << "0:38:75"
            << day;
        QTest::newRow("exactly 5: the best and the worst dropped")
            << QStringList({"0:30:00", "0:40:00", "0:35:00", "0:50:00", "0:20:00"}) << "0:35:00" << "0:35:00" << "—" << "—"
            << "0:20:00" << "0:35:00" << day;
        QTest::newRow("5 with ties at both ends: one of each dropped")
            << QStringList({"0:20:00", "0:40:00", "0:30:00", "0:20:00", "0:40:00"}) << "0:30:00" << "0:30:00" << "—" << "—"
            << "0:20:00" << "0:30:00" << day;
        QTest::newRow("5 all equal") << QStringList({"1:02:03", "1:02:03", "1:02:03", "1:02:03", "1:02:03"}) << "1:02:03"
                                     << "1:02:03" << "—" << "—" << "1:02:03" << "1:02:03" << day;
        QTest::newRow("6: the current is the last 5, the best the earlier")
            << QStringList({"0:10:00", "0:10:00", "0:10:00", "0:10:00", "0:10:00", "0:40:00"}) << "0:10:00" << "0:10:00"
            << "—" << "—" << "0:10:00" << "0:15:00" << day;
        QTest::newRow("6: getting faster")
            << QStringList({"0:50:00", "0:40:00", "0:40:00", "0:40:00", "0:40:00", "0:10:00"}) << "0:40:00" << "0:40:00"
            << "—" << "—" << "0:10:00" << "0:36:67" << day;
        QTest::newRow("exactly 12: 1 to 12 seconds, 2 to 11 averaged")
            << QStringList({"0:01:00", "0:02:00", "0:03:00", "0:04:00", "0:05:00", "0:06:00", "0:07:00", "0:08:00",
                      "0:09:00", "0:10:00", "0:11:00", "0:12:00"})
            << "0:10:00" << "0:03:00" << "0:06:50" << "0:06:50" << "0:01:00" << "0:06:50" << day;
        QTest::newRow("12: a half hundredth rounds up")
            << QStringList({"0:00:00", "0:00:01", "0:00:01", "0:00:01", "0:00:01", "0:00:01", "0:00:00", "0:00:00",
                      "0:00:00", "0:00:00", "0:00:00", "0:00:09"})
            << "0:00:00" << "0:00:00" << "0:00:01" << "0:00:01" << "0:00:00" << "0:00:01" << day;
        QTest::newRow("13: the best 12 are the first")
            << QStringList({"0:20:00", "0:20:00", "0:20:00", "0:20:00", "0:20:00", "0:20:00", "0:20:00", "0:20:00",
                      "0:20:00", "0:20:00", "0:20:00", "0:20:00", "2:00:00"})
            << "0:20:00" << "0:20:00" << "0:20:00" << "0:20:00" << "0:20:00" << "0:27:69" << day;
        QTest::newRow("the clock's limit and the least time")
            << QStringList({"255:59:99", "0:00:00", "255:59:99", "0:00:00", "255:59:99"}) << "170:39:99" << "170:39:99"
            << "—" << "—" << "0:00:00" << "153:35:99" << day;
        QTest::newRow("a best tied: the earlier game keeps its date")
            << QStringList({"0:30:00 0 - - 2026/12/20", "0:25:00 0 - - 2026/12/21", "0:40:00 0 - - 2026/12/22",
                            "0:25:00 0 - - 2026/12/23"})
            << "—" << "—" << "—" << "—" << "0:25:00" << "0:30:00" << QDate(2026, 12, 21);
    }

    void averages()
    {
        QFETCH(QStringList, games);
        QFETCH(QString, currentOf5);
        QFETCH(QString, bestOf5);
        QFETCH(QString, currentOf12);
        QFETCH(QString, bestOf12);
        QFETCH(QString, best);
        QFETCH(QString, mean);
        QFETCH(QDate, bestDate);
        const Figures f = figures(gamesOf(games), Group::All, kToday);
        QCOMPARE(f.games, games.size());
        QCOMPARE(text(f.currentOf5), currentOf5);
        QCOMPARE(text(f.bestOf5), bestOf5);
        QCOMPARE(text(f.currentOf12), currentOf12);
        QCOMPARE(text(f.bestOf12), bestOf12);
        QCOMPARE(text(f.best), best);
        QCOMPARE(text(f.meanTime), mean);
        QCOMPARE(f.bestDate, bestDate);
    }

    // The longer averages and the spread, as the list shows them.
    void longAveragesAndSpread_data()
    {
        QTest::addColumn<QStringList>("games");
        QTest::addColumn<QString>("currentOf50");
        QTest::addColumn<QString>("bestOf50");
        QTest::addColumn<QString>("currentOf100");
        QTest::addColumn<QString>("bestOf100");
        QTest::addColumn<QString>("median");
        QTest::addColumn<QString>("worst");
        QTest::addColumn<QString>("deviation");
        QTest::addColumn<QString>("newest");

        const QString none = QStringLiteral("—");
        QTest::newRow("no games") << QStringList() << none << none << none << none << none << none << none << none;
        QTest::newRow("one game: no deviation")
            << seconds(7, 7) << none << none << none << none << "0:07:00" << "0:07:00" << none
            << "100.0 パーセンタイル";
        QTest::newRow("49: fewer than 50")
            << seconds(1, 49) << none << none << none << none << "0:25:00" << "0:49:00" << "0:14:29"
            << "2.0 パーセンタイル";
        // 4 to 47 of 1 to 50 seconds: 3 dropped from each end.
        QTest::newRow("exactly 50") << seconds(1, 50) << "0:25:50" << "0:25:50" << none << none << "0:25:50"
                                    << "0:50:00" << "0:14:58" << "2.0 パーセンタイル";
        QTest::newRow("99: fewer than 100")
            << seconds(1, 99) << "1:14:50" << "0:25:50" << none << none << "0:50:00" << "1:39:00" << "0:28:72"
            << "1.0 パーセンタイル";
        // 6 to 95 of 1 to 100: 5 dropped from each end.
        QTest::newRow("1 to 100 seconds, slower and slower")
            << seconds(1, 100) << "1:15:50" << "0:25:50" << "0:50:50" << "0:50:50" << "0:50:50" << "1:40:00"
            << "0:29:01" << "1.0 パーセンタイル";
        QTest::newRow("100 to 1 seconds, faster and faster")
            << seconds(100, 1) << "0:25:50" << "0:25:50" << "0:50:50" << "0:50:50" << "0:50:50" << "1:40:00"
            << "0:29:01" << "100.0 パーセンタイル";
        QTest::newRow("101: the best 100 are the first")
            << (seconds(1, 100) << QStringLiteral("9:00:00")) << "1:16:50" << "0:25:50" << "0:51:50" << "0:50:50"
            << "0:51:00" << "9:00:00" << "0:56:62" << "1.0 パーセンタイル";
        // 22 of each in the middle: 0.5 hundredths, up to 1; the median too.
        QStringList halves(25, QStringLiteral("0:00:00"));
        halves << QStringList(25, QStringLiteral("0:00:01"));
        QTest::newRow("50: a half hundredth rounds up")
            << halves << "0:00:01" << "0:00:01" << none << none << "0:00:01" << "0:00:01" << "0:00:01"
            << "50.0 パーセンタイル";
        QTest::newRow("a time equal to the newest counts as no faster")
            << QStringList({"0:30:00", "0:20:00", "0:40:00", "0:30:00"}) << none << none << none << none << "0:30:00"
            << "0:40:00" << "0:08:16" << "75.0 パーセンタイル";
    }

    void longAveragesAndSpread()
    {
        QFETCH(QStringList, games);
        QFETCH(QString, currentOf50);
        QFETCH(QString, bestOf50);
        QFETCH(QString, currentOf100);
        QFETCH(QString, bestOf100);
        QFETCH(QString, median);
        QFETCH(QString, worst);
        QFETCH(QString, deviation);
        QFETCH(QString, newest);
        const Figures f = figures(gamesOf(games), Group::All, kToday);
        QCOMPARE(shown(f, QStringLiteral("現在の50回平均")), currentOf50);
        QCOMPARE(shown(f, QStringLiteral("ベスト50回平均")), bestOf50);
        QCOMPARE(shown(f, QStringLiteral("現在の100回平均")), currentOf100);
        QCOMPARE(shown(f, QStringLiteral("ベスト100回平均")), bestOf100);
        QCOMPARE(shown(f, QStringLiteral("中央値")), median);
        QCOMPARE(shown(f, QStringLiteral("最悪")), worst);
        QCOMPARE(shown(f, QStringLiteral("標準偏差")), deviation);
        QCOMPARE(shown(f, QStringLiteral("最新の順位")), newest);
    }

    // The window makes its labels once from an empty list: every list has
    // the same labels in the same order, each once.
    void everyListHasTheSameLabels()
    {
        const auto empty = figureTexts({});
        QStringList labels;
        for (const auto& [label, value] : empty)
            labels << label;
        QCOMPARE(labels.size(), 19);
        QCOMPARE(labels.removeDuplicates(), 0);
        const auto full = figureTexts(figures(gamesOf(seconds(1, 120)), Group::All, QDate(2026, 12, 1)));
        QCOMPARE(full.size(), empty.size());
        for (qsizetype i = 0; i < full.size(); ++i) {
            QCOMPARE(full[i].first, empty[i].first);
            QVERIFY2(full[i].second != QStringLiteral("—"), qPrintable(full[i].first));
        }
    }

    // 150 games of 1 to 150 seconds, ten a day from 2026/12/1, the odd ones
    // with hints; game 77's date does not read.
    void ranges_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("games");
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<int>("lastRow");
        QTest::addColumn<QString>("cover");

        const int all = int(Group::All);
        const int hint = int(Group::HintOnly);
        const int neither = int(Group::Neither);
        const QDate none;
        const QDate day3(2026, 12, 3);
        const auto kind = [](Range::Kind k) { return int(k); };
        const int everything = kind(Range::Kind::All);
        const int last1000 = kind(Range::Kind::Last1000);
        const int last100 = kind(Range::Kind::Last100);
        const int today = kind(Range::Kind::Today);
        const int dates = kind(Range::Kind::Dates);

        QTest::newRow("all") << all << everything << none << none << day3 << 150 << 1 << 150
                             << "対象: 150 ゲーム（2026/12/1 〜 2026/12/15）";
        QTest::newRow("all of a group") << hint << everything << none << none << day3 << 75 << 1 << 149
                                        << "対象: 75 ゲーム（2026/12/1 〜 2026/12/15）";
        QTest::newRow("the last 100") << all << last100 << none << none << day3 << 100 << 51 << 150
                                      << "対象: 100 ゲーム（2026/12/6 〜 2026/12/15）";
        QTest::newRow("the last 1,000 of fewer") << all << last1000 << none << none << day3 << 150 << 1 << 150
                                                 << "対象: 150 ゲーム（2026/12/1 〜 2026/12/15）";
        QTest::newRow("the last 100 of a group of fewer") << neither << last100 << none << none << day3 << 75 << 2 << 150
                                                          << "対象: 75 ゲーム（2026/12/1 〜 2026/12/15）";
        QTest::newRow("today") << all << today << none << none << day3 << 10 << 21 << 30 << "対象: 10 ゲーム（2026/12/3）";
        QTest::newRow("today, a group") << neither << today << none << none << day3 << 5 << 22 << 30
                                        << "対象: 5 ゲーム（2026/12/3）";
        QTest::newRow("today with no game") << all << today << none << none << QDate(2026, 12, 31) << 0 << 0 << 0
                                            << "対象: 0 ゲーム";
        QTest::newRow("today unknown") << all << today << none << none << none << 0 << 0 << 0 << "対象: 0 ゲーム";
        QTest::newRow("two days, both ends in") << all << dates << QDate(2026, 12, 2) << day3 << day3 << 20 << 11 << 30
                                                << "対象: 20 ゲーム（2026/12/2 〜 2026/12/3）";
        QTest::newRow("one day") << all << dates << day3 << day3 << none << 10 << 21 << 30
                                 << "対象: 10 ゲーム（2026/12/3）";
        QTest::newRow("a day with an unreadable date") << all << dates << QDate(2026, 12, 8) << QDate(2026, 12, 8) << day3
                                                       << 9 << 71 << 80 << "対象: 9 ゲーム（2026/12/8）";
        QTest::newRow("beyond every game") << all << dates << QDate(2027, 1, 1) << QDate(2027, 2, 1) << day3 << 0 << 0
                                           << 0 << "対象: 0 ゲーム";
        QTest::newRow("a span over the whole history")
            << all << dates << QDate(2026, 1, 1) << QDate(2026, 12, 31) << day3 << 149 << 1 << 150
            << "対象: 149 ゲーム（2026/12/1 〜 2026/12/15）";
        QTest::newRow("ends the wrong way round") << all << dates << QDate(2026, 12, 5) << QDate(2026, 12, 2) << day3 << 0
                                                  << 0 << 0 << "対象: 0 ゲーム";
        QTest::newRow("no first day") << all << dates << none << day3 << day3 << 0 << 0 << 0 << "対象: 0 ゲーム";
        QTest::newRow("no last day") << all << dates << day3 << none << day3 << 0 << 0 << 0 << "対象: 0 ゲーム";
    }

    void ranges()
    {
        QFETCH(int, group);
        QFETCH(int, kind);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QDate, today);
        QFETCH(int, games);
        QFETCH(int, firstRow);
        QFETCH(int, lastRow);
        QFETCH(QString, cover);
        QStringList lines;
        for (int i = 1; i <= 150; ++i) {
            const QString date = i == 77 ? QStringLiteral("2026/13/8") : QStringLiteral("2026/12/%1").arg(1 + (i - 1) / 10);
            lines << QStringLiteral("%1 0 %2 - %3").arg(playTimeText(i * 100), i % 2 ? QStringLiteral("○") : QStringLiteral("-"), date);
        }
        const auto history = gamesOf(lines);
        const Range range{Range::Kind(kind), from, to};
        const auto in = gamesIn(history, Group(group), range, today);
        QCOMPARE(int(in.size()), games);
        if (games > 0) {
            QCOMPARE(in.front().row, firstRow);
            QCOMPARE(in.back().row, lastRow);
        }
        for (size_t i = 0; i < in.size(); ++i) {
            QVERIFY(inGroup(in[i], Group(group)));
            if (i > 0)
                QVERIFY(in[i - 1].row < in[i].row);
        }
        const Figures f = figures(history, Group(group), range, today);
        QCOMPARE(f.games, games);
        QCOMPARE(text(f.best), games > 0 ? playTimeText(firstRow * 100) : QStringLiteral("—"));
        QCOMPARE(Statistics::coverText(f), cover);
    }

    void coverTexts_data()
    {
        QTest::addColumn<int>("games");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("cover");

        QTest::newRow("thousands") << 1234 << QDate(2026, 3, 1) << QDate(2026, 12, 31)
                                   << "対象: 1,234 ゲーム（2026/3/1 〜 2026/12/31）";
        QTest::newRow("a full history") << 32766 << QDate(2025, 1, 9) << QDate(2027, 1, 2)
                                        << "対象: 32,766 ゲーム（2025/1/9 〜 2027/1/2）";
        QTest::newRow("one day") << 3 << QDate(2026, 3, 1) << QDate(2026, 3, 1) << "対象: 3 ゲーム（2026/3/1）";
        QTest::newRow("no date reads") << 3 << QDate() << QDate() << "対象: 3 ゲーム";
        QTest::newRow("none") << 0 << QDate() << QDate() << "対象: 0 ゲーム";
    }

    void coverTexts()
    {
        QFETCH(int, games);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, cover);
        Figures f;
        f.games = games;
        f.firstDate = first;
        f.lastDate = last;
        QCOMPARE(Statistics::coverText(f), cover);
    }

    // What the newest game of a group beat.
    void newBestTexts_data()
    {
        QTest::addColumn<QStringList>("games");
        QTest::addColumn<int>("group");
        QTest::addColumn<QStringList>("notices");

        const int all = int(Group::All);
        QTest::newRow("no games") << QStringList() << all << QStringList();
        QTest::newRow("the first game beats nothing") << QStringList({"0:24:71"}) << all << QStringList();
        QTest::newRow("a faster single") << QStringList({"0:24:71", "0:30:00", "0:08:77"}) << all
                                         << QStringList({"新記録: 0:08:77（前 0:24:71、-0:15:94）"});
        QTest::newRow("a tie is no new best") << QStringList({"0:24:71", "0:30:00", "0:24:71"}) << all << QStringList();
        QTest::newRow("slower") << QStringList({"0:24:71", "0:30:00"}) << all << QStringList();
        QTest::newRow("the first average of 5 beats nothing")
            << QStringList({"0:50:00", "0:45:00", "0:40:00", "0:40:00", "0:40:00"}) << all << QStringList();
        QTest::newRow("an average of 5 alone")
            << QStringList({"0:50:00", "0:45:00", "0:40:00", "0:40:00", "0:40:00", "0:40:00"}) << all
            << QStringList({"5回平均の新記録: 0:40:00（前 0:41:67、-0:01:67）"});
        QTest::newRow("a single and an average of 5")
            << QStringList({"0:50:00", "0:45:00", "0:40:00", "0:40:00", "0:40:00", "0:30:00"}) << all
            << QStringList({"新記録: 0:30:00（前 0:40:00、-0:10:00）", "5回平均の新記録: 0:40:00（前 0:41:67、-0:01:67）"});
        QTest::newRow("every best, 101 games faster and faster")
            << seconds(101, 1) << all
            << QStringList({"新記録: 0:01:00（前 0:02:00、-0:01:00）", "5回平均の新記録: 0:03:00（前 0:04:00、-0:01:00）",
                            "12回平均の新記録: 0:06:50（前 0:07:50、-0:01:00）",
                            "50回平均の新記録: 0:25:50（前 0:26:50、-0:01:00）",
                            "100回平均の新記録: 0:50:50（前 0:51:50、-0:01:00）"});
        // The hinted game is the newest of all but not of the group.
        const QStringList mixed({"0:30:00 0 - -", "0:20:00 0 - -", "0:10:00 0 - -", "0:05:00 0 ○ -"});
        QTest::newRow("the newest of all") << mixed << all << QStringList({"新記録: 0:05:00（前 0:10:00、-0:05:00）"});
        QTest::newRow("the newest of a group") << mixed << int(Group::Neither)
                                               << QStringList({"新記録: 0:10:00（前 0:20:00、-0:10:00）"});
        QTest::newRow("a group's first game") << mixed << int(Group::HintOnly) << QStringList();
    }

    void newBestTexts()
    {
        QFETCH(QStringList, games);
        QFETCH(int, group);
        QFETCH(QStringList, notices);
        QCOMPARE(Statistics::newBestTexts(gamesOf(games), Group(group)), notices);
    }

    void trimmingRule()
    {
        QCOMPARE(trimmingText(),
                 QStringLiteral("5回平均と12回平均は、最も速い1回と最も遅い1回を除いた平均です。\n"
                                "50回平均と100回平均は、速い方と遅い方からそれぞれ5 %（端数は切り上げ、"
                                "50回では3回ずつ、100回では5回ずつ）を除いた平均です。\n"
                                "どれも1/100秒未満を四捨五入します。"));
    }

    // Which games each group holds, and what it says of them.
    void groups_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("games");
        QTest::addColumn<QString>("best");
        QTest::addColumn<QString>("meanMisses");

        QTest::newRow("all") << int(Group::All) << 6 << "0:30:00" << "2.33";
        QTest::newRow("hint and erase") << int(Group::HintErase) << 2 << "0:31:00" << "2.00";
        QTest::newRow("hint only") << int(Group::HintOnly) << 1 << "0:30:00" << "6.00";
        QTest::newRow("erase only") << int(Group::EraseOnly) << 3 << "0:40:00" << "1.33";
        QTest::newRow("neither: empty") << int(Group::Neither) << 0 << "—" << "—";
    }

    void groups()
    {
        QFETCH(int, group);
        QFETCH(int, games);
        QFETCH(QString, best);
        QFETCH(QString, meanMisses);
        const auto history = gamesOf({"0:31:00 1 ○ ○", "0:30:00 6 ○ -", "0:40:00 0 - ○", "0:35:00 3 ○ ○",
                                    "0:41:00 2 - ○", "0:42:00 2 - ○"});
        const Figures f = figures(history, Group(group), kToday);
        QCOMPARE(f.games, games);
        QCOMPARE(text(f.best), best);
        QCOMPARE(shown(f, QStringLiteral("平均ミス数")), meanMisses);
        const Series s = series(history, Group(group));
        QCOMPARE(int(s.x.size()), f.games);
        QCOMPARE(int(s.seconds.size()), f.games);
        QCOMPARE(int(s.misses.size()), f.games);
        for (size_t i = 0; i < s.rows.size(); ++i) {
            QVERIFY(inGroup(history[size_t(s.rows[i] - 1)], Group(group)));
            QCOMPARE(s.x[i], double(i + 1));
        }
    }

    void today()
    {
        const auto games = gamesOf({"0:20:00 0 - - 2026/12/24", "0:50:00 0 - - 2026/12/25", "0:45:00 0 - - 2026/12/25",
                                    "0:10:00 0 ○ - 2026/12/25", "0:30:00 0 - - 2026/12/26", "0:40:00 0 - - 2026/13/25",
                                    "0:40:00 0 - - 25/12/2026", "0:40:00 0 - - 2026/012/25"});
        Figures f = figures(games, Group::Neither, kToday);
        QCOMPARE(f.todayGames, 2);
        QCOMPARE(text(f.todayBest), QStringLiteral("0:45:00"));
        QCOMPARE(f.bestDate, QDate(2026, 12, 24));
        QCOMPARE(shown(f, QStringLiteral("ベスト")), QStringLiteral("0:20:00（2026/12/24）"));
        f = figures(games, Group::Neither, QDate(2027, 1, 1));
        QCOMPARE(f.todayGames, 0);
        QCOMPARE(shown(f, QStringLiteral("今日のベスト")), QStringLiteral("—"));
    }

    // A row whose play time or misses do not read as numbers is no game.
    void unreadableRows_data()
    {
        QTest::addColumn<QString>("playTime");
        QTest::addColumn<QString>("misses");
        QTest::addColumn<bool>("reads");

        QTest::newRow("the clock's text") << "0:35:07" << "3" << true;
        QTest::newRow("blanks around") << " 12:00:99 " << " 0 " << true;
        QTest::newRow("the clock's limit") << "255:59:99" << "32767" << true;
        QTest::newRow("empty time") << "" << "3" << false;
        QTest::newRow("words") << "はやい" << "3" << false;
        QTest::newRow("no hundredths") << "35:07" << "3" << false;
        QTest::newRow("one-digit seconds") << "0:5:07" << "3" << false;
        QTest::newRow("60 seconds") << "0:60:00" << "3" << false;
        QTest::newRow("a sign") << "-0:35:07" << "3" << false;
        QTest::newRow("a decimal point") << "0:35.5:07" << "3" << false;
        QTest::newRow("too many minutes") << "99999999999:00:00" << "3" << false;
        QTest::newRow("negative misses") << "0:35:07" << "-1" << false;
        QTest::newRow("empty misses") << "0:35:07" << "" << false;
        QTest::newRow("fractional misses") << "0:35:07" << "1.5" << false;
        QTest::newRow("misses as words") << "0:35:07" << "nan" << false;
    }

    void unreadableRows()
    {
        QFETCH(QString, playTime);
        QFETCH(QString, misses);
        QFETCH(bool, reads);
        const auto game = readGame(1, u"2026/12/25", misses, playTime, u"0.73秒", u"○", u"");
        QCOMPARE(game.has_value(), reads);
    }

    void unreadableRowsAreCountedAndLeftOut()
    {
        int unreadable = 0;
        const auto games = gamesOf({"0:31:00 1", "x 1", "0:30:00 y", "inf 0", "0:29:00 2"}, &unreadable);
        QCOMPARE(unreadable, 3);
        const Figures f = figures(games, Group::All, kToday);
        QCOMPARE(f.games, 2);
        QCOMPARE(text(f.meanTime), QStringLiteral("0:30:00"));
        QCOMPARE(unreadableText(unreadable), QStringLiteral("3 件の記録は数値として読めないため除いています"));
        QCOMPARE(unreadableText(0), QString());
        // What is shown never is a NaN, an infinity or a negative number.
        for (const Figures& any : {f, figures({}, Group::All, kToday)}) {
            for (const auto& [label, value] : figureTexts(any)) {
                QVERIFY2(!value.contains(u'-') && !value.contains(QLatin1String("nan"), Qt::CaseInsensitive)
                             && !value.contains(QLatin1String("inf"), Qt::CaseInsensitive),
                         qPrintable(label + u' ' + value));
            }
        }
    }

    void perCorrectAndMarks_data()
    {
        QTest::addColumn<QString>("perCorrect");
        QTest::addColumn<qint32>("hundredths"); // -1: does not read
        QTest::addColumn<QString>("mark");
        QTest::addColumn<bool>("marked");

        QTest::newRow("as the game writes it") << "0.73秒" << 73 << "○" << true;
        QTest::newRow("no unit") << "1.05" << 105 << "" << false;
        QTest::newRow("blanks around") << " 12.30秒 " << 1230 << " ○ " << true;
        QTest::newRow("the most by hand") << "999999.99秒" << 99999999 << "○○" << false;
        QTest::newRow("a million seconds") << "1000000.00秒" << 100000000 << "o" << false;
        QTest::newRow("beyond a million") << "1000000.01秒" << -1 << "×" << false;
        QTest::newRow("a leading zero") << "00.73秒" << 73 << "○ ○" << false;
        QTest::newRow("one decimal") << "0.7秒" << 70 << "O" << false;
        QTest::newRow("three decimals") << "0.735秒" << 74 << "" << false;
        QTest::newRow("a whole number") << "2秒" << 200 << "" << false;
        QTest::newRow("a sign") << "-0.73秒" << -1 << "" << false;
        QTest::newRow("a comma") << "0,73秒" << -1 << "" << false;
        QTest::newRow("words") << "はやい" << -1 << "" << false;
        QTest::newRow("empty") << "" << -1 << "" << false;
    }

    // Each as toDouble reads it, rounded to the hundredth.
    void perCorrectAndMarks()
    {
        QFETCH(QString, perCorrect);
        QFETCH(qint32, hundredths);
        QFETCH(QString, mark);
        QFETCH(bool, marked);
        const auto game = readGame(1, u"2026/12/25", u"0", u"0:44:07", perCorrect, mark, mark);
        QVERIFY(game);
        QCOMPARE(game->perCorrect.value_or(-1), hundredths);
        QString number = perCorrect.trimmed();
        if (number.endsWith(u'秒'))
            number.chop(1);
        bool ok = false;
        const double seconds = number.toDouble(&ok);
        if (ok && seconds >= 0 && seconds <= 1e6)
            QCOMPARE(game->perCorrect, std::optional<qint32>(static_cast<qint32>(std::llround(seconds * 100))));
        QCOMPARE(game->hint, marked);
        QCOMPARE(game->erase, marked);
    }

    void bestPerCorrect()
    {
        std::vector<Game> games;
        int row = 0;
        for (const char* perCorrect : {"0.92秒", "1.02秒", "", "x秒", "0.91秒"})
            games.push_back(*readGame(++row, u"2026/12/25", u"0", u"0:44:07", QString::fromUtf8(perCorrect), u"", u""));
        QCOMPARE(shown(figures(games, Group::All, kToday), QStringLiteral("ベスト 1正解当り")), QStringLiteral("0.91秒"));
    }

    // The running average of 12 and the best so far, game by game.
    void chartSeries()
    {
        QStringList lines;
        for (int i = 0; i < 14; ++i)
            lines << playTimeText(6000 - i * 100);
        lines[5] = QStringLiteral("0:10:00");
        const Series s = series(gamesOf(lines), Group::All);
        QCOMPARE(int(s.x.size()), 14);
        QCOMPARE(s.bestSoFar[4], 56.0);
        QCOMPARE(s.bestSoFar[5], 10.0);
        QCOMPARE(s.bestSoFar[13], 10.0);
        QCOMPARE(int(s.averageX.size()), 3);
        QCOMPARE(s.averageX.front(), 12.0);
        // Games 1 to 12 less 0:10:00 and 1:00:00: 59 ... 49 without 55.
        QCOMPARE(s.averageOf12.front(), (59 + 58 + 57 + 56 + 54 + 53 + 52 + 51 + 50 + 49) / 10.0);
        QVERIFY(s.averageOf100.empty());
    }

    void chartAverageOf100_data()
    {
        QTest::addColumn<int>("games");
        QTest::newRow("99 games: none") << 99;
        QTest::newRow("100 games: one") << 100;
        QTest::newRow("250 games") << 250;
    }

    // From the 100th game on, the average of the last 100 as the figures
    // take it, game by game.
    void chartAverageOf100()
    {
        QFETCH(int, games);
        QStringList lines;
        std::vector<qint32> times;
        for (int i = 0; i < games; ++i) {
            // Scattered, with ties and a few slow games.
            const qint32 t = 3000 + (i * 7919) % 2500 + (i % 37 == 0 ? 20000 : 0) + (i % 5 == 0 ? 3 : 0);
            times.push_back(t);
            lines << playTimeText(t);
        }
        const Series s = series(gamesOf(lines), Group::All);
        QCOMPARE(int(s.average100X.size()), std::max(0, games - 99));
        QCOMPARE(s.averageOf100.size(), s.average100X.size());
        for (size_t i = 0; i < s.averageOf100.size(); ++i) {
            QCOMPARE(s.average100X[i], double(i + 100));
            const qint64 expected = trimmedAverage(std::span<const qint32>(times.data() + i, 100));
            QCOMPARE(s.averageOf100[i], expected / 100.0);
        }
    }
};

QTEST_GUILESS_MAIN(StatisticsTest)
#include "statistics_test.moc"
