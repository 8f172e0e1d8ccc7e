// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture.h"
#include "flexgrid.h"

#include <QCheckBox>
#include <QSignalSpy>

#include <set>

namespace {

// Checks a game's course from START through the countdown into play, mostly by calling the
// window's handlers directly through drive(), so that ticks need no real time. Each case starts
// with a new folder and window from init(), then reads captions, timers and game fields back.
// Three countdown ticks lead from the captions 3, 2 and 1 to a dealt board, which
// verifyBoardShows() and verifyDealt() check. countdownRunsOnItsTimer() lets the real timers run
// instead.
void verifyBoardShows(const Form1& w, const QString& caption)
{
    for (QPushButton* button : drive(w).Command1()) {
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), caption);
    }
}

void verifyDealt(const Form1& w)
{
    std::set<int> numbers;
    for (QPushButton* button : drive(w).Command1()) {
        QVERIFY(button->isEnabled());
        bool ok = false;
        const int n = button->text().toInt(&ok);
        QVERIFY(ok && n >= 1 && n <= 48);
        // toInt() also accepts forms such as "07", so the number is written back and compared.
        QCOMPARE(button->text(), QString::number(n)); // digits only
        numbers.insert(n);
    }
    // With the range check above, 48 different values mean that each number from 1 to 48 is on the
    // board. A second 7 in place of another number would leave the set at 47.
    QCOMPARE(numbers.size(), size_t(48));
}

} // namespace

class LifecycleTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startShowsThreeAtOnce();
    void countdownThenPlay();
    void startDuringCountdownRestarts();
    void startDuringPlayAbandons();
    void startAfterErasedGameEnablesEveryButton();
    void hintVisibility_data();
    void hintVisibility();
    void clockOnTheLabel();
    void countdownRunsOnItsTimer();
    void dealsDifferBetweenGames();
    void dealsDifferBetweenWindows();
    void missDuringCountdownLeavesNothing();

private:
    // Declared before the window, so the folder also outlives it if the members are destroyed
    // without cleanup().
    std::unique_ptr<WindowFolder> m_folder;
    std::unique_ptr<Form1> m_window;
};

// Qt Test calls this before each test function and each data row, so no ticked box or half-played
// game carries over.
void LifecycleTest::init()
{
    m_folder = std::make_unique<WindowFolder>();
    m_window = std::make_unique<Form1>();
}

void LifecycleTest::cleanup()
{
    m_window.reset();
    m_folder.reset();
}

void LifecycleTest::startShowsThreeAtOnce()
{
    Form1& w = *m_window;
    drive(w).cmd_start_Click();
    verifyBoardShows(w, QStringLiteral("3"));
    QVERIFY(drive(w).tmr_Count()->isActive());
    QVERIFY(!drive(w).Timer1()->isActive());
    QVERIFY(drive(w).lbl_s()->text().isEmpty());
    QVERIFY(drive(w).lbl_nextchar()->text().isEmpty());
    // The field holds the number on show, not the one due next.
    QCOMPARE(int(drive(w).game().countdown), 3);
}

void LifecycleTest::countdownThenPlay()
{
    Form1& w = *m_window;
    drive(w).cmd_start_Click();
    drive(w).tmr_Count_Timer();
    verifyBoardShows(w, QStringLiteral("2"));
    drive(w).tmr_Count_Timer();
    verifyBoardShows(w, QStringLiteral("1"));
    QVERIFY(drive(w).tmr_Count()->isActive());
    // No 0 is shown after 1: this one tick stops the countdown, starts the clock and deals the
    // board.
    drive(w).tmr_Count_Timer();
    QVERIFY(!drive(w).tmr_Count()->isActive());
    QVERIFY(drive(w).Timer1()->isActive());
    verifyDealt(w);
    QCOMPARE(drive(w).lbl_nextchar()->text(), QStringLiteral("1"));
    QVERIFY(drive(w).lbl_s()->text().isEmpty()); // until the first clock tick
    QCOMPARE(int(drive(w).game().nextNumber), 1);
    QCOMPARE(int(drive(w).game().missCount), 0);
}

