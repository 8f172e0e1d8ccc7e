// SPDX-License-Identifier: GPL-3.0-or-later
#include "appinfo.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The program's few options, answered as Linux programs do: on the terminal,
// with no display at all, before any window exists.
class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void answersWithoutADisplay_data();
    void answersWithoutADisplay();
};

void CommandLineTest::answersWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    const QByteArray usage("Usage: ");
    const QByteArray versionLine(QUIMBEL_NAME " " QUIMBEL_VERSION "\n");
    const QByteArray tryHelp("Try 'quimbel --help' for more information.\n");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QByteArray();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QByteArray();
    QTest::newRow("--version") << QStringList{"--version"} << 0 << versionLine << QByteArray();
    QTest::newRow("-v") << QStringList{"-v"} << 0 << versionLine << QByteArray();
    // Qt's own options go on to Qt, whichever way they are written.
    QTest::newRow("Qt's options before --version")
        << QStringList{"-platform", "xcb", "-style=Fusion", "-reverse", "--version"} << 0
        << versionLine << QByteArray();
    QTest::newRow("unknown option") << QStringList{"--level=3"} << 2 << QByteArray()
                                    << QByteArray("quimbel: Unknown option 'level'.\n") + tryHelp;
    QTest::newRow("unknown short option") << QStringList{"-x"} << 2 << QByteArray()
                                          << QByteArray("quimbel: Unknown option 'x'.\n") + tryHelp;
    QTest::newRow("an argument") << QStringList{"date.txt"} << 2 << QByteArray()
                                 << QByteArray("quimbel: takes no arguments, not 'date.txt'\n") + tryHelp;
    QTest::newRow("a value for --version") << QStringList{"--version=2"} << 2 << QByteArray()
                                           << QByteArray("quimbel: Unexpected value after '--version'.\n") + tryHelp;
}

void CommandLineTest::answersWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess program;
    program.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QUIMBEL_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(30000));
    const QByteArray stdOut = program.readAllStandardOutput();
    const QByteArray stdErr = program.readAllStandardError();
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), status);
    if (out == "Usage: ") {
        QVERIFY2(stdOut.startsWith(out), stdOut.constData());
        QVERIFY2(stdOut.contains("-h, --help"), stdOut.constData());
        QVERIFY2(stdOut.contains("-v, --version"), stdOut.constData());
        QVERIFY2(!stdOut.contains("platform"), stdOut.constData()); // Qt's options stay Qt's
    } else {
        QCOMPARE(stdOut, out);
    }
    QCOMPARE(stdErr, err);
    // The game never started: it would have written its history.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "commandline_test.moc"
