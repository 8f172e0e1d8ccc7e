// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "form1.h"
#include "windowdriver.h"

// Playing the real window through its own handlers, for tests and benchmarks.
// The helpers that can fail record the failure in the running test (and
// return false) rather than press a button that isn't there.

// The number a board button shows, or 0 when it is blank.
int captionOf(const Form1& w, int index);

// The board button that shows `number`, or -1 when none does.
int buttonShowing(const Form1& w, int number);

// Presses the board button that shows `number`; false, and the test failed,
// when none does.
bool pressNumber(Form1& w, int number);

// START, then the three countdown steps without waiting for the timer: play
// begins with the board dealt.
void startPlay(Form1& w);

// A whole game through the board's handlers, up to the all clear and its
// box (which something else must answer); false when a number was missing.
bool playToTheEnd(Form1& w);

// A wrong press during play with the sound ticked, on a shown window. Checks
// that no event ran while the press was handled (no clock tick, the clock's
// text unchanged) and that one miss was counted; returns how long the press
// took, in milliseconds, or -1 with the test failed.
qint64 missWithSound(Form1& w);
