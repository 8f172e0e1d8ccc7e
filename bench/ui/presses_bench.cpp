// SPDX-License-Identifier: GPL-3.0-or-later
// date.presses at its limit: the entries of 32,766 realistic games (about 60
// presses each) loaded as the history table loads them (the file read, each
// entry checked and paired with its record, kept encoded) against a bare
// decodePresses of the same bytes, timed by turns; the file's size, the
// memory the kept entries take, and the save after an all clear.
#include "benchutil.h"
#include "samplehistory.h"

#include "historyrecord.h"
#include "pressesfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <numeric>

namespace {

double elapsedMs(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// A game as it is played: a shuffled deal, the 48 finds 0.3 to 1.5 s apart,
// and misses among them; the record's misses follow the presses.
Play playedGame(HistoryRecord& record, QRandomGenerator& random)
{
    Play play;
    std::iota(play.deal.begin(), play.deal.end(), quint8(1));
    std::shuffle(play.deal.begin(), play.deal.end(), random);
    std::array<quint8, 48> buttonOf{};
    for (int b = 0; b < 48; ++b)
        buttonOf[play.deal[size_t(b)] - 1] = quint8(b);
    const int misses = int(random.bounded(25));
    quint32 ms = 0;
    int missed = 0;
    for (int n = 0; n < 48; ++n) {
        while (missed < misses && int(random.bounded(48)) < misses) {
            play.presses.append({quint8(random.bounded(48)), ms += 200 + random.bounded(400), false});
            ++missed;
        }
        play.presses.append({buttonOf[size_t(n)], ms += 300 + random.bounded(1200), true});
    }
    record.misses = qint16(missed);
    return play;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = int(Bench::option(app.arguments(), QStringLiteral("--runs"), 15, 3));
    QList<HistoryRecord> records = sampleHistory(kMaxHistoryRecords);
    QRandomGenerator random(7);
    QByteArray bytes = fileHeader();
    qsizetype presses = 0;
    for (HistoryRecord& record : records) {
        const Play play = playedGame(record, random);
        presses += play.presses.size();
        bytes += PressesFile::entryOf(record, play);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(PressesFile::kFileName));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        Bench::fail(QStringLiteral("cannot write %1").arg(path));
    file.close();
    std::printf("%lld games, %.1f presses each, %s\n", qlonglong(records.size()),
                double(presses) / double(records.size()), qPrintable(Bench::mib(double(bytes.size()) / 1024)));

    std::vector<double> decodeMs;
    std::vector<double> loadMs;
    qint64 keptHeap = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        int games = 0;
        const PressesReport bare = decodePresses(bytes, [&](GamePresses&&) { ++games; });
        decodeMs.push_back(elapsedMs(t));
        if (bare.read != records.size() || bare.damaged != 0)
            Bench::fail(QStringLiteral("the bare decode read %1 games").arg(bare.read));

        const qint64 heapBefore = Bench::heapInUse();
        auto store = std::make_unique<PressesStore>(path);
        t.start();
        const PressesFile::LoadReport loaded = store->load(records);
        loadMs.push_back(elapsedMs(t));
        keptHeap = Bench::heapInUse() - heapBefore;
        if (loaded.decoded.read != records.size() || loaded.unpaired != 0 || !store->play(store->size() - 1))
            Bench::fail(QStringLiteral("the load paired %1 of %2 games").arg(loaded.decoded.read - loaded.unpaired)
                            .arg(records.size()));
    }
    const double decode = Bench::median(decodeMs);
    const double load = Bench::median(loadMs);
    std::printf("bare decode %s, load %s (%.2f x)\n", qPrintable(Bench::ms(decode)), qPrintable(Bench::ms(load)),
                load / decode);

    // The all clear at the limit: the oldest game out, the newest in, saved
    // before the box and again after it.
    PressesStore store(path);
    store.load(records);
    HistoryRecord newest = records.last();
    const Play play = playedGame(newest, random);
    QElapsedTimer t;
    t.start();
    store.save(1, PressesFile::entryOf(newest, play), HistoryFile::Moment::AfterGame);
    store.dropFirst(1);
    store.append(PressesFile::entryOf(newest, play));
    if (!store.save(0, {}, HistoryFile::Moment::AfterGame).saved())
        Bench::fail(QStringLiteral("the save failed"));
    const double save = elapsedMs(t);

    Bench::result(QStringLiteral("date.presses of 32,766 games: load against bare decodePresses"),
                  QStringLiteral("%1 / %2 = %3 x").arg(Bench::ms(load), Bench::ms(decode)).arg(load / decode, 0, 'f', 2),
                  QStringLiteral("≤ 1.5 x"), load <= 1.5 * decode);
    Bench::result(QStringLiteral("date.presses of 32,766 games: load"), Bench::ms(load), QStringLiteral("≤ 50 ms"),
                  load <= 50);
    Bench::result(QStringLiteral("date.presses of 32,766 games: file size"),
                  Bench::mib(double(bytes.size()) / 1024), QStringLiteral("≤ 16 MiB"),
                  bytes.size() <= 16 * 1024 * 1024);
    Bench::result(QStringLiteral("date.presses of 32,766 games: entries kept in memory (heap)"),
                  Bench::mib(double(keptHeap) / 1024), QStringLiteral("≤ 16 MiB"), keptHeap <= 16 * 1024 * 1024);
    Bench::note(QStringLiteral("date.presses of 32,766 games: all clear at the limit, saved before and after the box"),
                Bench::ms(save));
    return 0;
}
