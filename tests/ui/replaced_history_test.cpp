// SPDX-License-Identifier: GPL-3.0-or-later
// The window in a real process (the `player` script, see player.cpp) while
// another program puts a file of its own where date.txt was: the next save
// keeps that file whole beside it and says where it went.
#include "files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <unistd.h>

namespace {

QByteArray line(int n)
{
    return QStringLiteral("\"2026/1/%1\",\"1:00:00\",%2,\"0:10:00\",\"0.21秒\",\"\",\"\"\r\n")
        .arg(1 + n % 28)
        .arg(n % 50)
        .toUtf8()
        .replace("秒", "\x95\x62"); // code page 932
}

QByteArray lines(int count, int from = 0)
{
    QByteArray bytes;
    for (int n = from; n < from + count; ++n)
        bytes += line(n);
    return bytes;
}

// Waits for a line of standard output that starts with `prefix`.
bool waitForLine(QProcess& process, const QByteArray& prefix)
{
    for (;;) {
        while (process.canReadLine()) {
            if (process.readLine().startsWith(prefix))
                return true;
        }
        if (process.state() == QProcess::NotRunning || !process.waitForReadyRead(60000))
            return false;
    }
}

} // namespace

class ReplacedHistoryTest : public QObject
{
    Q_OBJECT

private slots:
    void replacedDuringPlay_data()
    {
        QTest::addColumn<bool>("renamed"); // else written over
        QTest::newRow("another file copied in") << true;
        QTest::newRow("the file rewritten by another program") << false;
    }

    void replacedDuringPlay()
    {
        QFETCH(bool, renamed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("date.txt"));
        QVERIFY(put(path, lines(100)));

        QProcess player;
        player.setWorkingDirectory(dir.path());
        player.start(QStringLiteral(QUIMBEL_PLAYER), {QStringLiteral("1"), QStringLiteral("idle")});
        QVERIFY(player.waitForStarted(10000));
        QVERIFY(waitForLine(player, "idle"));
        QCOMPARE(bytesOf(path).count("\r\n"), 101);

        const QByteArray other = lines(300, 1000);
        if (renamed) {
            QVERIFY(put(dir.filePath(QStringLiteral("copy.txt")), other));
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::rename(dir.filePath(QStringLiteral("copy.txt")), path));
        } else {
            QVERIFY(put(path, other));
        }
        // A shutdown: the close saves, and what it has to say goes to
        // standard error.
        ::kill(static_cast<pid_t>(player.processId()), SIGTERM);
        QVERIFY(player.waitForFinished(30000));
        QCOMPARE(player.exitCode(), 0);

        const QString kept = path + QStringLiteral(".kept-1");
        QCOMPARE(bytesOf(kept), other);
        const QByteArray saved = bytesOf(path);
        QCOMPARE(saved.count("\r\n"), 101);
        QVERIFY(saved.startsWith(lines(100)));
        const QString told = QString::fromLocal8Bit(player.readAllStandardError());
        QVERIFY2(told.contains(QDir::toNativeSeparators(kept)), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("置き換えられた")), qPrintable(told));
    }
};

QTEST_GUILESS_MAIN(ReplacedHistoryTest)
#include "replaced_history_test.moc"