void LifecycleTest::startDuringCountdownRestarts()
{
    Form1& w = *m_window;
    drive(w).cmd_start_Click();
    drive(w).tmr_Count_Timer();
    drive(w).tmr_Count_Timer(); // shows 1
    // The count itself must go back to 3, not just the captions. Had it stayed at 1, the next tick
    // would deal instead of leading to 2.
    drive(w).cmd_start_Click();
    verifyBoardShows(w, QStringLiteral("3"));
    QVERIFY(drive(w).tmr_Count()->isActive());
    drive(w).tmr_Count_Timer();
    drive(w).tmr_Count_Timer();
    verifyBoardShows(w, QStringLiteral("1"));
    drive(w).tmr_Count_Timer();
    verifyDealt(w);
}

void LifecycleTest::startDuringPlayAbandons()
{
    Form1& w = *m_window;
    startPlay(w);
    // A hundred ticks make a second, so 250 give 0:02:50 and leave clockSeconds at 2.
    for (int i = 0; i < 250; ++i)
        drive(w).Timer1_Timer();
    QCOMPARE(drive(w).lbl_s()->text(), QStringLiteral("0:02:50"));
    QVERIFY(pressNumber(w, 1));
    QCOMPARE(drive(w).lbl_nextchar()->text(), QStringLiteral("2"));
    drive(w).cmd_start_Click();
    QVERIFY(!drive(w).Timer1()->isActive());
    QVERIFY(drive(w).lbl_s()->text().isEmpty());
    QVERIFY(drive(w).lbl_nextchar()->text().isEmpty());
    verifyBoardShows(w, QStringLiteral("3"));
    QCOMPARE(drive(w).mfg_Grid()->Rows(), 1); // no record
    // The abandoned game's fields stay until play begins again.
    QCOMPARE(int(drive(w).game().nextNumber), 2);
    QCOMPARE(int(drive(w).game().clockSeconds), 2);
    drive(w).tmr_Count_Timer();
    drive(w).tmr_Count_Timer();
    drive(w).tmr_Count_Timer();
    // One tick reads 0:00:01 and not 0:02:51, so the clock went back to zero when play began.
    drive(w).Timer1_Timer();
    QCOMPARE(drive(w).lbl_s()->text(), QStringLiteral("0:00:01"));
}

void LifecycleTest::startAfterErasedGameEnablesEveryButton()
{
    Form1& w = *m_window;
    drive(w).chk3_delete()->setChecked(true);
    startPlay(w);
    for (int n = 1; n <= 10; ++n)
        QVERIFY(pressNumber(w, n));
    // With chk3_delete ticked, a correct press leaves its button both blank and disabled; each
    // such button adds 1.
    int blank = 0;
    for (QPushButton* button : drive(w).Command1())
        blank += !button->isEnabled() && button->text().isEmpty();
    QCOMPARE(blank, 10);
    drive(w).cmd_start_Click();
    // This also checks that every button is enabled, including the ten just erased.
    verifyBoardShows(w, QStringLiteral("3"));
}

void LifecycleTest::hintVisibility_data()
{
    QTest::addColumn<bool>("tickedAtStart");
    QTest::addColumn<bool>("tickedDuringPlay");
    // In each row this is the opposite of tickedAtStart, whatever tickedDuringPlay says, because a
    // ticked box hides the hint.
    QTest::addColumn<bool>("visible");
    QTest::newRow("hint on") << false << false << true;
    QTest::newRow("hint off at the start") << true << true << false;
    QTest::newRow("ticked during play: no change yet") << false << true << true;
    QTest::newRow("cleared during play: no change yet") << true << false << false;
}

