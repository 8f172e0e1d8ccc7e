// SPDX-License-Identifier: GPL-3.0-or-later
// The table's columns: a record made into a row (as the load and the append
// make it) reads back as the same record (as the save reads it).
#include "historycolumns.h"
#include "historyfile.h"

#include <QTest>

#include <limits>

class HistoryColumnsTest : public QObject
{
    Q_OBJECT

private slots:
    void rowReadsBackAsTheRecord_data()
    {
        QTest::addColumn<HistoryRecord>("record");
        QTest::newRow("hint on, erasing off") << HistoryRecord{QStringLiteral("2005/8/7"), QStringLiteral("15:41:24"), 3,
                                                               QStringLiteral("0:35:07"), QStringLiteral("0.73秒"),
                                                               QStringLiteral("○"), QString()};
        QTest::newRow("hint off, erasing on, no misses")
            << HistoryRecord{QStringLiteral("2026/12/22"), QStringLiteral("9:05:00"), 0, QStringLiteral("1:00:42"),
                             QStringLiteral("1.25秒"), QString(), QStringLiteral("○")};
        QTest::newRow("the fewest misses (a hand-edited file)")
            << HistoryRecord{QStringLiteral("2026/1/1"), QStringLiteral("0:00:00"), -32768, QStringLiteral("0:00:01"),
                             QStringLiteral("0.02秒"), QString(), QString()};
        QTest::newRow("the most misses") << HistoryRecord{QStringLiteral("2026/1/1"), QStringLiteral("0:00:00"), 32767,
                                                          QStringLiteral("255:59:99"), QStringLiteral("319.98秒"),
                                                          QString(), QString()};
    }

    void rowReadsBackAsTheRecord()
    {
        QFETCH(HistoryRecord, record);
        const QStringList cells = HistoryColumns::rowText(12, record).split(u'\t');
        QCOMPARE(cells.size(), HistoryColumns::kCount);
        QCOMPARE(cells[0], QStringLiteral("12"));
        HistoryRecord back;
        HistoryFile::Utf8Record read;
        read.set(record);
        QCOMPARE(read.record(), record);
        for (int c = 0; c < HistoryColumns::kCount; ++c) {
            HistoryColumns::Utf8Digits digits;
            QCOMPARE(HistoryColumns::cellUtf8(c, 12, read, digits).toString(), cells[c]); // as the load makes the row
            if (c == 0)
                continue;
            QCOMPARE(cells[c], HistoryColumns::cellText(c, 12, record));
            HistoryColumns::kColumns[static_cast<size_t>(c)].store(back, cells[c]);
        }
        QCOMPARE(back, record);
    }

    void decimalIsQStringNumber_data()
    {
        QTest::addColumn<int>("value");
        for (const int value : {0, 7, -1, 10, 99, 100, -100, 32766, 32767, -32768, std::numeric_limits<int>::max(),
                                std::numeric_limits<int>::min()})
            QTest::addRow("%d", value) << value;
    }

    void decimalIsQStringNumber()
    {
        QFETCH(int, value);
        HistoryColumns::Utf8Digits digits;
        QCOMPARE(HistoryColumns::decimal(value, digits).toString(), QString::number(value));
    }

    // The file's items are the columns' fields in the columns' order, the
    // texts quoted and the number bare.
    void lineFollowsTheColumns()
    {
        // Different texts in all fields make two swapped columns visible.
        const HistoryRecord record{QStringLiteral("d"), QStringLiteral("t"), -12, QStringLiteral("p"),
                                   QStringLiteral("c"), QStringLiteral("h"), QStringLiteral("e")};
        // Chopping two bytes removes the CR LF, and splitting at commas works because none of
        // these texts contains one.
        const QList<QByteArray> items = HistoryFile::encodeLine(record).chopped(2).split(',');
        // The line has seven items against eight columns, as the row number is not written to the
        // file.
        QCOMPARE(items.size(), HistoryColumns::kFields);
        for (int i = 0; i < HistoryColumns::kFields; ++i) {
            const auto& column = HistoryColumns::fieldColumn(i);
            const QByteArray text = column.text(record).toLatin1();
            // The miss count goes in as a bare -12, while a text such as d is expected as "d" with
            // its quotes.
            QCOMPARE(items[i], column.quoted() ? '"' + text + '"' : text);
        }
    }

    void headersAndWidths()
    {
        QStringList headers;
        int width = 0;
        for (const auto& column : HistoryColumns::kColumns) {
            headers << QString::fromUtf8(column.header);
            width += column.width;
        }
        QCOMPARE(headers, QStringList({"回", "日付", "時間", "ミス", "プレイ時間", "1正解当り", "ヒント", "数字消し"}));
        QVERIFY(width <= 7935); // within the table
    }
};

QTEST_GUILESS_MAIN(HistoryColumnsTest)
#include "history_columns_test.moc"
