// SPDX-License-Identifier: GPL-3.0-or-later
// The play clock against a monotonic clock: START on the real window, then,
// once play has run for the chosen time, what lbl_s shows beside the time
// that really passed. The clock counts ticks, so a slow or lost tick shows
// as a clock behind real time.
#include "benchutil.h"
#include "drive.h"

#include "form1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

// "m:ss:hh" as hundredths, or nothing for any other text.
std::optional<qint64> hundredthsOf(const QString& text)
{
    const QStringList parts = text.split(u':');
    if (parts.size() != 3)
        return std::nullopt;
    bool ok[3] = {};
    const qint64 minutes = parts[0].toLongLong(&ok[0]);
    const qint64 seconds = parts[1].toLongLong(&ok[1]);
    const qint64 hundredths = parts[2].toLongLong(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2])
        return std::nullopt;
    return (minutes * 60 + seconds) * 100 + hundredths;
}

} // namespace

int main(int argc, char* argv[])
{
    Drive::Setup setup(argc, argv, "--seconds", 30, 0.1);
    Form1& w = setup.w;
    const double seconds = setup.count;
    const auto playNs = static_cast<qint64>(seconds * 1e9);

    QElapsedTimer play;
    qint64 lastTickNs = 0;
    qint64 ticks = 0;
    std::vector<double> gapsMs;
    QString shown;
    qint64 shownAtNs = 0;
    QEventLoop loop;

    // Connected after the window's own handlers, so these run just after them.
    QObject::connect(drive(w).tmr_Count(), &QTimer::timeout, [&] {
        if (!play.isValid() && drive(w).Timer1()->isActive())
            play.start();
    });
    QObject::connect(drive(w).Timer1(), &QTimer::timeout, [&] {
        if (!play.isValid() || !shown.isEmpty())
            return;
        const qint64 now = play.nsecsElapsed();
        gapsMs.push_back(static_cast<double>(now - lastTickNs) / 1e6);
        lastTickNs = now;
        ++ticks;
        if (now >= playNs) {
            shown = drive(w).lbl_s()->text();
            shownAtNs = now;
            loop.quit();
        }
    });
    QTimer::singleShot(static_cast<int>(seconds * 1000) + 15000, &loop, [&loop] { loop.exit(1); });

    std::printf("clock: %.1f s of play on %s\n", seconds, qPrintable(QGuiApplication::platformName()));
    std::fflush(stdout);
    drive(w).cmd_start_Click();
    if (loop.exec() != 0)
        Bench::fail(QStringLiteral("play did not run its time"));
    drive(w).Timer1()->stop();

    const std::optional<qint64> clock = hundredthsOf(shown);
    if (!clock)
        Bench::fail(QStringLiteral("the clock shows \"%1\"").arg(shown));
    if (*clock != ticks)
        Bench::fail(QStringLiteral("the clock shows %1 hundredths after %2 ticks").arg(*clock).arg(ticks));
    const double clockMs = static_cast<double>(*clock) * 10;
    const double realMs = static_cast<double>(shownAtNs) / 1e6;
    const double drift = (clockMs - realMs) / realMs * 100;
    int late = 0;
    for (double gap : gapsMs)
        late += gap > 15 ? 1 : 0;

    std::printf("shown %s after %.2f ms of play: clock %.0f ms, drift %+.3f%%  goal within 0.5%%\n",
                qPrintable(shown), realMs, clockMs, drift);
    std::printf("tick spacing: median %.3f ms, p99 %.3f ms, max %.3f ms, %d of %lld ticks more than 15 ms apart\n\n",
                Bench::median(gapsMs), Bench::percentile(gapsMs, 99), Bench::maximum(gapsMs), late,
                static_cast<long long>(ticks));

    Bench::result(QStringLiteral("Clock drift over %1 s (%2)").arg(seconds).arg(QGuiApplication::platformName()),
                  QStringLiteral("%1% (%2 shown after %3 s)")
                      .arg(drift, 0, 'f', 3)
                      .arg(shown)
                      .arg(realMs / 1000, 0, 'f', 3),
                  QStringLiteral("within ±0.5%"), std::abs(drift) <= 0.5);
    return 0;
}
