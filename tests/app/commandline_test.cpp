// SPDX-License-Identifier: GPL-3.0-or-later
#include "appinfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <unistd.h>

namespace {

// The environment with no display of any kind.
QProcessEnvironment withoutADisplay()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// Whether the process catches SIGTERM yet: the program does so from the first
// line of main, and from then on a SIGTERM is a normal close of the window.
bool catchesSigterm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}

struct Ran {
    int status = -1; // -1: crashed or hung
    QByteArray out;
    QByteArray err;
};

// Runs the program in `folder`; with `closeIt`, closes its window as a logout
// does once it listens for that.
Ran run(const QString& folder, const QStringList& arguments, const QProcessEnvironment& env, bool closeIt)
{
    QProcess program;
    program.setWorkingDirectory(folder);
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QUIMBEL_PROGRAM), arguments);
    Ran ran;
    if (!program.waitForStarted(10000))
        return ran;
    if (closeIt) {
        while (program.state() == QProcess::Running && !catchesSigterm(program.processId()))
            QTest::qWait(1);
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    }
    if (!program.waitForFinished(30000)) {
        program.kill();
        program.waitForFinished();
        return ran;
    }
    ran.out = program.readAllStandardOutput();
    ran.err = program.readAllStandardError();
    if (program.exitStatus() == QProcess::NormalExit)
        ran.status = program.exitCode();
    return ran;
}

// The path the help names on its line that ends with `name`.
QString toldPath(const QByteArray& help, const char* name)
{
    for (const QByteArray& line : help.split('\n')) {
        const qsizetype colon = line.indexOf(": ");
        if (colon >= 0 && line.endsWith(name))
            return QString::fromLocal8Bit(line.mid(colon + 2));
    }
    return {};
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
}

} // namespace

// The program's few options, answered as Linux programs do: on the terminal,
// with no display at all, before any window exists. Whatever else it is
// given, the game starts.
class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void answersWithoutADisplay_data();
    void answersWithoutADisplay();
    void ignoresWhatItDoesNotTake_data();
    void ignoresWhatItDoesNotTake();
    void noDisplayIsOneLine_data();
    void noDisplayIsOneLine();
    void menuEntryPlaysInTheDocumentsFolder_data();
    void menuEntryPlaysInTheDocumentsFolder();
};

void CommandLineTest::answersWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("out");

    const QByteArray usage("使い方: ");
    const QByteArray versionLine(QUIMBEL_NAME " " QUIMBEL_VERSION "\n");
    QTest::newRow("--help") << QStringList{"--help"} << usage;
    QTest::newRow("-h") << QStringList{"-h"} << usage;
    QTest::newRow("--version") << QStringList{"--version"} << versionLine;
    QTest::newRow("-v") << QStringList{"-v"} << versionLine;
    QTest::newRow("a value for --version") << QStringList{"--version=2"} << versionLine;
    QTest::newRow("--help among arguments") << QStringList{"date.txt", "--help"} << usage;
    // Qt's own options go on to Qt, whichever way they are written.
    QTest::newRow("Qt's options before --version")
        << QStringList{"-platform", "xcb", "-style=Fusion", "-reverse", "--version"} << versionLine;
}

void CommandLineTest::answersWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, out);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Ran ran = run(dir.path(), arguments, withoutADisplay(), false);
    QCOMPARE(ran.status, 0);
    if (out == "使い方: ") {
        QVERIFY2(ran.out.startsWith(out), ran.out.constData());
        QVERIFY2(ran.out.contains("-h, --help"), ran.out.constData());
        QVERIFY2(ran.out.contains("-v, --version"), ran.out.constData());
        QVERIFY2(ran.out.contains("--in-documents"), ran.out.constData());
        QVERIFY2(ran.out.contains("クリアするたびに保存します"), ran.out.constData());
        QVERIFY2(ran.out.contains("すでに起動しています"), ran.out.constData()); // the second copy's message
        QVERIFY2(!ran.out.contains("platform"), ran.out.constData()); // Qt's options stay Qt's
        // Where the helps are, as the window's F1 finds them: in a build, beside the program.
        for (const char* name : {"help-ja.txt", "help-en.txt"}) {
            const QString path = toldPath(ran.out, name);
            QVERIFY2(QFileInfo(path).isFile(), ran.out.constData());
            if (QFileInfo(path).absolutePath() == QFileInfo(QStringLiteral(QUIMBEL_PROGRAM)).absolutePath())
                QCOMPARE(contents(path), contents(QStringLiteral(QUIMBEL_SOURCE_DIR "/data/") + QLatin1String(name)));
        }
        QVERIFY2(ran.out.contains("English help"), ran.out.constData());
    } else {
        QCOMPARE(ran.out, out);
    }
    QCOMPARE(ran.err, QByteArray());
    // The game never started: it would have written its history.
    QCOMPARE(entries(dir.path()), QStringList());
}

