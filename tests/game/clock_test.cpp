// SPDX-License-Identifier: GPL-3.0-or-later
#include "gamestate.h"

#include <QTest>

// Drives the game clock through clockTick and reads it back through clockText, each case on a
// GameState of its own. One table counts up from a new state and so covers the carries; the other
// sets the fields directly, which tests padding apart from counting. The last two tests start from
// states filled by hand, one just under the limit and one left over from play.
class ClockTest : public QObject {
    Q_OBJECT
private slots:
    void ticks_data();
    void ticks();
    void formatting_data();
    void formatting();
    void stopsAtTheLimit();
    void startOfPlayResets();
};

void ClockTest::ticks_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QString>("text");
    QTest::newRow("first") << 1 << "0:00:01";
    QTest::newRow("99") << 99 << "0:00:99";
    QTest::newRow("100") << 100 << "0:01:00";
    QTest::newRow("101") << 101 << "0:01:01";
    QTest::newRow("first minute") << 6000 << "1:00:00";
    QTest::newRow("tenth minute") << 60000 << "10:00:00";
    // A minute is 6000 ticks, so this is 1535999: 255 minutes take 1530000, and the 5999 left are
    // 59 seconds and 99 hundredths.
    QTest::newRow("last tick") << 256 * 6000 - 1 << "255:59:99";
    QTest::newRow("past the limit") << 256 * 6000 + 500 << "255:59:99";
}

void ClockTest::ticks()
{
    QFETCH(int, ticks);
    QFETCH(QString, text);
    GameState state;
    for (int i = 0; i < ticks; ++i)
        clockTick(state);
    QCOMPARE(clockText(state), text);
}

void ClockTest::formatting_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("hundredths");
    QTest::addColumn<QString>("text");
    // Seconds and hundredths take two digits, minutes as many as they need.
    QTest::newRow("both padded") << 0 << 5 << 7 << "0:05:07";
    QTest::newRow("hundredths padded") << 1 << 23 << 5 << "1:23:05";
    QTest::newRow("seconds padded") << 0 << 5 << 42 << "0:05:42";
    QTest::newRow("none padded") << 12 << 34 << 56 << "12:34:56";
    QTest::newRow("three-digit minutes") << 255 << 0 << 0 << "255:00:00";
}

void ClockTest::formatting()
{
    QFETCH(int, minutes);
    QFETCH(int, seconds);
    QFETCH(int, hundredths);
    QFETCH(QString, text);
    GameState state;
    state.clockMinutes = static_cast<std::uint8_t>(minutes);
    state.clockSeconds = static_cast<std::uint8_t>(seconds);
    state.clockHundredths = static_cast<std::uint8_t>(hundredths);
    QCOMPARE(clockText(state), text);
}

void ClockTest::stopsAtTheLimit()
{
    GameState state;
    state.clockMinutes = 255;
    state.clockSeconds = 59;
    state.clockHundredths = 98;
    clockTick(state);
    QCOMPARE(clockText(state), QStringLiteral("255:59:99"));
    // Without the stop, the next tick would carry through all three fields and wrap the eight-bit
    // minutes from 255 to 0.
    for (int i = 0; i < 1000; ++i)
        clockTick(state);
    QCOMPARE(state.clockMinutes, std::uint8_t(255));
    QCOMPARE(state.clockSeconds, std::uint8_t(59));
    QCOMPARE(state.clockHundredths, std::uint8_t(99));
}

void ClockTest::startOfPlayResets()
{
    GameState state;
    state.nextNumber = 48;
    state.pressedIndex = 47;
    state.missCount = 12;
    state.countdown = 0;
    state.clockMinutes = 3;
    state.clockSeconds = 4;
    state.clockHundredths = 5;
    state.dealtNumbers[3] = 9;
    resetForPlay(state);
    QCOMPARE(state.nextNumber, std::uint8_t(1));
    QCOMPARE(state.pressedIndex, std::uint8_t(0));
    QCOMPARE(state.missCount, std::int16_t(0));
    // One tick proves the clock was cleared: with the old values kept, the text would be 3:04:06.
    clockTick(state);
    QCOMPARE(clockText(state), QStringLiteral("0:00:01"));
    QCOMPARE(state.dealtNumbers[3], std::optional<int>(9)); // the deal overwrites it, not the reset
}

QTEST_GUILESS_MAIN(ClockTest)
#include "clock_test.moc"
