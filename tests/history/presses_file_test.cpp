// SPDX-License-Identifier: GPL-3.0-or-later
// date.presses beside the history, on every platform: each record finds its
// entry by its keys whatever was done to date.txt meanwhile; a damaged,
// foreign or oversized file is kept whole before anything replaces it; the
// saves write the table's entries, in its order, the pending game's last.
#include "historymessages.h"
#include "pressesfile.h"
#include "savefiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A game of its own for each k: the deal turned by k, 48 right presses and k
// misses.
Play playOf(int k)
{
    Play play;
    for (int i = 0; i < 48; ++i)
        play.deal[size_t(i)] = quint8((i + k) % 48 + 1);
    quint32 ms = 0;
    for (int n = 0; n < k % 5; ++n)
        play.presses.append({quint8(n), ms += 150, false});
    for (int n = 1; n <= 48; ++n)
        play.presses.append({quint8((n - 1 - k % 48 + 48) % 48), ms += 700 + quint32(k), true});
    return play;
}

// Record n, its date as a hand may write it from 100 on.
HistoryRecord keyed(int n)
{
    HistoryRecord r = record(n);
    if (n >= 100)
        r.dateText = QStringLiteral("平成17年8月7日");
    return r;
}

// The entry made of record n's keys and play k.
QByteArray entry(int n, int k)
{
    return PressesFile::entryOf(keyed(n), playOf(k));
}

QByteArray fileOf(const QList<QByteArray>& entries)
{
    QByteArray bytes = fileHeader();
    for (const QByteArray& e : entries)
        bytes += e;
    return bytes;
}

QList<HistoryRecord> recordsNumbered(const QList<int>& numbers)
{
    QList<HistoryRecord> list;
    for (int n : numbers)
        list.append(keyed(n));
    return list;
}

// Three games of records 0, 1 and 2.
QByteArray threeGames()
{
    return fileOf({entry(0, 0), entry(1, 1), entry(2, 2)});
}

// date.presses holding the three games, loaded against their records.
struct ThreeGames {
    ThreeGames()
    {
        QVERIFY(put(path, threeGames()));
        store.load(records(3));
    }
    QTemporaryDir dir;
    QString path = dir.filePath(PressesFile::kFileName);
    PressesStore store{path};
};

} // namespace

class PressesFileTest : public QObject
{
    Q_OBJECT

private slots:
    void besideTheHistory()
    {
        QTemporaryDir dir;
        QCOMPARE(PressesFile::pathBeside(dir.filePath("date.txt")), dir.filePath("date.presses"));
    }

    void pairing_data()
    {
        // The file holds the entries of (record, play) in order; the table
        // the records; each row gets the play named, or none (-1).
        QTest::addColumn<QList<int>>("fileRecords");
        QTest::addColumn<QList<int>>("tableRecords");
        QTest::addColumn<QList<int>>("plays");
        QTest::newRow("each record its entry") << QList<int>{0, 1, 2} << QList<int>{0, 1, 2} << QList<int>{0, 1, 2};
        QTest::newRow("a record removed from date.txt") << QList<int>{0, 1, 2} << QList<int>{0, 2} << QList<int>{0, 2};
        QTest::newRow("a record's misses edited") << QList<int>{0, 1, 2} << QList<int>{0, 51, 2} << QList<int>{0, -1, 2};
        QTest::newRow("a record without an entry") << QList<int>{0, 2} << QList<int>{0, 1, 2} << QList<int>{0, -1, 1};
        QTest::newRow("equal records, in order") << QList<int>{5, 5, 5} << QList<int>{5, 5} << QList<int>{0, 1};
        QTest::newRow("entries in another order") << QList<int>{2, 0, 1} << QList<int>{0, 1, 2} << QList<int>{1, 2, 0};
        QTest::newRow("two swapped, the rest in order")
            << QList<int>{0, 1, 2, 3} << QList<int>{1, 0, 2, 3} << QList<int>{1, 0, 2, 3};
        QTest::newRow("equal records around another") << QList<int>{5, 6, 5} << QList<int>{6, 5, 5} << QList<int>{1, 0, 2};
        QTest::newRow("an equal record removed") << QList<int>{5, 6, 5, 7} << QList<int>{5, 6, 7} << QList<int>{0, 1, 3};
        QTest::newRow("no records") << QList<int>{0, 1} << QList<int>{} << QList<int>{};
        QTest::newRow("keys beyond ASCII") << QList<int>{100, 101, 1} << QList<int>{101, 1, 100} << QList<int>{1, 2, 0};
    }

