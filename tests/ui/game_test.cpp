// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture.h"
#include "flexgrid.h"
#include "historytable.h"
#include "presses.h"
#include "pressesfile.h"

#include <QCheckBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSignalSpy>

namespace {

// The number on each button, as the board shows it after the deal.
std::array<quint8, kBoardSize> boardOf(const Form1& w)
{
    std::array<quint8, kBoardSize> board{};
    for (int i = 0; i < kBoardSize; ++i)
        board[static_cast<size_t>(i)] = static_cast<quint8>(captionOf(w, i));
    return board;
}

// "1:30,48 10:20": before 1 the wrong presses of 30 and 48, before 10 of 20.
QMap<int, QList<int>> missesBefore(const QString& text)
{
    QMap<int, QList<int>> misses;
    for (const QString& step : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = step.split(u':');
        for (const QString& wrong : parts.value(1).split(u','))
            misses[parts.value(0).toInt()] << wrong.toInt();
    }
    return misses;
}

// The numbers 1 to 48 pressed in order after the countdown, the all-clear box
// answered: the game as the window's handlers took it, times left at 0.
Play playedGame(Form1& w)
{
    Play played;
    played.deal = boardOf(w);
    for (int n = 1; n <= kLastNumber; ++n) {
        const int index = buttonShowing(w, n);
        if (n == kLastNumber)
            answerNextBox(nullptr);
        if (!pressNumber(w, n))
            return played;
        played.presses << Press{quint8(index), 0, true};
    }
    return played;
}

// The games date.presses holds, in order; none when there is no file.
QList<GamePresses> gamesInFile(const WindowFolder& folder)
{
    QList<GamePresses> games;
    decodePresses(folder.read(QLatin1String(PressesFile::kFileName)),
                  [&games](GamePresses&& game) { games << std::move(game); });
    return games;
}

// The entry date.presses gives the table's record `number` and its presses.
GamePresses entryOfRow(const Form1& w, int number)
{
    const HistoryRecord record = drive(w).history().recordAt(number);
    GamePresses game;
    static_cast<Play&>(game) = drive(w).history().playAt(number).value_or(Play{});
    game.dateText = record.dateText;
    game.timeText = record.timeText;
    game.misses = record.misses;
    game.playTime = record.playTime;
    return game;
}

// The presses as compared: the times apart.
QList<Press> untimed(QList<Press> presses)
{
    for (Press& p : presses)
        p.msSinceDeal = 0;
    return presses;
}

// The table's only record keeps the game played, times apart, and so does
// date.presses.
void keptAlone(const Form1& w, const WindowFolder& folder, const Play& played)
{
    QCOMPARE(drive(w).mfg_Grid()->Rows(), 2);
    const std::optional<Play> kept = drive(w).history().playAt(1);
    QVERIFY(kept);
    QCOMPARE(kept->deal, played.deal);
    QCOMPARE(untimed(kept->presses), played.presses);
    QCOMPARE(gamesInFile(folder), QList<GamePresses>({entryOfRow(w, 1)}));
}

} // namespace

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
    void pressesKept_data();
    void pressesKept();
    void onlyTheClearedGameKept_data();
    void onlyTheClearedGameKept();
    void tenThousandMissesStillKept();
    void closedMidGameKeepsNothing();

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
    for (int i = 0; i < 3507; ++i)
        drive(w).Timer1_Timer();
    QCOMPARE(drive(w).lbl_s()->text(), QStringLiteral("0:35:07"));
    SeenBox seen;
    bool timerOff = false;
    QString labelDuring, clockDuring;
    int rowsDuring = -1;
    QByteArray fileDuring;
    QList<GamePresses> pressesDuring;
    QDateTime dismissed;
    bool secondPassed = false;
    answerNextBox(&seen, {}, [&] {
        timerOff = !drive(w).Timer1()->isActive();
        labelDuring = drive(w).lbl_nextchar()->text();
        clockDuring = drive(w).lbl_s()->text();
        rowsDuring = drive(w).mfg_Grid()->Rows();
        fileDuring = m_folder->read();
        pressesDuring = gamesInFile(*m_folder);
        // Dismissed in a later second than the box opened in.
        const qint64 opened = QDateTime::currentSecsSinceEpoch();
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
    QVERIFY(fileDuring.contains("\"0:35:07\",\"0.73"));
    QCOMPARE(pressesDuring.size(), 1);
    QCOMPARE(pressesDuring[0].presses.size(), kBoardSize);
    QCOMPARE(pressesDuring[0].playTime, QStringLiteral("0:35:07"));
    QCOMPARE(drive(w).lbl_nextchar()->text(), QStringLiteral("ALL CLEAR"));
    QCOMPARE(drive(w).mfg_Grid()->Rows(), 2);
    QCOMPARE(drive(w).mfg_Grid()->TextMatrix(1, 4), QStringLiteral("0:35:07"));
    QCOMPARE(drive(w).mfg_Grid()->TextMatrix(1, 5), QStringLiteral("0.73秒"));
    const QDateTime stamped = QDateTime::fromString(drive(w).mfg_Grid()->TextMatrix(1, 1) + u' ' + drive(w).mfg_Grid()->TextMatrix(1, 2),
                                                    QStringLiteral("yyyy/M/d H:mm:ss"));
    QVERIFY(stamped >= dismissed.addMSecs(-dismissed.time().msec()));
    QTest::qWait(50);
    QCOMPARE(drive(w).lbl_s()->text(), QStringLiteral("0:35:07")); // no later tick changes it
}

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
    QVERIFY(gamesInFile(*m_folder).isEmpty());
    // The next game saved has its own presses alone.
    drive(w).chk4_Save()->setChecked(false);
    startPlay(w);
    keptAlone(w, *m_folder, playedGame(w));
}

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
    // Presses after the all clear are no game's: the second record has none.
    QVERIFY(drive(w).history().playAt(1));
    QCOMPARE(drive(w).history().playAt(1)->presses.size(), kBoardSize);
    QVERIFY(!drive(w).history().playAt(2));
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

