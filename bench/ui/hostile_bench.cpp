// SPDX-License-Identifier: GPL-3.0-or-later
// Files made to stall the game, each as large as a file that is still read
// (HistoryFile::kMaxFileBytes): the window made over each of them, its load
// included (the reader, the copy of the file kept beside it, the table), in
// a fresh folder each time, as at a start. The slowest one is the figure.
#include "benchutil.h"
#include "drive.h"
#include "windowdriver.h"

#include "flexgrid.h"
#include "form1.h"
#include "historyfile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <functional>

namespace {

struct Hostile {
    const char* name;
    QByteArray unit;  // repeated up to the limit
    QByteArray last;  // once, at the end, within the limit
    QByteArray first; // once, at the start
};

QByteArray filled(const Hostile& h)
{
    const qsizetype size = HistoryFile::kMaxFileBytes;
    QByteArray bytes;
    bytes.reserve(size);
    bytes += h.first;
    while (bytes.size() + h.unit.size() + h.last.size() <= size)
        bytes += h.unit;
    bytes += h.last;
    return bytes;
}

QList<Hostile> hostileFiles()
{
    const QByteArray record = "\"2005/8/7\",\"15:41:24\",3,\"0:35:07\",\"0.73\x95\x62\",\"\x81\x9b\",\"\"\r\n";
    const QByteArray utf8 = "\"2005/8/7\",\"15:41:24\",3,\"0:35:07\",\"0.73\xe7\xa7\x92\",\"\xe2\x97\x8b\",\"\"\r\n";
    const QByteArray marks = "\"\x81\x9b\",\"\x81\x9b\",1,\"\x81\x9b\",\"\x81\x9b\",\"\x81\x9b\",\"\x81\x9b\"\n";
    return {
        {"a LF, all unreadable", "a\n", {}, {}},
        {"a comma LF, all unreadable", "a,\n", {}, {}},
        {"join bomb: lines ending in a comma", "\"x\",\n", {}, {}},
        {"1 LF: records over seven lines", "1\n", {}, {}},
        {"1 LF and a mark LF", "1\n\x81\x9b\n", {}, {}},
        {"smallest records", ",,1,,,,\n", {}, {}},
        {"records on one line", ",,,1,,,,", {}, ",,1,,,,"},
        {"one line of commas", ",", {}, {}},
        {"line ends only", "\n", {}, {}},
        {"game records beyond the table", record, {}, {}},
        {"two-byte texts", marks, {}, {}},
        {"saved as UTF-8", utf8, {}, {}},
        {"one record with an item of the whole file", "x", "\",\"15:41:24\",3,\"0:35:07\",\"\",\"\",\"\"\r\n", "\""},
    };
}

double elapsedMs(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    Bench::defaultToOffscreen();
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int runs = static_cast<int>(Bench::option(args, QStringLiteral("--runs"), 3, 1));
    constexpr double kGoalMs = 500;

    // Widgets and fonts warmed up once, so the first file pays no more than the others.
    {
        WindowFolder folder;
        Form1 warm;
    }

    std::printf("hostile files of %lld bytes (the largest that is read), window made over each, %d runs:\n",
                static_cast<long long>(HistoryFile::kMaxFileBytes), runs);
    QString slowestName;
    double slowest = 0;
    for (const Hostile& h : hostileFiles()) {
        const QByteArray bytes = filled(h);
        std::vector<double> loadMs, readMs;
        int rows = 0;
        HistoryFile::DecodeReport decoded;
        for (int i = 0; i < runs; ++i) {
            WindowFolder folder;
            QFile file(folder.path());
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                Bench::fail(QStringLiteral("cannot write %1").arg(QLatin1String(h.name)));
            file.close();
            QElapsedTimer t;
            t.start();
            HistoryFile::read(folder.path(), [](const HistoryRecord&) {});
            readMs.push_back(elapsedMs(t));
            QFile::remove(folder.path(QStringLiteral("date.txt.kept-1")));
            t.restart();
            Form1 w; // the load as start-up meets it, before the window shows
            loadMs.push_back(elapsedMs(t));
            rows = drive(w).mfg_Grid()->Rows() - 1;
        }
        decoded = HistoryFile::decode(bytes, nullptr);
        const double load = Bench::median(loadMs);
        std::printf("  %-44s %7.1f ms window (read %6.1f ms)  %8d records, %8d unreadable lines, %5d rows\n", h.name,
                    load, Bench::median(readMs), decoded.records, decoded.unreadableLines, rows);
        if (load > slowest) {
            slowest = load;
            slowestName = QLatin1String(h.name);
        }
    }
    std::printf("\n");
    Bench::result(QStringLiteral("History: load of the slowest hostile file at the limit (%1, %2)")
                      .arg(slowestName, Bench::mib(static_cast<double>(HistoryFile::kMaxFileBytes) / 1024)),
                  Bench::ms(slowest), QStringLiteral("≤ 500 ms"), slowest <= kGoalMs);
    return 0;
}
