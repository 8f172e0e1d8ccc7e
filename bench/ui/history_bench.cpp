// SPDX-License-Identifier: GPL-3.0-or-later
// The history at its limit: loading 32,766 records into the window's table,
// saving them (and finding nothing to save), the all clear at the limit from
// the box to the record on the disk, decoding and encoding the same records
// bare and reading the file once, and what the full table costs in memory. Memory is measured in fresh processes, one
// with an empty history and one with the full one, so nothing of the other
// runs is counted; so is the peak while loading, over the full history, over
// 100 MB of junk and over the largest file that is read at all.
#include "benchutil.h"
#include "drive.h"
#include "samplehistory.h"

#include "flexgrid.h"
#include "form1.h"
#include "historyfile.h"
#include "historyrecord.h"
#include "historytable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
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
    drive(w).mfg_Grid()->refreshView();
    settle();
    w.repaint();
    settle();
    const Bench::Memory m = Bench::memoryNow();
    std::printf("memory %lld %lld %lld %d\n", m.rssKiB, m.anonymousKiB, m.privateDirtyKiB, drive(w).mfg_Grid()->Rows() - 1);
    return 0;
}

// Peak resident size of this process so far, in KiB.
qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// In a fresh process: the peak memory of making the window over the folder's
// history, the load included. The window is not shown, so a box about the
// file never opens.
int peakChild(const QString& folder)
{
    QDir::setCurrent(folder);
    Form1 w;
    std::printf("peak %lld %d\n", peakResidentKiB(), drive(w).mfg_Grid()->Rows() - 1);
    return 0;
}

// The median peak (KiB) of three fresh windows over the folder.
double peakOver(const QString& folder, int expectedRecords)
{
    std::vector<double> peaks;
    for (int i = 0; i < 3; ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak-child"), folder});
        if (!child.waitForFinished(120000) || child.exitCode() != 0)
            Bench::fail(QStringLiteral("the peak run over %1 failed").arg(folder));
        const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
        if (parts.size() != 3 || parts[0] != "peak" || parts[2].toInt() != expectedRecords)
            Bench::fail(QStringLiteral("the peak run over %1 reported nothing usable").arg(folder));
        peaks.push_back(parts[1].toDouble());
    }
    return Bench::median(peaks);
}

