// SPDX-License-Identifier: GPL-3.0-or-later
#include "recordtext.h"

#include "board.h"
#include "runtimetext.h"

namespace {
const QString kMark = QStringLiteral("○");
} // namespace

QString perCorrectText(int clockMinutes, int clockSeconds)
{
    // A double, so the division keeps its fraction: a clock of 0 minutes 35 seconds gives 35 / 48
    // = 0.729..., shown as "0.73秒".
    const double seconds = clockMinutes * 60 + clockSeconds;
    return RuntimeText::fixed2(seconds / kBoardSize) + QStringLiteral("秒");
}

QString hintMark(int chk1NextValue)
{
    return chk1NextValue == 0 ? kMark : QString();
}

QString eraseMark(int chk3DeleteValue)
{
    return chk3DeleteValue == 1 ? kMark : QString();
}