void LifecycleTest::hintVisibility()
{
    QFETCH(bool, tickedAtStart);
    QFETCH(bool, tickedDuringPlay);
    QFETCH(bool, visible);
    Form1& w = *m_window;
    // isVisible() is false for a child of a hidden window, so the window must be on the screen
    // before the labels are checked.
    w.show();
    QVERIFY(WindowWait::exposed(&w));
    drive(w).chk1_next()->setChecked(tickedAtStart);
    startPlay(w);
    drive(w).chk1_next()->setChecked(tickedDuringPlay);
    QCOMPARE(drive(w).lbl_next()->isVisible(), visible);
    QCOMPARE(drive(w).lbl_nextchar()->isVisible(), visible);
    // A hidden label still gets its texts.
    QVERIFY(pressNumber(w, 1));
    QCOMPARE(drive(w).lbl_nextchar()->text(), QStringLiteral("2"));
    // The box takes effect at the next start of play.
    startPlay(w);
    // Now the later setting counts: in the row "false, true, true" the hint was visible in the
    // first game and is hidden in this one.
    QCOMPARE(drive(w).lbl_next()->isVisible(), !tickedDuringPlay);
}

void LifecycleTest::clockOnTheLabel()
{
    Form1& w = *m_window;
    startPlay(w);
    // The ticks add up across the cases: the totals are 1, 99, 100 and 101, which covers the carry
    // from 0:00:99 to 0:01:00.
    const std::pair<int, const char*> cases[] = {{1, "0:00:01"}, {98, "0:00:99"}, {1, "0:01:00"}, {1, "0:01:01"}};
    for (const auto& [ticks, text] : cases) {
        for (int i = 0; i < ticks; ++i)
            drive(w).Timer1_Timer();
        QCOMPARE(drive(w).lbl_s()->text(), QString::fromLatin1(text));
    }
}

// The real timers: START's first step at once, play on the third tick.
void LifecycleTest::countdownRunsOnItsTimer()
{
    Form1& w = *m_window;
    // The spy is connected before the click so that it misses no timeout.
    QSignalSpy ticks(drive(w).tmr_Count(), &QTimer::timeout);
    drive(w).cmd_start()->click();
    verifyBoardShows(w, QStringLiteral("3"));
    // Waiting here runs the event loop, which the timers need in order to fire.
    QTRY_VERIFY_WITH_TIMEOUT(drive(w).Timer1()->isActive(), 5000);
    QCOMPARE(ticks.count(), 3);
    verifyDealt(w);
    QTRY_VERIFY_WITH_TIMEOUT(!drive(w).lbl_s()->text().isEmpty(), 1000);
}

void LifecycleTest::dealsDifferBetweenGames()
{
    Form1& w = *m_window;
    QStringList deals;
    for (int game = 0; game < 3; ++game) {
        startPlay(w);
        // The commas keep different deals apart: 1,12 and 11,2 would both read 112 without them.
        QString captions;
        for (QPushButton* button : drive(w).Command1())
            captions += button->text() + u',';
        deals << captions;
    }
    // Fails only when all three deals are the same, so one chance repeat is tolerated.
    QVERIFY(deals[0] != deals[1] || deals[1] != deals[2]);
}

// The generator is seeded from the clock when a window loads: two windows
// made one after the other deal differently.
void LifecycleTest::dealsDifferBetweenWindows()
{
    auto firstDeal = [](Form1& w) {
        startPlay(w);
        QStringList captions;
        for (QPushButton* button : drive(w).Command1())
            captions << button->text();
        return captions;
    };
    const QStringList first = firstDeal(*m_window);
    Form1 second;
    QVERIFY(firstDeal(second) != first);
}

void LifecycleTest::missDuringCountdownLeavesNothing()
{
    Form1& w = *m_window;
    drive(w).chk3_delete()->setChecked(true);
    drive(w).cmd_start_Click();
    drive(w).Command1_Click(5); // shows 3; the next number is 0: a miss
    QCOMPARE(int(drive(w).game().missCount), 1);
    drive(w).tmr_Count_Timer();
    drive(w).tmr_Count_Timer();
    drive(w).tmr_Count_Timer();
    // The start of play clears the early miss. verifyDealt() then shows that the press left no
    // button blank or disabled, although chk3_delete is ticked.
    QCOMPARE(int(drive(w).game().missCount), 0);
    verifyDealt(w);
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(LifecycleTest)
#include "lifecycle_test.moc"
