// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics window over a full history (32,766 records), in the game's
// own process: opening it to its first paint (the first time with its module
// loading, then again), an all clear with it open until the chart has
// repainted (against the same all clear with it closed), and the memory it
// adds and gives back; the review of one game, from its choice to the
// review painted.
//
//     statistics_bench [--runs N]
#include "benchutil.h"
#include "drive.h"
#include "samplehistory.h"

#include "flexgrid.h"
#include "form1.h"
#include "statisticslauncher.h"
#include "windowdriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>

#include <cstdio>

namespace {

// Notes when a widget has been painted.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

QWidget* chartOf(QWidget* window)
{
    return window ? window->findChild<QWidget*>(QStringLiteral("chart")) : nullptr;
}

// Turns the event loop until the chart has painted; milliseconds since `timer` started.
double untilPainted(QWidget* chart, const QElapsedTimer& timer)
{
    PaintWatch watch;
    chart->installEventFilter(&watch);
    while (!watch.painted) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (timer.elapsed() > 20000)
            Bench::fail(QStringLiteral("the chart never painted"));
    }
    const double took = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    chart->removeEventFilter(&watch);
    return took;
}

// Opens the window; milliseconds to its chart's first paint.
double openToFirstPaint(Form1& w)
{
    QElapsedTimer timer;
    timer.start();
    drive(w).statistics().open();
    QWidget* chart = chartOf(drive(w).statistics().window());
    if (!chart)
        Bench::fail(QStringLiteral("the statistics window did not open"));
    return untilPainted(chart, timer);
}

void closeWindow(Form1& w)
{
    QPointer<QWidget> window = drive(w).statistics().window();
    if (window)
        window->close();
    for (int i = 0; window && i < 1000; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (window)
        Bench::fail(QStringLiteral("the statistics window stayed after its close"));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// One whole game up to the all clear, its box answered; the record goes to
// the table and the file. Returns once the handler has.
void allClear(Form1& w, int game)
{
    Drive::startPlay(w);
    for (int n = 1; n <= kLastNumber; ++n) {
        if (n == kLastNumber) {
            drive(w).game().clockMinutes = 0;
            drive(w).game().clockSeconds = static_cast<std::uint8_t>(30 + game % 20);
            drive(w).game().clockHundredths = 40;
            drive(w).Timer1_Timer();
        }
        const int index = Drive::buttonShowing(w, n);
        if (index < 0)
            Bench::fail(QStringLiteral("no button shows %1").arg(n));
        drive(w).Command1_Click(index);
    }
}

// Reviews the games of `rows` in turn, each different from the one before;
// milliseconds from each choice to its find times painted.
std::vector<double> reviewTimes(QWidget* window, const std::vector<int>& rows, int runs)
{
    // The first choice also makes the review's page and shows it; not counted.
    QMetaObject::invokeMethod(window, "chooseGame", Q_ARG(int, rows.back()));
    auto* plot = window->findChild<QWidget*>(QStringLiteral("findTimes"));
    const auto* parts = window->findChild<QStackedWidget*>(QStringLiteral("gameParts"));
    if (!plot || !parts)
        Bench::fail(QStringLiteral("the statistics window has no review"));
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        QMetaObject::invokeMethod(window, "chooseGame", Q_ARG(int, rows[static_cast<size_t>(i) % rows.size()]));
        if (parts->currentIndex() != 0)
            Bench::fail(QStringLiteral("no presses kept for the games played"));
        times.push_back(untilPainted(plot, timer));
    }
    return times;
}

} // namespace

