// SPDX-License-Identifier: GPL-3.0-or-later
#include "review.h"

#include <QTest>

#include <functional>

using namespace Review;

Q_DECLARE_METATYPE(Play)

namespace {

// A deal that puts number n on button (n - 1) * 7 mod 48, not on button n - 1.
std::array<quint8, kBoardSize> sevensDeal()
{
    std::array<quint8, kBoardSize> deal{};
    for (int b = 0; b < kBoardSize; ++b)
        deal[static_cast<size_t>(b)] = static_cast<quint8>((b * 7) % kBoardSize + 1);
    return deal;
}

// The deal with every number moved `shift` buttons on.
std::array<quint8, kBoardSize> shiftedDeal(int shift)
{
    std::array<quint8, kBoardSize> deal{};
    for (int b = 0; b < kBoardSize; ++b)
        deal[static_cast<size_t>(b)] = static_cast<quint8>((b + shift) % kBoardSize + 1);
    return deal;
}

int buttonOf(const std::array<quint8, kBoardSize>& deal, int number)
{
    for (int b = 0; b < kBoardSize; ++b)
        if (deal[static_cast<size_t>(b)] == number)
            return b;
    return -1;
}

// A whole game: each number found after findMs of it, the misses of
// `missesOf` (number, button) a ms before its right press.
Play playOf(const std::array<quint8, kBoardSize>& deal, const std::function<quint32(int number, int button)>& findMs,
            const QList<QPair<int, int>>& missesOf = {})
{
    Play play{deal, {}};
    quint32 t = 0;
    for (int n = 1; n <= kBoardSize; ++n) {
        const int button = buttonOf(deal, n);
        t += findMs(n, button);
        for (const auto& [number, missed] : missesOf)
            if (number == n)
                play.presses.append({static_cast<quint8>(missed), t - 1, false});
        play.presses.append({static_cast<quint8>(button), t, true});
    }
    return play;
}

// The known game: 400 ms a number but for these.
quint32 knownFind(int number, int)
{
    switch (number) {
    case 1: return 650;
    case 2: return 900;
    case 5: return 1200;
    case 9: return 900;
    case 17: return 3050;
    case 30: return 1200;
    case 48: return 2000;
    default: return 400;
    }
}

Play knownGame()
{
    return playOf(sevensDeal(), knownFind, {{1, 3}, {17, 0}, {17, 47}, {48, 20}});
}

int rightIndex(const Play& play, int number)
{
    int seen = 0;
    for (int i = 0; i < play.presses.size(); ++i)
        if (play.presses[i].right && ++seen == number)
            return static_cast<int>(i);
    return -1;
}

QList<int> buttonsWhere(const std::function<bool(int row, int column)>& inside)
{
    QList<int> buttons;
    for (int b = 0; b < kBoardSize; ++b)
        if (inside(b / kColumns, b % kColumns))
            buttons << b;
    return buttons;
}

QList<int> slowButtons(const Summary& s)
{
    QList<int> buttons;
    for (int b = 0; b < kBoardSize; ++b)
        if (s.slowPart[static_cast<size_t>(b)])
            buttons << b;
    return buttons;
}

} // namespace

class ReviewTest : public QObject {
    Q_OBJECT

private slots:
    void knownGameFigures();
    void refused_data();
    void refused();
    void findTexts_data();
    void findTexts();
    void summaryMeans();
    void builderFollowsRemovals();
    void sentence_data();
    void sentence();
};

void ReviewTest::knownGameFigures()
{
    const Play play = knownGame();
    const auto r = reviewGame(play);
    QVERIFY(r);
    for (int n = 1; n <= kBoardSize; ++n) {
        QCOMPARE(r->findMs[static_cast<size_t>(n - 1)], knownFind(n, 0));
        QCOMPARE(r->buttonOf[static_cast<size_t>(n - 1)], (n - 1) * 7 % kBoardSize);
    }
    QCOMPARE(r->findSeconds[16], 3.05);
    QCOMPARE(r->findSeconds[0], 0.65);
    // 5 and 30 tie, 2 and 9 too: the lower number first, 9 left out.
    QCOMPARE(r->slowest, (std::vector<int>{17, 48, 5, 30, 2}));
    QCOMPARE(static_cast<int>(r->misses.size()), 4);
    const int numbers[] = {1, 17, 17, 48};
    const int buttons[] = {3, 0, 47, 20};
    for (size_t i = 0; i < r->misses.size(); ++i) {
        QCOMPARE(r->misses[i].number, numbers[i]);
        QCOMPARE(r->misses[i].button, buttons[i]);
    }
    QCOMPARE(r->misses[0].seconds, 0.649);
    QCOMPARE(r->missesOf[16], 2);
    QCOMPARE(r->missesOf[47], 1);
    QCOMPARE(r->missesOf[1], 0);

    // A press at the same ms as the one before is a whole game still.
    Play sameMs = play;
    sameMs.presses[rightIndex(sameMs, 3)].msSinceDeal = sameMs.presses[rightIndex(sameMs, 2)].msSinceDeal;
    QVERIFY(reviewGame(sameMs));
    QCOMPARE(reviewGame(sameMs)->findMs[2], 0u);
}

