// SPDX-License-Identifier: GPL-3.0-or-later
// The program in real processes: ended by the desktop, killed, started twice
// on one history (from other environments, paths, mounts and users), run by a
// user whom file modes stop. `quimbel` is the program
// itself; `player` is the same window played by a script (see player.cpp).
#include "files.h"
#include "presses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// What the program left in `folder`. A game played there leaves its presses
// beside the history: that file must read whole, and is named as such.
QStringList leftIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (names.removeOne(QStringLiteral("date.presses"))) {
        const PressesReport report = decodePresses(bytesOf(folder + QStringLiteral("/date.presses")), [](GamePresses&&) {});
        if (report.foreign || report.damaged > 0 || report.read == 0)
            names << QStringLiteral("date.presses, not whole");
    }
    return names;
}

const QByteArray kRecord = "\"2026/1/1\",\"1:00:00\",0,\"0:10:00\",\"0.21\x95\x62\",\"\",\"\"\r\n";
const QString kAllClearBox = QStringLiteral("box: 全てクリアしました｡");

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

int recordsIn(const QByteArray& bytes)
{
    return static_cast<int>(bytes.count("\r\n"));
}

// A program in a folder, its standard output read line by line.
class Run {
public:
    Run(const QString& folder, const QString& program, const QStringList& args,
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        m_process.setWorkingDirectory(folder);
        m_process.setProcessEnvironment(env);
        m_process.start(program, args);
    }
    ~Run()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool started() { return m_process.waitForStarted(10000); }
    pid_t pid() const { return static_cast<pid_t>(m_process.processId()); }
    bool running()
    {
        m_process.waitForFinished(0); // notices an end that happened
        return m_process.state() != QProcess::NotRunning;
    }
    void signal(int signal) const { ::kill(pid(), signal); }

    // Waits for a line of standard output that starts with `prefix`.
    bool waitForLine(const QString& prefix, int timeoutMs = 60000)
    {
        for (;;) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromLocal8Bit(m_process.readLine()).trimmed();
                m_lines << line;
                if (line.startsWith(prefix))
                    return true;
            }
            if (m_process.state() == QProcess::NotRunning || !m_process.waitForReadyRead(timeoutMs))
                return false;
        }
    }

    // Waits for the end; the exit code, or -1 for a crash or a hang.
    int finish(int timeoutMs = 20000)
    {
        if (!m_process.waitForFinished(timeoutMs))
            return -1;
        while (m_process.canReadLine())
            m_lines << QString::fromLocal8Bit(m_process.readLine()).trimmed();
        m_errors = QString::fromLocal8Bit(m_process.readAllStandardError());
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

    // The boxes about problems that were shown, all-clear boxes left out.
    QStringList problemBoxes() const
    {
        QStringList boxes;
        for (const QString& line : m_lines) {
            if (line.startsWith(QLatin1String("box: ")) && line != kAllClearBox)
                boxes << line;
        }
        return boxes;
    }
    QString errors() const { return m_errors; }
    QStringList lines() const { return m_lines; }

private:
    QProcess m_process;
    QStringList m_lines;
    QString m_errors;
};

// Waits until the program has a window on the screen, for as long as it runs:
// a first start on a busy machine can be slow. A search fails when a window
// goes while it looks (the program makes and drops windows as it starts), so
// it is asked again until it answers.
bool waitForWindow(Run& program)
{
    for (;;) {
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--pid"), QString::number(program.pid())});
        if (!search.waitForFinished(-1))
            return false; // no xdotool
        if (search.exitStatus() == QProcess::NormalExit && search.exitCode() == 0)
            return true;
        if (!program.running())
            return false;
        QTest::qWait(20);
    }
}

const QString kProgram = QStringLiteral(QUIMBEL_PROGRAM);
const QString kPlayer = QStringLiteral(QUIMBEL_PLAYER);

// The environment with XDG_RUNTIME_DIR as `runtime` says: "unset", a path,
// or "" for as it is.
QProcessEnvironment withRuntime(const QString& runtime)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (runtime == QLatin1String("unset"))
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    else if (!runtime.isEmpty())
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return env;
}

