// SPDX-License-Identifier: GPL-3.0-or-later
#include "form1.h"
#include "windowdriver.h"

#include <sndfile.h>

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/types.h>

#include <vector>

namespace {

// What a program prints, or nothing when it fails.
QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput().trimmed();
}

bool clickAt(const QByteArray& window, QPoint at)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), {"mousemove", "--window", QString::fromLatin1(window), QString::number(at.x()),
                                        QString::number(at.y()), "click", "1"});
    return p.waitForFinished(10000) && p.exitCode() == 0;
}

// Where a control of the window is clicked, in the window's own coordinates.
QPoint centreOf(const Form1& w, const QWidget* control)
{
    return control->mapTo(&w, control->rect().center());
}

QPoint indicatorOf(const Form1& w, const QCheckBox* box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    return box->mapTo(&w, indicator.center());
}

} // namespace

// The program itself, as a player's desktop ends it while a miss sound plays.
class ProgramSoundTest : public QObject {
    Q_OBJECT
private slots:
    void shutdownDuringAMissSoundEndsItAndSaves();
};

// A history with bare LF line ends loads fine; the save writes CR LF, which
// shows that the window closed normally and saved before the program ended.
void ProgramSoundTest::shutdownDuringAMissSoundEndsItAndSaves()
{
    QTemporaryDir dir;
    QFile history(dir.filePath(QStringLiteral("date.txt")));
    QVERIFY(history.open(QIODevice::WriteOnly));
    history.write("\"2026/1/1\",\"1:00:00\",0,\"0:10:00\",\"0.21\x95\x62\",\"\",\"\"\n");
    history.close();
    {
        // Ten seconds of a low hum as no.wav, in the folder the program runs in.
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(QFile::encodeName(dir.filePath(QStringLiteral("no.wav"))).constData(), SFM_WRITE, &info);
        QVERIFY(file);
        const std::vector<short> samples(80000, 300);
        QCOMPARE(sf_writef_short(file, samples.data(), 80000), sf_count_t{80000});
        QCOMPARE(sf_close(file), 0);
    }

    // The same window, never shown, tells where the program's controls are.
    QPoint start, sound, board;
    {
        const QTemporaryDir empty;
        const QString here = QDir::currentPath();
        QDir::setCurrent(empty.path());
        const Form1 w;
        QDir::setCurrent(here);
        start = centreOf(w, drive(w).cmd_start());
        sound = indicatorOf(w, drive(w).chk2_sound());
        board = centreOf(w, drive(w).Command1(0));
    }

    QProcess program;
    program.setWorkingDirectory(dir.path());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(QUIMBEL_PROGRAM), {});
    QVERIFY(program.waitForStarted(5000));
    const QString pid = QString::number(program.processId());
    QByteArray window;
    QTRY_VERIFY_WITH_TIMEOUT(!(window = run("xdotool", {"search", "--onlyvisible", "--pid", pid})).isEmpty(), 10000);
    window = window.split('\n').first();

    // The sound on, START, and a press during the countdown: every button
    // shows 3 while 1 is wanted, so it is a miss, and no.wav starts.
    QVERIFY(clickAt(window, sound));
    QVERIFY(clickAt(window, start));
    QVERIFY(clickAt(window, board));
    QTRY_VERIFY_WITH_TIMEOUT(!run("pactl", {"list", "short", "sink-inputs"}).isEmpty(), 10000);

    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    // The goal is 2 s (the figure is printed); the test only asks for an end
    // well before the 10 s sound could have ended by itself, since a loaded
    // machine or a sanitizer's exit may take longer than the goal.
    const bool ended = program.waitForFinished(8000);
    const qint64 ms = sinceSignal.elapsed();
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    qInfo("SIGTERM during a 10 s miss sound: the program ended %lld ms later", ms);
    QVERIFY2(ended, "still running 8 s after the signal");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(history.open(QIODevice::ReadOnly));
    QCOMPARE(history.readAll(), QByteArray("\"2026/1/1\",\"1:00:00\",0,\"0:10:00\",\"0.21\x95\x62\",\"\",\"\"\r\n"));
}

QTEST_MAIN(ProgramSoundTest)
#include "program_sound_test.moc"
