// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gameplay.h"
#include "gamestate.h"

#include <QElapsedTimer>

#include <optional>

// Keeps the game being played: its deal and every press after it, timed by
// a monotonic clock from the deal. Presses outside a game are not kept.
class PressLog {
public:
    // At most `maxPresses` presses a game (at least the board's right
    // presses): misses past room for the right presses still to come are
    // dropped, so that the game stays whole and small enough to write.
    explicit PressLog(int maxPresses);

    // Right after the deal: reads it from `dealt` and starts the clock.
    void start(const GameState& dealt);
    // A press on board button 0..47, judged right or not.
    void press(int button, bool right);
    // The game ends cleared: hands it over, or nothing when none was in play.
    std::optional<Play> finish();
    // The game ends uncleared (START again, the window closed): nothing kept.
    void abandon();

    bool inPlay() const { return m_inPlay; }

private:
    Play m_play;
    QElapsedTimer m_clock;
    int m_maxPresses;
    int m_rightPresses = 0;
    bool m_inPlay = false;
};
