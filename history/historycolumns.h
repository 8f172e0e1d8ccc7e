// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "historyrecord.h"
#include "runtimetext.h"

#include <QString>

#include <array>

// The history table's columns, the one place that says how a record becomes a
// row and back: the load, the append and the save all go through it. Column 0
// numbers the rows and is never saved; columns 1 to 7 are the record's fields
// in file order.
namespace HistoryColumns {

struct Column {
    const char* header; // UTF-8
    int width;          // twips
    QString (*text)(const HistoryRecord&);
    void (*store)(HistoryRecord&, const QString&); // the cell's text back into the record
};

inline constexpr int kCount = 8;

inline constexpr std::array<Column, kCount> kColumns{
    Column{"回", 600, nullptr, nullptr},
    Column{"日付", 1300, [](const HistoryRecord& r) { return r.dateText; },
           [](HistoryRecord& r, const QString& t) { r.dateText = t; }},
    Column{"時間", 1100, [](const HistoryRecord& r) { return r.timeText; },
           [](HistoryRecord& r, const QString& t) { r.timeText = t; }},
    // The table only ever holds the decimal texts the load and the append put there.
    Column{"ミス", 600, [](const HistoryRecord& r) { return RuntimeText::fromNumber(r.misses); },
           [](HistoryRecord& r, const QString& t) { r.misses = RuntimeText::toInt16(t).value_or(0); }},
    Column{"プレイ時間", 1200, [](const HistoryRecord& r) { return r.playTime; },
           [](HistoryRecord& r, const QString& t) { r.playTime = t; }},
    Column{"1正解当り", 1200, [](const HistoryRecord& r) { return r.perCorrect; },
           [](HistoryRecord& r, const QString& t) { r.perCorrect = t; }},
    Column{"ヒント", 800, [](const HistoryRecord& r) { return r.hintMark; },
           [](HistoryRecord& r, const QString& t) { r.hintMark = t; }},
    Column{"数字消し", 1000, [](const HistoryRecord& r) { return r.eraseMark; },
           [](HistoryRecord& r, const QString& t) { r.eraseMark = t; }},
};

// The text of column c in the row numbered `number` that shows `record`.
inline QString cellText(int c, int number, const HistoryRecord& record)
{
    return c == 0 ? RuntimeText::fromNumber(number) : kColumns[static_cast<size_t>(c)].text(record);
}

// The row as one text, its cells from column 0 on separated by tabs.
inline QString rowText(int number, const HistoryRecord& record)
{
    QString row = cellText(0, number, record);
    for (int c = 1; c < kCount; ++c)
        row += u'\t' + cellText(c, number, record);
    return row;
}

} // namespace HistoryColumns
