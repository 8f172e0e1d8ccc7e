// SPDX-License-Identifier: GPL-3.0-or-later
#include "gamestate.h"
#include "presses.h"
#include "presslog.h"
#include "randomsource.h"

#include <QElapsedTimer>
#include <QTest>

class PressLogTest : public QObject {
    Q_OBJECT
private slots:
    void dealAsTheButtonsShowIt();
    void pressesInOrderFromTheDeal();
    void nothingOutsideAGame();
    void abandonedGameKeepsNothing();
    void missesStopWithRoomForTheRightPresses_data();
    void missesStopWithRoomForTheRightPresses();
};

namespace {

// A dealt board; `shown` gets each button's caption as the window sets it.
GameState dealtGame(std::uint64_t seed, std::array<int, kBoardSize>* shown = nullptr)
{
    GameState state;
    RandomSource random(seed);
    deal(state, [&random] { return random.next(); }, [shown](int button, int number) {
        if (shown)
            (*shown)[static_cast<size_t>(button)] = number;
    });
    return state;
}

// The button that shows `number`.
int buttonOf(const Play& play, int number)
{
    const auto at = std::find(play.deal.begin(), play.deal.end(), number);
    return at == play.deal.end() ? -1 : int(at - play.deal.begin());
}

} // namespace

void PressLogTest::dealAsTheButtonsShowIt()
{
    std::array<int, kBoardSize> shown{};
    const GameState state = dealtGame(7, &shown);
    PressLog log(kMaxPressesPerEntry);
    log.start(state);
    const auto play = log.finish();
    QVERIFY(play);
    for (int button = 0; button < kBoardSize; ++button)
        QCOMPARE(int(play->deal[static_cast<size_t>(button)]), shown[static_cast<size_t>(button)]);
}

void PressLogTest::pressesInOrderFromTheDeal()
{
    PressLog log(kMaxPressesPerEntry);
    QElapsedTimer beforeDeal;
    beforeDeal.start();
    log.start(dealtGame(11));
    QVERIFY(log.inPlay());
    QElapsedTimer afterDeal;
    afterDeal.start();
    log.press(5, false);
    log.press(17, true);
    // The clock is seen to pass 15 ms, then one more press.
    QVERIFY(QTest::qWaitFor([&afterDeal] { return afterDeal.elapsed() >= 15; }));
    log.press(47, false);
    const qint64 latest = beforeDeal.elapsed();
    const auto play = log.finish();
    QVERIFY(play);
    QCOMPARE(play->presses.size(), 3);
    QCOMPARE(play->presses[0].button, 5);
    QCOMPARE(play->presses[1].button, 17);
    QCOMPARE(play->presses[2].button, 47);
    QCOMPARE(play->presses[0].right, false);
    QCOMPARE(play->presses[1].right, true);
    QCOMPARE(play->presses[2].right, false);
    QVERIFY(play->presses[0].msSinceDeal <= play->presses[1].msSinceDeal);
    QVERIFY(play->presses[2].msSinceDeal >= 15);
    QVERIFY(play->presses[2].msSinceDeal <= latest);
    QVERIFY(!log.inPlay());
}

void PressLogTest::nothingOutsideAGame()
{
    PressLog log(kMaxPressesPerEntry);
    log.press(3, false); // before the first deal
    QVERIFY(!log.finish());
    log.start(dealtGame(3));
    log.press(48, false); // not a button
    log.press(-1, true);
    log.press(0, true);
    const auto play = log.finish();
    QVERIFY(play);
    QCOMPARE(play->presses.size(), 1);
    log.press(1, true); // after the all clear
    QVERIFY(!log.finish());
}

// START again mid-game: the new deal's game alone.
void PressLogTest::abandonedGameKeepsNothing()
{
    PressLog log(kMaxPressesPerEntry);
    const GameState first = dealtGame(1);
    const GameState second = dealtGame(2);
    log.start(first);
    log.press(9, false);
    log.abandon();
    QVERIFY(!log.inPlay());
    log.press(10, false); // in the countdown
    QVERIFY(!log.finish());
    log.start(second);
    log.press(4, true);
    const auto play = log.finish();
    QVERIFY(play);
    QCOMPARE(play->presses, QList<Press>({Press{4, play->presses[0].msSinceDeal, true}}));
    PressLog other(kMaxPressesPerEntry);
    other.start(second);
    QCOMPARE(play->deal, other.finish()->deal);
}

void PressLogTest::missesStopWithRoomForTheRightPresses_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("missesFirst");   // before the first right press
    QTest::addColumn<int>("missesBetween"); // after each right press but the last
    QTest::addColumn<int>("missesKept");
    QTest::newRow("few misses") << 60 << 3 << 0 << 3;
    QTest::newRow("exactly the room") << 60 << 12 << 0 << 12;
    QTest::newRow("all first, over the room") << 60 << 100 << 0 << 12;
    QTest::newRow("spread over the game") << 60 << 0 << 1 << 12;
    QTest::newRow("limit below the board") << 10 << 5 << 5 << 0;
    QTest::newRow("10,000 misses in a real game") << kMaxPressesPerEntry << 10000 << 0 << kMaxPressesPerEntry - kBoardSize;
    QTest::newRow("misses all the way") << kMaxPressesPerEntry << 0 << 200 << kMaxPressesPerEntry - kBoardSize;
}

// However many misses, every right press is kept and the game can be written.
void PressLogTest::missesStopWithRoomForTheRightPresses()
{
    QFETCH(int, limit);
    QFETCH(int, missesFirst);
    QFETCH(int, missesBetween);
    QFETCH(int, missesKept);
    PressLog log(limit);
    log.start(dealtGame(5));
    PressLog dealOnly(limit);
    dealOnly.start(dealtGame(5));
    const Play dealt = *dealOnly.finish();
    for (int i = 0; i < missesFirst; ++i)
        log.press(i % kBoardSize, false);
    for (int n = 1; n <= kLastNumber; ++n) {
        log.press(buttonOf(dealt, n), true);
        for (int i = 0; n < kLastNumber && i < missesBetween; ++i)
            log.press(buttonOf(dealt, 1), false);
    }
    const auto play = log.finish();
    QVERIFY(play);
    QList<int> rights;
    int misses = 0;
    for (const Press& p : play->presses) {
        if (p.right)
            rights << int(dealt.deal[p.button]);
        else
            ++misses;
    }
    QCOMPARE(misses, missesKept);
    QCOMPARE(rights.size(), kBoardSize);
    for (int n = 1; n <= kLastNumber; ++n)
        QCOMPARE(rights[n - 1], n);
    GamePresses game;
    static_cast<Play&>(game) = *play;
    game.dateText = QStringLiteral("2027/1/2");
    game.timeText = QStringLiteral("9:05:10");
    game.misses = qint16(std::min(missesFirst + missesBetween * (kLastNumber - 1), int(kMaxMisses)));
    game.playTime = QStringLiteral("1:02:03");
    QVERIFY(!encodeEntry(game).isEmpty());
}

QTEST_GUILESS_MAIN(PressLogTest)
#include "presslog_test.moc"