// setpriv's arguments that run what follows as nobody, in `group` if not -1.
QStringList asNobody(int group = -1)
{
    return {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
            group < 0 ? QStringLiteral("--clear-groups") : QStringLiteral("--groups=%1").arg(group),
            QStringLiteral("--")};
}

} // namespace

class ProgramTest : public QObject {
    Q_OBJECT
private slots:
    void signalSavesTheHistory_data();
    void signalSavesTheHistory();
    void killAfterAllClearLosesNothing();
    void endDuringAllClearBoxKeepsTheRecord_data();
    void endDuringAllClearBoxKeepsTheRecord();
    void secondCopyWritesNothing_data();
    void secondCopyWritesNothing();
    void staleLockIsTakenOver();
    void secondCopyMeetsTheLock_data();
    void secondCopyMeetsTheLock();
    void secondCopyThroughABindMount();
    void secondCopyAsAnotherUser_data();
    void secondCopyAsAnotherUser();
    void nothingToLockIsTold();
    void asAnotherUser_data();
    void asAnotherUser();
    void damagedFileOnAFullDisk();
};

void ProgramTest::signalSavesTheHistory_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("lockable");
    QTest::newRow("SIGTERM (shutdown)") << int(SIGTERM) << true;
    QTest::newRow("SIGHUP (logout)") << int(SIGHUP) << true;
    QTest::newRow("SIGINT") << int(SIGINT) << true;
    QTest::newRow("no runtime folder for the lock: plays as before") << int(SIGTERM) << false;
}

// A history with bare LF line ends loads fine; the save writes CR LF, which
// shows that the window closed normally and saved before the program ended.
void ProgramTest::signalSavesTheHistory()
{
    QFETCH(int, signal);
    QFETCH(bool, lockable);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("date.txt"));
    QVERIFY(put(path, kRecord.chopped(2) + "\n"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!lockable)
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("date.txt/cannot-be")));
    Run program(dir.path(), kProgram, {}, env);
    QVERIFY(program.started());
    QVERIFY(waitForWindow(program));
    program.signal(signal);
    QCOMPARE(program.finish(), 0);
    QCOMPARE(bytesOf(path), kRecord);
}

// Every record is on the disk as soon as its game is cleared.
void ProgramTest::killAfterAllClearLosesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("date.txt"));
    QVERIFY(put(path, kRecord));
    Run player(dir.path(), kPlayer, {QStringLiteral("2")});
    QVERIFY(player.started());
    QVERIFY(player.waitForLine(QStringLiteral("cleared 2")));
    player.signal(SIGKILL);
    QCOMPARE(player.finish(), -1);
    const QByteArray saved = bytesOf(path);
    QCOMPARE(recordsIn(saved), 3);
    QVERIFY(saved.startsWith(kRecord));
}

// A display of its own, which a test can take away from under a program.
class OwnDisplay {
public:
    OwnDisplay()
    {
        // Xvfb picks a free display and prints its number.
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                                QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        while (m_server.waitForReadyRead(20000) || m_server.canReadLine()) {
            if (m_server.canReadLine()) {
                m_display = QStringLiteral(":") + QString::fromLatin1(m_server.readLine()).trimmed();
                break;
            }
        }
    }
    ~OwnDisplay() { end(); }

    // ":N", or empty when the server did not start.
    QString name() const { return m_display; }
    void end()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

private:
    QProcess m_server;
    QString m_display;
};

void ProgramTest::endDuringAllClearBoxKeepsTheRecord_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("SIGTERM (logout)") << "SIGTERM" << 0;
    QTest::newRow("SIGKILL") << "SIGKILL" << -1;
    QTest::newRow("the X server goes") << "display" << 1;
}