void ReviewTest::refused_data()
{
    QTest::addColumn<Play>("play");
    const Play known = knownGame();
    const auto changed = [&](const std::function<void(Play&)>& change) {
        Play p = known;
        change(p);
        return p;
    };
    QTest::newRow("no presses") << Play{sevensDeal(), {}};
    QTest::newRow("misses only") << Play{sevensDeal(), {{0, 10, false}, {5, 20, false}}};
    QTest::newRow("no deal") << changed([](Play& p) { p.deal = {}; });
    QTest::newRow("a number dealt twice") << changed([](Play& p) { p.deal[1] = p.deal[0]; });
    QTest::newRow("a number off the deal") << changed([](Play& p) { p.deal[1] = 49; });
    QTest::newRow("4 before 3") << changed([&](Play& p) {
        std::swap(p.presses[rightIndex(known, 3)].button, p.presses[rightIndex(known, 4)].button);
    });
    QTest::newRow("10 on the button of 11") << changed([&](Play& p) {
        p.presses[rightIndex(known, 10)].button = p.presses[rightIndex(known, 11)].button;
    });
    QTest::newRow("no 48") << changed([&](Play& p) { p.presses.removeAt(rightIndex(known, 48)); });
    QTest::newRow("no 20") << changed([&](Play& p) { p.presses.removeAt(rightIndex(known, 20)); });
    QTest::newRow("48 twice") << changed([](Play& p) {
        p.presses.append({p.presses.last().button, p.presses.last().msSinceDeal + 100, true});
    });
    QTest::newRow("1 again after 48") << changed([](Play& p) {
        p.presses.append({0, p.presses.last().msSinceDeal + 100, true});
    });
    QTest::newRow("a miss after 48") << changed([](Play& p) {
        p.presses.append({5, p.presses.last().msSinceDeal + 100, false});
    });
    QTest::newRow("a right press going back") << changed([&](Play& p) {
        p.presses[rightIndex(known, 30)].msSinceDeal = p.presses[rightIndex(known, 29)].msSinceDeal - 1;
    });
    QTest::newRow("a miss going back") << changed([&](Play& p) {
        p.presses[rightIndex(known, 17) - 1].msSinceDeal = 10;
    });
    QTest::newRow("a miss off the board") << changed([&](Play& p) { p.presses[0].button = kBoardSize; });
}

void ReviewTest::refused()
{
    QFETCH(Play, play);
    QVERIFY(!reviewGame(play));
}

void ReviewTest::findTexts_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("two decimals") << 17 << 3.05 << QStringLiteral("17: 3.05 秒");
    QTest::newRow("none") << 1 << 0.0 << QStringLiteral("1: 0.00 秒");
    QTest::newRow("a half up") << 2 << 3.045 << QStringLiteral("2: 3.05 秒");
    QTest::newRow("under a half down") << 3 << 3.044 << QStringLiteral("3: 3.04 秒");
    QTest::newRow("5 ms") << 4 << 0.005 << QStringLiteral("4: 0.01 秒");
    QTest::newRow("up to a whole second") << 48 << 12.995 << QStringLiteral("48: 13.00 秒");
    QTest::newRow("a minute") << 9 << 59.999 << QStringLiteral("9: 60.00 秒");
}

void ReviewTest::findTexts()
{
    QFETCH(int, number);
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(findText(number, seconds), text);
}

void ReviewTest::summaryMeans()
{
    // Both games find every number in 500 ms but the second its 1, in 1.5 s
    // after two misses, on the last button.
    const auto a = reviewGame(playOf(shiftedDeal(0), [](int, int) { return 500u; }));
    const auto b = reviewGame(playOf(
        shiftedDeal(1), [](int n, int) { return n == 1 ? 1500u : 500u; }, {{1, 3}, {1, 4}}));
    QVERIFY(a && b);
    QCOMPARE(b->buttonOf[0], 47);
    const Summary s = summarize({*a, *b});
    QCOMPARE(s.games, 2);
    QCOMPARE(s.perNumber[0], 1.0);
    QCOMPARE(s.perNumber[1], 0.5);
    QCOMPARE(s.perButton[47], 1.0);
    QCOMPARE(s.perButton[0], 0.5);
    QCOMPARE(s.perRow[5], (7 * 0.5 + 1.0) / 8);
    QCOMPARE(s.perRow[0], 0.5);
    QCOMPARE(s.perColumn[7], (5 * 0.5 + 1.0) / 6);
    QCOMPARE(s.perColumn[6], 0.5);
    QCOMPARE(s.missesPerNumber[0], 1.0);
    QCOMPARE(s.missesPerButton[47], 1.0);
    QCOMPARE(s.missesPerButton[3], 0.0);
    QVERIFY(s.sentence.isEmpty());
    QVERIFY(slowButtons(s).isEmpty());
    QCOMPARE(summarize({}).games, 0);
    QCOMPARE(summarize({}).perButton[0], 0.0);
}

