// SPDX-License-Identifier: GPL-3.0-or-later
// date.txt on disk: a missing file, copies of files that can't be read back
// as they are, and saves that fail without harming the old file.
#include "files.h"
#include "historyfile.h"
#include "resourcelimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Runs HistoryFile against real files in temporary folders. Bytes or records are put at a path,
// read hands the readable records to a callback and returns a report, and write or empty replaces
// the contents and returns a report of its own. The load's mustNotReplace tells whether a later
// save may replace the file. The tests compare bytes and often the folder's whole listing, so lost
// data, unexpected copies and leftover temporary files show. The records made here differ in their
// miss count alone, which serves to tell them apart.
HistoryRecord record(qint16 misses)
{
    return {QStringLiteral("2005/8/7"), QStringLiteral("15:41:24"), misses, QStringLiteral("0:35:07"),
            QStringLiteral("0.73秒"), QStringLiteral("○"), QString()};
}

// Hidden and system entries are included, so a leftover temporary file or a dangling link appears
// in the list.
QStringList entries(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// Records are collected in the order they are handed over; without a list they are dropped and
// just the report counts.
HistoryFile::ReadReport readAll(const QString& path, QList<HistoryRecord>* records = nullptr,
                                bool keepCopyAlways = false)
{
    return HistoryFile::read(
        path,
        [&](const HistoryRecord& r) {
            if (records)
                records->append(r);
        },
        keepCopyAlways);
}

// What stands at a path, links not followed: "file", "link", "fifo"...
QString kindAt(const QString& path)
{
    // lstat describes the link itself where stat would describe its target, so a dangling link is
    // told apart from a missing file.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link");
    if (S_ISREG(st.st_mode))
        return QStringLiteral("file");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("folder");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("fifo");
    if (S_ISCHR(st.st_mode))
        return QStringLiteral("device");
    // Sockets and block devices, for example, end up here.
    return QStringLiteral("other");
}

} // namespace

class HistoryFileTest : public QObject
{
    Q_OBJECT

private slots:
    void missingFileIsAnEmptyHistory()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(HistoryFile::kFileName);
        int handed = 0;
        const auto report = HistoryFile::read(path, [&](const HistoryRecord&) { ++handed; });
        QVERIFY(report.missing);
        // A missing file holds nothing that could be lost, so a later save is allowed, unlike
        // after a failed read.
        QVERIFY(!report.mustNotReplace());
        QCOMPARE(report.records, 0);
        QCOMPARE(handed, 0);
        QVERIFY(report.keptCopy.isEmpty());
        // Reading must not create the file or a copy of it.
        QVERIFY(entries(dir).isEmpty());