void GameTest::pressesKept_data()
{
    QTest::addColumn<QString>("misses");
    QTest::addColumn<bool>("erase");
    QTest::addColumn<int>("pauseBefore"); // 20 ms on the clock first; 0: none
    QTest::newRow("no misses") << "" << false << 0;
    QTest::newRow("misses before the first") << "1:30,30,48" << false << 0;
    QTest::newRow("misses all through, pressed ones too") << "2:1 10:20 25:24 48:47,1" << false << 10;
    QTest::newRow("erasing, numbers still to come") << "1:48 17:40 40:41" << true << 30;
}

// The window keeps the deal and every press after it in order, each timed
// from the deal: between a clock started before the deal and one after it.
void GameTest::pressesKept()
{
    QFETCH(QString, misses);
    QFETCH(bool, erase);
    QFETCH(int, pauseBefore);
    Form1& w = *m_window;
    drive(w).chk3_delete()->setChecked(erase);
    QElapsedTimer beforeDeal;
    beforeDeal.start();
    startPlay(w);
    QElapsedTimer afterDeal;
    afterDeal.start();
    Play played;
    played.deal = boardOf(w);
    QList<qint64> earliest, latest;
    auto press = [&](int number, bool right) {
        const int index = buttonShowing(w, number);
        earliest << afterDeal.elapsed();
        if (number == kLastNumber && right)
            answerNextBox(nullptr);
        if (!pressNumber(w, number))
            return false;
        latest << beforeDeal.elapsed();
        played.presses << Press{quint8(index), 0, right};
        return true;
    };
    const QMap<int, QList<int>> wrongBefore = missesBefore(misses);
    for (int n = 1; n <= kLastNumber; ++n) {
        if (n == pauseBefore)
            QVERIFY(QTest::qWaitFor([&afterDeal] { return afterDeal.elapsed() >= 20; }));
        for (int wrong : wrongBefore.value(n))
            QVERIFY(press(wrong, false));
        QVERIFY(press(n, true));
    }
    QCOMPARE(drive(w).mfg_Grid()->Rows(), 2);
    const std::optional<Play> kept = drive(w).history().playAt(1);
    QVERIFY(kept);
    QCOMPARE(kept->deal, played.deal);
    QCOMPARE(untimed(kept->presses), played.presses);
    for (qsizetype i = 0; i < kept->presses.size(); ++i) {
        const qint64 ms = kept->presses[i].msSinceDeal;
        QVERIFY2(ms >= earliest[i] && ms <= latest[i], qPrintable(QStringLiteral("press %1 at %2 ms").arg(i).arg(ms)));
        QVERIFY(i == 0 || ms >= kept->presses[i - 1].msSinceDeal);
    }
    if (pauseBefore > 0)
        QVERIFY(kept->presses.last().msSinceDeal >= 20);
    QCOMPARE(drive(w).history().recordAt(1).misses, played.presses.size() - kBoardSize);
    // On the disk, paired with its record, in the codec's bytes on every system.
    const GamePresses entry = entryOfRow(w, 1);
    QCOMPARE(gamesInFile(*m_folder), QList<GamePresses>({entry}));
    QCOMPARE(m_folder->read(QLatin1String(PressesFile::kFileName)), fileHeader() + encodeEntry(entry));
}

