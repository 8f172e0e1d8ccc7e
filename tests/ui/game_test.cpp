// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture.h"
#include "flexgrid.h"

#include <QCheckBox>
#include <QDateTime>
#include <QSignalSpy>

// Plays the number game on a real window and checks what each press does to the counts, the board,
// the clock, the grid and date.txt. Each test gets its own temporary folder and a shown window
// from init, starts a game or a countdown, then presses buttons by number or by index. Some tests
// call the timer slots by hand to get exact clock values or countdown steps; the mouse test lets
// the real timers run. Pressing 48 when it is due opens a modal box that blocks the press, so
// answerNextBox has to be armed before that press.
class GameTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void press_data();
    void press();
    void eraseTickedMidGame();
    void allClearInOrder();
    void noRecordWhenNotSaving();
    void clearedStateRepeats();
    void pressDuringCountdown();
    void missesStopAtTheLimit();
    void missSoundOnlyWithTheBox_data();
    void missSoundOnlyWithTheBox();
    void wholeGameByMouse();

private:
    // Declared before the window, so that even without cleanup the window would be destroyed
    // first, while its folder still exists.
    std::unique_ptr<WindowFolder> m_folder;
    std::unique_ptr<Form1> m_window;
};

// The folder comes first because it changes the current directory, and the window has to be
// created with that directory in place. A window that isn't exposed fails here, and the test
// itself is then not run.
void GameTest::init()
{
    m_folder = std::make_unique<WindowFolder>();
    m_window = std::make_unique<Form1>();
    m_window->show();
    QVERIFY(WindowWait::exposed(m_window.get()));
}

// Reverse order of init: the window goes while its folder is still the current directory, then the
// folder restores the previous one.
void GameTest::cleanup()
{
    m_window.reset();
    m_folder.reset();
}

// Presses on a game whose next number is 5, numbers 1 to 4 pressed already.
void GameTest::press_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("erase");
    QTest::addColumn<int>("nextAfter");
    QTest::addColumn<int>("misses");
    QTest::addColumn<bool>("blanked");
    // A button is blanked only when the press is correct and erasing is on. A wrong press leaves
    // the next number at 5 and adds one miss, whether the number is too small, too great or
    // already used.
    QTest::newRow("correct") << 5 << false << 6 << 0 << false;
    QTest::newRow("correct, erasing") << 5 << true << 6 << 0 << true;
    QTest::newRow("smaller") << 2 << false << 5 << 1 << false;
    QTest::newRow("greater") << 30 << false << 5 << 1 << false;
    QTest::newRow("greater, erasing") << 30 << true << 5 << 1 << false;
    // 48 ends a game only when it is due; here it counts as an ordinary miss, so no box needs
    // answering.
    QTest::newRow("48 before its turn") << 48 << false << 5 << 1 << false;
    QTest::newRow("already pressed") << 4 << false << 5 << 1 << false;
}

// Runs once for each row of press_data. The index is looked up before the click, since a blanked
// button can no longer be found by its number.
void GameTest::press()
{
    QFETCH(int, number);
    QFETCH(bool, erase);
    QFETCH(int, nextAfter);
    QFETCH(int, misses);
    QFETCH(bool, blanked);
    Form1& w = *m_window;
    startPlay(w);
    for (int n = 1; n <= 4; ++n)
        QVERIFY(pressNumber(w, n));
    drive(w).chk3_delete()->setChecked(erase);
    const int index = buttonShowing(w, number);
    QVERIFY(index >= 0);
    const QString labelBefore = drive(w).lbl_nextchar()->text();
    drive(w).Command1(index)->click();
    QCOMPARE(int(drive(w).game().nextNumber), nextAfter);
    QCOMPARE(int(drive(w).game().missCount), misses);
    QCOMPARE(int(drive(w).game().pressedIndex), index);
    QPushButton* button = drive(w).Command1(index);
    QCOMPARE(button->text().isEmpty(), blanked);
    QCOMPARE(button->isEnabled(), !blanked);
    // A miss must leave the label as it was; a correct press moves it on to the new next number.
    QCOMPARE(drive(w).lbl_nextchar()->text(), misses ? labelBefore : QString::number(nextAfter));
    // The header row alone: no press in the middle of a game adds a record.
    QCOMPARE(drive(w).mfg_Grid()->Rows(), 1);
}