    // Entries of no record are ignored and dropped at the next save; the
    // rest still pair.
    void pairing()
    {
        QFETCH(QList<int>, fileRecords);
        QFETCH(QList<int>, tableRecords);
        QFETCH(QList<int>, plays);
        QTemporaryDir dir;
        const QString path = dir.filePath(PressesFile::kFileName);
        QList<QByteArray> inFile;
        for (int k = 0; k < fileRecords.size(); ++k)
            inFile << entry(fileRecords[k], k);
        QVERIFY(put(path, fileOf(inFile)));

        PressesStore store(path);
        const PressesFile::LoadReport report = store.load(recordsNumbered(tableRecords));
        QCOMPARE(report.decoded.read, fileRecords.size());
        QCOMPARE(report.unpaired, int(fileRecords.size() - (plays.size() - plays.count(-1))));
        QVERIFY(!report.worthTelling());
        QCOMPARE(store.size(), tableRecords.size());
        // The same pairs as the table makes them, from records read in UTF-8.
        PressesStore asLoaded(path);
        asLoaded.read();
        for (const HistoryRecord& r : recordsNumbered(tableRecords)) {
            HistoryFile::Utf8Record read;
            read.set(r);
            asLoaded.pair(read);
        }
        QCOMPARE(asLoaded.loaded(int(tableRecords.size())).unpaired, report.unpaired);
        for (int row = 0; row < plays.size(); ++row)
            QCOMPARE(asLoaded.play(row), store.play(row));
        QList<QByteArray> kept;
        for (int row = 0; row < plays.size(); ++row) {
            QCOMPARE(store.play(row), plays[row] < 0 ? std::optional<Play>() : std::optional<Play>(playOf(plays[row])));
            if (plays[row] >= 0)
                kept << entry(tableRecords[row], plays[row]);
        }
        QVERIFY(store.save(0, {}, HistoryFile::Moment::AfterGame).saved());
        QCOMPARE(bytesOf(path), fileOf(kept));
        QCOMPARE(entries(dir.path()), QStringList{"date.presses"});
    }

