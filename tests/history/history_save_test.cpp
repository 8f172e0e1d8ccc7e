// SPDX-License-Identifier: GPL-3.0-or-later
// Saves keep date.txt what it was: its owner, group, mode and links, and the
// file itself where the lock holds it; a link another user planted is not followed (a file put in its place:
// history_saver_test). Where users matter the saves run in a process of their own
// (saver_child) as that user; those cases need root and skip without it.
#include "historyfile.h"
#include "historylock.h"
#include "pressesfile.h"
#include "savefiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bare numbers will do, as chown and setpriv ask for no account behind them. In the shared-folder
// tests kNobody plays the one who saves, and kOtherUser the other member of the group.
constexpr uid_t kNobody = 65534;
constexpr uid_t kOtherUser = 1234;
constexpr gid_t kSharedGroup = 4321;

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Looks at a link itself, not at what it leads to. If the call fails the result stays all zero.
struct stat statOf(const QString& path)
{
    struct stat st {};
    ::lstat(native(path).constData(), &st);
    return st;
}

int recordsIn(const QString& path)
{
    // The empty callback drops the records and leaves the count. On a damaged file read() also
    // puts a copy beside it, so this belongs on whole files where the folder's entries are checked
    // afterwards.
    return static_cast<int>(HistoryFile::read(path, {}).records);
}

// The saver_child's lines, after it ended.
QStringList runChild(const QStringList& commandLine, const QStringList& args)
{
    QProcess child;
    QStringList full = commandLine;
    // With an empty commandLine the child itself is the program. Otherwise it becomes an argument
    // of the command that starts it, such as setpriv or unshare.
    full << QStringLiteral(QUIMBEL_SAVER_CHILD) << args;
    // The list is passed by reference, so start() sees it without the program's name, whichever
    // argument is evaluated first.
    child.start(full.takeFirst(), full);
    if (!child.waitForFinished(60000))
        return {QStringLiteral("did not end")};
    QStringList lines = QString::fromLocal8Bit(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // A crash or a bad exit code adds a line that no test expects, so the comparison fails and
    // shows the child's error output.
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        lines << QStringLiteral("exit %1: %2").arg(child.exitCode()).arg(QString::fromLocal8Bit(child.readAllStandardError()));
    return lines;
}

// Runs the child as uid with its own group and, optionally, one more.
QStringList runAs(uid_t uid, gid_t extraGroup, const QStringList& args)
{
    // The group gets the same number as the user, so the child shares no group with the files
    // unless extraGroup gives it one.
    QStringList command{QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(uid),
                        QStringLiteral("--regid=%1").arg(uid)};
    // Group 0 stands for no extra group. The list has to be set or cleared either way, or the
    // child would keep the groups of root.
    command << (extraGroup ? QStringLiteral("--groups=%1").arg(extraGroup) : QStringLiteral("--clear-groups"));
    command << QStringLiteral("--");
    return runChild(command, args);
}

QString failed(FileProblem problem)
{
    // Only the number of the problem is compared, in the form the child prints it. The same goes
    // for loaded().
    return QStringLiteral("failed %1").arg(int(problem));
}

QString loaded(int count, FileProblem problem = FileProblem::None)
{
    return QStringLiteral("loaded %1 %2").arg(count).arg(int(problem));
}

// The owner is set first, because a change of owner can clear the setuid and setgid bits that
// chmod sets. A failed comparison returns from this helper only, not from the test that called it.
void own(const QString& path, uid_t uid, gid_t gid, mode_t mode)
{
    QCOMPARE(::lchown(native(path).constData(), uid, gid), 0);
    QCOMPARE(::chmod(native(path).constData(), mode), 0);
}

} // namespace

class HistorySaveTest : public QObject
{
    Q_OBJECT

private slots:
    // A game added to a file in the game's own format is written at its end:
    // the file stays the same file, and no copy is left beside it.
    void gameIsAppended()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(HistoryFile::kFileName);
        QVERIFY(HistoryFile::write(path, records(100)).saved());
        const ino_t inode = statOf(path).st_ino;

