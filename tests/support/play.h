// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "form1.h"
#include "windowdriver.h"

#include <QPushButton>

// Playing the real window through its own handlers, for tests and benchmarks.

// The number a board button shows, or 0 when it is blank.
inline int captionOf(const Form1& w, int index)
{
    return drive(w).Command1(index)->text().toInt();
}

// The board button that shows `number`, or -1.
inline int buttonShowing(const Form1& w, int number)
{
    const QString caption = QString::number(number);
    for (int i = 0; i < kBoardSize; ++i) {
        if (drive(w).Command1(i)->text() == caption)
            return i;
    }
    return -1;
}

// START, then the three countdown steps without waiting for the timer: play
// begins with the board dealt.
inline void startPlay(Form1& w)
{
    drive(w).cmd_start_Click();
    drive(w).tmr_Count_Timer();
    drive(w).tmr_Count_Timer();
    drive(w).tmr_Count_Timer();
}
