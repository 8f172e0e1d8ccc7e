// SPDX-License-Identifier: GPL-3.0-or-later
// The text conversions the history's fields are made with.
#include "runtimetext.h"

#include <QTest>

// Pins down the text conversions in RuntimeText: numbers to two decimals, dates and times to text,
// and text to a 16-bit number. Each conversion has a table of rows and a test of the same name
// that runs once per row and compares the result exactly. The first three always yield text, while
// toInt16 yields an optional that is empty when the text is refused.
class RuntimeTextTest : public QObject
{
    Q_OBJECT

private slots:
    void fixed2_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << "0.00";
        // 0.625 is stored exactly, so it is a true tie: rounding to even would give 0.62, rounding
        // half up gives 0.63.
        QTest::newRow("half up, not to even") << 0.625 << "0.63";
        QTest::newRow("another half") << 0.125 << "0.13";
        QTest::newRow("below half") << 0.624 << "0.62";
        // The double nearest to 1.005 lies slightly below it, so rounding the stored value exactly
        // would give 1.00; the expected text follows the decimal value instead.
        QTest::newRow("stored just below half") << 1.005 << "1.01";
        QTest::newRow("carry into units") << 0.999 << "1.00";
        QTest::newRow("three digits") << 319.9791666 << "319.98";
        QTest::newRow("tiny") << 0.004 << "0.00";
    }

    void fixed2()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(RuntimeText::fixed2(value), expected);
    }

    void dateText_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no leading zeros") << QDate(2005, 8, 7) << "2005/8/7";
        QTest::newRow("two digits") << QDate(2024, 12, 31) << "2024/12/31";
        // The year is padded to four digits, while the month and day are not padded.
        QTest::newRow("four-digit year") << QDate(987, 1, 2) << "0987/1/2";
    }

    void dateText()
    {
        QFETCH(QDate, date);
        QFETCH(QString, expected);
        QCOMPARE(RuntimeText::dateText(date), expected);
    }

    void timeText_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("expected");
        QTest::newRow("afternoon") << QTime(15, 41, 24) << "15:41:24";
        // Minutes and seconds keep two digits; the hour alone loses its leading zero.
        QTest::newRow("no leading zero on hours") << QTime(9, 5, 0) << "9:05:00";
        QTest::newRow("midnight") << QTime(0, 0, 0) << "0:00:00";
        // Milliseconds are dropped, not rounded: 999 of them must not carry the time over to
        // midnight.
        QTest::newRow("last second") << QTime(23, 59, 59, 999) << "23:59:59";
    }

    void timeText()
    {
        QFETCH(QTime, time);
        QFETCH(QString, expected);
        QCOMPARE(RuntimeText::timeText(time), expected);
    }

    void toInt16_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("value");
        QTest::newRow("digits") << "3" << true << 3;
        QTest::newRow("zero") << "0" << true << 0;
        QTest::newRow("negative") << "-12" << true << -12;
        QTest::newRow("highest") << "32767" << true << 32767;
        QTest::newRow("lowest") << "-32768" << true << -32768;
        QTest::newRow("leading zeros") << "007" << true << 7;
        // One past either end of the 16-bit range is refused, neither wrapped nor clamped.
        QTest::newRow("above") << "32768" << false << 0;
        QTest::newRow("below") << "-32769" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("minus only") << "-" << false << 0;
        QTest::newRow("plus") << "+3" << false << 0;
        QTest::newRow("space") << " 3" << false << 0;
        QTest::newRow("fraction") << "3.0" << false << 0;
        // QChar::isDigit would accept this character, so a Unicode digit test is too wide here:
        // just the ASCII digits count.
        QTest::newRow("full-width digit") << "３" << false << 0;
    }

    void toInt16()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, value);
        const auto parsed = RuntimeText::toInt16(text);
        QCOMPARE(parsed.has_value(), valid);
        // The value is compared for accepted texts alone, since an empty optional must not be
        // dereferenced; the 0 in the refused rows is not used.
        if (valid)
            QCOMPARE(int(*parsed), value);
    }
};

QTEST_GUILESS_MAIN(RuntimeTextTest)
#include "runtimetext_test.moc"
