// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

inline constexpr int kCountdownStart = 4;  // START sets it; the first step shows 3

// What one game needs; the window holds exactly one for the program's life.
struct GameState {
    std::uint8_t nextNumber = 0;
    std::uint8_t pressedIndex = 0;
    std::int16_t missCount = 0;
    std::int16_t countdown = 0;
    std::uint8_t clockMinutes = 0;
    std::uint8_t clockSeconds = 0;
    std::uint8_t clockHundredths = 0;
    // Indexes 1 to kBoardSize are deal positions; entry 0 is never touched.
    std::array<std::optional<int>, kBoardSize + 1> dealtNumbers{};
    std::array<std::optional<int>, kBoardSize + 1> placedNumbers{};
};

// One countdown step: subtracts 1 and returns the new value (0 means play begins).
int countdownStep(GameState& state);

// The fields of a game, reset at the start of play.
void resetForPlay(GameState& state);

// Deals 1 to kBoardSize position by position, drawing again whenever a number is
// already placed. showCaption(button, number) runs as each position is accepted.
// nextRandom yields the draws' r, 0 <= r < 1.
void deal(GameState& state, const std::function<float()>& nextRandom,
          const std::function<void(int button, int number)>& showCaption);

// One draw: r * kBoardSize + 1 in double precision, fraction cut off.
int drawNumber(float r);

// One tick of the play clock. Stops advancing at 255:59:99 rather than wrapping.
void clockTick(GameState& state);

// "m:ss:hh": minutes without a leading zero, seconds and hundredths with two digits.
QString clockText(const GameState& state);

enum class PressResult { Miss, Correct, AllClear };

// Judges a press of button `index` whose caption reads as `captionValue`
// (nothing when the caption is not a number, which never matches).
PressResult judgePress(GameState& state, int index, std::optional<double> captionValue);

// Misses stop counting here instead of wrapping.
inline constexpr std::int16_t kMaxMisses = INT16_MAX;
