// SPDX-License-Identifier: GPL-3.0-or-later
// Memory over many games in one process, played through the window's own
// handlers: first with "do not save records" ticked, where nothing should
// grow, then saving, where the table grows by one row a game.
#include "benchutil.h"
#include "drive.h"

#include "flexgrid.h"
#include "form1.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include <cstdio>
#include <malloc.h>
#include <random>

namespace {

// One whole game: START, the countdown, a few misses, 1 to 48, the all-clear
// box answered. The clock is set to a play time near the end, then ticks once.
// Returns the boxes answered. The watch lives for the game alone: it notes
// every box it sees, which over a run would be counted as the window's growth.
qsizetype playGame(Form1& w, std::mt19937& rng)
{
    const BoxWatch answerer;
    auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    drive(w).chk1_next()->setChecked(pick(0, 4) == 0);
    drive(w).chk3_delete()->setChecked(pick(0, 2) == 0);
    Drive::startPlay(w);
    for (int n = 1; n <= kLastNumber; ++n) {
        if (n < kLastNumber && pick(0, 15) == 0)
            drive(w).Command1_Click(Drive::buttonShowing(w, pick(n + 1, kLastNumber)));
        if (n == kLastNumber) {
            drive(w).game().clockMinutes = static_cast<std::uint8_t>(pick(0, 3) == 0 ? 1 : 0);
            drive(w).game().clockSeconds = static_cast<std::uint8_t>(pick(0, 59));
            drive(w).game().clockHundredths = static_cast<std::uint8_t>(pick(0, 98));
            drive(w).Timer1_Timer();
        }
        const int index = Drive::buttonShowing(w, n);
        if (index < 0)
            Bench::fail(QStringLiteral("no button shows %1").arg(n));
        drive(w).Command1_Click(index);
    }
    if (drive(w).lbl_nextchar()->text() != QStringLiteral("ALL CLEAR"))
        Bench::fail(QStringLiteral("a game did not end in the all clear"));
    return answerer.seen().size();
}

} // namespace

int main(int argc, char* argv[])
{
    Drive::Setup setup(argc, argv, "--games", 1000, 10);
    Form1& w = setup.w;
    const int games = static_cast<int>(setup.count);
    const Bench::Sample idle = Bench::sample();

    qsizetype answered = 0;
    std::mt19937 rng(7);
    auto play = [&](int count, bool saving, std::vector<qint64>* rssTrail, Bench::Sample* halfway) {
        drive(w).chk4_Save()->setChecked(!saving);
        for (int g = 0; g < count; ++g) {
            answered += playGame(w, rng);
            if (rssTrail && (g + 1) % (count / 10) == 0)
                rssTrail->push_back(Bench::sample().memory.rssKiB);
            if (halfway && g + 1 == count / 2)
                *halfway = Bench::sample();
        }
    };

    // The first games make what every later game reuses (the box, caches).
    const int warmUp = 100;
    play(warmUp, false, nullptr, nullptr);
    const Bench::Sample before = Bench::sample();
    std::vector<qint64> trail;
    Bench::Sample halfway;
    play(games, false, &trail, &halfway);
    const Bench::Sample unsaved = Bench::sample();
    play(games, true, nullptr, nullptr);
    const Bench::Sample saved = Bench::sample();
    if (drive(w).mfg_Grid()->Rows() - 1 != games || answered != warmUp + 2 * games)
        Bench::fail(QStringLiteral("%1 records after %2 saved games").arg(drive(w).mfg_Grid()->Rows() - 1).arg(games));
    malloc_trim(0);
    const Bench::Sample trimmed = Bench::sample();

    const qint64 rssGrowth = unsaved.memory.rssKiB - before.memory.rssKiB;
    const qint64 heapGrowth = unsaved.heap - before.heap;
    const qint64 heapLateGrowth = unsaved.heap - halfway.heap;
    const qint64 rssLateGrowth = unsaved.memory.rssKiB - halfway.memory.rssKiB;
    const qint64 rssPerRecordBytes = (saved.memory.rssKiB - unsaved.memory.rssKiB) * 1024 / games;
    const qint64 heapPerRecordBytes = (saved.heap - unsaved.heap) / games;
    const qint64 trailMin = *std::min_element(trail.begin(), trail.end());
    const qint64 trailMax = *std::max_element(trail.begin(), trail.end());

    std::printf("memory: %d games each way, platform %s\n", games, qPrintable(QGuiApplication::platformName()));
    std::printf("idle window: resident %lld KiB, anonymous %lld KiB, private dirty %lld KiB, heap in use %lld KiB\n",
                idle.memory.rssKiB, idle.memory.anonymousKiB, idle.memory.privateDirtyKiB, idle.heap / 1024);
    std::printf("after %d warm-up games: resident %lld KiB, heap %lld KiB\n", warmUp, before.memory.rssKiB,
                before.heap / 1024);
    std::printf("%d games, no records: resident %+lld KiB (every %d games: %lld..%lld KiB), heap %+lld bytes\n", games,
                rssGrowth, games / 10, trailMin, trailMax, heapGrowth);
    std::printf("  of which in the second half: resident %+lld KiB, heap %+lld bytes\n", rssLateGrowth, heapLateGrowth);
    std::printf("%d games, saving: resident %+lld KiB, heap %+lld KiB: %lld bytes resident, %lld bytes heap a record\n",
                games, saved.memory.rssKiB - unsaved.memory.rssKiB, (saved.heap - unsaved.heap) / 1024,
                rssPerRecordBytes, heapPerRecordBytes);
    std::printf("after malloc_trim: resident %lld KiB\n\n", trimmed.memory.rssKiB);

    // Caches settle in the first games; a leak keeps growing. So the goal is
    // on the second half of the run: a leak of one small object a game (16
    // bytes over 500 games) already fails it.
    const qint64 heapNoise = 8 * 1024;
    const qint64 rssNoiseKiB = 256;
    const QString platform = QGuiApplication::platformName();
    Bench::note(QStringLiteral("Memory of the idle window (%1)").arg(platform),
                QStringLiteral("%1 resident, %2 anonymous")
                    .arg(Bench::kib(idle.memory.rssKiB), Bench::kib(idle.memory.anonymousKiB)));
    Bench::result(QStringLiteral("Memory growth over %1 games, no records (%2)").arg(games).arg(platform),
                  QStringLiteral("resident %1 KiB, heap %2 bytes; second half: %3 KiB, %4 bytes")
                      .arg(rssGrowth)
                      .arg(heapGrowth)
                      .arg(rssLateGrowth)
                      .arg(heapLateGrowth),
                  QStringLiteral("none beyond noise (second half ≤ %1 KiB heap, ≤ %2 KiB resident)")
                      .arg(heapNoise / 1024)
                      .arg(rssNoiseKiB),
                  rssLateGrowth <= rssNoiseKiB && heapLateGrowth <= heapNoise);
    Bench::note(QStringLiteral("Memory per saved record (%1 games, %2)").arg(games).arg(platform),
                QStringLiteral("%1 bytes heap, %2 bytes resident").arg(heapPerRecordBytes).arg(rssPerRecordBytes));
    return 0;
}