void CommandLineTest::ignoresWhatItDoesNotTake_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("err");

    const QByteArray ignored("quimbel: 次の引数は使いません: ");
    QTest::newRow("an argument") << QStringList{"date.txt"} << ignored + "date.txt\n";
    QTest::newRow("a file dropped on the program") << QStringList{"/tmp/a b.txt"} << ignored + "/tmp/a b.txt\n";
    QTest::newRow("unknown option") << QStringList{"--level=3"} << ignored + "--level\n";
    QTest::newRow("unknown short option") << QStringList{"-x"} << ignored + "-x\n";
    QTest::newRow("several, in one line") << QStringList{"-x", "a", "b"} << ignored + "-x a b\n";
    QTest::newRow("Qt's options only") << QStringList{"-style", "Fusion"} << QByteArray();
}

// Ignored, with at most one line on standard error: the window opens and,
// closed, saves its history where it was started.
void CommandLineTest::ignoresWhatItDoesNotTake()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, err);

    QTemporaryDir dir;
    QProcessEnvironment env = withoutADisplay();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Ran ran = run(dir.path(), arguments, env, true);
    QCOMPARE(ran.status, 0);
    QCOMPARE(ran.out, QByteArray());
    // Qt may add its own warnings; ours is the one line of the program's.
    QByteArray ours;
    for (const QByteArray& line : ran.err.split('\n')) {
        if (line.startsWith("quimbel: "))
            ours += line + '\n';
    }
    QCOMPARE(ours, err);
    QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("date.txt")});
}

void CommandLineTest::noDisplayIsOneLine_data()
{
    QTest::addColumn<QString>("display"); // DISPLAY, or none when empty
    QTest::addColumn<QByteArray>("told");

    QTest::newRow("no display at all") << QString() << QByteArray("DISPLAY: 未設定、WAYLAND_DISPLAY: 未設定");
    QTest::newRow("an X server that is not there")
        << QStringLiteral(":64999") << QByteArray("DISPLAY: :64999、WAYLAND_DISPLAY: 未設定");
}

// Without a display to open, one line that says so and status 1, not Qt's
// abort; nothing is written.
void CommandLineTest::noDisplayIsOneLine()
{
    QFETCH(QString, display);
    QFETCH(QByteArray, told);

    QTemporaryDir dir;
    QProcessEnvironment env = withoutADisplay();
    if (!display.isEmpty())
        env.insert(QStringLiteral("DISPLAY"), display);
    const Ran ran = run(dir.path(), {}, env, false);
    QCOMPARE(ran.status, 1);
    QCOMPARE(ran.out, QByteArray());
    QVERIFY2(ran.err.startsWith("quimbel: ") && ran.err.endsWith("\n") && ran.err.count('\n') == 1,
             ran.err.constData());
    QVERIFY2(ran.err.contains(told), ran.err.constData());
    QCOMPARE(entries(dir.path()), QStringList());
}

void CommandLineTest::menuEntryPlaysInTheDocumentsFolder_data()
{
    QTest::addColumn<QByteArray>("userDirs"); // user-dirs.dirs, none when empty
    QTest::addColumn<QString>("folder");      // where date.txt goes, under the home folder
    QTest::addColumn<bool>("told");

    QTest::newRow("the desktop's documents folder")
        << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/ドキュメント\"\n") << QStringLiteral("ドキュメント/Quimbel") << false;
    QTest::newRow("no documents folder set") << QByteArray() << QStringLiteral("Documents/Quimbel") << false;
    // Where the folder cannot be made, the game plays where it was started.
    QTest::newRow("documents folder is a file")
        << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/a-file\"\n") << QStringLiteral("start") << true;
}

// The menu entry's option: the history goes to its own folder in the
// player's documents folder, made on the first start.
void CommandLineTest::menuEntryPlaysInTheDocumentsFolder()
{
    QFETCH(QByteArray, userDirs);
    QFETCH(QString, folder);
    QFETCH(bool, told);

    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString start = home + QStringLiteral("/start");
    QVERIFY(QDir().mkpath(start));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/.config")));
    QFile file(home + QStringLiteral("/a-file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    if (!userDirs.isEmpty()) {
        QFile dirs(home + QStringLiteral("/.config/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write(userDirs);
    }
    QProcessEnvironment env = withoutADisplay();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    const Ran ran = run(start, {QStringLiteral("--in-documents")}, env, true);
    QCOMPARE(ran.status, 0);
    QVERIFY(QFile::exists(home + u'/' + folder + QStringLiteral("/date.txt")));
    if (folder != QLatin1String("start"))
        QCOMPARE(entries(start), QStringList());
    QCOMPARE(ran.err.contains("quimbel: "), told);
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "commandline_test.moc"
