// SPDX-License-Identifier: GPL-3.0-or-later
// A press on the board, from the mouse event to the repainted button and
// next-number label, on the real window during play. Half the games erase
// correctly pressed numbers, so the button's caption changes too; every
// fourth number is missed once first (48 pressed before its turn), as every
// press after the deal is kept, misses too.
#include "benchutil.h"
#include "drive.h"

#include "form1.h"
#include "presses.h"
#include "presslog.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <cstdio>

namespace {

// A press from the mouse to the repainted button and label, in ms, once the
// clock's ticks and any pending paints have run.
double clickAndRepaint(Form1& w, QPushButton* button)
{
    QTest::qWait(3);
    QElapsedTimer t;
    t.start();
    QTest::mouseClick(button, Qt::LeftButton);
    button->repaint();
    drive(w).lbl_nextchar()->repaint();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// A wrong press, from the mouse to the repainted button and label.
double missAndRepaint(Form1& w, int index, int next)
{
    if (index < 0)
        Bench::fail(QStringLiteral("no button shows %1").arg(kLastNumber));
    const int missesBefore = drive(w).game().missCount;
    const double ms = clickAndRepaint(w, drive(w).Command1(index));
    if (drive(w).game().missCount != missesBefore + 1 || drive(w).lbl_nextchar()->text() != QString::number(next))
        Bench::fail(QStringLiteral("the miss before %1 was not counted").arg(next));
    return ms;
}

// The window's share of a press that keeps it: one PressLog::press, in ns,
// over whole games of the most presses a game keeps.
double keepingNs()
{
    GameState dealt;
    for (int i = 1; i <= kBoardSize; ++i)
        dealt.placedNumbers[static_cast<size_t>(i)] = i;
    PressLog log(kMaxPressesPerEntry);
    constexpr int kGames = 200;
    qint64 ns = 0;
    for (int game = 0; game < kGames; ++game) {
        log.start(dealt);
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kMaxPressesPerEntry; ++i)
            log.press(i % kBoardSize, i % 86 == 0);
        ns += t.nsecsElapsed();
        if (log.finish()->presses.size() != kMaxPressesPerEntry)
            Bench::fail(QStringLiteral("the presses were not kept"));
    }
    return static_cast<double>(ns) / (double(kGames) * kMaxPressesPerEntry);
}

} // namespace

int main(int argc, char* argv[])
{
    Drive::Setup setup(argc, argv, "--games", 20, 1);
    Form1& w = setup.w;
    const int games = static_cast<int>(setup.count);
    QApplication::setActiveWindow(&w);

    std::vector<double> all, erasing, keeping, misses;
    for (int game = 0; game < games; ++game) {
        const bool erase = game % 2 == 1;
        drive(w).chk3_delete()->setChecked(erase);
        Drive::startPlay(w);
        QTest::qWait(20);
        // The press of 48 ends the game with its message box: up to 47 here.
        for (int n = 1; n < kLastNumber; ++n) {
            const int index = Drive::buttonShowing(w, n);
            if (index < 0)
                Bench::fail(QStringLiteral("no button shows %1").arg(n));
            QPushButton* button = drive(w).Command1(index);
            if (n % 4 == 0)
                misses.push_back(missAndRepaint(w, Drive::buttonShowing(w, kLastNumber), n));
            const double ms = clickAndRepaint(w, button);
            if (drive(w).lbl_nextchar()->text() != QString::number(n + 1) || button->text().isEmpty() != erase)
                Bench::fail(QStringLiteral("the press of %1 was not taken").arg(n));
            all.push_back(ms);
            (erase ? erasing : keeping).push_back(ms);
        }
    }

    const QString platform = QGuiApplication::platformName();
    const double median = Bench::median(all);
    const double p99 = Bench::percentile(all, 99);
    std::printf("press: %zu presses in %d games on %s\n", all.size(), games, qPrintable(platform));
    std::printf("all      median %.3f ms, p99 %.3f ms, max %.3f ms  goal <= 16.7 ms\n", median, p99,
                Bench::maximum(all));
    std::printf("erasing  median %.3f ms, p99 %.3f ms\n", Bench::median(erasing), Bench::percentile(erasing, 99));
    std::printf("keeping  median %.3f ms, p99 %.3f ms\n", Bench::median(keeping), Bench::percentile(keeping, 99));
    std::printf("missing  median %.3f ms, p99 %.3f ms (%zu misses, not in all)\n", Bench::median(misses),
                Bench::percentile(misses, 99), misses.size());
    std::printf("keeping a press alone (PressLog::press): %.1f ns\n\n", keepingNs());

    Bench::result(QStringLiteral("Press to repainted button and label (%1)").arg(platform),
                  QStringLiteral("median %1, p99 %2 (%3 presses)").arg(Bench::ms(median), Bench::ms(p99)).arg(all.size()),
                  QStringLiteral("≤ 16.7 ms"), p99 <= 16.7);
    return 0;
}