void GameTest::onlyTheClearedGameKept_data()
{
    QTest::addColumn<int>("firstGamePresses"); // right presses of a game left for START; -1: none
    QTest::addColumn<int>("countdownPresses"); // presses on the countdown's 3
    QTest::newRow("presses in the countdown") << -1 << 3;
    QTest::newRow("START again right after the deal") << 0 << 0;
    QTest::newRow("START again mid-game") << 20 << 0;
    QTest::newRow("START again mid-game, presses in the countdown") << 5 << 2;
    QTest::newRow("the countdown's 3 judged right") << 2 << 1;
}

// A countdown's presses and a game left for START again are not kept.
void GameTest::onlyTheClearedGameKept()
{
    QFETCH(int, firstGamePresses);
    QFETCH(int, countdownPresses);
    Form1& w = *m_window;
    if (firstGamePresses >= 0) {
        startPlay(w);
        QVERIFY(pressNumber(w, 48)); // a miss
        for (int n = 1; n <= firstGamePresses; ++n)
            QVERIFY(pressNumber(w, n));
    }
    drive(w).cmd_start_Click();
    for (int i = 0; i < countdownPresses; ++i)
        drive(w).Command1_Click(i);
    for (int step = 0; step < 3; ++step)
        drive(w).tmr_Count_Timer();
    QVERIFY(drive(w).Timer1()->isActive());
    keptAlone(w, *m_folder, playedGame(w));
}

// A player who presses without end still has the game saved, every right
// press in it and the first misses, as many as the file takes.
void GameTest::tenThousandMissesStillKept()
{
    Form1& w = *m_window;
    startPlay(w);
    const int wrong = buttonShowing(w, 48);
    for (int i = 0; i < 10000; ++i)
        drive(w).Command1_Click(wrong);
    const Play played = playedGame(w);
    QCOMPARE(drive(w).mfg_Grid()->TextMatrix(1, 3), QStringLiteral("10000"));
    const std::optional<Play> kept = drive(w).history().playAt(1);
    QVERIFY(kept);
    QCOMPARE(kept->presses.size(), kMaxPressesPerEntry);
    const qsizetype misses = kMaxPressesPerEntry - kBoardSize;
    QCOMPARE(untimed(kept->presses.mid(misses)), played.presses);
    for (const Press& p : kept->presses.first(misses))
        QVERIFY(p.button == wrong && !p.right);
    QCOMPARE(gamesInFile(*m_folder), QList<GamePresses>({entryOfRow(w, 1)}));
}

// A game under way when the window closes leaves the file as the last
// cleared game left it.
void GameTest::closedMidGameKeepsNothing()
{
    Form1& w = *m_window;
    startPlay(w);
    playedGame(w);
    const GamePresses cleared = entryOfRow(w, 1);
    startPlay(w);
    QVERIFY(pressNumber(w, 1));
    QVERIFY(pressNumber(w, 30));
    w.close();
    QCOMPARE(gamesInFile(*m_folder), QList<GamePresses>({cleared}));
}

QTEST_MAIN(GameTest)
#include "game_test.moc"
