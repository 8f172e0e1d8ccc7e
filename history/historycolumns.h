// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "historyfile.h"
#include "historyrecord.h"
#include "runtimetext.h"

#include <QString>
#include <QUtf8StringView>

#include <array>
#include <cstddef>

// The history table's columns, the one place that says how a record becomes a
// row, a line of date.txt and back: the load, the append, the save and the
// file's reader and writer all walk it. Column 0 numbers the rows and is never
// saved; columns 1 to 7 are the record's fields in file order.
namespace HistoryColumns {

struct Column {
    const char* header; // UTF-8
    int width;          // twips
    // The record's field: a text, which the file quotes, or the misses, which
    // it writes as a bare decimal. Neither for the row number.
    QString HistoryRecord::*textField = nullptr;
    qint16 HistoryRecord::*numberField = nullptr;

    constexpr bool isField() const { return textField || numberField; }
    constexpr bool quoted() const { return textField != nullptr; }

    // The cell's text for a record.
    QString text(const HistoryRecord& r) const
    {
        return textField ? r.*textField : RuntimeText::fromNumber(r.*numberField);
    }
    // The cell's text back into the record. The table only ever holds the
    // decimal texts the load and the append put there.
    void store(HistoryRecord& r, const QString& t) const
    {
        if (textField)
            r.*textField = t;
        else
            r.*numberField = RuntimeText::toInt16(t).value_or(0);
    }
};

constexpr Column rowNumberColumn(const char* header, int width)
{
    return {header, width, nullptr, nullptr};
}
constexpr Column textColumn(const char* header, int width, QString HistoryRecord::*field)
{
    return {header, width, field, nullptr};
}
constexpr Column numberColumn(const char* header, int width, qint16 HistoryRecord::*field)
{
    return {header, width, nullptr, field};
}

inline constexpr std::array kColumns{
    rowNumberColumn("回", 600),
    textColumn("日付", 1300, &HistoryRecord::dateText),
    textColumn("時間", 1100, &HistoryRecord::timeText),
    numberColumn("ミス", 600, &HistoryRecord::misses),
    textColumn("プレイ時間", 1200, &HistoryRecord::playTime),
    textColumn("1正解当り", 1200, &HistoryRecord::perCorrect),
    textColumn("ヒント", 800, &HistoryRecord::hintMark),
    textColumn("数字消し", 1000, &HistoryRecord::eraseMark),
};

inline constexpr int kCount = static_cast<int>(kColumns.size());

// The items of a line of date.txt: every column but the row number.
inline constexpr int kFields = kCount - 1;

// The column of the file's item i (0 to kFields - 1).
constexpr const Column& fieldColumn(int item)
{
    return kColumns[static_cast<std::size_t>(item + 1)];
}

// The file's item (0 to kFields - 1) that holds a text field.
constexpr int itemOf(QString HistoryRecord::*field)
{
    for (int i = 0; i < kFields; ++i) {
        if (fieldColumn(i).textField == field)
            return i;
    }
    return -1;
}

namespace Check {
constexpr bool fieldsAreWellFormed()
{
    if (kColumns[0].isField())
        return false;
    int numbers = 0;
    for (int i = 0; i < kFields; ++i) {
        const Column& a = fieldColumn(i);
        if (!a.isField() || (a.textField && a.numberField))
            return false;
        numbers += a.numberField ? 1 : 0;
        for (int j = i + 1; j < kFields; ++j) {
            const Column& b = fieldColumn(j);
            if ((a.textField && a.textField == b.textField) || (a.numberField && a.numberField == b.numberField))
                return false;
        }
    }
    return numbers == 1;
}
} // namespace Check

static_assert(kFields == 7, "a line of date.txt holds seven items");
static_assert(Check::fieldsAreWellFormed(), "the row number, then each field of the record once, one of them the misses");

// The text of column c in the row numbered `number` that shows `record`.
inline QString cellText(int c, int number, const HistoryRecord& record)
{
    return c == 0 ? RuntimeText::fromNumber(number) : kColumns[static_cast<std::size_t>(c)].text(record);
}

// Room for the decimal text of any number a cell shows.
using Utf8Digits = std::array<char, 16>;

// What QString::number(value) gives, in UTF-8 in `digits`, two digits at a
// time: the load makes two of them for each of tens of thousands of rows.
inline QUtf8StringView decimal(int value, Utf8Digits& digits)
{
    static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                     "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                     "8081828384858687888990919293949596979899";
    char* const end = digits.data() + digits.size();
    char* p = end;
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    for (; magnitude >= 100; magnitude /= 100) {
        const unsigned pair = magnitude % 100 * 2;
        *--p = kPairs[pair + 1];
        *--p = kPairs[pair];
    }
    if (magnitude >= 10) {
        *--p = kPairs[magnitude * 2 + 1];
        *--p = kPairs[magnitude * 2];
    } else {
        *--p = static_cast<char>('0' + magnitude);
    }
    if (value < 0)
        *--p = '-';
    return QUtf8StringView(p, end - p);
}

// cellText as the load makes it, from a record as read, without a string
// made: a view of the record's own text, or of `digits` for a number. Valid
// while both last.
inline QUtf8StringView cellUtf8(int c, int number, const HistoryFile::Utf8Record& record, Utf8Digits& digits)
{
    if (c == 0)
        return decimal(number, digits);
    const Column& column = kColumns[static_cast<std::size_t>(c)];
    if (!column.textField)
        return decimal(record.misses, digits);
    const QByteArrayView text = record.texts[static_cast<std::size_t>(c - 1)];
    return QUtf8StringView(text.data(), text.size());
}

// The row as one text, its cells from column 0 on separated by tabs.
inline QString rowText(int number, const HistoryRecord& record)
{
    QString row = cellText(0, number, record);
    for (int c = 1; c < kCount; ++c)
        row += u'\t' + cellText(c, number, record);
    return row;
}

// The record a row shows, from its cells (column 0, the number, is not asked).
template <typename CellText>
HistoryRecord recordOf(CellText&& cellOfColumn)
{
    HistoryRecord record;
    for (int c = 1; c < kCount; ++c)
        kColumns[static_cast<std::size_t>(c)].store(record, cellOfColumn(c));
    return record;
}

} // namespace HistoryColumns