// The record is on the disk while the all-clear box is open. A logout makes
// the box go, the record is made again and saved, and the program ends
// asking nothing more; a kill or a lost display finds the record there.
void ProgramTest::endDuringAllClearBoxKeepsTheRecord()
{
    QFETCH(QString, end);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("date.txt"));
    QVERIFY(put(path, kRecord));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    std::optional<OwnDisplay> display;
    if (end == QLatin1String("display")) {
        display.emplace();
        QVERIFY2(!display->name().isEmpty(), "Xvfb did not start");
        env.insert(QStringLiteral("DISPLAY"), display->name());
    }
    Run player(dir.path(), kPlayer, {QStringLiteral("0"), QStringLiteral("hold")}, env);
    QVERIFY(player.started());
    QVERIFY(player.waitForLine(QStringLiteral("box open")));
    const QByteArray duringTheBox = bytesOf(path);
    QCOMPARE(recordsIn(duringTheBox), 2);
    QVERIFY(duringTheBox.startsWith(kRecord));
    if (end == QLatin1String("display"))
        display->end();
    else
        player.signal(end == QLatin1String("SIGKILL") ? SIGKILL : SIGTERM);
    QCOMPARE(player.finish(), exitCode);
    const QByteArray saved = bytesOf(path);
    QCOMPARE(recordsIn(saved), 2);
    QVERIFY(saved.startsWith(kRecord));
    // The same game: only the date and time of day may differ.
    const auto itemsAfterTheTime = [](const QByteArray& bytes) {
        return bytes.mid(kRecord.size()).split(',').mid(2);
    };
    QCOMPARE(itemsAfterTheTime(saved), itemsAfterTheTime(duringTheBox));
    QVERIFY(player.problemBoxes().isEmpty());
}

void ProgramTest::secondCopyWritesNothing_data()
{
    QTest::addColumn<bool>("firstClosesFirst");
    QTest::newRow("the second ends, then the first closes") << false;
    QTest::newRow("the first closes, then the second ends") << true;
}

// A second copy on the same history says so and ends without touching the
// file, so the first copy's games survive whichever closes last.
void ProgramTest::secondCopyWritesNothing()
{
    QFETCH(bool, firstClosesFirst);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("date.txt"));
    QVERIFY(put(path, kRecord + kRecord + kRecord));
    Run first(dir.path(), kPlayer, {QStringLiteral("2")});
    QVERIFY(first.started());
    QVERIFY(first.waitForLine(QStringLiteral("idle")));
    const QByteArray afterFirst = bytesOf(path);
    QCOMPARE(recordsIn(afterFirst), 5);
    const ino_t inode = inodeOf(path);

    Run second(dir.path(), kProgram, {});
    QVERIFY(second.started());
    QVERIFY(waitForWindow(second)); // its box
    if (firstClosesFirst) {
        first.signal(SIGTERM);
        QCOMPARE(first.finish(), 0);
    }
    second.signal(SIGTERM);
    QCOMPARE(second.finish(), 1);
    QVERIFY2(second.errors().contains(QStringLiteral("すでに起動しています")), qPrintable(second.errors()));
    QVERIFY(second.errors().contains(QDir::toNativeSeparators(path)));
    QVERIFY(second.errors().contains(QStringLiteral("ロックの場所: ") + QDir::toNativeSeparators(dir.path())));
    if (!firstClosesFirst) {
        first.signal(SIGTERM);
        QCOMPARE(first.finish(), 0);
    }
    QCOMPARE(bytesOf(path), afterFirst);
    QCOMPARE(inodeOf(path), inode); // not even rewritten
}

// The lock of a copy that was killed is taken over by the next one.
void ProgramTest::staleLockIsTakenOver()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("date.txt"));
    Run killed(dir.path(), kPlayer, {QStringLiteral("1")});
    QVERIFY(killed.started());
    QVERIFY(killed.waitForLine(QStringLiteral("idle")));
    killed.signal(SIGKILL);
    QCOMPARE(killed.finish(), -1);
    QCOMPARE(recordsIn(bytesOf(path)), 1);

    Run next(dir.path(), kPlayer, {QStringLiteral("1")});
    QVERIFY(next.started());
    QVERIFY(next.waitForLine(QStringLiteral("idle")));
    next.signal(SIGTERM);
    QCOMPARE(next.finish(), 0);
    QCOMPARE(recordsIn(bytesOf(path)), 2);
}

