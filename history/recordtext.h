// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// How the fields of a newly cleared game's record are made. The date and the
// time of day come from RuntimeText::dateText and RuntimeText::timeText.

// Seconds per correct press: whole seconds of the clock over the 48 presses,
// "##0.00" with halves going up, then "秒". The clock's hundredths don't count.
QString perCorrectText(int clockMinutes, int clockSeconds);

// "○" when the next-number hint was on, that is when the "don't show the hint"
// box reads 0; otherwise empty.
QString hintMark(int chk1NextValue);

// "○" when erasing correctly pressed numbers was on (the box reads 1);
// otherwise empty.
QString eraseMark(int chk3DeleteValue);
