// SPDX-License-Identifier: GPL-3.0-or-later
#include "play.h"
#include "windowwait.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Fails the running test; a program that runs no test (a benchmark, the
// player) gets a warning and the helper's false.
void fail(const QString& message, int line)
{
    if (QTest::currentTestFunction())
        QTest::qFail(qPrintable(message), __FILE__, line);
    else
        qWarning("%s", qPrintable(message));
}

} // namespace

int captionOf(const Form1& w, int index)
{
    return drive(w).Command1(index)->text().toInt();
}

int buttonShowing(const Form1& w, int number)
{
    const QString caption = QString::number(number);
    for (int i = 0; i < kBoardSize; ++i) {
        if (drive(w).Command1(i)->text() == caption)
            return i;
    }
    return -1;
}

bool pressNumber(Form1& w, int number)
{
    const int index = buttonShowing(w, number);
    // -1 must stop here: the handler takes its argument as a button's index.
    if (index < 0) {
        fail(QStringLiteral("no board button shows %1").arg(number), __LINE__);
        return false;
    }
    drive(w).Command1_Click(index);
    return true;
}

void startPlay(Form1& w)
{
    drive(w).cmd_start_Click();
    drive(w).tmr_Count_Timer();
    drive(w).tmr_Count_Timer();
    drive(w).tmr_Count_Timer();
}

bool playToTheEnd(Form1& w)
{
    startPlay(w);
    // Each number is looked up on the board just before its press, from 1 upwards, so the game
    // stops at the first one that no button shows.
    for (int n = 1; n <= kBoardSize; ++n) {
        if (!pressNumber(w, n))
            return false;
    }
    return true;
}

qint64 missWithSound(Form1& w)
{
    const WindowDriver d(w);
    w.show();
    if (!WindowWait::exposed(&w)) {
        fail(QStringLiteral("the window was never exposed"), __LINE__);
        return -1;
    }
    startPlay(w);
    d.chk2_sound()->setChecked(true);
    // The wait runs the event loop, without which the clock's timer could not fire, and gives up
    // after Qt Test's default time.
    if (!QTest::qWaitFor([&d] { return !d.lbl_s()->text().isEmpty(); })) {
        fail(QStringLiteral("the clock never ticked"), __LINE__);
        return -1;
    }
    // One tick more, so that the clock is seen to run before the press.
    QSignalSpy ticks(d.Timer1(), &QTimer::timeout);
    if (!ticks.wait()) {
        fail(QStringLiteral("the clock stopped"), __LINE__);
        return -1;
    }
    // Taken after the last wait: from here to the comparison this function runs no event loop
    // itself, so a difference comes from the press.
    const qsizetype ticksBefore = ticks.count();
    const QString clockBefore = d.lbl_s()->text();
    // Play goes up from 1, so 30 is a wrong press at the start of a game.
    const int wrong = buttonShowing(w, 30);
    if (wrong < 0) {
        fail(QStringLiteral("no board button shows 30"), __LINE__);
        return -1;
    }
    // Started after the button is found, so that only the handler is timed.
    QElapsedTimer timer;
    timer.start();
    d.Command1_Click(wrong);
    const qint64 took = timer.elapsed();
    // A press that ran a nested event loop could let Timer1 fire, taking the ticks from 1 to 2,
    // say. The miss count must be exactly 1, which also requires a game with no earlier miss.
    if (ticks.count() != ticksBefore || d.lbl_s()->text() != clockBefore || d.game().missCount != 1) {
        fail(QStringLiteral("during the press: %1 ticks, the clock %2 to %3, %4 misses")
                 .arg(ticks.count() - ticksBefore)
                 .arg(clockBefore, d.lbl_s()->text())
                 .arg(d.game().missCount),
             __LINE__);
        return -1;
    }
    return took;
}
