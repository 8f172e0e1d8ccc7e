// SPDX-License-Identifier: GPL-3.0-or-later
#include "files.h"
#include "histories.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>

#include <sys/types.h>
#include <unistd.h>

// A save killed at any moment leaves date.txt either as it was or as the
// save meant it to be, whole, never anything in between; where it is written
// over itself, the old bytes are whole in a copy beside it until it is done.
class SaveCrashTest : public QObject {
    Q_OBJECT
private slots:
    void killedDuringSave_data();
    void killedDuringSave();
    void killedDuringGames();
    void killedWhileTheDiskIsSlow_data();
    void killedWhileTheDiskIsSlow();
    void pressesKilledDuringSave();
    void pressesKilledDuringGames();
    void pressesKilledWhileTheDiskIsSlow();
};

namespace {

int roundsOr(int rounds)
{
    const int asked = qEnvironmentVariableIntValue("QUIMBEL_CRASH_ROUNDS");
    return asked > 0 ? asked : rounds;
}

// Starts presses_child, waits until it is ready, lets it save `saves` times
// and then for up to `spread` times as long as one save took, and kills it.
void killPressesChild(const QStringList& args, int saves, int spread)
{
    QProcess child;
    child.start(QStringLiteral(QUIMBEL_PRESSES_CHILD), args);
    QVERIFY(child.waitForStarted(5000));
    QElapsedTimer save;
    for (int seen = -1; seen < saves; ++seen) {
        save.start();
        while (!child.canReadLine())
            QVERIFY(child.waitForReadyRead(30000));
        const QByteArray line = child.readLine();
        QVERIFY2(line.startsWith("ready") || line.startsWith("saved"), line.constData());
    }
    const qint64 saveMs = std::max<qint64>(save.elapsed(), 1);
    QTest::qSleep(static_cast<int>(QRandomGenerator::global()->bounded(saveMs * spread + 1)));
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(5000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
}

// Runs the program under strace, which holds `heldCall` back once the
// program enters it (a slow disk), and kills the program there. Where strace
// can't be had, says why in `skip`.
void holdAndKill(const QStringList& program, const QString& heldCall, QString& skip)
{
    QProcess tracer;
    tracer.setProcessChannelMode(QProcess::MergedChannels);
    tracer.start(QStringLiteral("strace"), QStringList{QStringLiteral("-f"), QStringLiteral("-e"),
                                                        QStringLiteral("trace=") + heldCall, QStringLiteral("-e"),
                                                        QStringLiteral("inject=%1:delay_enter=60000000").arg(heldCall)}
                                               + program);
    if (!tracer.waitForStarted(5000)) {
        skip = QStringLiteral("no strace here");
        return;
    }
    const QByteArray entered = heldCall.toLatin1() + '(';
    QByteArray said;
    while (!said.contains(entered) && tracer.state() == QProcess::Running) {
        tracer.waitForReadyRead(30000);
        said += tracer.readAll();
    }
    if (said.startsWith("strace:")) {
        skip = QStringLiteral("strace cannot trace here: ") + QString::fromLocal8Bit(said);
        return;
    }
    QVERIFY2(said.contains(entered), said.constData()); // else the save took another way
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(tracer.processId()));
    QVERIFY(children.open(QIODevice::ReadOnly));
    const pid_t saver = static_cast<pid_t>(children.readAll().trimmed().toLong());
    QVERIFY(saver > 0);
    QCOMPARE(::kill(saver, SIGKILL), 0);
    // strace would sit out its delay: it goes too, and the killed saver with it.
    tracer.kill();
    QVERIFY(tracer.waitForFinished(30000));
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(saver)), 30000);
}

} // namespace

// date.presses rewritten whole and killed at any moment: either version,
// whole.
void SaveCrashTest::pressesKilledDuringSave()
{
    constexpr int kGames = 5000; // about 1.3 MB, a save long enough to land in
    const QByteArray versions[2] = {pressesOf(history(kGames, 0)), pressesOf(history(kGames, 1))};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("date.presses"));
    QVERIFY(put(path, versions[1]));
    const int rounds = roundsOr(16);
    int seenNew = 0;
    for (int round = 0; round < rounds; ++round) {
        // After one save or two, in turn, so that the version the kill leaves
        // differs from round to round however long saves take here.
        killPressesChild({path, QStringLiteral("alternate"), QString::number(kGames)}, 1 + round % 2, 3);
        if (QTest::currentTestFailed())
            return;
        const QByteArray now = bytesOf(path);
        QVERIFY2(now == versions[0] || now == versions[1],
                 qPrintable(QStringLiteral("round %1: %2 bytes, neither version").arg(round).arg(now.size())));
        seenNew += now == versions[0];
    }
    QVERIFY(seenNew > 0 && seenNew < rounds);
}