void ProgramTest::secondCopyMeetsTheLock_data()
{
    QTest::addColumn<QString>("firstRuntime");  // XDG_RUNTIME_DIR: see withRuntime()
    QTest::addColumn<QString>("secondRuntime"); // "file", "read-only", "missing": made here
    QTest::addColumn<QString>("way");           // how the second copy reaches the history

    // A desktop start beside one from sudo, ssh or su, and other environments.
    QTest::newRow("runtime folder set, then unset") << "" << "unset" << "same folder";
    QTest::newRow("runtime folder unset, then set") << "unset" << "" << "same folder";
    QTest::newRow("runtime folder /tmp") << "" << "/tmp" << "same folder";
    QTest::newRow("runtime folder a file") << "file" << "file" << "same folder";
    QTest::newRow("runtime folder read-only") << "read-only" << "read-only" << "same folder";
    QTest::newRow("runtime folder missing") << "missing" << "" << "same folder";
    // Other paths to the same history.
    QTest::newRow("through a symlinked folder") << "" << "" << "symlinked folder";
    QTest::newRow("from a folder whose date.txt links to it") << "" << "" << "linked date.txt";
    QTest::newRow("the folder renamed while the first runs") << "" << "" << "renamed folder";
    QTest::newRow("date.txt deleted while the first runs") << "" << "" << "deleted date.txt";
    QTest::newRow("date.txt replaced while the first runs") << "" << "" << "replaced date.txt";
}

// However the second copy is started, it meets the first one's lock, says so
// and ends; the first one's games are all there after it closes.
void ProgramTest::secondCopyMeetsTheLock()
{
    QFETCH(QString, firstRuntime);
    QFETCH(QString, secondRuntime);
    QFETCH(QString, way);
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("Game"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(put(folder + QStringLiteral("/date.txt"), kRecord));
    const QString aFile = dir.filePath(QStringLiteral("a-file"));
    QVERIFY(put(aFile, "x"));
    const QString readOnly = dir.filePath(QStringLiteral("read-only"));
    QVERIFY(QDir().mkdir(readOnly));
    QVERIFY(::chmod(QFile::encodeName(readOnly).constData(), 0500) == 0);
    const auto runtime = [&](const QString& token) {
        if (token == QLatin1String("file"))
            return aFile;
        if (token == QLatin1String("read-only"))
            return readOnly;
        if (token == QLatin1String("missing"))
            return dir.filePath(QStringLiteral("missing"));
        return token;
    };

    Run first(folder, kPlayer, {QStringLiteral("1")}, withRuntime(runtime(firstRuntime)));
    QVERIFY(first.started());
    QVERIFY(first.waitForLine(QStringLiteral("idle")));

    QString secondFolder = folder;
    if (way == QLatin1String("symlinked folder")) {
        secondFolder = dir.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(folder, secondFolder));
    } else if (way == QLatin1String("linked date.txt")) {
        secondFolder = dir.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkdir(secondFolder));
        QVERIFY(QFile::link(folder + QStringLiteral("/date.txt"), secondFolder + QStringLiteral("/date.txt")));
    } else if (way == QLatin1String("renamed folder")) {
        secondFolder = dir.filePath(QStringLiteral("Moved"));
        QVERIFY(QDir().rename(folder, secondFolder));
        folder = secondFolder;
    } else if (way == QLatin1String("deleted date.txt")) {
        QVERIFY(QFile::remove(folder + QStringLiteral("/date.txt")));
    } else if (way == QLatin1String("replaced date.txt")) {
        QVERIFY(put(folder + QStringLiteral("/date.txt.new"), kRecord + kRecord + kRecord));
        QVERIFY(::rename(QFile::encodeName(folder + QStringLiteral("/date.txt.new")).constData(),
                         QFile::encodeName(folder + QStringLiteral("/date.txt")).constData()) == 0);
    }

    Run second(secondFolder, kPlayer, {QStringLiteral("1")}, withRuntime(runtime(secondRuntime)));
    QVERIFY(second.started());
    QVERIFY(second.waitForLine(QStringLiteral("in use")));
    QCOMPARE(second.finish(), 1);
    first.signal(SIGTERM);
    QCOMPARE(first.finish(), 0);
    QCOMPARE(recordsIn(bytesOf(folder + QStringLiteral("/date.txt"))), 2);
    // Nothing was left beside the history, but the other file that took its
    // place, kept whole.
    QStringList left{QStringLiteral("date.txt")};
    if (way == QLatin1String("replaced date.txt"))
        left << QStringLiteral("date.txt.kept-1");
    QCOMPARE(leftIn(folder), left);
}

