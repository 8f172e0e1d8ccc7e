// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "board.h"

#include <array>
#include <string_view>

// Where every control stands, in twips, with its font and its text: the one
// table the window is built from.
namespace Layout {

inline constexpr int kClientWidth = 8400;
inline constexpr int kClientHeight = 8175;

struct Control {
    const char* name;
    int left, top, width, height;
    double pointSize;   // 0: no text, no font
    bool bold;
    const char* text;   // UTF-8
};

inline constexpr std::array kControls{
    Control{"Picture1", 6120, 120, 2040, 1050, 0, false, ""},
    Control{"lbl_s", 6285, 1440, 1845, 540, 21.75, false, ""},
    Control{"lbl_next", 6285, 2160, 1845, 360, 14.25, true, "NEXT"},
    Control{"lbl_nextchar", 6285, 2520, 1845, 480, 18, false, ""},
    Control{"cmdDel", 6285, 3600, 1850, 500, 14.25, true, "CLEAR"},
    Control{"cmd_start", 6285, 4320, 1850, 500, 14.25, true, "START"},
    Control{"mfg_Grid", 240, 5040, 7935, 1695, 9, false, ""},
    Control{"Frame1", 240, 6840, 7935, 1215, 14.25, true, "設定"},
    Control{"chk1_next", 360, 7200, 3765, 300, 11.25, false, "次の数字(ヒント)を表示しない"},
    Control{"chk2_sound", 4560, 7200, 2685, 300, 11.25, false, "不正解の時に音を鳴らす"},
    Control{"chk3_delete", 360, 7560, 3765, 300, 11.25, false, "正解した数字をボタンから削除する"},
    Control{"chk4_Save", 4560, 7560, 2400, 300, 11.25, false, "記録をセーブしない"},
};

// The board: Command1(i) stands in column i mod 8 and row i div 8.
inline constexpr int kBoardColumns = 8;
inline constexpr std::array kBoardLeft{285, 1005, 1725, 2445, 3165, 3885, 4605, 5325};
inline constexpr std::array kBoardTop{120, 915, 1725, 2520, 3315, 4125};
inline constexpr int kBoardButtonWidth = 720;
inline constexpr int kBoardButtonHeight = 800;
inline constexpr double kBoardPointSize = 24;

// The history table's columns, headers and widths: HistoryColumns.

// The layout of the control called `name`.
constexpr const Control& controlNamed(std::string_view name)
{
    for (const Control& control : kControls) {
        if (name == control.name)
            return control;
    }
    throw "no such control"; // a compile error where it is evaluated at compile time
}

// The board's table fills the board, one button for each number.
static_assert(static_cast<int>(kBoardLeft.size()) == kBoardColumns);
static_assert(kBoardColumns * static_cast<int>(kBoardTop.size()) == kBoardSize);

// Columns step by a button's width, so the buttons of a row touch; rows step
// by a button's height give or take 10 twips (an overlap of 5 or a gap of 10).
constexpr bool boardStandsInRows()
{
    for (size_t c = 1; c < kBoardLeft.size(); ++c) {
        if (kBoardLeft[c] - kBoardLeft[c - 1] != kBoardButtonWidth)
            return false;
    }
    for (size_t r = 1; r < kBoardTop.size(); ++r) {
        const int step = kBoardTop[r] - kBoardTop[r - 1];
        if (step < kBoardButtonHeight - 10 || step > kBoardButtonHeight + 10)
            return false;
    }
    return true;
}
static_assert(boardStandsInRows());

// The board stays left of the title picture and above the history table.
static_assert(kBoardLeft.back() + kBoardButtonWidth <= controlNamed("Picture1").left);
static_assert(kBoardTop.back() + kBoardButtonHeight <= controlNamed("mfg_Grid").top);
static_assert(kBoardLeft.front() >= 0 && kBoardTop.front() >= 0);

} // namespace Layout