// Erasing applies at the moment of a press. Ticking the box doesn't blank numbers pressed earlier,
// and unticking it lets later ones keep theirs.
void GameTest::eraseTickedMidGame()
{
    Form1& w = *m_window;
    startPlay(w);
    QVERIFY(pressNumber(w, 1));
    drive(w).chk3_delete()->setChecked(true);
    QVERIFY(pressNumber(w, 2));
    QVERIFY(buttonShowing(w, 1) >= 0);                    // pressed before: keeps its number
    QVERIFY(drive(w).Command1(buttonShowing(w, 1))->isEnabled());
    // buttonShowing gives -1 when no button carries the number.
    QCOMPARE(buttonShowing(w, 2), -1);                    // pressed after: blank
    drive(w).chk3_delete()->setChecked(false);
    const int three = buttonShowing(w, 3);
    QVERIFY(three >= 0);
    drive(w).Command1_Click(three);
    QCOMPARE(captionOf(w, three), 3);
}

// The clock stops before the box opens; "ALL CLEAR" and the record come after it closes.
void GameTest::allClearInOrder()
{
    Form1& w = *m_window;
    startPlay(w);
    for (int n = 1; n < 48; ++n)
        QVERIFY(pressNumber(w, n));
    // One tick is a hundredth of a second: 3507 ticks are 35 seconds and 7 hundredths, shown as
    // 0:35:07. Over 48 numbers that is 35.07 / 48 = 0.7306, hence the 0.73 expected in the record.
    for (int i = 0; i < 3507; ++i)
        drive(w).Timer1_Timer();
    QCOMPARE(drive(w).lbl_s()->text(), QStringLiteral("0:35:07"));
    SeenBox seen;
    bool timerOff = false;
    QString labelDuring, clockDuring;
    int rowsDuring = -1;
    QByteArray fileDuring;
    QDateTime dismissed;
    bool secondPassed = false;
    // The lambda runs inside the press of 48 below, while the box is open, so the locals it
    // captures by reference are still alive. It only takes notes; the checks follow once the press
    // has returned.
    answerNextBox(&seen, {}, [&] {
        timerOff = !drive(w).Timer1()->isActive();
        labelDuring = drive(w).lbl_nextchar()->text();
        clockDuring = drive(w).lbl_s()->text();
        rowsDuring = drive(w).mfg_Grid()->Rows();
        fileDuring = m_folder->read();
        // Dismissed in a later second than the box opened in.
        const qint64 opened = QDateTime::currentSecsSinceEpoch();
        // The record's time has whole seconds only, so the box stays open until the second
        // changes. Otherwise a stamp taken at opening would look the same as one taken after
        // closing.
        secondPassed = QTest::qWaitFor([opened] { return QDateTime::currentSecsSinceEpoch() > opened; }, 2000);
        dismissed = QDateTime::currentDateTime();
    });
    QVERIFY(pressNumber(w, 48));
    QVERIFY(secondPassed);
    QCOMPARE(seen.text, QStringLiteral("全てクリアしました｡"));
    QCOMPARE(seen.title, QStringLiteral("Quimbel"));
    QCOMPARE(seen.buttons, QStringList({"OK"}));
    QVERIFY(!seen.hasIcon);
    QVERIFY(timerOff);
    QCOMPARE(clockDuring, QStringLiteral("0:35:07"));
    QCOMPARE(labelDuring, QStringLiteral("48"));
    QCOMPARE(rowsDuring, 1);
    // On the disk already, lest a crash while the box waits take the game.
    QCOMPARE(fileDuring.count("\r\n"), 1);
    // Compared only up to the digits, because the character after them is not stored as UTF-8.
    QVERIFY(fileDuring.contains("\"0:35:07\",\"0.73"));
    QCOMPARE(drive(w).lbl_nextchar()->text(), QStringLiteral("ALL CLEAR"));
    QCOMPARE(drive(w).mfg_Grid()->Rows(), 2);
    QCOMPARE(drive(w).mfg_Grid()->TextMatrix(1, 4), QStringLiteral("0:35:07"));
    QCOMPARE(drive(w).mfg_Grid()->TextMatrix(1, 5), QStringLiteral("0.73秒"));
    const QDateTime stamped = QDateTime::fromString(drive(w).mfg_Grid()->TextMatrix(1, 1) + u' ' + drive(w).mfg_Grid()->TextMatrix(1, 2),
                                                    QStringLiteral("yyyy/M/d H:mm:ss"));
    // The dismissal time is cut to its whole second to match the stamp. Dismissed at 12:00:05.300,
    // a stamp of 12:00:05 passes, while 12:00:04, from when the box opened, fails.
    QVERIFY(stamped >= dismissed.addMSecs(-dismissed.time().msec()));
    // Lets the event loop run, so that a timer still active would have time to change the clock.
    QTest::qWait(50);
    QCOMPARE(drive(w).lbl_s()->text(), QStringLiteral("0:35:07")); // no later tick changes it
}