// Games added one after another, each before its box and again after it,
// killed at any moment: every older entry stays whole, and what follows
// reads soundly.
void SaveCrashTest::pressesKilledDuringGames()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("date.presses"));
    QByteArray before = pressesOf(history(5000, 0));
    QVERIFY(put(path, before));
    const int rounds = roundsOr(12);
    for (int round = 0; round < rounds; ++round) {
        killPressesChild({path, QStringLiteral("games")},
                         static_cast<int>(QRandomGenerator::global()->bounded(4)), 2);
        if (QTest::currentTestFailed())
            return;
        const QByteArray now = bytesOf(path);
        QVERIFY2(now.startsWith(before), qPrintable(QStringLiteral("round %1: older games lost").arg(round)));
        const PressesReport read = decodePresses(now, {});
        QCOMPARE(read.damaged, 0);
        QVERIFY(!read.foreign);
        before = now;
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("date.presses")});
}

void SaveCrashTest::killedDuringSave_data()
{
    QTest::addColumn<bool>("linked");
    QTest::newRow("a new file renamed over the old") << false;
    QTest::newRow("in place, the file having a second link") << true;
}

void SaveCrashTest::killedDuringSave()
{
    QFETCH(bool, linked);
    constexpr int kRecords = 20000;
    const QByteArray versions[2] = {HistoryFile::encode(history(kRecords, 0)), HistoryFile::encode(history(kRecords, 1))};
    QVERIFY(versions[0] != versions[1]);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("date.txt"));
    QFile seed(path);
    QVERIFY(seed.open(QIODevice::WriteOnly));
    seed.write(versions[1]);
    seed.close();
    if (linked)
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath(QStringLiteral("b.txt"))).constData()), 0);

    const int rounds = qEnvironmentVariableIntValue("QUIMBEL_CRASH_ROUNDS") > 0
        ? qEnvironmentVariableIntValue("QUIMBEL_CRASH_ROUNDS")
        : 60;
    int seenNew = 0;
    int cutShort = 0;
    for (int round = 0; round < rounds; ++round) {
        QProcess child;
        child.start(QStringLiteral(QUIMBEL_SAVE_CHILD), {path, QString::number(kRecords)});
        QVERIFY(child.waitForStarted(5000));
        QVERIFY(child.waitForReadyRead(10000));
        QVERIFY(child.readLine().startsWith("ready"));
        // Time one whole save, then kill somewhere inside one of those that follow.
        QElapsedTimer save;
        save.start();
        while (!child.canReadLine())
            QVERIFY(child.waitForReadyRead(30000));
        const qint64 saveMs = std::max<qint64>(save.elapsed(), 1);
        QTest::qSleep(static_cast<int>(QRandomGenerator::global()->bounded(saveMs * 3)));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(5000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QByteArray now = bytesOf(path);
        if (linked && now != versions[0] && now != versions[1]) {
            // Cut short over itself: the copy holds what was there.
            const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("date.txt.kept-?")});
            QVERIFY2(kept.size() == 1, qPrintable(kept.join(u' ')));
            const QByteArray copy = bytesOf(dir.filePath(kept.first()));
            QVERIFY2(copy == versions[0] || copy == versions[1], qPrintable(QStringLiteral("round %1").arg(round)));
            ++cutShort;
            // The next round starts from a whole file.
            QFile whole(path);
            QVERIFY(whole.open(QIODevice::WriteOnly | QIODevice::Truncate));
            whole.write(copy);
            whole.close();
            QVERIFY(QFile::remove(dir.filePath(kept.first())));
            continue;
        }
        QVERIFY2(now == versions[0] || now == versions[1],
                 qPrintable(QStringLiteral("round %1: %2 bytes, neither version").arg(round).arg(now.size())));
        seenNew += now == versions[0];
        // A copy of a save that had ended is gone; one of a save killed
        // before it wrote over the file holds a whole version.
        for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("date.txt.kept-?")})) {
            const QByteArray copy = bytesOf(dir.filePath(name));
            QVERIFY(copy == versions[0] || copy == versions[1]);
            QVERIFY(QFile::remove(dir.filePath(name)));
        }
        if (linked)
            QCOMPARE(bytesOf(dir.filePath(QStringLiteral("b.txt"))), now);
    }
    qInfo("%d of %d kills cut an in-place save short", cutShort, rounds);
    QVERIFY(seenNew > 0); // both versions seen: the kills land at many points
    QVERIFY(seenNew + cutShort < rounds);
}