    void damagedFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<int>>("plays"); // of records 0, 1, 2
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<QString>("told");
        const QByteArray sound = threeGames();
        const qsizetype second = fileHeader().size() + entry(0, 0).size();
        QByteArray badCrc = sound;
        badCrc[second + 20] = char(badCrc[second + 20] ^ 0x01);
        QByteArray badLength = sound;
        badLength[second] = char(0xff);
        badLength[second + 1] = char(0xff);
        QByteArray version2 = sound;
        version2[4] = 2;
        QTest::newRow("sound") << sound << QList<int>{0, 1, 2} << false << QString();
        QTest::newRow("empty") << QByteArray() << QList<int>{-1, -1, -1} << false << QString();
        QTest::newRow("header only") << fileHeader() << QList<int>{-1, -1, -1} << false << QString();
        QTest::newRow("a CRC wrong in the middle") << badCrc << QList<int>{0, -1, 2} << false
                                                   << QStringLiteral("壊れていて読み込めない部分が 1 か所");
        QTest::newRow("a length beyond the end in the middle") << badLength << QList<int>{0, -1, -1} << false
                                                               << QStringLiteral("壊れていて読み込めない部分が 1 か所");
        QTest::newRow("truncated in the last entry") << sound.chopped(5) << QList<int>{0, 1, -1} << false
                                                     << QStringLiteral("壊れていて読み込めない部分が 1 か所");
        QTest::newRow("truncated in the last length") << sound + QByteArray("\x10\0", 2) << QList<int>{0, 1, 2}
                                                      << false << QStringLiteral("壊れていて");
        QTest::newRow("truncated in the header") << sound.first(5) << QList<int>{-1, -1, -1} << true
                                                 << QStringLiteral("この版の Quimbel の形式ではありません");
        QTest::newRow("another version") << version2 << QList<int>{-1, -1, -1} << true
                                         << QStringLiteral("この版の Quimbel の形式ではありません");
        QTest::newRow("a history in its place") << HistoryFile::encode(records(3)) << QList<int>{-1, -1, -1} << true
                                                << QStringLiteral("この版の Quimbel の形式ではありません");
    }

    // The file is kept whole as date.presses.kept-1 and the player told
    // once; the good entries are used, and the next save writes only those.
    void damagedFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<int>, plays);
        QFETCH(bool, foreign);
        QFETCH(QString, told);
        QTemporaryDir dir;
        const QString path = dir.filePath(PressesFile::kFileName);
        QVERIFY(put(path, bytes));

        PressesStore store(path);
        const PressesFile::LoadReport report = store.load(records(3));
        QCOMPARE(report.decoded.foreign, foreign);
        const QString notice = HistoryMessages::pressesLoadNotice(report, path);
        QList<QByteArray> good;
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(store.play(row), plays[row] < 0 ? std::optional<Play>() : std::optional<Play>(playOf(plays[row])));
            if (plays[row] >= 0)
                good << entry(row, plays[row]);
        }
        if (told.isEmpty()) {
            QCOMPARE(notice, QString());
            QCOMPARE(report.file.keptCopy, QString());
        } else {
            QVERIFY2(notice.contains(told), qPrintable(notice));
            QCOMPARE(report.file.keptCopy, path + ".kept-1");
            QVERIFY2(notice.contains(QDir::toNativeSeparators(report.file.keptCopy)), qPrintable(notice));
            QCOMPARE(bytesOf(path + ".kept-1"), bytes);
        }
        QVERIFY(!store.mustNotReplace());
        store.append(entry(3, 3));
        QVERIFY(store.save(0, {}, HistoryFile::Moment::AfterGame).saved());
        good << entry(3, 3);
        QCOMPARE(bytesOf(path), fileOf(good));
        if (!told.isEmpty())
            QCOMPARE(bytesOf(path + ".kept-1"), bytes);
    }

    // A missing file is an empty one, silently; a save with no game's
    // presses makes none.
    void missingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(PressesFile::kFileName);
        PressesStore store(path);
        const PressesFile::LoadReport report = store.load(records(2));
        QVERIFY(report.file.missing);
        QCOMPARE(HistoryMessages::pressesLoadNotice(report, path), QString());
        store.append({});
        QVERIFY(store.save(0, {}, HistoryFile::Moment::AfterGame).saved());
        QVERIFY(!QFile::exists(path));
        QVERIFY(store.save(0, entry(7, 7), HistoryFile::Moment::AfterGame).saved());
        QCOMPARE(bytesOf(path), fileOf({entry(7, 7)}));
        // The first game kept after records that have none is the fourth,
        // and the oldest record's going leaves it the third.
        store.append(entry(7, 7));
        QCOMPARE(store.size(), 4);
        QCOMPARE(store.play(3), std::optional<Play>(playOf(7)));
        for (int i : {0, 1, 2})
            QCOMPARE(store.play(i), std::optional<Play>());
        store.dropFirst(1);
        QCOMPARE(store.size(), 3);
        QCOMPARE(store.play(2), std::optional<Play>(playOf(7)));
        QVERIFY(store.save(0, {}, HistoryFile::Moment::AfterGame).saved());
        QCOMPARE(bytesOf(path), fileOf({entry(7, 7)}));
    }

    // Beyond the bound the file is not read, never replaced, and CLEAR moves
    // it aside unread.
    void oversizedFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(PressesFile::kFileName);
        {
            QFile big(path);
            QVERIFY(big.open(QIODevice::WriteOnly));
            QVERIFY(big.write(threeGames()) > 0);
            QVERIFY(big.resize(PressesFile::kMaxFileBytes + 1));
        }
        PressesStore store(path);
        const PressesFile::LoadReport report = store.load(records(3));
        QCOMPARE(report.file.failure.problem, FileProblem::TooLarge);
        QVERIFY(store.mustNotReplace());
        QCOMPARE(store.play(0), std::optional<Play>());
        const QString notice = HistoryMessages::pressesLoadNotice(report, path);
        QVERIFY2(notice.contains(QStringLiteral("置き換えず")), qPrintable(notice));
        store.append(entry(3, 3));
        QVERIFY(!store.save(0, {}, HistoryFile::Moment::AtClose).saved());
        QCOMPARE(QFileInfo(path).size(), PressesFile::kMaxFileBytes + 1);
        QCOMPARE(entries(dir.path()), QStringList{"date.presses"});

        QString movedTo;
        QVERIFY(!store.empty(movedTo).failure);
        QCOMPARE(movedTo, path + ".kept-1");
        QCOMPARE(QFileInfo(movedTo).size(), PressesFile::kMaxFileBytes + 1);
        QVERIFY(!QFile::exists(path));
    }

    // Saved before the all-clear box and again after it, the record's time
    // taken again: the file ends in the one game, its older games as they were.
    void savedBeforeAndAfterTheBox()
    {
        ThreeGames three;
        const QString& path = three.path;
        PressesStore& store = three.store;
        HistoryRecord again = record(3);
        again.timeText = QStringLiteral("15:41:25");
        QVERIFY(store.save(0, entry(3, 3), HistoryFile::Moment::AfterGame).saved());
        QCOMPARE(bytesOf(path), threeGames() + entry(3, 3));
        store.append(PressesFile::entryOf(again, playOf(3)));
        QVERIFY(store.save(0, {}, HistoryFile::Moment::AfterGame).saved());
        QCOMPARE(bytesOf(path), threeGames() + PressesFile::entryOf(again, playOf(3)));
        QVERIFY(store.holdsEntries());
        QCOMPARE(entries(three.dir.path()), QStringList{"date.presses"});
    }

    // A full history's oldest rows go with their records: their entries are
    // not written again.
    void overflowDropsTheOldest()
    {
        ThreeGames three;
        const QString& path = three.path;
        PressesStore& store = three.store;
        QVERIFY(store.save(1, entry(3, 3), HistoryFile::Moment::AfterGame).saved());
        QCOMPARE(bytesOf(path), fileOf({entry(1, 1), entry(2, 2), entry(3, 3)}));
        store.dropFirst(1);
        store.append(entry(3, 3));
        QVERIFY(store.save(0, {}, HistoryFile::Moment::AfterGame).saved());
        QCOMPARE(bytesOf(path), fileOf({entry(1, 1), entry(2, 2), entry(3, 3)}));
        QCOMPARE(store.play(0), std::optional<Play>(playOf(1)));
    }

    // CLEAR leaves 0 bytes, and makes no file where there was none.
    void clearEmpties()
    {
        ThreeGames three;
        const QString& path = three.path;
        PressesStore& store = three.store;
        QString movedTo;
        QVERIFY(store.empty(movedTo).saved());
        QCOMPARE(movedTo, QString());
        QCOMPARE(bytesOf(path), QByteArray());
        QVERIFY(QFile::remove(path));
        QVERIFY(store.empty(movedTo).saved());
        QVERIFY(!QFile::exists(path));
    }

    // Another file put in place of date.presses meanwhile is kept whole.
    void replacedFileIsKept()
    {
        ThreeGames three;
        const QString& path = three.path;
        PressesStore& store = three.store;
        const QByteArray other = fileOf({entry(9, 9)});
        QVERIFY(put(path, other));
        store.append(entry(3, 3));
        const HistoryFile::SaveReport report = store.save(0, {}, HistoryFile::Moment::AfterGame);
        QVERIFY(report.saved());
        QCOMPARE(report.otherKept, path + ".kept-1");
        QCOMPARE(bytesOf(path + ".kept-1"), other);
        QCOMPARE(bytesOf(path), threeGames() + entry(3, 3));
    }
};

QTEST_GUILESS_MAIN(PressesFileTest)
#include "presses_file_test.moc"
