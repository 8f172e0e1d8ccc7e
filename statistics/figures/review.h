// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gameplay.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

// Where a game's time went: how long each number took to find, from the
// presses kept for it, and the same over many games.
namespace Review {

inline constexpr int kColumns = 8;
inline constexpr int kRows = 6;
static_assert(kColumns * kRows == kBoardSize);

// The fewest games over which the summary names a slowest part: fewer say
// more about one bad game than about the board.
inline constexpr int kSentenceGames = 5;

// A wrong press, while `number` was being looked for.
struct Miss {
    int number = 0;      // 1..48
    int button = 0;      // 0..47
    double seconds = 0;  // since the deal
};

struct GameReview {
    // Index number - 1: the time from the previous right press (the deal for
    // 1) to this number's, in seconds; findMs the same in whole ms.
    std::array<double, kBoardSize> findSeconds{};
    std::array<quint32, kBoardSize> findMs{};
    // Index number - 1: the button the number was on.
    std::array<int, kBoardSize> buttonOf{};
    // Index number - 1: the misses while it was looked for.
    std::array<int, kBoardSize> missesOf{};
    std::vector<Miss> misses;  // in the order they were pressed
    // The five slowest numbers, slowest first; a tie keeps the lower number first.
    std::vector<int> slowest;
};

// Nothing when the presses are not one whole game of this deal: the deal
// holds each of 1..48 once, the right presses are 1 to 48 in order, each on
// the button the deal put it on, nothing comes after the 48th, every button
// is on the board and no press is earlier than the one before it.
std::optional<GameReview> reviewGame(const Play& play);

// "17: 3.05 秒": two decimals, a half ms and more rounded up.
QString findText(int number, double seconds);

// Mean find times over the games given. perButton is the mean find time of
// the number dealt on each button; the misses are per game.
struct Summary {
    int games = 0;
    std::array<double, kBoardSize> perButton{};  // by button, row by row
    std::array<double, kBoardSize> perNumber{};  // index number - 1
    std::array<double, kRows> perRow{};          // from the top
    std::array<double, kColumns> perColumn{};    // from the left
    std::array<double, kBoardSize> missesPerButton{};  // while its number was looked for
    std::array<double, kBoardSize> missesPerNumber{};  // index number - 1
    // The slowest part of the board (a row, a column, a quarter, a half, the
    // centre or the outer ring) and by how much its finds take longer than
    // the rest's, e.g. "盤の右下が最も遅く、ほかより平均 0.42 秒長くかかっています。".
    // Empty under kSentenceGames games; a neutral sentence when no part is
    // slower by at least 0.05 s and 10 %.
    QString sentence;
    // The buttons of the part the sentence names; none when it names none.
    std::array<bool, kBoardSize> slowPart{};
};

// Sums the games as they come, so that a range's summary follows added and
// removed games without going over all of them again.
class SummaryBuilder {
public:
    void add(const GameReview& game);
    // Only a game added before.
    void remove(const GameReview& game);
    void clear();
    int games() const { return games_; }
    Summary summary() const;

private:
    int games_ = 0;
    std::array<qint64, kBoardSize> buttonMs_{};
    std::array<qint64, kBoardSize> numberMs_{};
    std::array<qint64, kBoardSize> buttonMisses_{};
    std::array<qint64, kBoardSize> numberMisses_{};
};

// The same at once; the window counts only the games that have a review.
Summary summarize(const std::vector<GameReview>& games);

} // namespace Review