// Ticking chk4_Save turns saving off: the all clear is still shown, but the grid keeps its header
// row alone.
void GameTest::noRecordWhenNotSaving()
{
    Form1& w = *m_window;
    drive(w).chk4_Save()->setChecked(true);
    startPlay(w);
    for (int n = 1; n < 48; ++n)
        QVERIFY(pressNumber(w, n));
    answerNextBox(nullptr);
    QVERIFY(pressNumber(w, 48));
    QCOMPARE(drive(w).lbl_nextchar()->text(), QStringLiteral("ALL CLEAR"));
    QCOMPARE(drive(w).mfg_Grid()->Rows(), 1);
}

// After an all clear the next number stays at 48, so another press of 48 is correct again and adds
// a second record. It has the same play time but the miss count of that moment, 1 instead of 0.
void GameTest::clearedStateRepeats()
{
    Form1& w = *m_window;
    startPlay(w);
    for (int n = 1; n < 48; ++n)
        QVERIFY(pressNumber(w, n));
    drive(w).Timer1_Timer();
    answerNextBox(nullptr);
    QVERIFY(pressNumber(w, 48));
    QCOMPARE(drive(w).mfg_Grid()->Rows(), 2);
    QVERIFY(pressNumber(w, 7)); // a miss in the cleared state
    QCOMPARE(int(drive(w).game().missCount), 1);
    SeenBox seen;
    answerNextBox(&seen);
    QVERIFY(pressNumber(w, 48)); // the all clear once more
    QCOMPARE(seen.text, QStringLiteral("全てクリアしました｡"));
    QCOMPARE(drive(w).mfg_Grid()->Rows(), 3);
    QCOMPARE(drive(w).mfg_Grid()->TextMatrix(2, 4), drive(w).mfg_Grid()->TextMatrix(1, 4));
    QCOMPARE(drive(w).mfg_Grid()->TextMatrix(1, 3), QStringLiteral("0"));
    QCOMPARE(drive(w).mfg_Grid()->TextMatrix(2, 3), QStringLiteral("1"));
    QCOMPARE(int(drive(w).game().nextNumber), 48);
}

void GameTest::pressDuringCountdown()
{
    Form1& w = *m_window;
    // After a game, the next number is 48; a countdown digit is a miss.
    startPlay(w);
    // Set by hand so that a countdown digit can match it. Neither the start click nor the first
    // countdown steps reset it, which is why the press below moves it to 3.
    drive(w).game().nextNumber = 2;
    drive(w).cmd_start_Click();
    drive(w).tmr_Count_Timer(); // the board shows 2: matches the old next number
    drive(w).chk3_delete()->setChecked(true);
    drive(w).Command1_Click(0);
    QCOMPARE(int(drive(w).game().nextNumber), 3);
    QVERIFY(!drive(w).Command1(0)->isEnabled());
    drive(w).tmr_Count_Timer(); // the next step enables and captions it again
    QVERIFY(drive(w).Command1(0)->isEnabled());
    QCOMPARE(drive(w).Command1(0)->text(), QStringLiteral("1"));
    // Another press during the countdown. Whatever it does to the counts, the last step starts the
    // play with next number 1 and no misses.
    drive(w).Command1_Click(3);
    drive(w).tmr_Count_Timer();
    QCOMPARE(int(drive(w).game().nextNumber), 1);
    QCOMPARE(int(drive(w).game().missCount), 0);
    QCOMPARE(drive(w).lbl_nextchar()->text(), QStringLiteral("1"));
}

void GameTest::missesStopAtTheLimit()
{
    Form1& w = *m_window;
    startPlay(w);
    // One below the limit: the first wrong press brings the count to 32767 and the second must
    // leave it there.
    drive(w).game().missCount = 32766;
    const int wrong = buttonShowing(w, 9);
    QVERIFY(wrong >= 0);
    drive(w).Command1_Click(wrong);
    drive(w).Command1_Click(wrong);
    QCOMPARE(int(drive(w).game().missCount), 32767);
    for (int n = 1; n < 48; ++n)
        QVERIFY(pressNumber(w, n));
    answerNextBox(nullptr);
    QVERIFY(pressNumber(w, 48));
    QCOMPARE(drive(w).mfg_Grid()->TextMatrix(1, 3), QStringLiteral("32767"));
    w.close();
    QVERIFY(m_folder->read().contains(",32767,"));
}

void GameTest::missSoundOnlyWithTheBox_data()
{
    QTest::addColumn<bool>("soundTicked");
    QTest::newRow("不正解の時に音を鳴らす ticked") << true;
    QTest::newRow("not ticked") << false;
}