// The same folder mounted elsewhere: the lock is on the folder itself, so the
// second copy meets it there too. The mount is made in a mount namespace of
// the second copy's own.
void ProgramTest::secondCopyThroughABindMount()
{
    if (::geteuid() != 0)
        QSKIP("needs root, to mount");
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Game"));
    const QString mountPoint = dir.filePath(QStringLiteral("mounted"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(QDir().mkdir(mountPoint));
    QVERIFY(put(folder + QStringLiteral("/date.txt"), kRecord));

    Run first(folder, kPlayer, {QStringLiteral("1")});
    QVERIFY(first.started());
    QVERIFY(first.waitForLine(QStringLiteral("idle")));
    // Nothing may reach the mounts outside: where / is no mount point of its
    // own, or mounting is not allowed, there is nothing to try.
    const QString script = QStringLiteral(
        "mount --make-rprivate / 2>/dev/null || exit 77; mount --bind \"$1\" \"$2\" || exit 77; "
        "cd \"$2\" && exec \"$3\" 1");
    Run second(dir.path(), QStringLiteral("unshare"),
               {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("unchanged"),
                QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), folder, mountPoint, kPlayer});
    QVERIFY(second.started());
    const bool refused = second.waitForLine(QStringLiteral("in use"));
    const int rc = second.finish();
    first.signal(SIGTERM);
    QCOMPARE(first.finish(), 0);
    if (!refused && (rc == 77 || second.errors().contains(QLatin1String("unshare"))))
        QSKIP("no mount namespace with a bind mount can be made here");
    QVERIFY2(refused, qPrintable(second.errors()));
    QCOMPARE(rc, 1);
    QCOMPARE(recordsIn(bytesOf(folder + QStringLiteral("/date.txt"))), 2);
}

void ProgramTest::secondCopyAsAnotherUser_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("rootFirst");   // root plays first and nobody second, or the other way
    QTest::addColumn<bool>("inGroup");     // nobody is in the folder's group
    QTest::addColumn<bool>("lfEnded");     // the history's lines end in LF: the first save rewrites it all
    QTest::addColumn<bool>("nobodysFile"); // date.txt belongs to nobody, not to root

    QTest::newRow("shared folder 2777, root first") << 02777 << true << false << false << false;
    QTest::newRow("shared folder 2777, nobody first") << 02777 << false << false << false << false;
    QTest::newRow("group folder 2775, root first") << 02775 << true << true << false << false;
    QTest::newRow("group folder 2775, nobody first") << 02775 << false << true << false << false;
    QTest::newRow("read-only folder, writable date.txt") << 0555 << false << false << false << false;
    // Nobody may open the file but not the folder, so it locks the file,
    // which its save (in place) keeps; root locks both.
    QTest::newRow("folder that nobody may not open") << 0111 << false << false << false << false;
    // A save that rewrites the file keeps it where nobody meets the lock: a
    // new file renamed over it would not hold it.
    QTest::newRow("folder that nobody may not open, root first") << 0111 << true << false << true << false;
    QTest::newRow("folder that nobody may write but not open, nobody first") << 0333 << false << false << true << true;
    QTest::newRow("folder that nobody may write but not open, root first") << 0333 << true << false << true << true;
}

// Two users on one history: the second copy meets the first one's lock.
void ProgramTest::secondCopyAsAnotherUser()
{
    QFETCH(int, folderMode);
    QFETCH(bool, rootFirst);
    QFETCH(bool, inGroup);
    QFETCH(bool, lfEnded);
    QFETCH(bool, nobodysFile);
    if (::geteuid() != 0)
        QSKIP("needs root, to run the program as another user");

    const int group = 100;
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString folder = dir.filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/date.txt");
    QVERIFY(put(path, lfEnded ? kRecord.chopped(2) + "\n" : kRecord));
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
    if (nobodysFile)
        QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
    QVERIFY(::chown(QFile::encodeName(folder).constData(), 0, group) == 0);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), static_cast<mode_t>(folderMode)) == 0);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), dir.path());
    const QStringList nobody = asNobody(inGroup ? group : -1) << kPlayer << QStringLiteral("1");
    const QStringList root{QStringLiteral("1")};
    const ino_t inode = inodeOf(path);
    Run first(folder, rootFirst ? kPlayer : QStringLiteral("setpriv"), rootFirst ? root : nobody, env);
    QVERIFY(first.started());
    QVERIFY(first.waitForLine(QStringLiteral("idle")));
    Run second(folder, rootFirst ? QStringLiteral("setpriv") : kPlayer, rootFirst ? nobody : root, env);
    QVERIFY(second.started());
    QVERIFY2(second.waitForLine(QStringLiteral("in use")), qPrintable(second.errors()));
    QCOMPARE(second.finish(), 1);
    first.signal(SIGTERM);
    QCOMPARE(first.finish(), 0);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    QCOMPARE(recordsIn(bytesOf(path)), 2);
    QCOMPARE(inodeOf(path), inode);
    QCOMPARE(leftIn(folder), QStringList{QStringLiteral("date.txt")});
}