void ReviewTest::builderFollowsRemovals()
{
    std::vector<GameReview> games;
    for (int k = 0; k < 7; ++k)
        games.push_back(*reviewGame(playOf(shiftedDeal(k * 5), [k](int n, int button) {
            return static_cast<quint32>(300 + 37 * ((n * k + button) % 11));
        })));
    SummaryBuilder builder;
    for (const GameReview& g : games)
        builder.add(g);
    builder.remove(games[0]);
    builder.remove(games[3]);
    const Summary kept = summarize({games[1], games[2], games[4], games[5], games[6]});
    const Summary s = builder.summary();
    QCOMPARE(s.games, 5);
    QCOMPARE(s.perButton, kept.perButton);
    QCOMPARE(s.perNumber, kept.perNumber);
    QCOMPARE(s.sentence, kept.sentence);
    builder.clear();
    QCOMPARE(builder.games(), 0);
}

void ReviewTest::sentence_data()
{
    QTest::addColumn<int>("games");
    QTest::addColumn<int>("baseMs");
    QTest::addColumn<int>("extraMs");  // on the slow buttons
    QTest::addColumn<QList<int>>("slow");
    QTest::addColumn<QString>("sentence");
    const QString even = QStringLiteral("盤のどこでも、見つけるまでの時間にはっきりした差はありません。");
    const auto named = [](const char* part, const char* seconds) {
        return QStringLiteral("%1が最も遅く、ほかより平均 %2 秒長くかかっています。")
            .arg(QString::fromUtf8(part), QString::fromUtf8(seconds));
    };
    const QList<int> bottomRight = buttonsWhere([](int r, int c) { return r >= 3 && c >= 4; });
    QTest::newRow("bottom right") << 5 << 500 << 420 << bottomRight << named("盤の右下", "0.42");
    QTest::newRow("second row") << 8 << 450 << 300 << buttonsWhere([](int r, int) { return r == 1; })
                                << named("上から2行目", "0.30");
    QTest::newRow("bottom row") << 6 << 450 << 300 << buttonsWhere([](int r, int) { return r == 5; })
                                << named("一番下の行", "0.30");
    QTest::newRow("left column") << 6 << 600 << 255 << buttonsWhere([](int, int c) { return c == 0; })
                                 << named("左端の列", "0.26");
    QTest::newRow("third column") << 6 << 600 << 200 << buttonsWhere([](int, int c) { return c == 2; })
                                  << named("左から3列目", "0.20");
    QTest::newRow("outer ring") << 5 << 500 << 200
                                << buttonsWhere([](int r, int c) { return r == 0 || r == 5 || c == 0 || c == 7; })
                                << named("盤の外周", "0.20");
    QTest::newRow("centre") << 5 << 500 << 150
                            << buttonsWhere([](int r, int c) { return r > 0 && r < 5 && c > 0 && c < 7; })
                            << named("盤の中央", "0.15");
    QTest::newRow("right half") << 9 << 500 << 100 << buttonsWhere([](int, int c) { return c >= 4; })
                                << named("盤の右半分", "0.10");
    QTest::newRow("under five games") << 4 << 500 << 420 << bottomRight << QString();
    QTest::newRow("one game") << 1 << 500 << 420 << bottomRight << QString();
    QTest::newRow("even") << 5 << 500 << 0 << QList<int>{} << even;
    QTest::newRow("under 0.05 s") << 20 << 300 << 45 << bottomRight << even;
    QTest::newRow("under a tenth") << 20 << 1500 << 140 << bottomRight << even;
}

void ReviewTest::sentence()
{
    QFETCH(int, games);
    QFETCH(int, baseMs);
    QFETCH(int, extraMs);
    QFETCH(QList<int>, slow);
    QFETCH(QString, sentence);
    // Every game has its own deal: the board's part is slow, not its numbers.
    std::vector<GameReview> reviews;
    for (int k = 0; k < games; ++k) {
        const auto r = reviewGame(playOf(shiftedDeal(k * 11), [&](int, int button) {
            return static_cast<quint32>(baseMs + (slow.contains(button) ? extraMs : 0));
        }));
        QVERIFY(r);
        reviews.push_back(*r);
    }
    const Summary s = summarize(reviews);
    QCOMPARE(s.sentence, sentence);
    QCOMPARE(slowButtons(s), sentence.isEmpty() || sentence.startsWith(QStringLiteral("盤のどこでも")) ? QList<int>{} : slow);
}

QTEST_GUILESS_MAIN(ReviewTest)
#include "review_test.moc"