// The window plays no.wav by its bare name, once for each miss, after the
// miss is counted; correct presses and the all clear are silent.
void GameTest::missSoundOnlyWithTheBox()
{
    QFETCH(bool, soundTicked);
    // Stands in for the real player and notes the miss count at the moment of each sound. A count
    // of 1 and then 2 shows that the miss is counted first; the other order would give 0 and 1.
    struct Recorder final : MissSoundPlayer {
        QStringList names;
        QList<int> missesAtPlay;
        const Form1* window = nullptr;
        void play(const QString& name) override
        {
            names << name;
            missesAtPlay << drive(*window).game().missCount;
        }
    } recorder;
    Form1 w(recorder);
    // The window needs the recorder at construction, so the pointer back can be set only
    // afterwards, and before the first miss, because play dereferences it.
    recorder.window = &w;
    drive(w).chk2_sound()->setChecked(soundTicked);
    startPlay(w);
    QVERIFY(pressNumber(w, 30));
    for (int n = 1; n < 48; ++n)
        QVERIFY(pressNumber(w, n));
    QVERIFY(pressNumber(w, 30)); // pressed already: a miss
    answerNextBox(nullptr);
    QVERIFY(pressNumber(w, 48));
    QCOMPARE(int(drive(w).game().missCount), 2);
    if (soundTicked) {
        QCOMPARE(recorder.names, QStringList({"no.wav", "no.wav"}));
        QCOMPARE(recorder.missesAtPlay, QList<int>({1, 2}));
    } else {
        QVERIFY(recorder.names.isEmpty());
    }
}

// A whole game through the mouse, one deliberate miss on the way.
void GameTest::wholeGameByMouse()
{
    Form1& w = *m_window;
    // With chk1_next unticked the label's text must still follow the next number, as the loop
    // below checks.
    drive(w).chk1_next()->setChecked(false);
    QTest::mouseClick(drive(w).chk3_delete(), Qt::LeftButton);
    QVERIFY(drive(w).chk3_delete()->isChecked());
    QTest::mouseClick(drive(w).cmd_start(), Qt::LeftButton);
    // The countdown runs on its own timer here, so the test waits for the play clock to start and
    // then for its first text.
    QTRY_VERIFY_WITH_TIMEOUT(drive(w).Timer1()->isActive(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!drive(w).lbl_s()->text().isEmpty(), 2000);
    for (int n = 1; n <= 48; ++n) {
        // 20 is pressed while 10 is due: the one miss that the record must show. The button keeps
        // its number and is pressed again in its turn.
        if (n == 10) {
            const int twenty = buttonShowing(w, 20);
            QVERIFY(twenty >= 0);
            QTest::mouseClick(drive(w).Command1(twenty), Qt::LeftButton);
        }
        const int index = buttonShowing(w, n);
        QVERIFY(index >= 0);
        if (n == 48)
            answerNextBox(nullptr);
        QTest::mouseClick(drive(w).Command1(index), Qt::LeftButton);
        if (n < 48)
            QCOMPARE(drive(w).lbl_nextchar()->text(), QString::number(n + 1));
    }
    QCOMPARE(drive(w).lbl_nextchar()->text(), QStringLiteral("ALL CLEAR"));
    for (QPushButton* button : drive(w).Command1())
        QVERIFY(!button->isEnabled() && button->text().isEmpty());
    QCOMPARE(drive(w).mfg_Grid()->Rows(), 2);
    // The time depends on how fast the test runs, so the clock's final text is what the grid and
    // the file are held against.
    const QString playTime = drive(w).lbl_s()->text();
    QCOMPARE(drive(w).mfg_Grid()->TextMatrix(1, 3), QStringLiteral("1"));
    QCOMPARE(drive(w).mfg_Grid()->TextMatrix(1, 4), playTime);
    QCOMPARE(drive(w).mfg_Grid()->TextMatrix(1, 6), QStringLiteral("○"));
    QCOMPARE(drive(w).mfg_Grid()->TextMatrix(1, 7), QStringLiteral("○"));
    w.close();
    const QByteArray file = m_folder->read();
    QVERIFY(file.contains(QByteArray(",1,\"") + playTime.toLatin1() + "\","));
    // 81 9B is ○ in Shift_JIS, the encoding of the file.
    QVERIFY(file.endsWith("\"\x81\x9b\",\"\x81\x9b\"\r\n"));
    // The all clear has already written the record, and closing the window must not add it a
    // second time.
    QCOMPARE(file.count("\r\n"), 1);
}

QTEST_MAIN(GameTest)
#include "game_test.moc"
