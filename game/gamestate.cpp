// SPDX-License-Identifier: GPL-3.0-or-later
#include "gamestate.h"

#include <cmath>

// Keeps the rules of one game as free functions over a GameState that the caller owns, with no
// timer or window of their own. The deal fills the board, clockTick advances the time, and
// judgePress compares each caption with nextNumber. resetForPlay leaves the countdown and the
// dealt numbers alone, so a deal survives it.
int countdownStep(GameState& state)
{
    if (state.countdown > 0)
        --state.countdown;
    return state.countdown;
}

void resetForPlay(GameState& state)
{
    state.nextNumber = 1;
    state.pressedIndex = 0;
    state.missCount = 0;
    state.clockMinutes = 0;
    state.clockSeconds = 0;
    state.clockHundredths = 0;
}

int drawNumber(float r)
{
    // An r of 0 gives 1, 0.5 gives 25, and the largest float below 1 gives 48.
    return static_cast<int>(std::trunc(static_cast<double>(r) * kBoardSize + 1.0));
}

void deal(GameState& state, const std::function<float()>& nextRandom,
          const std::function<void(int button, int number)>& showCaption)
{
    for (int i = 1; i <= kBoardSize; ++i) {
        bool taken = true;
        while (taken) {
            state.dealtNumbers[i] = drawNumber(nextRandom());
            taken = false;
            for (int j = 1; j < i; ++j) {
                // Only positions before i are compared, so numbers left from an earlier deal
                // cannot block this one.
                if (state.placedNumbers[j] == state.dealtNumbers[i]) {
                    taken = true;
                    break;
                }
            }
        }
        if (showCaption)
            showCaption(i - 1, *state.dealtNumbers[i]);
        state.placedNumbers[i] = state.dealtNumbers[i];
    }
}

void clockTick(GameState& state)
{
    if (state.clockMinutes == 255 && state.clockSeconds == 59 && state.clockHundredths == 99)
        return;
    if (++state.clockHundredths == 100) {
        state.clockHundredths = 0;
        if (++state.clockSeconds == 60) {
            state.clockSeconds = 0;
            ++state.clockMinutes;
        }
    }
}

QString clockText(const GameState& state)
{
    return QStringLiteral("%1:%2:%3")
        .arg(state.clockMinutes)
        .arg(state.clockSeconds, 2, 10, QLatin1Char('0'))
        .arg(state.clockHundredths, 2, 10, QLatin1Char('0'));
}

PressResult judgePress(GameState& state, int index, std::optional<double> captionValue)
{
    state.pressedIndex = static_cast<std::uint8_t>(index);
    // A miss leaves nextNumber as it is, so the same number is still wanted.
    if (!captionValue || *captionValue != static_cast<double>(state.nextNumber)) {
        if (state.missCount < kMaxMisses)
            ++state.missCount;
        return PressResult::Miss;
    }
    // Checked before the increment, so nextNumber stays at 48 after an all clear.
    if (state.nextNumber == kLastNumber)
        return PressResult::AllClear;
    ++state.nextNumber;
    return PressResult::Correct;
}
