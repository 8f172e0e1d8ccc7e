// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board.h"

#include <QList>
#include <QtGlobal>

#include <array>

// One press on the board after the deal.
struct Press {
    quint8 button = 0;        // index 0..47, row by row from the top left
    quint32 msSinceDeal = 0;  // monotonic, never less than the press before
    bool right = false;

    friend bool operator==(const Press&, const Press&) = default;
};

// A game as it was played: the deal and every press after it, misses too.
struct Play {
    std::array<quint8, kBoardSize> deal{}; // the number 1..48 on each button
    QList<Press> presses;

    friend bool operator==(const Play&, const Play&) = default;
};
