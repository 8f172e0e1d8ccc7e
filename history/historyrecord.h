// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// One cleared game as the history keeps it: the seven items of a line of
// date.txt, in file order.
struct HistoryRecord {
    QString dateText;   // "2005/8/7"
    QString timeText;   // "15:41:24"
    qint16 misses = 0;
    QString playTime;   // the clock's text at the clear, "0:35:07"
    QString perCorrect; // "0.73秒"
    QString hintMark;   // "○" or empty
    QString eraseMark;  // "○" or empty

    friend bool operator==(const HistoryRecord&, const HistoryRecord&) = default;
};

// Rows are numbered by a signed 16-bit counter that has to reach one past
// the last record, so this is as many records as the table can number.
inline constexpr int kMaxHistoryRecords = 32766;
