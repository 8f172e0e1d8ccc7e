// SPDX-License-Identifier: GPL-3.0-or-later
// What leaves the history goes aside, never away: the records that fall off
// a full history grow one overflow file, and a file CLEAR empties unread is
// moved aside whole.
#include "files.h"
#include "historyaside.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Follows what happens to history data that has to leave the history file. Records pushed out are
// appended to an overflow file, either directly with appendOverflow or through an Overflow object
// that also decides when the user is told; a file that was refused on load is moved to a free name
// by setAsideUnread, which goes by the load's report. The tests work in temporary folders and
// compare bytes and names afterwards. The records made here carry n in both the date and the miss
// count, so their order can be seen in the bytes.
HistoryRecord record(int n)
{
    return {QStringLiteral("2026/1/%1").arg(n), QStringLiteral("1:00:00"), qint16(n), QStringLiteral("0:10:00"),
            QStringLiteral("0.21秒"), QStringLiteral("○"), QString()};
}

// The System filter makes QDir list broken links and special files too, so a stray one would not
// go unnoticed.
QStringList filesIn(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class HistoryAsideTest : public QObject
{
    Q_OBJECT

private slots:
    // One file that grows, in the history's own format.
    void overflowGrows_data()
    {
        QTest::addColumn<QByteArray>("before"); // the overflow file's bytes; "-" for none
        QTest::addColumn<QByteArray>("after");
        const QByteArray one = HistoryFile::encodeLine(record(1));
        const QByteArray two = HistoryFile::encodeLine(record(2));
        QTest::newRow("first record") << QByteArray("-") << one;
        QTest::newRow("after earlier ones") << one << one + two;
        // The earlier line lacks its CR LF, so one has to be added first; otherwise the new record
        // would run on in the same line and spoil both.
        QTest::newRow("after a line cut short") << one.chopped(2) << one.chopped(2) + "\r\n" + two;
        // A lone LF already ends the line, so nothing is put between it and the new record.
        QTest::newRow("after an LF line end") << one.chopped(2) + "\n" << one.chopped(2) + "\n" + two;
        // An existing file without bytes has no line to finish, so the record starts at once with
        // no line end before it.
        QTest::newRow("empty file") << QByteArray() << two;
    }

    void overflowGrows()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString path = dir.filePath(HistoryFile::kFileName);
        if (before != "-")
            QVERIFY(put(HistoryFile::overflowPath(path), before));
        // Without an earlier file the first record is added, otherwise the second, which matches
        // the expected bytes in the table.
        const HistoryRecord added = before == "-" ? record(1) : record(2);
        // The returned failure converts to true when something went wrong, so the negation means
        // the append worked.
        QVERIFY(!HistoryFile::appendOverflow(path, {added}));
        QCOMPARE(bytesOf(HistoryFile::overflowPath(path)), after);
        QCOMPARE(HistoryFile::overflowPath(path), path + QStringLiteral(".overflow"));
        QVERIFY(!QFile::exists(path)); // the history itself is not touched
    }

    // Nothing is written through a name that is not a plain file of ours.
    void overflowRefusesWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << "folder";
        QTest::newRow("link to a file") << "link";
        QTest::newRow("link to nothing") << "dangling";
    }

    void overflowRefusesWhatIsNoFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(HistoryFile::kFileName);
        const QString overflow = HistoryFile::overflowPath(path);
        const QString other = dir.filePath(QStringLiteral("secret.txt"));
        // Creating a link can fail or give something that is no symbolic link, depending on the
        // platform; then the row is skipped, not failed.
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(overflow));
        else if (!QFile::link(other, overflow) || !QFileInfo(overflow).isSymLink())
            QSKIP("no symbolic links here");
        // The target is made only for the plain link; for the dangling one it stays missing, so
        // that a write through the link would show up as a new file.
        if (kind == QLatin1String("link"))
            QVERIFY(put(other, "secret"));
        // A link is refused for being a link, even when it leads to a regular file.
        QCOMPARE(HistoryFile::appendOverflow(path, {record(1)}).problem, FileProblem::NotRegular);
        if (kind == QLatin1String("link"))
            QCOMPARE(bytesOf(other), QByteArray("secret"));
        else
            QVERIFY(!QFile::exists(other));
    }

    // Told once per run where the records went; a failure each time.
    void overflowIsToldOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(HistoryFile::kFileName);
        // One Overflow object stands for one run of the program and remembers whether the message
        // has been given.
        HistoryFile::Overflow overflow;
        // The rows are asked for cell by cell and numbered from 1, so two rows become records 1
        // and 2 in the file.
        const QString first = overflow.keepRows(path, 2, [](int row, int c) {
            return HistoryColumns::cellText(c, row, record(row));
        });
        QVERIFY2(first.contains(QDir::toNativeSeparators(HistoryFile::overflowPath(path))), qPrintable(first));
        // The record is still written, as the bytes below show; the empty text just means there is
        // nothing new to tell.
        QCOMPARE(overflow.keep(path, {record(3)}), QString());
        QCOMPARE(bytesOf(HistoryFile::overflowPath(path)), HistoryFile::encode({record(1), record(2), record(3)}));

        // A folder in the overflow file's place makes the following appends fail, whatever rights
        // the test runs with.
        QFile::remove(HistoryFile::overflowPath(path));
        QVERIFY(QDir().mkdir(HistoryFile::overflowPath(path)));
        const QString failed = overflow.keep(path, {record(4)});
        QVERIFY(!failed.isEmpty());
        // Unlike the success message, a failure is repeated, because these records were not
        // stored.
        QCOMPARE(overflow.keep(path, {record(5)}), failed);

        HistoryFile::Overflow nextRun;
        QDir().rmdir(HistoryFile::overflowPath(path));
        // A new object tells it again, and the wording does not depend on the number of records:
        // two rows earlier, one record now.
        QCOMPARE(nextRun.keep(path, {record(6)}), first);
    }

    // Which refused files CLEAR may move aside, unread.
    void setAsideUnread_data()
    {
        QTest::addColumn<int>("problem");     // FileProblem of the load
        QTest::addColumn<bool>("copyFailed");
        QTest::addColumn<bool>("mayEmpty");
        QTest::addColumn<bool>("moved");

        // A file that was read well needs no move: its emptying is allowed and it stays where it
        // is.
        QTest::newRow("read well") << int(FileProblem::None) << false << true << false;
        QTest::newRow("too large") << int(FileProblem::TooLarge) << false << true << true;
        // Here the problem belongs to the copy and not to reading the file, so the file may still
        // be moved aside.
        QTest::newRow("copy failed, disk full") << int(FileProblem::DiskFull) << true << true << true;
        QTest::newRow("copy failed, size limit") << int(FileProblem::TooLarge) << true << true << true;
        // When the file could not be read for lack of permission, emptying is refused and the file
        // is left alone.
        QTest::newRow("no permission") << int(FileProblem::NoPermission) << false << false << false;
        QTest::newRow("not a regular file") << int(FileProblem::NotRegular) << false << false << false;
        QTest::newRow("other") << int(FileProblem::Other) << false << false << false;
    }

    void setAsideUnread()
    {
        QFETCH(int, problem);
        QFETCH(bool, copyFailed);
        QFETCH(bool, mayEmpty);
        QFETCH(bool, moved);
        QTemporaryDir dir;
        const QString path = dir.filePath(HistoryFile::kFileName);
        QVERIFY(put(path, "unread bytes"));
        // The first name is taken, so the move has to pick the next one and leave this copy's
        // bytes as they are.
        QVERIFY(put(path + QStringLiteral(".kept-1"), "an earlier copy"));
        HistoryFile::ReadReport load;
        // The report is filled in by hand and no load takes place, so the decision rests on these
        // two fields and the file at the path.
        load.failure = {FileProblem(problem), 0};
        load.copyFailed = copyFailed;

        const HistoryFile::KeptCopy aside = HistoryFile::setAsideUnread(path, load);
        const QString& movedTo = aside.path;
        // No failure means the history may be emptied, which is also so when nothing had to be
        // moved.
        QCOMPARE(!aside.failure, mayEmpty);
        QCOMPARE(bytesOf(path + QStringLiteral(".kept-1")), QByteArray("an earlier copy"));
        if (moved) {
            QCOMPARE(movedTo, path + QStringLiteral(".kept-2"));
            QCOMPARE(bytesOf(movedTo), QByteArray("unread bytes"));
            QVERIFY(!QFile::exists(path));
        } else {
            // Two cases end here, a file read well and a file refused; both leave the history and
            // the earlier copy, hence two entries.
            QVERIFY(movedTo.isEmpty());
            QCOMPARE(bytesOf(path), QByteArray("unread bytes"));
            QCOMPARE(filesIn(dir).size(), 2);
        }
        // A refusal hands back the load's own problem, so the reason given is why the file could
        // not be read.
        if (!mayEmpty)
            QCOMPARE(aside.failure.problem, FileProblem(problem));
    }

    // Through a link, the file moves beside where it really is and the link
    // stays, to be saved through again.
    void setAsideFollowsALink()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sync")));
        const QString real = dir.filePath(QStringLiteral("sync/history.txt"));
        const QString path = dir.filePath(HistoryFile::kFileName);
        QVERIFY(put(real, "unread bytes"));
        if (!QFile::link(real, path) || !QFileInfo(path).isSymLink())
            QSKIP("no symbolic links here");
        HistoryFile::ReadReport load;
        load.failure = {FileProblem::TooLarge, 0};
        const HistoryFile::KeptCopy aside = HistoryFile::setAsideUnread(path, load);
        QVERIFY(!aside.failure);
        // The name is built from the link's target, not from the link, so the file stays in its
        // own folder.
        QCOMPARE(aside.path, real + QStringLiteral(".kept-1"));
        QCOMPARE(bytesOf(aside.path), QByteArray("unread bytes"));
        QVERIFY(QFileInfo(path).isSymLink());
        // With its target moved away the link leads nowhere, and this save has to go through it
        // all the same.
        QVERIFY(HistoryFile::empty(path).saved());
        QCOMPARE(QFileInfo(real).size(), 0);
    }

    // The file went meanwhile: nothing to move, the history may be emptied.
    void setAsideWhenTheFileIsGone()
    {
        QTemporaryDir dir;
        HistoryFile::ReadReport load;
        // The report still says too large, as if the file had disappeared between the load and the
        // move.
        load.failure = {FileProblem::TooLarge, 0};
        const HistoryFile::KeptCopy aside = HistoryFile::setAsideUnread(dir.filePath(HistoryFile::kFileName), load);
        // A vanished file is no failure; the empty path tells that nothing was moved, and no file
        // may be created on the way.
        QVERIFY(!aside.failure);
        QVERIFY(aside.path.isEmpty());
        QVERIFY(filesIn(dir).isEmpty());
    }
};

QTEST_GUILESS_MAIN(HistoryAsideTest)
#include "history_aside_test.moc"
