// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>

#include <algorithm>

// Where the statistics window's frame goes on `screen` (its available area)
// beside the game window's frame `game`, of which `keep` (the board, the
// clock, NEXT, CLEAR and START) must stay in sight. Sizes are frame sizes.
// In turn: right of the game, left of it, right or left of `keep` (over the
// history table and the options only), below the game, below `keep`, above
// the game; each shrinks the window to the room, down to `minimum`. With room nowhere, the preferred size as the screen allows,
// against the screen's edge farther from the game.
inline QRect statisticsFrameRect(const QRect& screen, const QRect& game, const QRect& keep, const QSize& preferred,
                                 const QSize& minimum)
{
    const int height = std::min(preferred.height(), screen.height());
    const int width = std::min(preferred.width(), screen.width());
    const auto topBeside = [&](int h) { return std::clamp(game.top(), screen.top(), screen.bottom() + 1 - h); };
    const auto leftAbove = [&](int w) { return std::clamp(game.left(), screen.left(), screen.right() + 1 - w); };

        for (const bool overGame : {false, true}) {
        const QRect& beside = overGame ? keep : game;
        const int right = screen.right() - beside.right();
        if (right >= minimum.width() && height >= minimum.height()) {
            const int w = std::min(preferred.width(), right);
            // Over the game's lower part, as little of it as may be.
            const int x = overGame ? screen.right() + 1 - w : beside.right() + 1;
            return QRect(x, topBeside(height), w, height);
        }
        const int left = beside.left() - screen.left();
        if (left >= minimum.width() && height >= minimum.height()) {
            const int w = std::min(preferred.width(), left);
            const int x = overGame ? screen.left() : beside.left() - w;
            return QRect(x, topBeside(height), w, height);
        }
    }
    // Below or above: only the game's lower part may be covered, so below
    // `keep` comes before above the game.
    const int rooms[] = {screen.bottom() - game.bottom(), screen.bottom() - keep.bottom(), game.top() - screen.top()};
    for (int i = 0; i < 3; ++i) {
        if (rooms[i] >= minimum.height() && width >= minimum.width()) {
            const int h = std::min(preferred.height(), rooms[i]);
            // Below, against the screen's bottom: over as little of the game as may be.
            const int y = i == 2 ? game.top() - h : screen.bottom() + 1 - h;
            return QRect(leftAbove(width), y, width, h);
        }
    }
    const int w = std::max(width, std::min(minimum.width(), screen.width()));
    const int h = std::max(height, std::min(minimum.height(), screen.height()));
    const bool rightIsFarther = screen.right() - game.right() >= game.left() - screen.left();
    const int x = rightIsFarther ? screen.right() + 1 - w : screen.left();
    return QRect(x, topBeside(h), w, h);
}