        HistoryFile::Saver saver(path);
        QList<HistoryRecord> table;
        // The same saver reads the file first and then does all six writes.
        saver.read([&](const HistoryRecord& r) { table.append(r); });
        const auto save = [&] {
            // The saver fetches the records one by one until it gets false. Each call of save
            // makes a new lambda, so i starts at 0 again, and mutable lets it count up.
            const auto report = saver.write([&, i = 0](HistoryRecord& r) mutable {
                if (i == table.size())
                    return false;
                r = table[i++];
                return true;
            }, HistoryFile::Moment::AfterGame);
            QVERIFY(report.saved());
            QVERIFY(report.otherKept.isEmpty());
        };
        // The second save of a game changes the record that the first one wrote at the end. It has
        // to take that record's place: were it added, the file would hold 106 records, not 103.
        for (int game = 0; game < 3; ++game) {
            // Saved before the all-clear box, then again once it is closed,
            // a second later.
            table.append(record(100 + game));
            save();
            table.last().timeText = QStringLiteral("15:41:25");
            save();
        }
        QCOMPARE(statOf(path).st_ino, inode);
        // The bytes of the first 100 records are as they were. The next comparison covers the
        // whole file, with the later time of each added game.
        QCOMPARE(bytesOf(path).left(HistoryFile::encode(records(100)).size()), HistoryFile::encode(records(100)));
        QCOMPARE(bytesOf(path), HistoryFile::encode(table));
        QCOMPARE(entries(dir.path()), QStringList{"date.txt"});
    }

    void pressesKeepOwnerAndMode_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("a game saved before its box and after it") << "add" << true;
        QTest::newRow("the oldest dropped") << "drop" << false;
        QTest::newRow("emptied") << "empty" << false;
    }

    // date.presses is saved as date.txt is: a game appended in place, and
    // the file, whoever saves it, stays its owner's, with its mode.
    void pressesKeepOwnerAndMode()
    {
        QFETCH(QString, command);
        QFETCH(bool, inPlace);
        QTemporaryDir dir;
        const QString path = dir.filePath(PressesFile::kFileName);
        Play play;
        for (int i = 0; i < 48; ++i)
            play.deal[size_t(i)] = quint8(i + 1);
        const QByteArray first = PressesFile::entryOf(record(0), play);
        const QByteArray second = PressesFile::entryOf(record(1), play);
        QVERIFY(put(path, fileHeader() + first + second));
        const bool root = ::geteuid() == 0;
        if (root)
            own(path, kNobody, kSharedGroup, 0640);
        else
            QCOMPARE(::chmod(native(path).constData(), 0640), 0);
        const ino_t inode = statOf(path).st_ino;

        PressesStore store(path);
        store.load(::records(2));
        QByteArray expected;
        if (command == "add") {
            QVERIFY(store.save(0, PressesFile::entryOf(record(2), play), HistoryFile::Moment::AfterGame).saved());
            HistoryRecord again = record(2);
            again.timeText = QStringLiteral("15:41:25");
            store.append(PressesFile::entryOf(again, play));
            expected = fileHeader() + first + second + PressesFile::entryOf(again, play);
        } else if (command == "drop") {
            store.dropFirst(1);
            expected = fileHeader() + second;
        }
        if (command == "empty") {
            QString movedTo;
            QVERIFY(store.empty(movedTo).saved());
        } else {
            QVERIFY(store.save(0, {}, HistoryFile::Moment::AfterGame).saved());
        }
        QCOMPARE(bytesOf(path), expected);
        const struct stat st = statOf(path);
        if (inPlace)
            QCOMPARE(st.st_ino, inode);
        if (root) {
            QCOMPARE(st.st_uid, kNobody);
            QCOMPARE(st.st_gid, kSharedGroup);
        }
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        QCOMPARE(entries(dir.path()), QStringList{"date.presses"});
    }

    void hardLinkStaysLinked_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("records");
        QTest::newRow("a game added") << "add" << 101;
        QTest::newRow("the oldest dropped") << "drop" << 99;
        QTest::newRow("emptied") << "empty" << 0;
    }

    // Both names still lead to one file, which holds the save.
    void hardLinkStaysLinked()
    {
        QFETCH(QString, command);
        QFETCH(int, records);
        QTemporaryDir dir;
        const QString a = dir.filePath(HistoryFile::kFileName);
        const QString b = dir.filePath("b.txt");
        // The local variable records hides the helper function of that name, so the call needs the
        // leading colons.
        QVERIFY(HistoryFile::write(a, ::records(100)).saved());
        QCOMPARE(::link(native(a).constData(), native(b).constData()), 0);

        QCOMPARE(runChild({}, {a, command}), QStringList({loaded(100), "saved"}));
        // A new file renamed over date.txt would leave b.txt alone with the old history, and each
        // name with a link count of 1.
        QCOMPARE(statOf(a).st_nlink, nlink_t(2));
        QCOMPARE(statOf(a).st_ino, statOf(b).st_ino);
        QCOMPARE(recordsIn(a), records);
        QCOMPARE(recordsIn(b), records);
        QCOMPARE(entries(dir.path()), QStringList({"b.txt", "date.txt"})); // no copy left behind
    }

    void lockedFileStays_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("inPlace");
        // To open a folder takes its read bit, to enter it only the execute bit. 0755 gives both
        // to all, 0711 leaves group and others the execute bit, and 0715 keeps only the group from
        // opening it.
        QTest::newRow("a folder all may open: a new file renamed over it") << 0755 << "rewrite" << false;
        QTest::newRow("others may enter the folder, not open it") << 0711 << "rewrite" << true;
        QTest::newRow("the group may enter the folder, not open it") << 0715 << "rewrite" << true;
        QTest::newRow("emptied") << 0711 << "empty" << true;
    }

    // Where some copy can meet the lock only on date.txt itself, a save that
    // rewrites the file (LF line ends made CR LF, an emptied history) keeps
    // it the same file, so the lock stays on it; once the lock is gone, such
    // a save renames a new file over it again.
    void lockedFileStays()
    {
        QFETCH(int, folderMode);
        QFETCH(QString, command);
        QFETCH(bool, inPlace);
        QTemporaryDir dir;
        const QString folder = dir.filePath("Game");
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + "/date.txt";
        // With LF line ends a save can't just add at the end: the whole file must be written anew,
        // which is the case under test.
        const QByteArray lfEnded = HistoryFile::encode(records(3)).replace("\r\n", "\n");
        QVERIFY(put(path, lfEnded));
        QCOMPARE(::chmod(native(folder).constData(), mode_t(folderMode)), 0);
        const auto save = [&] {
            // Each save has a saver of its own, so the one after the lock knows nothing of the one
            // under it.
            HistoryFile::Saver saver(path);
            QList<HistoryRecord> table;
            saver.read([&](const HistoryRecord& r) { table.append(r); });
            if (command == "empty")
                return saver.empty();
            return saver.write([&, i = 0](HistoryRecord& r) mutable {
                if (i == table.size())
                    return false;
                r = table[i++];
                return true;
            });
        };
        // An emptied history is a file of no bytes, not a missing one.
        const QByteArray saved = command == "empty" ? QByteArray() : HistoryFile::encode(records(3));

        const ino_t inode = statOf(path).st_ino;
        {
            // The lock lasts to the end of this block, so the save below the block runs without
            // it.
            const HistoryLock lock(path);
            QCOMPARE(lock.state(), HistoryLock::State::Held);
            QVERIFY(save().saved());
            // Holds in both directions: the file must stay the same where inPlace is true and must
            // be another one where it is false.
            QCOMPARE(statOf(path).st_ino == inode, inPlace);
            QCOMPARE(bytesOf(path), saved);
            QCOMPARE(entries(folder), QStringList{"date.txt"});
        }
        // The LF line ends are put back so that the second save has the same work to do. The inode
        // is read after this, in case put() made a new file.
        QVERIFY(put(path, lfEnded));
        const ino_t unlocked = statOf(path).st_ino;
        QVERIFY(save().saved());
        // Old and new file exist side by side until the rename, so they can't have the same number
        // by chance.
        QVERIFY(statOf(path).st_ino != unlocked);
        QCOMPARE(bytesOf(path), saved);
        QCOMPARE(entries(folder), QStringList{"date.txt"});
    }

    void keptCopyHasTheOriginalsMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("private") << 0600;
        QTest::newRow("the group reads") << 0640;
        QTest::newRow("everyone reads") << 0644;
    }

    // A copy of a damaged file tells nobody more than the file did.
    void keptCopyHasTheOriginalsMode()
    {
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(HistoryFile::kFileName);
        // The line of garbage makes the file a damaged one, and that is what makes read() keep a
        // copy.
        QVERIFY(put(path, HistoryFile::encode(records(2)) + "garbage\r\n"));
        QCOMPARE(::chmod(native(path).constData(), mode_t(mode)), 0);
        const auto report = HistoryFile::read(path, {});
        QCOMPARE(report.keptCopy, path + ".kept-1");
        QCOMPARE(int(statOf(report.keptCopy).st_mode & 0777), mode);
        // A second copy takes the next number and leaves the first in place. It too must have the
        // file's mode.
        QCOMPARE(HistoryFile::keepCopy(path).path, path + ".kept-2");
        QCOMPARE(int(statOf(path + ".kept-2").st_mode & 0777), mode);
    }

    void ownerGroupAndModeStay_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("records");
        QTest::newRow("a game added") << "add" << 3;
        QTest::newRow("the oldest dropped") << "drop" << 1;
        QTest::newRow("emptied") << "empty" << 0;
    }

    // Root saves a history that belongs to someone else: it stays theirs.
    void ownerGroupAndModeStay()
    {
        QFETCH(QString, command);
        QFETCH(int, records);
        if (::geteuid() != 0)
            QSKIP("needs root, to give the file to another user");
        QTemporaryDir dir;
        const QString path = dir.filePath(HistoryFile::kFileName);
        QVERIFY(HistoryFile::write(path, ::records(2)).saved());
        // Set after the write, because a file that root makes belongs to root.
        own(path, kNobody, kSharedGroup, 0640);

        // The child runs as root here, so a new file put in place of the old would be root's
        // unless the saver gave it back.
        QCOMPARE(runChild({}, {path, command}), QStringList({loaded(2), "saved"}));
        const struct stat st = statOf(path);
        QCOMPARE(st.st_uid, kNobody);
        QCOMPARE(st.st_gid, kSharedGroup);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        QCOMPARE(recordsIn(path), records);
        QCOMPARE(entries(dir.path()), QStringList{"date.txt"});
    }

    void sharedFolder_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<int>("records");
        // One game added and one dropped leave 100 of 100. Members may make files in this folder,
        // but a file made by the second player would be that player's own.
        QTest::newRow("setgid group folder: a game, then the oldest dropped")
            << 02775 << QStringList{"add", "drop"} << QStringList{"saved", "saved"} << 100;
        // In a sticky folder only the owner of the file, the owner of the folder or root may
        // rename over it. The second player is none of these and has to write into the file.
        QTest::newRow("sticky folder: the oldest dropped, in place after a copy")
            << 01777 << QStringList{"drop"} << QStringList{"saved"} << 99;
        QTest::newRow("emptied") << 02775 << QStringList{"empty"} << QStringList{"saved"} << 0;
    }

    // A group's history in a shared folder, owned by its first player, saved
    // by a second one: it stays the first one's, who can go on saving it.
    void sharedFolder()
    {
        QFETCH(int, folderMode);
        QFETCH(QStringList, commands);
        QFETCH(QStringList, said);
        QFETCH(int, records);
        if (::geteuid() != 0)
            QSKIP("needs root, to run the saves as other users");
        QTemporaryDir dir;
        // QTemporaryDir makes its folder for its owner alone. Without this the other users could
        // not reach anything inside.
        QCOMPARE(::chmod(native(dir.path()).constData(), 0755), 0);
        const QString folder = dir.filePath("shared");
        QVERIFY(QDir().mkdir(folder));
        own(folder, kOtherUser, kSharedGroup, mode_t(folderMode));
        const QString path = folder + "/date.txt";
        QVERIFY(HistoryFile::write(path, ::records(100)).saved());
        own(path, kOtherUser, kSharedGroup, 0664);

        // The second player gets at the file through the shared group only, by the 0664 set above.
        QCOMPARE(runAs(kNobody, kSharedGroup, QStringList{path} + commands), QStringList{loaded(100)} + said);
        const struct stat st = statOf(path);
        QCOMPARE(st.st_uid, kOtherUser);
        QCOMPARE(st.st_gid, kSharedGroup);
        QCOMPARE(st.st_mode & 07777, mode_t(0664));
        QCOMPARE(recordsIn(path), records);
        QCOMPARE(entries(folder), QStringList{"date.txt"}); // no copy left behind

        // The first player must still be able to load and save what the second one left.
        QCOMPARE(runAs(kOtherUser, kSharedGroup, {path, "add"}), QStringList({loaded(records), "saved"}));
        QCOMPARE(recordsIn(path), records + 1);
    }

    void plantedLink_data()
    {
        QTest::addColumn<QStringList>("linkOwners"); // from date.txt on, one per link
        QTest::addColumn<bool>("followed");
        QTest::newRow("made by another user") << QStringList{"other"} << false;
        // The link at date.txt is the player's own, but it leads on to one that is not. One
        // foreign link anywhere on the way is enough to refuse.
        QTest::newRow("the player's own link to another user's") << QStringList{"player", "other"} << false;
        QTest::newRow("made by the player") << QStringList{"player"} << true;
        QTest::newRow("made by root") << QStringList{"root"} << true;
    }

    // In a group folder another member links date.txt to the player's private
    // file: the player's game neither writes, copies nor shows that file.
    void plantedLink()
    {
        QFETCH(QStringList, linkOwners);
        QFETCH(bool, followed);
        if (::geteuid() != 0)
            QSKIP("needs root, to make links of other users");
        QTemporaryDir dir;
        QCOMPARE(::chmod(native(dir.path()).constData(), 0755), 0);
        const QString folder = dir.filePath("shared");
        QVERIFY(QDir().mkdir(folder));
        own(folder, 0, kSharedGroup, 02775);
        const QString secret = folder + "/secret.txt";
        const QByteArray secretBytes = HistoryFile::encode(records(5));
        QVERIFY(put(secret, secretBytes));
        // The file is the player's own, so its mode would not stop the player's process from
        // reading or writing it. Only the check of the links can.
        own(secret, kNobody, kNobody, 0600);
        const QString path = folder + "/date.txt";
        // Each link leads to the next and the last to the secret file. With two owners date.txt
        // leads to link1, and link1 to secret.txt.
        for (int i = 0; i < linkOwners.size(); ++i) {
            const QString link = i == 0 ? path : folder + QStringLiteral("/link%1").arg(i);
            const QString to = i + 1 == linkOwners.size() ? secret : folder + QStringLiteral("/link%1").arg(i + 1);
            QVERIFY(QFile::link(to, link));
            const uid_t owner = linkOwners[i] == "other" ? kOtherUser : linkOwners[i] == "player" ? kNobody : 0;
            // lchown changes the link itself. chown would go through it and give away the secret
            // file.
            QCOMPARE(::lchown(native(link).constData(), owner, owner), 0);
        }
        const QStringList before = entries(folder);

        const QStringList lines = runAs(kNobody, kSharedGroup, {path, "add", "close"});
        if (followed) {
            QCOMPARE(lines, QStringList({loaded(5), "saved", "saved"}));
            QCOMPARE(recordsIn(secret), 6);
        } else {
            // A refused link shows as a history of no records with a problem. Both saves then fail
            // for the same reason.
            QCOMPARE(lines, QStringList({loaded(0, FileProblem::ForeignLink), failed(FileProblem::ForeignLink),
                                         failed(FileProblem::ForeignLink)}));
            QCOMPARE(bytesOf(secret), secretBytes);
        }
        QCOMPARE(statOf(secret).st_mode & 07777, mode_t(0600));
        // Listed before and after, so a copy of the secret file under any new name would show.
        QCOMPARE(entries(folder), before);
    }

    void readOnlyFolder_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<bool>("changedBeforeTheClose");
        // Adding at the end needs no second file, so each save can be done at once, even where
        // none can be made.
        QTest::newRow("the game's own format: games added at the end")
            << QByteArray("\r\n") << QStringList{"saved", "saved", "saved", "saved"} << true;
        // No copy can be made there, so the whole file is rewritten once only.
        QTest::newRow("LF line ends: converted at the close only")
            << QByteArray("\n") << QStringList{"deferred", "deferred", "deferred", "saved"} << false;
    }

    void readOnlyFolder()
    {
        QFETCH(QByteArray, lineEnd);
        QFETCH(QStringList, said);
        QFETCH(bool, changedBeforeTheClose);
        if (::geteuid() != 0)
            QSKIP("needs root, to run the saves as a user whom file modes stop");
        QTemporaryDir dir;
        QCOMPARE(::chmod(native(dir.path()).constData(), 0755), 0);
        const QString folder = dir.filePath("history");
        QVERIFY(QDir().mkdir(folder));
        const QString path = folder + "/date.txt";
        QByteArray old = HistoryFile::encode(records(3));
        // For the row with CR LF this changes nothing. For the other it leaves a file that has to
        // be converted as a whole.
        old.replace("\r\n", lineEnd);
        QVERIFY(put(path, old));
        own(path, kNobody, kNobody, 0644);
        // Without write permission on the folder the player can make or rename nothing in it,
        // though the file itself can be written. Root would not be held back, so the saves run as
        // kNobody.
        own(folder, kNobody, kNobody, 0555);

        // This run ends without a close, so a deferred save never gets written. The LF file must
        // then be byte for byte what it was.
        QCOMPARE(runAs(kNobody, 0, {path, "add", "again", "add"}), QStringList{loaded(3)} + said.mid(0, 3));
        QCOMPARE(bytesOf(path) != old, changedBeforeTheClose);
        QCOMPARE(runAs(kNobody, 0, {path, "add", "again", "add", "close"}),
                 QStringList{loaded(changedBeforeTheClose ? 5 : 3)} + said);
        // The two adds of a run bring two records, and "again" brings none. The first row goes
        // from 3 to 5 to 7. The second loses the first run's games and goes from 3 to 5.
        QCOMPARE(recordsIn(path), changedBeforeTheClose ? 7 : 5);
        QVERIFY(bytesOf(path).endsWith("\r\n"));
        // Equal counts mean that no LF is left without its CR.
        QCOMPARE(bytesOf(path).count("\n"), bytesOf(path).count("\r\n"));
        QCOMPARE(entries(folder), QStringList{"date.txt"});
    }

    // A read-only file system stops root too, and is called what it is.
    void readOnlyFileSystem()
    {
        if (::geteuid() != 0)
            QSKIP("needs root, to mount");
        QTemporaryDir dir;
        const QString path = dir.filePath(HistoryFile::kFileName);
        QVERIFY(HistoryFile::write(path, records(2)).saved());
        // Mounts the folder over itself and makes that mount read-only. In sh -c the word after
        // the script is $0 and the folder is $1. The shift drops the folder, and exec runs what
        // remains.
        const QString script = QStringLiteral(
            "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" || exit 77; shift; exec \"$@\"");
        QProcess probe;
        // Tried first with a command that does nothing, so a system that allows no such mount
        // skips the test instead of failing it. The mount exists only in the child's namespace and
        // goes away with it.
        probe.start("unshare", {"-m", "--propagation", "private", "sh", "-c", script, "sh", dir.path(), "true"});
        if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
            QSKIP("no private mount namespace here");
        const QStringList lines = runChild({"unshare", "-m", "--propagation", "private", "sh", "-c", script, "sh", dir.path()},
                                           {path, "add", "drop", "empty"});
        const QString readOnly = failed(FileProblem::ReadOnlyFileSystem);
        // The history still loads, and each of the three saves names the file system as the cause,
        // not a missing permission.
        QCOMPARE(lines, QStringList({loaded(2), readOnly, readOnly, readOnly}));
        QCOMPARE(bytesOf(path), HistoryFile::encode(records(2)));
    }
};

QTEST_GUILESS_MAIN(HistorySaveTest)
#include "history_save_test.moc"
