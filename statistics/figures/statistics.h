// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>
#include <utility>
#include <vector>

// The player's figures and the chart's series, made from the history table's
// rows. Times are whole hundredths of a second, as the play clock counts them.
namespace Statistics {

// Which options a game was played with, from its ヒント and 数字消し marks:
// times with and without them do not compare.
enum class Group { All, HintErase, HintOnly, EraseOnly, Neither };
inline constexpr std::array<Group, 5> kGroups{Group::All, Group::HintErase, Group::HintOnly, Group::EraseOnly,
                                              Group::Neither};
QString groupName(Group group);

// One history row that reads as a game.
struct Game {
    int row = 0;             // the table's row number, from 1
    qint32 time = 0;         // play time, hundredths
    qint32 misses = 0;
    std::optional<qint32> perCorrect; // 1正解当り in hundredths of a second, when it reads
    bool hint = false;       // the ヒント mark
    bool erase = false;      // the 数字消し mark
    QDate date;              // invalid when the date does not read
};

bool inGroup(const Game& game, Group group);
// The group a game of these marks belongs to (never All).
Group groupOf(bool hint, bool erase);

// "m:ss:hh" as the clock shows it (minutes without a leading zero), as
// hundredths; nothing when the text is anything else.
std::optional<qint64> readPlayTime(QStringView text);
// Hundredths as "m:ss:hh".
QString playTimeText(qint64 hundredths);

// A row's cells (the history table's columns 1 to 7 but the time of day);
// nothing when its play time or misses do not read as numbers.
std::optional<Game> readGame(int row, QStringView date, QStringView misses, QStringView playTime,
                             QStringView perCorrect, QStringView hintMark, QStringView eraseMark);

// The mean of `count` times with the best and the worst dropped, to the
// nearest hundredth (halves up); count is at least 3.
qint64 trimmedMean(const qint32* times, int count);

// A group's figures. Empty optionals are the figures that are not defined:
// an empty group, fewer games than an average needs, no game today.
struct Figures {
    int games = 0;
    std::optional<qint64> best;
    QDate bestDate;
    std::optional<qint32> bestPerCorrect;
    std::optional<qint64> meanTime;
    std::optional<double> meanMisses;
    std::optional<qint64> currentOf5, bestOf5, currentOf12, bestOf12;
    std::optional<qint64> currentOf50, bestOf50, currentOf100, bestOf100;
    // Of the play times.
    std::optional<qint64> median;
    std::optional<qint32> worst;
    std::optional<double> deviation;       // of the sample; needs two games
    std::optional<double> newestPercentile; // of the last game among them all, 100 the fastest
    int todayGames = 0;
    std::optional<qint64> todayBest;
    QDate firstDate, lastDate;             // the earliest and the latest date that reads
};

Figures figures(const std::vector<Game>& games, Group group, const QDate& today);

// The figures as the window lists them, in four lines of columns: a label
// and a value, "—" for what is not defined.
QList<std::pair<QString, QString>> figureTexts(const Figures& figures);

// Which of a group's games the figures cover.
struct Range {
    enum class Kind { All, Last1000, Last100, Today, Dates };
    Kind kind = Kind::All;
    QDate from, to; // Dates: the first day and the last, both included
};

// The games of `group` in `range`, in order. A game whose date does not
// read is in no range of days; a span with an end that is no date, or
// that ends before it starts, holds no game.
std::vector<Game> gamesIn(const std::vector<Game>& games, Group group, const Range& range, const QDate& today);

// The figures of the games of `group` in `range`.
Figures figures(const std::vector<Game>& games, Group group, const Range& range, const QDate& today);

// What games the figures cover: "対象: 1,234 ゲーム（2026/3/1 〜 2026/12/31）".
QString coverText(const Figures& figures);

// The notices of the bests that the newest game of `group` set, over all
// of the group's games: its single time first, then each average of 5, 12,
// 50 and 100 it made the best, with the best it beat and by how much, as
// "5回平均の新記録: 0:30:12（前 0:31:00、-0:00:88）". Empty when it set none.
QStringList newBestTexts(const std::vector<Game>& games, Group group);

// How the averages are taken, for a tooltip beside them.
QString trimmingText();

// The line that says how many rows were left out, or empty when none were.
QString unreadableText(int count);

// The chart of a group, one entry a game in order; x is the game's number
// in the group, from 1. The running average of 12 starts at the 12th game,
// that of 100 at the 100th.
struct Series {
    std::vector<double> x;
    std::vector<double> seconds;    // play time
    std::vector<double> bestSoFar;  // seconds
    std::vector<double> misses;
    std::vector<double> averageX;   // from the 12th game on
    std::vector<double> averageOf12; // seconds
    std::vector<double> average100X;  // from the 100th game on
    std::vector<double> averageOf100; // seconds, trimmed as the figures'
    std::vector<int> rows;          // the table's row of each game
};

Series series(const std::vector<Game>& games, Group group);

} // namespace Statistics
