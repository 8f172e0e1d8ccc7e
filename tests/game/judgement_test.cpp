// SPDX-License-Identifier: GPL-3.0-or-later
#include "gamestate.h"
#include "runtimetext.h"

#include <QTest>

// Checks how judgePress compares a pressed number with the next one expected and updates the
// GameState it is handed. The table-driven test gives a fresh state one press per row, while the
// other two tests press repeatedly on one state, so the next number and the miss count carry over.
// PressResult is declared as a metatype so that it can travel through a QTest column and be
// fetched again.
Q_DECLARE_METATYPE(PressResult)

class JudgementTest : public QObject {
    Q_OBJECT
private slots:
    void press_data();
    void press();
    void missesStopAtTheLimit();
    void wholeGameInOrder();
};

void JudgementTest::press_data()
{
    QTest::addColumn<int>("next");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<PressResult>("result");
    QTest::addColumn<int>("nextAfter");
    QTest::addColumn<int>("missesAfter");
    QTest::newRow("correct") << 5 << "5" << PressResult::Correct << 6 << 0;
    QTest::newRow("smaller") << 5 << "4" << PressResult::Miss << 5 << 1;
    QTest::newRow("greater") << 5 << "17" << PressResult::Miss << 5 << 1;
    QTest::newRow("47 moves on to 48") << 47 << "47" << PressResult::Correct << 48 << 0;
    QTest::newRow("48 before its turn") << 20 << "48" << PressResult::Miss << 20 << 1;
    // The next number stays at 48 instead of moving to 49, so pressing 48 again is answered with
    // AllClear once more.
    QTest::newRow("48 at the end") << 48 << "48" << PressResult::AllClear << 48 << 0;
    QTest::newRow("other number after the clear") << 48 << "3" << PressResult::Miss << 48 << 1;
    // While the next number is still 0, a 3 cannot match it, so the press counts as a miss.
    QTest::newRow("countdown digit before the first game") << 0 << "3" << PressResult::Miss << 0 << 1;
    QTest::newRow("countdown digit matching the next number") << 2 << "2" << PressResult::Correct << 3 << 0;
    // The caption is turned into a number before the comparison, so the leading space does not
    // matter.
    QTest::newRow("numeric, not textual") << 7 << " 7" << PressResult::Correct << 8 << 0;
    QTest::newRow("blank caption") << 1 << "" << PressResult::Miss << 1 << 1;
    QTest::newRow("not a number") << 1 << "x" << PressResult::Miss << 1 << 1;
}

void JudgementTest::press()
{
    QFETCH(int, next);
    QFETCH(QString, caption);
    QFETCH(PressResult, result);
    QFETCH(int, nextAfter);
    QFETCH(int, missesAfter);
    GameState state;
    state.nextNumber = static_cast<std::uint8_t>(next);
    // Index 13 has nothing to do with the caption; it must be recorded for hits and misses alike,
    // as checked below.
    QCOMPARE(judgePress(state, 13, RuntimeText::toNumber(caption)), result);
    QCOMPARE(int(state.nextNumber), nextAfter);
    QCOMPARE(int(state.missCount), missesAfter);
    QCOMPARE(int(state.pressedIndex), 13);
}

void JudgementTest::missesStopAtTheLimit()
{
    GameState state;
    state.nextNumber = 1;
    // Starting one below the limit, the first miss reaches it and the second has to leave it
    // there.
    state.missCount = kMaxMisses - 1;
    QCOMPARE(judgePress(state, 0, 9.0), PressResult::Miss);
    QCOMPARE(state.missCount, kMaxMisses);
    QCOMPARE(judgePress(state, 0, 9.0), PressResult::Miss); // still a miss
    QCOMPARE(state.missCount, kMaxMisses);                   // but no wrap-around
}

void JudgementTest::wholeGameInOrder()
{
    GameState state;
    resetForPlay(state);
    // The loop stops before the last number, because that press answers AllClear and not Correct.
    for (int n = 1; n < kLastNumber; ++n)
        QCOMPARE(judgePress(state, n - 1, double(n)), PressResult::Correct);
    QCOMPARE(judgePress(state, 2, 3.0), PressResult::Miss); // an already pressed number
    QCOMPARE(judgePress(state, 47, 48.0), PressResult::AllClear);
    QCOMPARE(judgePress(state, 47, 48.0), PressResult::AllClear); // again, in the cleared state
    // The one miss is the repeated 3; neither of the two clears adds to it.
    QCOMPARE(state.missCount, std::int16_t(1));
}

QTEST_GUILESS_MAIN(JudgementTest)
#include "judgement_test.moc"
