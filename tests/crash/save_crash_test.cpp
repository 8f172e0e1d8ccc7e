// SPDX-License-Identifier: GPL-3.0-or-later
#include "histories.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>

#include <sys/types.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// A save killed at any moment leaves date.txt either as it was or as the
// save meant it to be, whole, never anything in between.
class SaveCrashTest : public QObject {
    Q_OBJECT
private slots:
    void killedDuringSave();
};

void SaveCrashTest::killedDuringSave()
{
    constexpr int kRecords = 20000;
    const QByteArray versions[2] = {HistoryFile::encode(history(kRecords, 0)), HistoryFile::encode(history(kRecords, 1))};
    QVERIFY(versions[0] != versions[1]);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("date.txt"));
    QFile seed(path);
    QVERIFY(seed.open(QIODevice::WriteOnly));
    seed.write(versions[1]);
    seed.close();

    const int rounds = qEnvironmentVariableIntValue("QUIMBEL_CRASH_ROUNDS") > 0
        ? qEnvironmentVariableIntValue("QUIMBEL_CRASH_ROUNDS")
        : 60;
    int seenNew = 0;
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
        const QByteArray now = readAll(path);
        QVERIFY2(now == versions[0] || now == versions[1],
                 qPrintable(QStringLiteral("round %1: %2 bytes, neither version").arg(round).arg(now.size())));
        seenNew += now == versions[0];
    }
    QVERIFY(seenNew > 0); // both versions seen: the kills land at many points
    QVERIFY(seenNew < rounds);
}

QTEST_GUILESS_MAIN(SaveCrashTest)
#include "save_crash_test.moc"