// A folder the player may write to but not open, with no history in it yet:
// nothing can be locked. The game is played all the same, and the player is
// told once that a second copy would not be noticed.
void ProgramTest::nothingToLockIsTold()
{
    if (::geteuid() != 0)
        QSKIP("needs root, to run the program as another user");
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString folder = dir.filePath(QStringLiteral("drop"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0333) == 0);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), dir.path());
    // Its standard error on standard output, to be read as it comes.
    Run program(folder, QStringLiteral("setpriv"),
                asNobody() << QStringLiteral("sh") << QStringLiteral("-c") << QStringLiteral("exec \"$0\" 2>&1")
                           << kProgram,
                env);
    QVERIFY(program.started());
    QVERIFY(program.waitForLine(QStringLiteral("quimbel: ")));
    program.signal(SIGTERM);
    QCOMPARE(program.finish(), 0);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    const QStringList lines = program.lines();
    QVERIFY2(lines.filter(QRegularExpression(QStringLiteral("^quimbel: "))).value(0).contains(QStringLiteral("ロックできませんでした（アクセスする権限がありません）")),
             qPrintable(lines.join(u'\n')));
    QVERIFY2(lines.contains(QStringLiteral("ロックの場所: ") + folder), qPrintable(lines.join(u'\n')));
    QCOMPARE(lines.filter(QStringLiteral("ロックできませんでした")).size(), 1);
}

void ProgramTest::asAnotherUser_data()
{
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode"); // -1: no date.txt
    QTest::addColumn<int>("games");
    QTest::addColumn<QString>("told"); // what every problem box says; none when empty
    QTest::addColumn<int>("records");  // in date.txt afterwards; -1: its bytes unchanged
    QTest::addColumn<bool>("rootOwns"); // folder and file belong to root, not to the player
    QTest::addColumn<int>("sizeLimit"); // the player's file size limit in bytes; 0: none

    const QString noPermission = QStringLiteral("アクセスする権限がありません");
    QTest::newRow("read-only folder, writable file: saved in place") << 0555 << 0644 << 2 << QString() << 3 << false << 0;
    QTest::newRow("read-only folder and file") << 0555 << 0444 << 1 << noPermission << -1 << false << 0;
    QTest::newRow("read-only file in a writable folder") << 0755 << 0444 << 1 << noPermission << -1 << false << 0;
    QTest::newRow("unreadable file") << 0755 << 0 << 1 << noPermission << -1 << false << 0;
    QTest::newRow("folder takes no file, nothing played: nothing said") << 0555 << -1 << 0 << QString() << -1 << false << 0;
    QTest::newRow("folder takes no file, a game played") << 0555 << -1 << 1 << noPermission << -1 << false << 0;
    // The temporary file can be made but not renamed over another user's.
    QTest::newRow("shared sticky folder, another user's writable file: saved in place")
        << 01777 << 0666 << 2 << QString() << 3 << true << 0;
    // Past the limit a write fails (it must not kill the program) and the
    // old bytes are put back.
    QTest::newRow("read-only folder, file size limit hit while saving in place")
        << 0555 << 0644 << 1 << QStringLiteral("ファイルが大きすぎます") << -1 << false << 60;
}

