// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/types.h>

// The program itself, as a player's desktop ends it.
class ProgramTest : public QObject {
    Q_OBJECT
private slots:
    void signalSavesTheHistory_data();
    void signalSavesTheHistory();
};

void ProgramTest::signalSavesTheHistory_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM (shutdown)") << int(SIGTERM);
    QTest::newRow("SIGHUP (logout)") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
}

// A history with bare LF line ends loads fine; the save writes CR LF, which
// shows that the window closed normally and saved before the program ended.
void ProgramTest::signalSavesTheHistory()
{
    QFETCH(int, signal);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("date.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\"2026/1/1\",\"1:00:00\",0,\"0:10:00\",\"0.21\x95\x62\",\"\",\"\"\n");
    file.close();

    QProcess program;
    program.setWorkingDirectory(dir.path());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(QUIMBEL_PROGRAM), {});
    QVERIFY(program.waitForStarted(5000));
    QTest::qWait(1500); // the window is up
    QCOMPARE(program.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(program.processId()), signal);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("\"2026/1/1\",\"1:00:00\",0,\"0:10:00\",\"0.21\x95\x62\",\"\",\"\"\r\n"));
}

QTEST_GUILESS_MAIN(ProgramTest)
#include "program_test.moc"
