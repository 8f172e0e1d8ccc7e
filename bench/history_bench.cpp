// SPDX-License-Identifier: GPL-3.0-or-later
// The history at its limit: loading 32,766 records into the window's table,
// saving them, decoding the same bytes bare, and what the full table costs in
// memory. Memory is measured in fresh processes, one with an empty history
// and one with the full one, so nothing of the other runs is counted.
#include "benchutil.h"
#include "drive.h"
#include "samplehistory.h"

#include "flexgrid.h"
#include "form1.h"
#include "historyfile.h"
#include "historyrecord.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRecords = kMaxHistoryRecords;

double elapsedMs(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

QString range(const std::vector<double>& v)
{
    return QStringLiteral("(min %1, max %2, %3 runs)")
        .arg(*std::min_element(v.begin(), v.end()), 0, 'f', 2)
        .arg(Bench::maximum(v), 0, 'f', 2)
        .arg(v.size());
}

// In a fresh process: the window over the folder's history, up on screen.
int memoryChild(const QString& folder)
{
    QDir::setCurrent(folder);
    Form1 w;
    Drive::show(w);
    w.mfg_Grid->refreshView();
    settle();
    w.repaint();
    settle();
    const Bench::Memory m = Bench::memoryNow();
    std::printf("memory %lld %lld %lld %d\n", m.rssKiB, m.anonymousKiB, m.privateDirtyKiB, w.mfg_Grid->Rows() - 1);
    return 0;
}

struct ChildMemory {
    std::vector<double> rss, anonymous, privateDirty;
};

void measureChild(const QString& folder, int expectedRecords, ChildMemory* into)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory-child"), folder});
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        Bench::fail(QStringLiteral("the memory run over %1 failed").arg(folder));
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 5 || parts[0] != "memory" || parts[4].toInt() != expectedRecords)
        Bench::fail(QStringLiteral("the memory run over %1 reported nothing usable").arg(folder));
    into->rss.push_back(parts[1].toDouble());
    into->anonymous.push_back(parts[2].toDouble());
    into->privateDirty.push_back(parts[3].toDouble());
}

} // namespace