// Root ignores file modes, so these run as nobody.
void ProgramTest::asAnotherUser()
{
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(int, games);
    QFETCH(QString, told);
    QFETCH(int, records);
    QFETCH(bool, rootOwns);
    QFETCH(int, sizeLimit);
    if (::geteuid() != 0)
        QSKIP("needs root, to run the program as another user");

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("history"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/date.txt");
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const uid_t owner = rootOwns ? 0 : 65534;
    QVERIFY(::chown(QFile::encodeName(folder).constData(), owner, owner) == 0);
    if (fileMode >= 0) {
        QVERIFY(put(path, kRecord));
        QVERIFY(::chown(QFile::encodeName(path).constData(), owner, owner) == 0);
        QVERIFY(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(fileMode)) == 0);
    }
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), static_cast<mode_t>(folderMode)) == 0);
    const QByteArray before = bytesOf(path);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    QStringList command{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                        QStringLiteral("--clear-groups"), QStringLiteral("--")};
    if (sizeLimit > 0)
        command << QStringLiteral("prlimit") << QStringLiteral("--fsize=%1").arg(sizeLimit) << QStringLiteral("--");
    command << kPlayer << QString::number(games) << QStringLiteral("close");
    Run player(folder, QStringLiteral("setpriv"), command, env);
    QVERIFY(player.started());
    QVERIFY(player.waitForLine(QStringLiteral("closed")));
    QCOMPARE(player.finish(), 0);
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);

    const QStringList boxes = player.problemBoxes();
    if (told.isEmpty()) {
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(u'\n')));
    } else {
        QVERIFY(!boxes.isEmpty());
        for (const QString& box : boxes) {
            QVERIFY2(box.contains(told), qPrintable(box));
            QVERIFY2(box.contains(QDir::toNativeSeparators(path)), qPrintable(box));
        }
    }
    if (records < 0)
        QCOMPARE(bytesOf(path), before);
    else
        QCOMPARE(recordsIn(bytesOf(path)), records);
    // Nothing left beside it: no temporary file, no copy.
    QCOMPARE(leftIn(folder), fileMode >= 0 || records >= 0 ? QStringList{QStringLiteral("date.txt")} : QStringList());
}

// A damaged history on a disk too full for the copy of its bytes: never
// replaced, and the player is told why. The disk is a small tmpfs mounted in
// a mount namespace of the player's own.
void ProgramTest::damagedFileOnAFullDisk()
{
    if (::geteuid() != 0)
        QSKIP("needs root, to mount a small disk");
    // A root that is no mount point, or a container without the capability.
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                                                      QStringLiteral("private"), QStringLiteral("true")})
        != 0)
        QSKIP("no mount namespace of its own can be made here");
    QTemporaryDir dir;
    const QString disk = dir.filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkdir(disk));
    QByteArray damaged;
    for (int i = 0; i < 300; ++i)
        damaged += kRecord;
    damaged += QByteArray(30000, 'x') + "\r\n"; // a line the reader can't take
    const QString original = dir.filePath(QStringLiteral("original.txt"));
    QVERIFY(put(original, damaged));

    // Mounts the disk, puts the file on it, plays a game, closes, then copies
    // out what is left, all inside the namespace.
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=48k tmpfs \"$1\" || exit 77; cp \"$2\" \"$1/date.txt\" || exit 78; cd \"$1\"; "
        "\"$3\" 1 close; rc=$?; cp \"$1/date.txt\" \"$2.after\"; ls -A \"$1\" > \"$2.entries\"; exit $rc");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Run player(dir.path(), QStringLiteral("unshare"),
               {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), disk, original, kPlayer},
               env);
    QVERIFY(player.started());
    const bool closed = player.waitForLine(QStringLiteral("closed"));
    const int rc = player.finish();
    if (rc == 77 || rc == 78)
        QSKIP("no tmpfs can be mounted here");
    QVERIFY(closed);
    QCOMPARE(rc, 0);
    QCOMPARE(bytesOf(original + QStringLiteral(".after")), damaged);
    QCOMPARE(bytesOf(original + QStringLiteral(".entries")), QByteArray("date.txt\n"));
    const QStringList boxes = player.problemBoxes();
    QVERIFY(boxes.size() >= 2); // at the start, and at the all clear
    for (const QString& box : boxes) {
        QVERIFY2(box.contains(QStringLiteral("ディスクの空き容量が足りません")), qPrintable(box));
        QVERIFY2(box.contains(disk + QStringLiteral("/date.txt")), qPrintable(box));
    }
}

QTEST_GUILESS_MAIN(ProgramTest)
#include "program_test.moc"