        QVERIFY(HistoryFile::write(path, QList<HistoryRecord>{record(1), record(2)}).saved());
        QCOMPARE(entries(dir), QStringList{"date.txt"});
        QList<HistoryRecord> back;
        QVERIFY(!readAll(path, &back).missing);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(back, (QList<HistoryRecord>{record(1), record(2)}));
    }

    void emptyingCreatesAMissingFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(HistoryFile::kFileName);
        QVERIFY(HistoryFile::empty(path).saved());
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(bytesOf(path), QByteArray());
    }

    void pulledRecordsAreWrittenInOrder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(HistoryFile::kFileName);
        qint16 next = 0;
        // The writer calls back for one record at a time until it gets false: records 0, 1 and 2
        // are filled in, and the fourth call ends the file.
        QVERIFY(HistoryFile::write(path, [&](HistoryRecord& r) {
            if (next == 3)
                return false;
            r = record(next++);
            return true;
        }).saved());
        QCOMPARE(bytesOf(path), HistoryFile::encode({record(0), record(1), record(2)}));
    }

    void hostileFiles_data()
    {
        QTest::addColumn<QString>("thing");
        QTest::addColumn<FileProblem>("readProblem"); // None: read as a history
        // The problem expected from the load; a save may be tried even after a refused load, so
        // its outcome has a column of its own.
        QTest::addColumn<bool>("saves");
        QTest::newRow("a folder") << "folder" << FileProblem::NotRegular << false;
        QTest::newRow("a FIFO") << "fifo" << FileProblem::NotRegular << false;
        QTest::newRow("a device node that never ends") << "device" << FileProblem::NotRegular << false;
        QTest::newRow("a link to a device node") << "link to device" << FileProblem::NotRegular << false;
        QTest::newRow("a link to a history elsewhere") << "link to file" << FileProblem::None << true;
        // The link's missing target reads as a missing history, and the save then creates that
        // target.
        QTest::newRow("a link to nothing yet") << "dangling link" << FileProblem::None << true;
        // The file is refused for its size, and the save must not replace it either, since nobody
        // has seen what it holds.
        QTest::newRow("100 MB of junk") << "junk" << FileProblem::TooLarge << false;
    }

    // None of these hangs, aborts or is replaced by something it was not;
    // a link is saved through and stays a link.
    void hostileFiles()
    {
        QFETCH(QString, thing);
        QFETCH(FileProblem, readProblem);
        QFETCH(bool, saves);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(HistoryFile::kFileName);
        // The folder is made for all rows, so that the listing at the end is the same whichever
        // thing is tested.
        QVERIFY(QDir(dir.path()).mkdir("elsewhere"));
        const QString target = dir.filePath("elsewhere/history.txt");
        // The old record has 7 misses and the one saved later has 8, so the bytes tell which of
        // the two is in the file.
        const QByteArray old = HistoryFile::encodeLine(record(7));
        const QByteArray nativePath = QFile::encodeName(path);
        if (thing == "folder") {
            QVERIFY(QDir(dir.path()).mkdir(HistoryFile::kFileName));
        } else if (thing == "fifo") {
            // Opening a FIFO for reading normally waits until something opens it for writing, so a
            // careless read would hang here.
            QCOMPARE(::mkfifo(nativePath.constData(), 0644), 0);
        } else if (thing == "device" || thing == "link to device") {
            // A node of our own with the numbers of /dev/zero: reading it would never end.
            const QString node = thing == "device" ? path : dir.filePath("elsewhere/zero");
            if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0644, makedev(1, 5)) != 0)
                QSKIP("no device nodes here (needs root)");
            // In the plain device row the node already stands at the path itself and needs no
            // link.
            if (node != path)
                QVERIFY(QFile::link(node, path));
        } else if (thing == "link to file") {
            QVERIFY(put(target, old));
            QVERIFY(QFile::link(target, path));
        } else if (thing == "dangling link") {
            QVERIFY(QFile::link(target, path));
        } else if (thing == "junk") {
            // Sparse: quick to make, and it takes no room.
            QFile junk(path);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            QVERIFY(junk.resize(100 * 1000 * 1000));
        }
        // Remembered before reading and saving, to check that neither turns the thing into
        // something else.
        const QString kindBefore = kindAt(path);

        QList<HistoryRecord> records;
        const auto report = readAll(path, &records);
        QCOMPARE(report.failure.problem, readProblem);
        // In these rows each refused file must not be replaced, and each file that gave no problem
        // may be.
        QCOMPARE(report.mustNotReplace(), readProblem != FileProblem::None);
        // A refused file is not copied either, which matters for a device that never ends or for
        // 100 MB of junk.
        QVERIFY(report.keptCopy.isEmpty());
        QCOMPARE(records, thing == "link to file" ? QList<HistoryRecord>{record(7)} : QList<HistoryRecord>());
        QCOMPARE(report.missing, thing == "dangling link");

        // The report above is deliberately not consulted: the writer has to refuse on its own when
        // the path holds something it must not replace.
        const auto saved = HistoryFile::write(path, QList<HistoryRecord>{record(8)});
        QCOMPARE(saved.saved(), saves);
        // A save reports either success or a failure, not both and not neither.
        QCOMPARE(bool(saved.failure), !saves);
        QCOMPARE(kindAt(path), kindBefore);
        if (thing.startsWith("link to file") || thing == "dangling link") {
            // The link still names the same target, and the new record has landed in that target.
            QCOMPARE(QFileInfo(path).symLinkTarget(), target);
            QCOMPARE(bytesOf(target), HistoryFile::encodeLine(record(8)));
        }
        // The refused save must not have shortened the file.
        if (thing == "junk")
            QCOMPARE(QFileInfo(path).size(), 100 * 1000 * 1000);
        // The same two names as before the save: no temporary file and no kept copy.
        QCOMPARE(entries(dir), QStringList({"date.txt", "elsewhere"}));
    }

    // The copy of a damaged file can't be written (the disk is full, or the
    // file size limit is below the file's size): the file must never be
    // replaced, so the report says so, and why.
    void damagedFileThatCannotBeKept()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(HistoryFile::kFileName);
        QByteArray damaged;
        // Lines of more than 50 bytes each make the file over 15000 bytes long, far beyond the
        // limit of 1000 set below.
        for (qint16 i = 0; i < 300; ++i)
            damaged += HistoryFile::encodeLine(record(i));
        damaged += "\xef\xbb\xbf\"2026/1/1\",\"1:00:00\",x,\"\",\"\",\"\",\"\"\r\n"; // a line the reader can't take
        QVERIFY(put(path, damaged));

        // Declared outside the block, so that the report can be examined after the limit has
        // ended.
        HistoryFile::ReadReport report;
        int handed = 0;
        {
            // The limit stops files from growing past 1000 bytes but does not hinder reading, so
            // the load succeeds and its copy fails.
            const ResourceLimit limit(RLIMIT_FSIZE, 1000);
            report = HistoryFile::read(path, [&](const HistoryRecord&) { ++handed; });
        }
        QCOMPARE(handed, 300); // shown, but
        QCOMPARE(report.unreadableLines, 1);
        QVERIFY(report.copyFailed);
        // One line could not be read and there is no copy of it, so replacing the file would lose
        // that line for good.
        QVERIFY(report.mustNotReplace());
        // This is the copy's problem; the 300 records show that the reading itself went well.
        QCOMPARE(report.failure.problem, FileProblem::TooLarge);
        QVERIFY(report.keptCopy.isEmpty());
        // The copy that was begun must be removed again, not left behind half written.
        QCOMPARE(entries(dir), QStringList{"date.txt"});
        QCOMPARE(bytesOf(path), damaged);
    }

    // A save that would give the file the bytes it has writes nothing.
    void unchangedBytesWriteNothing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(HistoryFile::kFileName);
        const QList<HistoryRecord> records{record(1), record(2)};
        QVERIFY(HistoryFile::write(path, records).saved());
        struct stat before {};
        // The inode number identifies the file itself, so it shows whether a save put a new file
        // in place even when the bytes are equal.
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
        QVERIFY(HistoryFile::write(path, records).saved());
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino); // not replaced
        QVERIFY(HistoryFile::write(path, QList<HistoryRecord>{record(1)}).saved());
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
        // Other bytes go into a new file that takes the old one's place. Both exist for a moment,
        // so their inode numbers must differ.
        QVERIFY(after.st_ino != before.st_ino);
        QCOMPARE(bytesOf(path), HistoryFile::encodeLine(record(1)));
    }

    void unreadableLinesKeepACopyEachTime()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(HistoryFile::kFileName);
        const QByteArray first = HistoryFile::encodeLine(record(1)) + "garbage\r\n";
        QVERIFY(put(path, first));

        QList<HistoryRecord> records;
        const auto report = readAll(path, &records);
        QCOMPARE(report.records, 1);
        QCOMPARE(records, QList<HistoryRecord>{record(1)});
        QCOMPARE(report.unreadableLines, 1);
        QCOMPARE(report.keptCopy, path + ".kept-1");
        // The copy holds the whole file, the good line as well as the bad one, byte for byte.
        QCOMPARE(bytesOf(report.keptCopy), first);

        // A second read, of other bytes, must not replace the first copy.
        const QByteArray second = "more garbage";
        QVERIFY(put(path, second));
        const auto again = readAll(path);
        QCOMPARE(again.records, 0);
        // A last line without a line end still counts as one unreadable line.
        QCOMPARE(again.unreadableLines, 1);
        // The first copy has the name .kept-1, so the second goes to .kept-2 and both sets of
        // bytes remain.
        QCOMPARE(again.keptCopy, path + ".kept-2");
        QCOMPARE(bytesOf(path + ".kept-1"), first);
        QCOMPARE(bytesOf(path + ".kept-2"), second);
        QCOMPARE(bytesOf(path), second); // reading never changes the file
    }

    void cleanFileKeepsNoCopyUnlessAsked()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(HistoryFile::kFileName);
        QVERIFY(HistoryFile::write(path, QList<HistoryRecord>{record(4)}).saved());
        QVERIFY(readAll(path).keptCopy.isEmpty());
        QCOMPARE(entries(dir), QStringList{"date.txt"});

        // The null list is there to reach the third argument, which asks for a copy even though
        // the file reads well.
        const auto asked = readAll(path, nullptr, true);
        QCOMPARE(asked.keptCopy, path + ".kept-1");
        QCOMPARE(bytesOf(asked.keptCopy), bytesOf(path));
    }

    void keepCopyTakesTheFirstFreeName()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(HistoryFile::kFileName);
        QVERIFY(put(path, "history"));
        QVERIFY(put(path + ".kept-1", "someone else's"));
        QVERIFY(QFile::link(dir.filePath("nowhere"), path + ".kept-2")); // a dangling link is taken too

        // Names 1 and 2 are taken, the second by a link that leads nowhere, so 3 is the first free
        // one.
        QCOMPARE(HistoryFile::keepCopy(path).path, path + ".kept-3");
        QCOMPARE(bytesOf(path + ".kept-1"), QByteArray("someone else's"));
        // Writing through the dangling link would have created this file.
        QVERIFY(!QFileInfo::exists(dir.filePath("nowhere")));
        QCOMPARE(bytesOf(path + ".kept-3"), QByteArray("history"));
        // Each call makes a new copy, even though .kept-3 already has the same bytes.
        QCOMPARE(HistoryFile::keepCopy(path).path, path + ".kept-4");
        // With no file to copy, the path comes back empty.
        QCOMPARE(HistoryFile::keepCopy(dir.filePath("missing.txt")).path, QString());
    }

    // However the records are separated, no more than the table holds are
    // handed over: the newest.
    void tooManyRecordsWhateverTheSeparators_data()
    {
        QTest::addColumn<QByteArray>("separator");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR") << QByteArray("\r");
        // The blank line between two records must not be counted as a record.
        QTest::newRow("CR LF, a blank line between") << QByteArray("\r\n\r\n");
        // There is no line end in the whole file, so a limit that counts lines would let all the
        // records through.
        QTest::newRow("comma, all on one line") << QByteArray(",");
    }

    void tooManyRecordsWhateverTheSeparators()
    {
        QFETCH(QByteArray, separator);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(HistoryFile::kFileName);
        // One record too many is enough to show whether the oldest is left out.
        const int count = kMaxHistoryRecords + 1;
        QByteArray bytes;
        for (int n = 0; n < count; ++n) {
            // The separator goes between records and not after the last one, so the file ends
            // without any.
            if (n > 0)
                bytes += separator;
            // The encoded line's own CR LF is chopped off, so that the tested separator is the
            // only thing between two records.
            bytes += HistoryFile::encodeLine(record(qint16(n % 100))).chopped(2);
        }
        QVERIFY(put(path, bytes));
        int handed = 0;
        qint16 first = -1;
        const auto report = HistoryFile::read(path, [&](const HistoryRecord& r) {
            if (handed++ == 0)
                first = r.misses;
        });
        // The report counts all the records in the file, while the callback gets no more than the
        // table holds.
        QCOMPARE(report.records, count);
        QCOMPARE(handed, kMaxHistoryRecords);
        // Record 0 is the oldest and is left out, so the first one handed over has 1 miss.
        QCOMPARE(first, qint16(1));
    }

    // Only the newest records fit the table: they are what is handed over,
    // oldest first; the whole file is kept beside.
    void tooManyRecordsHandOverTheNewestAndKeepAll()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(HistoryFile::kFileName);
        // Two too many, so records 0 and 1 are left out and the first one handed over is record 2.
        const int count = kMaxHistoryRecords + 2;
        QVERIFY(HistoryFile::write(path, [&, n = 0](HistoryRecord& r) mutable {
            // The remainder keeps the number small, so it fits the 16-bit miss count however many
            // records there are.
            r = record(qint16(n % 100));
            // The counter is compared before it is raised, so true is returned exactly count
            // times; the record filled in on the last call is not used.
            return n++ < count;
        }).saved());

        int handed = 0;
        qint16 first = -1;
        qint16 last = -1;
        const auto report = HistoryFile::read(path, [&](const HistoryRecord& r) {
            if (handed++ == 0)
                first = r.misses;
            last = r.misses;
        });
        QCOMPARE(report.records, count);
        QCOMPARE(handed, kMaxHistoryRecords);
        QCOMPARE(first, qint16(2));
        // The newest record has index count - 1, and its miss count went through the same
        // remainder when it was written.
        QCOMPARE(last, qint16((count - 1) % 100));
        QCOMPARE(report.unreadableLines, 0);
        // No line was unreadable here; the copy is made because the records left out would be lost
        // at the next save.
        QCOMPARE(report.keptCopy, path + ".kept-1");

        // One record fewer fits the table: no copy.
        QVERIFY(HistoryFile::write(path, [&, n = 0](HistoryRecord& r) mutable {
            r = record(1);
            return n++ < kMaxHistoryRecords;
        }).saved());
        const auto fits = readAll(path);
        QCOMPARE(fits.records, kMaxHistoryRecords);
        // The copy from the earlier read still lies in the folder, so the report has to be asked,
        // not the listing.
        QVERIFY(fits.keptCopy.isEmpty());
    }

    void unwritablePlaces_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<FileProblem>("problem");
        QTest::newRow("a folder in place of the file") << "folder" << FileProblem::NotRegular;
        // A path that leads through a regular file is reported just like one with a missing
        // folder.
        QTest::newRow("parent is a regular file") << "plain/date.txt" << FileProblem::NoFolder;
        QTest::newRow("parent is missing") << "nowhere/date.txt" << FileProblem::NoFolder;
    }

    // Root may write anywhere, so these are places that fail for everyone.
    void unwritablePlaces()
    {
        QFETCH(QString, relativePath);
        QFETCH(FileProblem, problem);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QVERIFY(put(dir.filePath("plain"), "old"));
        // Taken after the setup, so the comparison below shows that the failed saves created
        // neither files nor folders.
        const QStringList before = entries(dir);

        const QString path = dir.filePath(relativePath);
        QCOMPARE(HistoryFile::write(path, QList<HistoryRecord>{record(1)}).failure.problem, problem);
        // Emptying must fail for the same reason as writing, and must not create the missing
        // parent folder.
        QCOMPARE(HistoryFile::empty(path).failure.problem, problem);
        QCOMPARE(entries(dir), before);
        QVERIFY(QFileInfo(dir.filePath("folder")).isDir());
        QCOMPARE(bytesOf(dir.filePath("plain")), QByteArray("old"));
    }

    void failedSaveLeavesTheOldBytes_data()
    {
        // Writing takes either a list or a callback, and both ways have to leave the old file
        // whole when they fail.
        QTest::addColumn<bool>("pulled");
        QTest::newRow("list") << false;
        QTest::newRow("pulled one by one") << true;
    }

    void failedSaveLeavesTheOldBytes()
    {
        QFETCH(bool, pulled);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(HistoryFile::kFileName);
        const QList<HistoryRecord> old{record(1), record(2)};
        QVERIFY(HistoryFile::write(path, old).saved());
        const QByteArray oldBytes = bytesOf(path);

        QList<HistoryRecord> longer;
        // 200 lines of more than 50 bytes come to over 10000, so the limit strikes in the middle
        // of writing.
        for (qint16 i = 0; i < 200; ++i)
            longer.append(record(i));
        HistoryFile::SaveReport saved;
        {
            // The disk "fills up" after 1000 bytes, well inside the new file.
            const ResourceLimit limit(RLIMIT_FSIZE, 1000);
            if (pulled) {
                // The position lives outside the callback, which is called once for each record
                // and has to go on where it left off.
                qsizetype i = 0;
                saved = HistoryFile::write(
                    path,
                    [&](HistoryRecord& r) {
                        // The end is tested before the record is fetched, so the index stays
                        // within the list.
                        if (i == longer.size())
                            return false;
                        r = longer[i++];
                        return true;
                    });
            } else {
                saved = HistoryFile::write(path, longer);
            }
        }
        QVERIFY(!saved.saved());
        // The full disk is played by a size limit, so the system's error is that of a file too
        // large and not of a full disk.
        QCOMPARE(saved.failure.problem, FileProblem::TooLarge);
        // The new bytes go to a temporary file first, so a write that breaks off has not touched
        // the old one.
        QCOMPARE(bytesOf(path), oldBytes);
        QCOMPARE(entries(dir), QStringList{"date.txt"}); // no temporary file left behind

        QList<HistoryRecord> back;
        // The old file is not just the same in bytes but still reads back as the two records.
        readAll(path, &back);
        QCOMPARE(back, old);

        // Once there is room again the same save goes through.
        QVERIFY(HistoryFile::write(path, longer).saved());
        // The earlier failure must leave nothing behind that blocks this save.
        QCOMPARE(bytesOf(path), HistoryFile::encode(longer));
    }

    void emptyingThatFailsLeavesTheOldBytes()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(HistoryFile::kFileName);
        QVERIFY(HistoryFile::write(path, QList<HistoryRecord>{record(1)}).saved());
        // Read before the limit is set, since no file can be opened while it holds.
        const QByteArray oldBytes = bytesOf(path);

        HistoryFile::SaveReport emptied;
        {
            // No file can be opened, so not the temporary one either.
            const ResourceLimit limit(RLIMIT_NOFILE, 0);
            emptied = HistoryFile::empty(path);
        }
        QVERIFY(emptied.failure);
        // Emptying has to follow the same rule as writing: the old file must not be cut to nothing
        // before the new one is ready.
        QCOMPARE(bytesOf(path), oldBytes);
        QCOMPARE(entries(dir), QStringList{"date.txt"});
    }
};

QTEST_GUILESS_MAIN(HistoryFileTest)
#include "history_file_test.moc"