int main(int argc, char* argv[])
{
    Bench::defaultToOffscreen();
    QApplication app(argc, argv);
    const int runs = static_cast<int>(Bench::option(QCoreApplication::arguments(), QStringLiteral("--runs"), 10, 1));
    WindowFolder folder;
    if (!writeSampleHistory(folder.path(), kMaxHistoryRecords))
        Bench::fail(QStringLiteral("cannot write the history"));
    Form1 w;
    Drive::show(w);
    if (drive(w).mfg_Grid()->Rows() - 1 != kMaxHistoryRecords)
        Bench::fail(QStringLiteral("the history did not load"));
    const QString platform = QGuiApplication::platformName();

    // The first open loads the module and QCustomPlot.
    const Bench::Sample beforeFirst = Bench::sample(true);
    const double first = openToFirstPaint(w);
    closeWindow(w);
    const Bench::Sample afterFirst = Bench::sample(true);

    std::vector<double> again;
    Bench::Sample before, open, closed;
    for (int i = 0; i < runs; ++i) {
        before = Bench::sample(true);
        again.push_back(openToFirstPaint(w));
        open = Bench::sample(true);
        closeWindow(w);
        closed = Bench::sample(true);
    }

    // All clears at the limit: the oldest record makes room, the newest comes in.
    const BoxWatch answerer;
    drive(w).chk4_Save()->setChecked(false);
    std::vector<double> withWindow, without;
    for (int i = 0; i < runs; ++i) {
        allClear(w, i);
        QElapsedTimer timer;
        timer.start();
        for (int k = 0; k < 3; ++k)
            QCoreApplication::processEvents();
        without.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    openToFirstPaint(w);
    QWidget* chart = chartOf(drive(w).statistics().window());
    for (int i = 0; i < runs; ++i) {
        allClear(w, i);
        QElapsedTimer timer;
        timer.start();
        withWindow.push_back(untilPainted(chart, timer));
    }
    // The games just played have their presses kept.
    const int newest = drive(w).mfg_Grid()->Rows() - 1;
    const std::vector<double> review = reviewTimes(drive(w).statistics().window(), {newest, newest - 1}, runs);
    closeWindow(w);
    // One all-clear box a game; the first game at the limit also says where its oldest record went.
    if (answerer.seen().size() < 2 * runs)
        Bench::fail(QStringLiteral("%1 all-clear boxes for %2 games").arg(answerer.seen().size()).arg(2 * runs));

    const double added = Bench::median(withWindow) - Bench::median(without);
    std::printf("statistics window over %d records, %d runs, platform %s\n", kMaxHistoryRecords, runs,
                qPrintable(platform));
    std::printf("open to first paint: first %.1f ms (module loaded), again median %.1f ms, max %.1f ms\n", first,
                Bench::median(again), Bench::maximum(again));
    std::printf("all clear, handler's return to idle: window closed median %.2f ms; open, to the chart painted, "
                "median %.2f ms, max %.2f ms\n",
                Bench::median(without), Bench::median(withWindow), Bench::maximum(withWindow));
    std::printf("review of one game, chosen to painted: median %.2f ms, max %.2f ms\n", Bench::median(review),
                Bench::maximum(review));
    std::printf("memory: first open and close %+lld KiB heap, %+lld KiB anonymous (the libraries' own)\n",
                (afterFirst.heap - beforeFirst.heap) / 1024,
                afterFirst.memory.anonymousKiB - beforeFirst.memory.anonymousKiB);
    std::printf("memory: open %+lld KiB heap, %+lld KiB anonymous; after its close %+lld KiB heap, %+lld KiB anonymous\n\n",
                (open.heap - before.heap) / 1024, open.memory.anonymousKiB - before.memory.anonymousKiB,
                (closed.heap - before.heap) / 1024, closed.memory.anonymousKiB - before.memory.anonymousKiB);

    Bench::result(QStringLiteral("Statistics window, open to first paint, first time (%1, %2 records)")
                      .arg(platform)
                      .arg(kMaxHistoryRecords),
                  Bench::ms(first), QStringLiteral("≤ 50 ms"), first <= 50);
    Bench::result(QStringLiteral("Statistics window, open to first paint, again (%1)").arg(platform),
                  QStringLiteral("median %1 (max %2)").arg(Bench::ms(Bench::median(again)), Bench::ms(Bench::maximum(again))),
                  QStringLiteral("median ≤ 33 ms (two frames)"), Bench::median(again) <= 33);
    Bench::result(QStringLiteral("All clear with the statistics window open, figures and chart (%1)").arg(platform),
                  QStringLiteral("median %1 more than with it closed (%2 to the chart painted)")
                      .arg(Bench::ms(added), Bench::ms(Bench::median(withWindow))),
                  QStringLiteral("≤ 8 ms more"), added <= 8);
    Bench::result(QStringLiteral("Statistics window, one game's review, chosen to painted (%1)").arg(platform),
                  QStringLiteral("median %1 (max %2)").arg(Bench::ms(Bench::median(review)), Bench::ms(Bench::maximum(review))),
                  QStringLiteral("≤ 16 ms"), Bench::median(review) <= 16);
    const qint64 openKiB =
        std::max((open.heap - before.heap) / 1024, open.memory.anonymousKiB - before.memory.anonymousKiB);
    const qint64 leftKiB =
        std::max((closed.heap - before.heap) / 1024, closed.memory.anonymousKiB - before.memory.anonymousKiB);
    Bench::result(QStringLiteral("Memory of the open statistics window (%1)").arg(platform),
                  QStringLiteral("%1 added; %2 left after its close").arg(Bench::kib(openKiB), Bench::kib(leftKiB)),
                  QStringLiteral("≤ 20 MiB, given back"), openKiB <= 20 * 1024 && leftKiB <= 256);
    return 0;
}
