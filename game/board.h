// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The board holds one button per number, and the numbers 1 to kBoardSize are
// pressed in order. The deal, the last number, the seconds per correct press
// and the window's layout all count from here.
inline constexpr int kBoardSize = 48;

// The number whose correct press clears the game: the board's last.
inline constexpr int kLastNumber = kBoardSize;
