// SPDX-License-Identifier: GPL-3.0-or-later
#include "gamestate.h"
#include "randomsource.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

class DealTest : public QObject {
    Q_OBJECT
private slots:
    void drawBound_data();
    void drawBound();
    void generatorStaysBelowOne();
    void everyDealIsAPermutationInButtonOrder();
    void secondDealIgnoresTheFirst();
    void repeatedDrawIsDrawnAgain();
    void everyNumberReachesEveryPosition();
};

void DealTest::drawBound_data()
{
    QTest::addColumn<float>("r");
    QTest::addColumn<int>("number");
    QTest::newRow("zero") << 0.0f << 1;
    QTest::newRow("just below 1/48") << std::nextafter(1.0f / 48.0f, 0.0f) << 1;
    QTest::newRow("half") << 0.5f << 25;
    QTest::newRow("largest float below 1") << std::nextafter(1.0f, 0.0f) << 48;
}

void DealTest::drawBound()
{
    QFETCH(float, r);
    QFETCH(int, number);
    QCOMPARE(drawNumber(r), number);
}

// The generator's contract: 0 <= r < 1 for every draw, whatever the seed.
void DealTest::generatorStaysBelowOne()
{
    for (std::uint64_t seed : {0ull, 1ull, 42ull, 0xffffffffffffffffull}) {
        RandomSource random(seed);
        float highest = 0;
        for (int i = 0; i < 200000; ++i) {
            const float r = random.next();
            QVERIFY(r >= 0.0f);
            QVERIFY(r < 1.0f);
            highest = std::max(highest, r);
        }
        QVERIFY(highest > 0.999f);
    }
}

// Captions come in button order and the arrays agree with them; entry 0 stays empty.
void DealTest::everyDealIsAPermutationInButtonOrder()
{
    GameState state;
    RandomSource random(7);
    for (int game = 0; game < 200; ++game) {
        std::vector<int> buttons;
        std::vector<int> captions(kBoardSize, 0);
        deal(state, [&] { return random.next(); }, [&](int button, int number) {
            buttons.push_back(button);
            captions[static_cast<size_t>(button)] = number;
        });
        QCOMPARE(buttons.size(), size_t(kBoardSize));
        for (int k = 0; k < kBoardSize; ++k)
            QCOMPARE(buttons[static_cast<size_t>(k)], k);
        std::vector<int> sorted = captions;
        std::sort(sorted.begin(), sorted.end());
        for (int k = 0; k < kBoardSize; ++k)
            QCOMPARE(sorted[static_cast<size_t>(k)], k + 1);
        for (int i = 1; i <= kBoardSize; ++i) {
            QCOMPARE(state.dealtNumbers[static_cast<size_t>(i)], state.placedNumbers[static_cast<size_t>(i)]);
            QCOMPARE(state.placedNumbers[static_cast<size_t>(i)].value_or(0), captions[static_cast<size_t>(i - 1)]);
        }
        QVERIFY(!state.dealtNumbers[0].has_value());
        QVERIFY(!state.placedNumbers[0].has_value());
    }
}

// Leftovers of the previous deal in positions not yet filled must not block a number.
void DealTest::secondDealIgnoresTheFirst()
{
    GameState state;
    for (int i = 1; i <= kBoardSize; ++i) {
        state.placedNumbers[static_cast<size_t>(i)] = 1; // every position "holds" 1
        state.dealtNumbers[static_cast<size_t>(i)] = 1;
    }
    RandomSource random(99);
    std::set<int> seen;
    deal(state, [&] { return random.next(); }, [&](int, int number) { seen.insert(number); });
    QCOMPARE(seen.size(), size_t(kBoardSize));
}

// r that draws the number n.
static float rFor(int n)
{
    return (static_cast<float>(n) - 0.5f) / 48.0f;
}

// A number already placed is drawn again, the comparison starting over; the
// last position takes the one number left.
void DealTest::repeatedDrawIsDrawnAgain()
{
    std::vector<float> script{rFor(5), rFor(5), rFor(5), rFor(7)};
    // Then 1..48 over and over, which fills the rest in order of what is free.
    for (int round = 0; round < 48; ++round)
        for (int n = 1; n <= 48; ++n)
            script.push_back(rFor(n));
    size_t next = 0;
    GameState state;
    std::vector<int> captions;
    deal(state, [&] { return script.at(next++); }, [&](int, int number) { captions.push_back(number); });
    QCOMPARE(captions[0], 5);
    QCOMPARE(captions[1], 7);     // the two repeats of 5 were drawn again
    QCOMPARE(captions[2], 1);
    QCOMPARE(captions[3], 2);
    std::set<int> unique(captions.begin(), captions.end());
    QCOMPARE(unique.size(), size_t(kBoardSize));
    QCOMPARE(captions.back(), 48);
}

void DealTest::everyNumberReachesEveryPosition()
{
    RandomSource random(12345);
    GameState state;
    std::vector<std::set<int>> seen(kBoardSize);
    for (int game = 0; game < 3000; ++game)
        deal(state, [&] { return random.next(); }, [&](int button, int number) { seen[static_cast<size_t>(button)].insert(number); });
    for (const auto& numbers : seen)
        QCOMPARE(numbers.size(), size_t(kBoardSize));
}

QTEST_GUILESS_MAIN(DealTest)
#include "deal_test.moc"