// Games added one after another, each written at the end of the file, killed
// at any moment: every old record stays, and what follows is whole lines.
void SaveCrashTest::killedDuringGames()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("date.txt"));
    QByteArray before = HistoryFile::encode(history(20000, 0));
    QFile seed(path);
    QVERIFY(seed.open(QIODevice::WriteOnly));
    seed.write(before);
    seed.close();

    const int rounds = qEnvironmentVariableIntValue("QUIMBEL_CRASH_ROUNDS") > 0
        ? qEnvironmentVariableIntValue("QUIMBEL_CRASH_ROUNDS")
        : 30;
    for (int round = 0; round < rounds; ++round) {
        QProcess child;
        child.start(QStringLiteral(QUIMBEL_SAVER_CHILD), {path, QStringLiteral("adds")});
        QVERIFY(child.waitForStarted(5000));
        // Killed after a few saves, or during the first.
        const int saves = static_cast<int>(QRandomGenerator::global()->bounded(4));
        for (int seen = -1; seen < saves;) {
            while (!child.canReadLine())
                QVERIFY(child.waitForReadyRead(30000));
            const QByteArray line = child.readLine();
            QVERIFY2(line.startsWith("loaded") || line.startsWith("saved"), line.constData());
            ++seen;
        }
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(5000));
        const QByteArray now = bytesOf(path);
        QVERIFY2(now.startsWith(before), qPrintable(QStringLiteral("round %1: old records lost").arg(round)));
        const auto read = HistoryFile::read(path, {});
        QCOMPARE(read.unreadableLines, 0);
        QVERIFY(read.keptCopy.isEmpty());
        before = now;
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("date.txt")});
}

void SaveCrashTest::killedWhileTheDiskIsSlow_data()
{
    QTest::addColumn<QString>("command"); // for saver_child
    QTest::addColumn<QString>("heldCall");
    QTest::addColumn<bool>("linked");
    // Between the write of the new bytes over the old ones and the cut to
    // their length: the file is left spliced.
    QTest::newRow("in place beside a second link, before the cut") << "drop" << "ftruncate" << true;
    QTest::newRow("a game added, before the flush") << "add" << "fsync" << false;
}

// A disk slow enough for a kill to land inside a save: strace holds one of
// its calls back. No old record is lost: a game is added whole, and a file
// rewritten over itself has its old bytes whole in the copy beside it.
void SaveCrashTest::killedWhileTheDiskIsSlow()
{
    QFETCH(QString, command);
    QFETCH(QString, heldCall);
    QFETCH(bool, linked);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("date.txt"));
    const QByteArray old = HistoryFile::encode(history(20000, 0));
    QFile seed(path);
    QVERIFY(seed.open(QIODevice::WriteOnly));
    seed.write(old);
    seed.close();
    // A second link: the save can only be made in place.
    const QString link = dir.filePath(QStringLiteral("b.txt"));
    if (linked)
        QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);

    QString skip;
    holdAndKill({QStringLiteral(QUIMBEL_SAVER_CHILD), path, command}, heldCall, skip);
    if (!skip.isEmpty())
        QSKIP(qPrintable(skip));
    if (QTest::currentTestFailed())
        return;

    const QByteArray now = bytesOf(path);
    if (linked) {
        QVERIFY(now != old); // cut short: the new bytes over the old ones, not yet cut
        QCOMPARE(now.size(), old.size());
        QCOMPARE(bytesOf(link), now);
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("date.txt.kept-*")}), QStringList{QStringLiteral("date.txt.kept-1")});
        QCOMPARE(bytesOf(path + QStringLiteral(".kept-1")), old);
    } else {
        QVERIFY(now.startsWith(old));
        const auto read = HistoryFile::read(path, {});
        QCOMPARE(read.records, 20001);
        QCOMPARE(read.unreadableLines, 0);
        QVERIFY(read.keptCopy.isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("date.txt")});
    }
}

// A game's presses added, the disk holding the flush back, killed there:
// the older games stay whole, the new one whole after them.
void SaveCrashTest::pressesKilledWhileTheDiskIsSlow()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("date.presses"));
    const QByteArray old = pressesOf(history(5000, 0));
    QVERIFY(put(path, old));
    QString skip;
    holdAndKill({QStringLiteral(QUIMBEL_PRESSES_CHILD), path, QStringLiteral("games")}, QStringLiteral("fsync"), skip);
    if (!skip.isEmpty())
        QSKIP(qPrintable(skip));
    if (QTest::currentTestFailed())
        return;
    const QByteArray now = bytesOf(path);
    QVERIFY(now.startsWith(old));
    const PressesReport read = decodePresses(now, {});
    QCOMPARE(read.read, 5001);
    QCOMPARE(read.damaged, 0);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("date.presses")});
}

QTEST_GUILESS_MAIN(SaveCrashTest)
#include "save_crash_test.moc"