int main(int argc, char* argv[])
{
    Bench::defaultToOffscreen();
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--memory-child"))
        return memoryChild(args[2]);
    int runs = 9;
    runs = static_cast<int>(Bench::option(args, QStringLiteral("--runs"), runs, 1));
    // A reload over a full view can take seconds: fewer of those.
    const int reloadRuns = std::min(runs, 3);

    Drive::Folder folder;
    if (!writeSampleHistory(folder.path(), kRecords))
        Bench::fail(QStringLiteral("cannot write the history"));
    QFile file(folder.path());
    if (!file.open(QIODevice::ReadOnly))
        Bench::fail(QStringLiteral("cannot read the history back"));
    const QByteArray bytes = file.readAll();
    file.close();
    std::printf("history: %d records, %lld bytes, platform %s\n", kRecords, static_cast<long long>(bytes.size()),
                qPrintable(QGuiApplication::platformName()));

    // The reader alone, records handed to a callback that only counts them.
    std::vector<double> decodeMs;
    for (int i = 0; i < runs; ++i) {
        int seen = 0;
        QElapsedTimer t;
        t.start();
        HistoryFile::decode(bytes, [&seen](const HistoryRecord&) { ++seen; });
        decodeMs.push_back(elapsedMs(t));
        if (seen != kRecords)
            Bench::fail(QStringLiteral("decode gave %1 records").arg(seen));
    }

    QElapsedTimer construct;
    construct.start();
    Form1 w;
    const double constructMs = elapsedMs(construct);
    if (w.mfg_Grid->Rows() != kRecords + 1)
        Bench::fail(QStringLiteral("the window loaded %1 rows").arg(w.mfg_Grid->Rows() - 1));
    Drive::show(w);
    settle();

    auto timeLoad = [&w](bool emptyViewFirst, std::vector<double>* loadMs) {
        if (emptyViewFirst) {
            w.mfg_Grid->setRows(1);
            w.mfg_Grid->refreshView();
        }
        settle();
        QElapsedTimer t;
        t.start();
        w.Grid_Open();
        w.mfg_Grid->refreshView();
        loadMs->push_back(elapsedMs(t));
        if (w.mfg_Grid->Rows() != kRecords + 1)
            Bench::fail(QStringLiteral("a load gave %1 rows").arg(w.mfg_Grid->Rows() - 1));
    };
    // The load as start-up meets it: the view shows no record yet (emptying
    // it is not timed).
    std::vector<double> loadMs, reloadMs, paintMs;
    for (int i = 0; i < runs; ++i) {
        timeLoad(true, &loadMs);
        QElapsedTimer t;
        t.start();
        w.mfg_Grid->viewport()->repaint();
        paintMs.push_back(elapsedMs(t));
    }
    // The same window's Grid_Open again while the view shows every record.
    for (int i = 0; i < reloadRuns; ++i)
        timeLoad(false, &reloadMs);
    settle();

    std::vector<double> saveMs;
    for (int i = 0; i < runs; ++i) {
        settle();
        QElapsedTimer t;
        t.start();
        w.OverSave();
        saveMs.push_back(elapsedMs(t));
    }
    QFile saved(folder.path());
    if (!saved.open(QIODevice::ReadOnly) || saved.readAll() != bytes)
        Bench::fail(QStringLiteral("the save did not give back the loaded bytes"));

    // Memory: the window over an empty folder and over the full history, each
    // in fresh processes, alternating so that drifts of the machine share out.
    QTemporaryDir emptyFolder;
    const QString fullFolder = QFileInfo(folder.path()).absolutePath();
    ChildMemory empty, full;
    for (int i = 0; i < 3; ++i) {
        measureChild(emptyFolder.path(), 0, &empty);
        measureChild(fullFolder, kRecords, &full);
    }

    const double decode = Bench::median(decodeMs);
    const double load = Bench::median(loadMs);
    const double reload = Bench::median(reloadMs);
    const double save = Bench::median(saveMs);
    const double paint = Bench::median(paintMs);
    const double anonymousKiB = Bench::median(full.anonymous) - Bench::median(empty.anonymous);
    const double privateDirtyKiB = Bench::median(full.privateDirty) - Bench::median(empty.privateDirty);
    const double rssKiB = Bench::median(full.rss) - Bench::median(empty.rss);

    std::printf("\nbare decode                       median %9.2f ms %s\n", decode, qPrintable(range(decodeMs)));
    std::printf("load into an empty view + update  median %9.2f ms %s  goal <= 150 ms, <= 10x decode\n", load,
                qPrintable(range(loadMs)));
    std::printf("Grid_Open again over the full view median %8.2f ms %s  goal <= 150 ms, <= 10x decode\n", reload,
                qPrintable(range(reloadMs)));
    std::printf("first paint after a load          median %9.2f ms\n", paint);
    std::printf("save (OverSave)                   median %9.2f ms %s  goal <= 100 ms\n", save,
                qPrintable(range(saveMs)));
    std::printf("window made, with its first load         %9.2f ms\n", constructMs);
    std::printf("ratios to the bare decode: load %.2f, reload %.2f, save %.2f\n", load / decode, reload / decode,
                save / decode);
    std::printf("memory, full table minus empty: anonymous %+.0f KiB, private dirty %+.0f KiB, resident %+.0f KiB"
                " (empty window: resident %.0f KiB)  goal < 20 MiB\n",
                anonymousKiB, privateDirtyKiB, rssKiB, Bench::median(empty.rss));
    std::printf("  that is %.0f bytes of anonymous memory per record\n\n", anonymousKiB * 1024 / kRecords);

    const QString what = QStringLiteral("History, %1 records: ").arg(kRecords);
    const QString loadGoal = QStringLiteral("≤ 150 ms and ≤ 10× decode");
    auto loadFigure = [decode](double ms) {
        return QStringLiteral("%1 = %2× decode (%3)")
            .arg(Bench::ms(ms))
            .arg(ms / decode, 0, 'f', 1)
            .arg(Bench::ms(decode));
    };
    Bench::result(what + QStringLiteral("load into an empty table (Grid_Open + view)"), loadFigure(load), loadGoal,
                  load <= 150 && load <= 10 * decode);
    Bench::result(what + QStringLiteral("Grid_Open again over the full table"), loadFigure(reload), loadGoal,
                  reload <= 150 && reload <= 10 * decode);
    Bench::result(what + QStringLiteral("save (OverSave)"), Bench::ms(save), QStringLiteral("≤ 100 ms"), save <= 100);
    Bench::result(what + QStringLiteral("memory of the full table"),
                  QStringLiteral("%1 anonymous (%2 resident)").arg(Bench::mib(anonymousKiB), Bench::mib(rssKiB)),
                  QStringLiteral("< 20 MiB"), anonymousKiB < 20 * 1024 && rssKiB < 20 * 1024);
    return 0;
}