// A folder whose date.txt is `bytes` long, made by `fill`.
bool junkFolder(QTemporaryDir& dir, qint64 bytes, char fill)
{
    QFile file(dir.filePath(QStringLiteral("date.txt")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray chunk(1 << 20, fill);
    for (qint64 done = 0; done < bytes; done += chunk.size()) {
        if (file.write(chunk.constData(), std::min<qint64>(chunk.size(), bytes - done)) < 0)
            return false;
    }
    return true;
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
    if (args.size() == 3 && args[1] == QStringLiteral("--peak-child"))
        return peakChild(args[2]);
    int runs = 9;
    runs = static_cast<int>(Bench::option(args, QStringLiteral("--runs"), runs, 1));
    // A reload over a full view can take seconds: fewer of those.
    const int reloadRuns = std::min(runs, 3);

    WindowFolder folder;
    if (!writeSampleHistory(folder.path(), kRecords))
        Bench::fail(QStringLiteral("cannot write the history"));
    QFile file(folder.path());
    if (!file.open(QIODevice::ReadOnly))
        Bench::fail(QStringLiteral("cannot read the history back"));
    const QByteArray bytes = file.readAll();
    file.close();
    std::printf("history: %d records, %lld bytes, platform %s\n", kRecords, static_cast<long long>(bytes.size()),
                qPrintable(QGuiApplication::platformName()));

    // The bare figures the table's are held against: the reader alone,
    // records handed to a callback that only counts them, from the bytes and
    // from the file as the load reads it; the writer alone, from records in
    // memory; one read of the whole file. Each is timed beside the figure it
    // is compared with, turn about, so that the machine's load shares out.
    QList<HistoryRecord> records;
    HistoryFile::decode(bytes, [&records](const HistoryRecord& record) { records.append(record); });
    std::vector<double> decodeMs, readerMs, encodeMs, readMs;
    auto timeDecode = [&] {
        int seen = 0;
        QElapsedTimer t;
        t.start();
        HistoryFile::decode(bytes, [&seen](const HistoryRecord&) { ++seen; });
        decodeMs.push_back(elapsedMs(t));
        if (seen != kRecords)
            Bench::fail(QStringLiteral("decode gave %1 records").arg(seen));

        // From the file as the load reads it, in UTF-8.
        seen = 0;
        t.start();
        HistoryFile::readUtf8(folder.path(), [&seen](const HistoryFile::Utf8Record&) { ++seen; });
        readerMs.push_back(elapsedMs(t));
        if (seen != kRecords)
            Bench::fail(QStringLiteral("the reader gave %1 records").arg(seen));
    };
    auto timeEncode = [&] {
        QElapsedTimer t;
        t.start();
        const QByteArray encoded = HistoryFile::encode(records);
        encodeMs.push_back(elapsedMs(t));
        if (encoded != bytes)
            Bench::fail(QStringLiteral("encode did not give the file's bytes back"));

        t.start();
        QFile again(folder.path());
        const bool read = again.open(QIODevice::ReadOnly) && again.readAll().size() == bytes.size();
        again.close();
        readMs.push_back(elapsedMs(t));
        if (!read)
            Bench::fail(QStringLiteral("cannot read the history again"));
    };

    QElapsedTimer construct;
    construct.start();
    Form1 w;
    const double constructMs = elapsedMs(construct);
    if (drive(w).mfg_Grid()->Rows() != kRecords + 1)
        Bench::fail(QStringLiteral("the window loaded %1 rows").arg(drive(w).mfg_Grid()->Rows() - 1));
    Drive::show(w);
    settle();

    auto timeLoad = [&w](bool emptyViewFirst, std::vector<double>* loadMs) {
        if (emptyViewFirst) {
            drive(w).mfg_Grid()->setRows(1);
            drive(w).mfg_Grid()->refreshView();
        }
        settle();
        QElapsedTimer t;
        t.start();
        drive(w).Grid_Open();
        drive(w).mfg_Grid()->refreshView();
        loadMs->push_back(elapsedMs(t));
        if (drive(w).mfg_Grid()->Rows() != kRecords + 1)
            Bench::fail(QStringLiteral("a load gave %1 rows").arg(drive(w).mfg_Grid()->Rows() - 1));
    };
    // The load as start-up meets it: the view shows no record yet (emptying
    // it is not timed).
    std::vector<double> loadMs, reloadMs, paintMs;
    for (int i = 0; i < runs; ++i) {
        timeDecode();
        timeLoad(true, &loadMs);
        QElapsedTimer t;
        t.start();
        drive(w).mfg_Grid()->viewport()->repaint();
        paintMs.push_back(elapsedMs(t));
    }
    // The same window's Grid_Open again while the view shows every record.
    for (int i = 0; i < reloadRuns; ++i)
        timeLoad(false, &reloadMs);
    settle();

    // A save that writes: one cell differs from the file each time.
    std::vector<double> saveMs, unchangedMs;
    const QString playTime = drive(w).mfg_Grid()->TextMatrix(1, 4);
    for (int i = 0; i < runs; ++i) {
        drive(w).mfg_Grid()->setRow(1);
        drive(w).mfg_Grid()->setCol(4);
        drive(w).mfg_Grid()->setText(i % 2 ? playTime : QStringLiteral("9:59:99"));
        settle();
        QElapsedTimer t;
        t.start();
        drive(w).OverSave();
        saveMs.push_back(elapsedMs(t));
    }
    drive(w).mfg_Grid()->setRow(1);
    drive(w).mfg_Grid()->setCol(4);
    drive(w).mfg_Grid()->setText(playTime);
    drive(w).OverSave();
    // Nothing changed since the last save: the file is checked to be the one
    // it left, nothing encoded, nothing written.
    for (int i = 0; i < runs; ++i) {
        timeEncode();
        settle();
        QElapsedTimer t;
        t.start();
        drive(w).OverSave();
        unchangedMs.push_back(elapsedMs(t));
    }
    QFile saved(folder.path());
    if (!saved.open(QIODevice::ReadOnly) || saved.readAll() != bytes)
        Bench::fail(QStringLiteral("the save did not give back the loaded bytes"));
    saved.close();

    // The all clear at the limit, from the press of 48 to its box: the record
    // as it would be made then is saved first, the table left as it is.
    std::vector<double> beforeBoxMs;
    for (int i = 0; i < runs; ++i) {
        HistoryRecord pending = drive(w).history().recordAt(kRecords);
        pending.playTime = QStringLiteral("0:%1:01").arg(30 + i);
        settle();
        QElapsedTimer t;
        t.start();
        const bool saved = drive(w).history().saveWith(pending).saved;
        beforeBoxMs.push_back(elapsedMs(t));
        if (!saved)
            Bench::fail(QStringLiteral("the record before the box was not saved"));
    }

    // The all clear at the limit, from the box dismissed to the record on the
    // disk: what Command1_Click does after the box (the oldest record makes
    // room in the overflow file, the rows are numbered again, the table is
    // saved). The first one tells where the oldest went: that box is answered.
    std::vector<double> clearMs;
    BoxWatch overflowBox;
    for (int i = 0; i < runs; ++i) {
        drive(w).lbl_s()->setText(QStringLiteral("0:%1:00").arg(30 + i));
        drive(w).game().clockSeconds = static_cast<std::uint8_t>(30 + i);
        settle();
        QElapsedTimer t;
        t.start();
        drive(w).Grid_Add_Item();
        drive(w).OverSave();
        clearMs.push_back(elapsedMs(t));
        if (drive(w).mfg_Grid()->Rows() != kRecords + 1)
            Bench::fail(QStringLiteral("the all clear left %1 rows").arg(drive(w).mfg_Grid()->Rows() - 1));
    }
    QFile afterClear(folder.path());
    if (!afterClear.open(QIODevice::ReadOnly) || afterClear.readAll().count("\r\n") != kRecords)
        Bench::fail(QStringLiteral("the all clear's record is not on the disk"));

    // Memory: the window over an empty folder and over the full history, each
    // in fresh processes, alternating so that drifts of the machine share out.
    QTemporaryDir emptyFolder;
    const QString fullFolder = QFileInfo(folder.path()).absolutePath();
    ChildMemory empty, full;
    for (int i = 0; i < 3; ++i) {
        measureChild(emptyFolder.path(), 0, &empty);
        measureChild(fullFolder, kRecords, &full);
    }

    // Peak memory while loading: the window over nothing, over the full
    // history, over 100 MB of junk (not read: beyond any history), and over
    // the worst that is read, just under the limit: a line of commas.
    const double peakEmpty = peakOver(emptyFolder.path(), 0);
    const double peakFull = peakOver(fullFolder, kRecords);
    QTemporaryDir junkDir, commaDir;
    constexpr qint64 kJunkBytes = 100 * 1000 * 1000;
    constexpr qint64 kCommaBytes = HistoryFile::kMaxFileBytes - 1;
    if (!junkFolder(junkDir, kJunkBytes, '\x01') || !junkFolder(commaDir, kCommaBytes, ','))
        Bench::fail(QStringLiteral("cannot write the junk files"));
    const double peakJunk = peakOver(junkDir.path(), 0);
    const double peakCommas = peakOver(commaDir.path(), 0);
    const double fullFileKiB = static_cast<double>(bytes.size()) / 1024;
    const double commaFileKiB = static_cast<double>(kCommaBytes) / 1024;

    const double decode = Bench::median(decodeMs);
    const double encode = Bench::median(encodeMs);
    const double readFile = Bench::median(readMs);
    const double reader = Bench::median(readerMs);
    const double load = Bench::median(loadMs);
    const double reload = Bench::median(reloadMs);
    const double save = Bench::median(saveMs);
    const double unchanged = Bench::median(unchangedMs);
    const double beforeBox = Bench::median(beforeBoxMs);
    const double clear = Bench::median(clearMs);
    const double paint = Bench::median(paintMs);
    const double anonymousKiB = Bench::median(full.anonymous) - Bench::median(empty.anonymous);
    const double privateDirtyKiB = Bench::median(full.privateDirty) - Bench::median(empty.privateDirty);
    const double rssKiB = Bench::median(full.rss) - Bench::median(empty.rss);

    std::printf("\nbare decode                       median %9.2f ms %s\n", decode, qPrintable(range(decodeMs)));
    std::printf("bare encode                       median %9.2f ms %s\n", encode, qPrintable(range(encodeMs)));
    std::printf("one read of the file              median %9.2f ms %s\n", readFile, qPrintable(range(readMs)));
    std::printf("the reader from the file, no table median %8.2f ms %s\n", reader, qPrintable(range(readerMs)));
    std::printf("load into an empty view + update  median %9.2f ms %s  goal <= 1.5x decode\n", load,
                qPrintable(range(loadMs)));
    std::printf("Grid_Open again over the full view median %8.2f ms %s  goal <= 1.5x decode\n", reload,
                qPrintable(range(reloadMs)));
    std::printf("first paint after a load          median %9.2f ms\n", paint);
    std::printf("save (OverSave)                   median %9.2f ms %s  goal <= 100 ms\n", save,
                qPrintable(range(saveMs)));
    std::printf("save with nothing changed          median %9.2f ms %s  goal <= encode + read (%.2f ms)\n", unchanged,
                qPrintable(range(unchangedMs)), encode + readFile);
    std::printf("all clear: saved before the box    median %9.2f ms %s  goal <= 100 ms\n", beforeBox,
                qPrintable(range(beforeBoxMs)));
    std::printf("all clear: record added and saved  median %9.2f ms %s  goal <= 100 ms\n", clear,
                qPrintable(range(clearMs)));
    std::printf("window made, with its first load         %9.2f ms\n", constructMs);
    std::printf("peak resident while loading, above the empty window's %.0f KiB:\n", peakEmpty);
    std::printf("  %d records (%.0f KiB)         %+8.0f KiB\n", kRecords, fullFileKiB, peakFull - peakEmpty);
    std::printf("  100 MB of junk (not read)          %+8.0f KiB\n", peakJunk - peakEmpty);
    std::printf("  %s less a byte of commas       %+8.0f KiB = %.2f x the file\n", qPrintable(Bench::mib(commaFileKiB)),
                peakCommas - peakEmpty, (peakCommas - peakEmpty) / commaFileKiB);
    std::printf("ratios to the bare decode: load %.2f, reload %.2f, save %.2f\n", load / decode, reload / decode,
                save / decode);
    std::printf("memory, full table minus empty: anonymous %+.0f KiB, private dirty %+.0f KiB, resident %+.0f KiB"
                " (empty window: resident %.0f KiB)  goal <= 3 MiB anonymous\n",
                anonymousKiB, privateDirtyKiB, rssKiB, Bench::median(empty.rss));
    std::printf("  that is %.0f bytes of anonymous memory per record\n\n", anonymousKiB * 1024 / kRecords);

    const QString what = QStringLiteral("History, %1 records: ").arg(kRecords);
    const QString loadGoal = QStringLiteral("≤ 1.5× decode");
    auto loadFigure = [decode](double ms) {
        return QStringLiteral("%1 = %2× decode (%3)")
            .arg(Bench::ms(ms))
            .arg(ms / decode, 0, 'f', 1)
            .arg(Bench::ms(decode));
    };
    Bench::result(what + QStringLiteral("load into an empty table (Grid_Open + view)"), loadFigure(load), loadGoal,
                  load <= 1.5 * decode);
    Bench::result(what + QStringLiteral("Grid_Open again over the full table"), loadFigure(reload), loadGoal,
                  reload <= 1.5 * decode);
    // Where the load's time goes: the reader (file, checks, decode) and the
    // rest, the table's share.
    Bench::note(what + QStringLiteral("the load's parts: HistoryFile::readUtf8 alone, then the table"),
                QStringLiteral("%1 + %2").arg(Bench::ms(reader), Bench::ms(load - reader)));
    Bench::result(what + QStringLiteral("save (OverSave)"), Bench::ms(save), QStringLiteral("≤ 100 ms"), save <= 100);
    Bench::result(what + QStringLiteral("save with the bytes unchanged (nothing written)"), Bench::ms(unchanged),
                  QStringLiteral("≤ encode + one read of the file (%1 + %2)").arg(Bench::ms(encode), Bench::ms(readFile)),
                  unchanged <= encode + readFile);
    Bench::result(what + QStringLiteral("all clear, press of 48 to its box (the record saved first)"),
                  Bench::ms(beforeBox), QStringLiteral("≤ 100 ms"), beforeBox <= 100);
    Bench::result(what + QStringLiteral("all clear, box dismissed to record on disk (Grid_Add_Item + OverSave)"),
                  Bench::ms(clear), QStringLiteral("≤ 100 ms"), clear <= 100);
    // The table is what stays resident once loaded (measured above).
    Bench::result(what + QStringLiteral("peak memory while loading"),
                  QStringLiteral("%1 above the empty window (file %2, table %3)")
                      .arg(Bench::mib(peakFull - peakEmpty), Bench::mib(fullFileKiB), Bench::mib(rssKiB)),
                  QStringLiteral("≤ 4× the file + the table"), peakFull - peakEmpty <= 4 * fullFileKiB + rssKiB);
    Bench::result(QStringLiteral("History: peak memory over 100 MB of junk (refused unread)"),
                  QStringLiteral("%1 above the empty window").arg(Bench::mib(peakJunk - peakEmpty)),
                  QStringLiteral("nothing: not read"), peakJunk - peakEmpty <= 1024);
    Bench::result(QStringLiteral("History: peak memory over %1 of commas (read, all unreadable)").arg(Bench::mib(commaFileKiB)),
                  QStringLiteral("%1 = %2× the file").arg(Bench::mib(peakCommas - peakEmpty)).arg((peakCommas - peakEmpty) / commaFileKiB, 0, 'f', 2),
                  QStringLiteral("≤ 4× the file"), peakCommas - peakEmpty <= 4 * commaFileKiB);
    Bench::result(what + QStringLiteral("memory of the full table"),
                  QStringLiteral("%1 anonymous (%2 resident)").arg(Bench::mib(anonymousKiB), Bench::mib(rssKiB)),
                  QStringLiteral("≤ 3 MiB anonymous"), anonymousKiB <= 3 * 1024);
    return 0;
}
