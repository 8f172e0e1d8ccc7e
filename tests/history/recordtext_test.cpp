// SPDX-License-Identifier: GPL-3.0-or-later
// The fields a cleared game's record gets: seconds per correct press and the
// two marks.
#include "recordtext.h"

#include <QRegularExpression>
#include <QTest>

// Checks the text that goes into a cleared game's record: seconds per correct press, taken from
// the clock's minutes and seconds, and the hint and erase marks, taken from two flags. Qt Test
// runs a slot ending in _data first to fill a table, then runs the slot of the same name once per
// row, where QFETCH reads the columns by name. A few hand-worked times cover rounding, and a sweep
// over the whole clock range compares the same function with integer arithmetic.
class RecordTextTest : public QObject
{
    Q_OBJECT

private slots:
    void perCorrectFromTheClock_data()
    {
        QTest::addColumn<QString>("clock"); // minutes:seconds:hundredths, as the clock shows it
        QTest::addColumn<QString>("expected");
        QTest::newRow("35 s") << "0:35:07" << QStringLiteral("0.73秒");       // 0.729
        QTest::newRow("a minute") << "1:00:42" << QStringLiteral("1.25秒");   // 1.25 exactly
        QTest::newRow("half goes up") << "0:30:00" << QStringLiteral("0.63秒"); // 0.625
        // Same answer as 0:35:07, because the hundredths are dropped before the division, not
        // rounded into the seconds.
        QTest::newRow("hundredths don't count") << "0:35:99" << QStringLiteral("0.73秒");
        QTest::newRow("under a second") << "0:00:99" << QStringLiteral("0.00秒");
        QTest::newRow("nothing") << "0:00:00" << QStringLiteral("0.00秒");
        QTest::newRow("one second") << "0:01:00" << QStringLiteral("0.02秒");  // 0.0208
        QTest::newRow("6 s, another half") << "0:06:00" << QStringLiteral("0.13秒"); // 0.125
        QTest::newRow("18 s, another half") << "0:18:00" << QStringLiteral("0.38秒"); // 0.375
        QTest::newRow("ten minutes") << "10:00:00" << QStringLiteral("12.50秒");
        QTest::newRow("three digits") << "80:00:00" << QStringLiteral("100.00秒");
        QTest::newRow("clock's last second") << "255:59:99" << QStringLiteral("319.98秒"); // 319.979
    }

    void perCorrectFromTheClock()
    {
        QFETCH(QString, clock);
        QFETCH(QString, expected);
        // The pattern captures the hundredths too, but they are not passed on: perCorrectText
        // takes only minutes and seconds.
        const auto match = QRegularExpression(QStringLiteral("^(\\d+):(\\d\\d):(\\d\\d)$")).match(clock);
        QVERIFY(match.hasMatch());
        QCOMPARE(perCorrectText(match.captured(1).toInt(), match.captured(2).toInt()), expected);
    }

    // Every whole second the clock can show, against exact integer rounding:
    // hundredths = floor(100 s / 48 + 1/2) = floor((200 s + 48) / 96).
    void perCorrectOverTheWholeClock()
    {
        for (int minutes = 0; minutes <= 255; ++minutes) {
            for (int seconds = 0; seconds < 60; ++seconds) {
                const int total = minutes * 60 + seconds;
                // For 30 s this is (6000 + 48) / 96 = 63, so the exact half 62.5 goes up. The
                // largest total, 15359, gives 3071800 before the sum, well within int.
                const int hundredths = (200 * total + 48) / 96;
                // The remainder is padded to two digits, so 2 hundredths read 0.02 and not 0.2.
                const QString expected = QStringLiteral("%1.%2秒").arg(hundredths / 100).arg(hundredths % 100, 2, 10,
                                                                                             QLatin1Char('0'));
                const QString actual = perCorrectText(minutes, seconds);
                if (actual != expected)
                    QFAIL(qPrintable(QStringLiteral("%1:%2 gives %3, not %4").arg(minutes).arg(seconds).arg(actual, expected)));
            }
        }
    }

    void marks_data()
    {
        QTest::addColumn<int>("chk1Next");
        QTest::addColumn<int>("chk3Delete");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("erase");
        // The two flags work in opposite senses: 0 in chk1Next gives the hint mark, while 1 in
        // chk3Delete gives the erase mark.
        QTest::newRow("hint on, erasing off") << 0 << 0 << QStringLiteral("○") << QString();
        QTest::newRow("hint off, erasing on") << 1 << 1 << QString() << QStringLiteral("○");
        QTest::newRow("hint on, erasing on") << 0 << 1 << QStringLiteral("○") << QStringLiteral("○");
        QTest::newRow("hint off, erasing off") << 1 << 0 << QString() << QString();
    }

    void marks()
    {
        QFETCH(int, chk1Next);
        QFETCH(int, chk3Delete);
        QFETCH(QString, hint);
        QFETCH(QString, erase);
        QCOMPARE(hintMark(chk1Next), hint);
        QCOMPARE(eraseMark(chk3Delete), erase);
    }
};

QTEST_GUILESS_MAIN(RecordTextTest)
#include "recordtext_test.moc"
