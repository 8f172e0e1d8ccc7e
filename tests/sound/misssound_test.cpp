// SPDX-License-Identifier: GPL-3.0-or-later
#include "misssound.h"

#include <pulse/simple.h>
#include <sndfile.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Writes `seconds` of a quiet tone in the given libsndfile format.
bool writeSound(const QString& path, int rate, int channels, int format, double seconds)
{
    // libsndfile needs the rate, channel count and format filled in before it opens a file for
    // writing; the other fields start at zero.
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    // A frame holds one sample per channel, so 96000 Hz with 6 channels for 0.3 s gives 28800
    // frames and 172800 samples. Rounding keeps a product that lands just under a whole number
    // from losing a frame.
    const auto frames = static_cast<sf_count_t>(std::lround(rate * seconds));
    std::vector<short> samples(static_cast<std::size_t>(frames * channels));
    // The peak of 500 is about 1.5 % of the 16-bit range. The phase advances per sample, not per
    // frame, so the channels of one frame hold neighbouring points of the sine.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<short>(std::lround(500 * std::sin(0.05 * double(i))));
    const bool ok = sf_writef_short(file, samples.data(), frames) == frames;
    // sf_close() stands left of the && so that the handle is released even after a short write.
    return sf_close(file) == 0 && ok;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // An empty array gives 0 == 0 and still leaves a file of length zero behind, which the "empty"
    // row of unplayableFilePlaysDefaultSound() needs. The destructor of QFile flushes and closes.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool makeFile(const QString& path)
{
    return writeBytes(path, "x");
}

// The streams playing on the server, as pactl lists them.
QByteArray sinkInputs()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
    if (!pactl.waitForFinished() || pactl.exitCode() != 0)
        return QByteArrayLiteral("pactl failed");
    return pactl.readAllStandardOutput().trimmed();
}

// Whether a sound server answers where this process would connect.
bool serverReachable()
{
    const pa_sample_spec format{PA_SAMPLE_S16NE, 44100, 1};
    // The null server and device let the client library choose, so PULSE_SERVER is honoured here
    // as well. The call returns once the stream is connected, or null when it cannot be.
    pa_simple* stream = pa_simple_new(nullptr, "Quimbel test", PA_STREAM_PLAYBACK, nullptr, "probe", &format,
                                      nullptr, nullptr, nullptr);
    if (!stream)
        return false;
    pa_simple_free(stream);
    return true;
}

// Since play() blocks, the time it holds the caller stands in for the length of what was heard. It
// also includes finding the file and opening the stream, hence the wide upper bounds in the tests.
qint64 msToPlay(const QString& name)
{
    QElapsedTimer clock;
    clock.start();
    MissSound::play(name);
    return clock.elapsed();
}

// libsndfile describes a format as a container combined with a sample encoding.
constexpr int wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int vorbis = SF_FORMAT_OGG | SF_FORMAT_VORBIS;

// A WAV file whose header is sound but which holds no samples.
const QByteArray emptyWav("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0"
                          "data\0\0\0\0",
                          44);

// Sets an environment variable (or unsets it, for a null value) until the
// end of the scope.
class ScopedEnv {
public:
    // The members are initialised in the order of their declaration, so the old state is read
    // before set() overwrites it. Null and empty differ: QByteArray() unsets the variable,
    // QByteArray("") sets it to an empty string.
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        set(value.isNull(), value);
    }
    // m_had tells a variable that was unset from one that was set but empty. Objects for the same
    // variable may nest if they end in reverse order, since the inner one saves and puts back the
    // value of the outer one.
    ~ScopedEnv() { set(!m_had, m_old); }
    // A copy would restore the variable a second time, perhaps in the middle of another scope.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Const because it changes the environment of the process and no member.
    void set(bool unset, const QByteArray& value) const
    {
        if (unset)
            qunsetenv(m_name);
        else
            qputenv(m_name, value);
    }
    // The pointer is kept, not the text, so the name must outlive the object; a string literal
    // does.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

class MissSoundTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void locateFindsFirstDirectoryHoldingAFile_data();
    void locateFindsFirstDirectoryHoldingAFile();
    void locateRejectsAnythingButABareName_data();
    void locateRejectsAnythingButABareName();
    void locatePrefersCurrentDirectoryToProgramDirectory();
    void searchOrderIsCurrentProgramData();

    void playBlocksForTheLengthOfTheSound_data();
    void playBlocksForTheLengthOfTheSound();
    void longSoundIsCutAtThreeSeconds_data();
    void longSoundIsCutAtThreeSeconds();
    void playNoticesAChangedFile();
    void playHandlesNoEventsMeanwhile();
    void unplayableFilePlaysDefaultSound_data();
    void unplayableFilePlaysDefaultSound();
    void nameNotFoundPlaysDefaultSound_data();
    void nameNotFoundPlaysDefaultSound();
    void builtInDefaultSoundBlocks();
    void withoutServerPlayReturnsAtOnce();

    void dataDirsFollowXdg_data();
    void dataDirsFollowXdg();
    void desktopSoundsInOrder_data();
    void desktopSoundsInOrder();
    void defaultSoundIsTheDesktopSound_data();
    void defaultSoundIsTheDesktopSound();
    void defaultSoundIsTheSystemBell();

private:
    // Rows name files in the per-test directory as "@name", since it does
    // not exist yet when the rows are made.
    QString inWork(const QString& name) const
    {
        // "@no.wav" becomes the absolute path of no.wav in the per-test directory; names without
        // the '@' pass through unchanged.
        return name.startsWith(u'@') ? work->filePath(name.mid(1)) : name;
    }

    // The test runs beside a sound server unless told there is none.
    bool withServer = qEnvironmentVariableIsEmpty("QUIMBEL_TEST_NO_SERVER");
    // Taken when the object is built, before any test changes directory, so that cleanup() has a
    // lasting place to return to.
    QString startDir = QDir::currentPath();
    std::unique_ptr<QTemporaryDir> work;
    // The desktop's sounds come from the per-test directory only: its
    // "home" and "share" folders, empty unless a test fills them.
    std::unique_ptr<ScopedEnv> dataHome;
    // Held by pointer because these settings must last from init() to cleanup(), which no single
    // C++ scope spans.
    std::unique_ptr<ScopedEnv> dataDirs;
    // How often play() has called the hook that init() installs.
    int defaultSounds = 0;
};

void MissSoundTest::initTestCase()
{
    // Checked in both directions: a missing server fails the run, and so does one that answers
    // although the environment says there is none. A failure here keeps Qt Test from running the
    // test functions.
    QCOMPARE(serverReachable(), withServer);
    if (withServer) {
        // The first stream on a fresh server pays for waking the sink up.
        QTemporaryDir dir;
        QVERIFY(writeSound(dir.filePath("warm.wav"), 44100, 1, wav16, 0.1));
        // play() takes a bare name, so the file has to lie in a directory it searches; the current
        // one is the first of these.
        QVERIFY(QDir::setCurrent(dir.path()));
        MissSound::play("warm.wav");
        // Leave the directory before the destructor of dir deletes it.
        QVERIFY(QDir::setCurrent(startDir));
    }
}

void MissSoundTest::init()
{
    // Comes first, as the current directory and both variables below are derived from its path.
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
    QVERIFY(QDir::setCurrent(work->path()));
    dataHome = std::make_unique<ScopedEnv>("XDG_DATA_HOME", QFile::encodeName(work->filePath("home")));
    dataDirs = std::make_unique<ScopedEnv>("XDG_DATA_DIRS", QFile::encodeName(work->filePath("share")));
    defaultSounds = 0;
    // The hook takes the place of the built-in default sound, so a test can count fallbacks
    // without hearing them. It captures this, and cleanup() removes it again.
    MissSound::setDefaultSound([this] { ++defaultSounds; });
}

void MissSoundTest::cleanup()
{
    // An empty function brings back the built-in default sound.
    MissSound::setDefaultSound({});
    dataDirs.reset();
    dataHome.reset();
    // Step out before work is reset, which deletes the directory the process is standing in.
    QDir::setCurrent(startDir);
    work.reset();
}

void MissSoundTest::locateFindsFirstDirectoryHoldingAFile_data()
{
    // One character per search directory, first to last:
    // '-' nothing there, 'f' a file named no.wav, 'd' a directory named no.wav.
    QTest::addColumn<QString>("entries");
    QTest::addColumn<int>("expected"); // index of the directory found, -1 none

    QTest::newRow("nowhere") << "---" << -1;
    QTest::newRow("first only") << "f--" << 0;
    QTest::newRow("second only") << "-f-" << 1;
    QTest::newRow("third only") << "--f" << 2;
    QTest::newRow("first and third") << "f-f" << 0;
    QTest::newRow("second and third") << "-ff" << 1;
    QTest::newRow("all three") << "fff" << 0;
    // The directory named no.wav in place 0 does not count as a hit and does not end the search,
    // so the file in place 2 is found.
    QTest::newRow("directory is skipped") << "d-f" << 2;
    QTest::newRow("directories only") << "ddd" << -1;
}

void MissSoundTest::locateFindsFirstDirectoryHoldingAFile()
{
    QFETCH(QString, entries);
    QFETCH(int, expected);

    QStringList dirs;
    for (int i = 0; i < entries.size(); ++i) {
        const QString dir = work->filePath(QString::number(i));
        // The directory is made for '-' too, so "nothing there" means an empty directory, not a
        // missing one.
        QVERIFY(QDir().mkpath(dir));
        dirs << dir;
        if (entries[i] == u'f')
            QVERIFY(makeFile(dir + "/no.wav"));
        else if (entries[i] == u'd')
            QVERIFY(QDir().mkpath(dir + "/no.wav"));
    }
    const QString want = expected < 0 ? QString() : dirs[expected] + "/no.wav";
    QCOMPARE(MissSound::locateIn("no.wav", dirs), want);
}

void MissSoundTest::locateRejectsAnythingButABareName_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("parent") << "../no.wav";
    QTest::newRow("subdirectory") << "sub/no.wav";
    // On Linux a backslash is an ordinary character in a file name, and the test creates a file
    // with exactly this name. It is refused all the same.
    QTest::newRow("backslash") << "sub\\no.wav";
    QTest::newRow("absolute") << "/etc/passwd";
    QTest::newRow("absolute in reach") << "@no.wav";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("empty") << "";
    // Handed on as a C string, this name would end at the zero character and open no.wav.
    QTest::newRow("nul") << QStringLiteral("no.wav") + QChar(0) + QStringLiteral("x");
}

void MissSoundTest::locateRejectsAnythingButABareName()
{
    QFETCH(QString, name);
    name = inWork(name);

    // Every name above would reach an existing file if it were taken as a path.
    QVERIFY(QDir().mkpath("sub"));
    QVERIFY(makeFile("no.wav"));
    QVERIFY(makeFile("sub/no.wav"));
    QVERIFY(makeFile("sub\\no.wav"));
    // With "sub" in the list, "../no.wav" would lead from there to the copy in the per-test
    // directory, while "sub/no.wav" would be reached from the directory itself.
    const QStringList dirs{work->filePath("sub"), work->path()};

    QCOMPARE(MissSound::locateIn(name, dirs), QString());
    // locate() brings its own search list, which starts with the current directory, here the
    // per-test one.
    QCOMPARE(MissSound::locate(name), QString());
}

void MissSoundTest::locatePrefersCurrentDirectoryToProgramDirectory()
{
    // The program directory is shared between runs, so the process id keeps tests running side by
    // side from touching each other's file.
    const QString name = QStringLiteral("quimbel-locate-%1.wav").arg(QCoreApplication::applicationPid());
    const QString inProgramDir = QCoreApplication::applicationDirPath() + '/' + name;
    QVERIFY(makeFile(inProgramDir));
    // QVERIFY and QCOMPARE return from the function when they fail, so the removal hangs on the
    // scope and not on reaching the last line.
    const auto removeLater = qScopeGuard([&] { QFile::remove(inProgramDir); });

    QCOMPARE(MissSound::locate(name), inProgramDir);
    QVERIFY(makeFile(name));
    // The copy in the program directory still exists here, so this shows precedence and not mere
    // presence.
    QCOMPARE(MissSound::locate(name), work->filePath(name));
}

void MissSoundTest::searchOrderIsCurrentProgramData()
{
    const QStringList expected{QDir::currentPath(), QCoreApplication::applicationDirPath(),
                               QStringLiteral(QUIMBEL_DATADIR)};
    QCOMPARE(MissSound::searchDirs(), expected);
}

void MissSoundTest::playBlocksForTheLengthOfTheSound_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("format");
    QTest::addColumn<double>("seconds");

    QTest::newRow("44.1 kHz mono 16-bit") << 44100 << 1 << wav16 << 0.5;
    QTest::newRow("48 kHz stereo 16-bit") << 48000 << 2 << wav16 << 0.5;
    QTest::newRow("8 kHz mono 8-bit") << 8000 << 1 << (SF_FORMAT_WAV | SF_FORMAT_PCM_U8) << 0.5;
    QTest::newRow("22.05 kHz stereo float") << 22050 << 2 << (SF_FORMAT_WAV | SF_FORMAT_FLOAT) << 0.4;
    QTest::newRow("96 kHz 6 channels 24-bit") << 96000 << 6 << (SF_FORMAT_WAV | SF_FORMAT_PCM_24) << 0.3;
    QTest::newRow("FLAC") << 44100 << 2 << (SF_FORMAT_FLAC | SF_FORMAT_PCM_16) << 0.4;
}

void MissSoundTest::playBlocksForTheLengthOfTheSound()
{
    if (!withServer)
        QSKIP("needs a sound server");
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, format);
    QFETCH(double, seconds);

    QVERIFY(writeSound("no.wav", rate, channels, format, seconds));
    const qint64 ms = msToPlay("no.wav");
    const auto length = static_cast<qint64>(seconds * 1000);
    // For 0.5 s the bounds are 450 ms and 2000 ms. The lower one catches a play() that returns
    // before the sound is over; the upper one leaves room for opening and draining the stream.
    QVERIFY2(ms >= length * 9 / 10 && ms < length + 1500, qPrintable(QString::number(ms) + " ms"));
    // Zero shows that the file itself was accepted, whatever its format, and that no fallback was
    // used.
    QCOMPARE(defaultSounds, 0);
}

void MissSoundTest::longSoundIsCutAtThreeSeconds_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<qint64>("atLeastMs");

    // Few samples, a long time: a cap in samples alone lets it through. The
    // server plays so low a rate a little fast.
    QTest::newRow("half an hour at 8 Hz") << 8 << 1800.0 << qint64(1000);
    QTest::newRow("a minute at 44.1 kHz") << 44100 << 60.0 << qint64(2700);
}

// A miss never holds the window more than 3 s, and what was cut plays no
// further once play() has returned.
void MissSoundTest::longSoundIsCutAtThreeSeconds()
{
    if (!withServer)
        QSKIP("needs a sound server");
    QFETCH(int, rate);
    QFETCH(double, seconds);
    QFETCH(qint64, atLeastMs);

    QVERIFY(writeSound("no.wav", rate, 1, wav16, seconds));
    const qint64 ms = msToPlay("no.wav");
    QVERIFY2(ms >= atLeastMs && ms < 3300, qPrintable(QString::number(ms) + " ms"));
    QTRY_COMPARE(sinkInputs(), QByteArray());
    QCOMPARE(defaultSounds, 0);
}

void MissSoundTest::playNoticesAChangedFile()
{
    if (!withServer)
        QSKIP("needs a sound server");
    QVERIFY(writeSound("no.wav", 44100, 1, wav16, 0.2));
    const qint64 shortPlay = msToPlay("no.wav");
    // The same rule as in playBlocksForTheLengthOfTheSound(): 200 ms gives 180 and 1700, and the
    // 600 ms below gives 540 and 2100.
    QVERIFY2(shortPlay >= 180 && shortPlay < 1700, qPrintable(QString::number(shortPlay) + " ms"));

    QVERIFY(QFile::remove("no.wav"));
    // The new file has the same path as the old one, so sound data remembered by name alone would
    // show up as a play that is too short.
    QVERIFY(writeSound("no.wav", 44100, 1, wav16, 0.6));
    const qint64 longPlay = msToPlay("no.wav");
    QVERIFY2(longPlay >= 540 && longPlay < 2100, qPrintable(QString::number(longPlay) + " ms"));
}

void MissSoundTest::playHandlesNoEventsMeanwhile()
{
    // Needs no server: the count of ticks must stay at zero whether or not anything is heard.
    QVERIFY(writeSound("no.wav", 44100, 1, wav16, 0.3));
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
    timer.start();
    // Let ticks fall due first, so any event handling inside play() would show.
    QThread::msleep(30);

    MissSound::play("no.wav");
    QCOMPARE(ticks, 0);
    // The timer itself still works once the caller's loop runs again.
    QTRY_VERIFY(ticks > 0);
}

void MissSoundTest::unplayableFilePlaysDefaultSound_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("this is not a sound\n");
    // The length is given because the data contains zero bytes, at the first of which a plain C
    // string would end.
    QTest::newRow("truncated header") << QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16);
    QTest::newRow("noise") << QByteArray(4096, '\xa5');
    // This one opens without error, so play() must also treat a sound of zero frames as
    // unplayable.
    QTest::newRow("no samples") << emptyWav;
}

void MissSoundTest::unplayableFilePlaysDefaultSound()
{
    QFETCH(QByteArray, bytes);

    QVERIFY(writeBytes("no.wav", bytes));
    const qint64 ms = msToPlay("no.wav");
    QVERIFY2(ms < 1000, qPrintable(QString::number(ms) + " ms"));
    // As if there were no file: what a player hears is never nothing at all.
    QCOMPARE(defaultSounds, 1);
}

void MissSoundTest::nameNotFoundPlaysDefaultSound_data()
{
    QTest::addColumn<QString>("name");

    QTest::newRow("absent")
        << QStringLiteral("quimbel-absent-%1.wav").arg(QCoreApplication::applicationPid());
    // Names that reach a real sound only as paths are not found either.
    QTest::newRow("parent") << "../no.wav";
    QTest::newRow("subdirectory") << "sub/no.wav";
    QTest::newRow("absolute") << "@no.wav";
}

void MissSoundTest::nameNotFoundPlaysDefaultSound()
{
    QFETCH(QString, name);
    name = inWork(name);

    QVERIFY(writeSound("no.wav", 44100, 1, wav16, 0.5));
    QVERIFY(QDir().mkpath("sub/sub"));
    QVERIFY(writeSound("sub/no.wav", 44100, 1, wav16, 0.5));
    // From here "../no.wav" leads to a real sound, and "sub/no.wav" would find one if its
    // directory part were merely stripped. cleanup() leaves this directory again.
    QVERIFY(QDir::setCurrent("sub"));

    // The sounds written above last 500 ms, so playing one of them would break the 400 ms limit
    // below.
    const qint64 ms = msToPlay(name);
    QCOMPARE(defaultSounds, 1);
    // The hook stands for the whole default sound: no file was played besides.
    QVERIFY2(ms < 400, qPrintable(QString::number(ms) + " ms"));
}

void MissSoundTest::builtInDefaultSoundBlocks()
{
    if (!withServer)
        QSKIP("needs a sound server");
    // With the hook gone and no desktop sound in the per-test directories, play() is left with its
    // built-in sound. The bounds below fit a length of 150 ms under the usual rule: 150 * 9 / 10 =
    // 135 and 150 + 1500 = 1650.
    MissSound::setDefaultSound({});
    const qint64 ms = msToPlay("absent.wav");
    QVERIFY2(ms >= 135 && ms < 1650, qPrintable(QString::number(ms) + " ms"));
}

void MissSoundTest::withoutServerPlayReturnsAtOnce()
{
    // Pointing the client at a socket that is not there stands for no server.
    const QByteArray server = qgetenv("PULSE_SERVER");
    // Kept apart from the value so that an unset variable is unset again afterwards, not left
    // empty.
    const bool hadServer = qEnvironmentVariableIsSet("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent");
    // Runs on an early return from a failed check too; otherwise later tests would look for the
    // missing socket.
    const auto restore = qScopeGuard([&] {
        if (hadServer)
            qputenv("PULSE_SERVER", server);
        else
            qunsetenv("PULSE_SERVER");
    });

    QVERIFY(writeSound("no.wav", 44100, 1, wav16, 0.5));
    // The file lasts 500 ms, so staying under 200 ms shows that play() does not wait out the
    // length of a sound it cannot send.
    const qint64 fileMs = msToPlay("no.wav");
    QVERIFY2(fileMs < 200, qPrintable(QString::number(fileMs) + " ms"));

    // Without the hook the built-in sound has to try the server as well, and must give up as
    // quickly.
    MissSound::setDefaultSound({});
    const qint64 beepMs = msToPlay("absent.wav");
    QVERIFY2(beepMs < 200, qPrintable(QString::number(beepMs) + " ms"));
}

void MissSoundTest::dataDirsFollowXdg_data()
{
    // "~" stands for the home directory; a null value leaves the variable unset.
    QTest::addColumn<QByteArray>("dataHome");
    QTest::addColumn<QByteArray>("dataDirs");
    QTest::addColumn<QStringList>("expected");

    const QStringList defaults{"~/.local/share", "/usr/local/share", "/usr/share"};
    QTest::newRow("unset") << QByteArray() << QByteArray() << defaults;
    QTest::newRow("empty") << QByteArray("") << QByteArray("") << defaults;
    // The slash at the end of "/b/" is dropped from the result.
    QTest::newRow("set") << QByteArray("/h") << QByteArray("/a:/b/") << QStringList{"/h", "/a", "/b"};
    QTest::newRow("only home set") << QByteArray("/h") << QByteArray() << QStringList{"/h", "/usr/local/share", "/usr/share"};
    QTest::newRow("relative entries do not count")
        << QByteArray("h") << QByteArray("a::/b:c/d") << QStringList{"~/.local/share", "/b"};
    // Once the relative entries are gone nothing is left, which counts as if the variable were
    // unset.
    QTest::newRow("only relative entries") << QByteArray() << QByteArray("a:b") << defaults;
}

void MissSoundTest::dataDirsFollowXdg()
{
    QFETCH(QByteArray, dataHome);
    QFETCH(QByteArray, dataDirs);
    QFETCH(QStringList, expected);

    // These override the values from init() and end with this function, before cleanup() restores
    // the outer ones.
    const ScopedEnv home("XDG_DATA_HOME", dataHome);
    const ScopedEnv dirs("XDG_DATA_DIRS", dataDirs);
    expected.replaceInStrings(QStringLiteral("~"), QDir::homePath());
    QCOMPARE(MissSound::dataDirs(), expected);
}

void MissSoundTest::desktopSoundsInOrder_data()
{
    // Files as "dir:name" below sounds/freedesktop/stereo of data directory
    // 0, 1 or 2; a name ending in '/' is a directory.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("none") << QStringList{} << QStringList{};
    QTest::newRow("bell") << QStringList{"2:bell.oga"} << QStringList{"2:bell.oga"};
    QTest::newRow("bell before dialog-warning")
        << QStringList{"0:dialog-warning.oga", "1:bell.oga"} << QStringList{"1:bell.oga", "0:dialog-warning.oga"};
    // The directory outweighs the extension: bell.wav in directory 0 comes before bell.oga in
    // directory 2. The row above shows that the event in turn outweighs the directory.
    QTest::newRow("earlier directory first")
        << QStringList{"2:bell.oga", "0:bell.wav", "1:bell.ogg"} << QStringList{"0:bell.wav", "1:bell.ogg", "2:bell.oga"};
    QTest::newRow("oga, ogg, wav") << QStringList{"0:bell.wav", "0:bell.ogg", "0:bell.oga"}
                                   << QStringList{"0:bell.oga", "0:bell.ogg", "0:bell.wav"};
    QTest::newRow("other events and kinds are not ours")
        << QStringList{"0:message.oga", "0:bell.mp3", "0:bell", "1:dialog-error.oga"} << QStringList{};
    QTest::newRow("directory is skipped") << QStringList{"0:bell.oga/", "1:bell.oga"} << QStringList{"1:bell.oga"};
}

void MissSoundTest::desktopSoundsInOrder()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, expected);

    const QStringList dirs{work->filePath("0"), work->filePath("1"), work->filePath("2")};
    const auto inTheme = [&](const QString& file) {
        // "1:bell.ogg" becomes sounds/freedesktop/stereo/bell.ogg below dirs[1].
        return dirs[file.section(u':', 0, 0).toInt()] + "/sounds/freedesktop/stereo/" + file.section(u':', 1);
    };
    for (const QString& file : files) {
        const QString path = inTheme(file);
        if (path.endsWith(u'/')) {
            QVERIFY(QDir().mkpath(path));
        } else {
            // mkpath() also succeeds when the directory exists, so several files may share one.
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QVERIFY(makeFile(path));
        }
    }
    QStringList want;
    for (const QString& file : expected)
        want << inTheme(file);
    QCOMPARE(MissSound::desktopSoundsIn(dirs), want);
}

void MissSoundTest::defaultSoundIsTheDesktopSound_data()
{
    // Files of the desktop's theme as "name=seconds", or "name=junk" for a
    // file that is no sound. Row names say what the player hears.
    QTest::addColumn<QStringList>("theme");
    QTest::addColumn<QByteArray>("noWav"); // null: there is none
    QTest::addColumn<double>("seconds");    // of the sound heard, 0 for the hook's
    QTest::addColumn<int>("hooks");

    QTest::newRow("bell") << QStringList{"bell.oga=0.4"} << QByteArray() << 0.4 << 0;
    QTest::newRow("bell, not dialog-warning") << QStringList{"dialog-warning.oga=0.9", "bell.oga=0.4"} << QByteArray()
                                              << 0.4 << 0;
    QTest::newRow("dialog-warning, as the bell is no sound")
        << QStringList{"bell.oga=junk", "dialog-warning.oga=0.5"} << QByteArray() << 0.5 << 0;
    QTest::newRow("bell for a no.wav that is no sound") << QStringList{"bell.oga=0.4"} << QByteArray("junk") << 0.4 << 0;
    // With 0 seconds the lower bound falls away, and the time need only stay below 1500 ms.
    QTest::newRow("hook, as nothing is a sound") << QStringList{"bell.oga=junk"} << QByteArray("junk") << 0.0 << 1;
}

void MissSoundTest::defaultSoundIsTheDesktopSound()
{
    QFETCH(QStringList, theme);
    QFETCH(QByteArray, noWav);
    QFETCH(double, seconds);
    QFETCH(int, hooks);

    // The theme sits in the second of the system data directories.
    const QString themeDir = work->filePath("share2/sounds/freedesktop/stereo");
    QVERIFY(QDir().mkpath(themeDir));
    // Replaces the value from init() with two directories. The first holds no theme, so the search
    // has to go on to the second.
    const ScopedEnv dirs("XDG_DATA_DIRS", QFile::encodeName(work->filePath("share") + ':' + work->filePath("share2")));
    for (const QString& file : theme) {
        const QString path = themeDir + '/' + file.section(u'=', 0, 0);
        const QString value = file.section(u'=', 1);
        if (value == u"junk")
            QVERIFY(writeBytes(path, "not a sound"));
        else
            QVERIFY(writeSound(path, 44100, 2, vorbis, value.toDouble()));
    }
    // A null array leaves the name unfound, while "junk" makes a file that is found but cannot be
    // decoded. Both must end in the same default sound.
    if (!noWav.isNull())
        QVERIFY(writeBytes("no.wav", noWav));

    const qint64 ms = msToPlay("no.wav");
    // Compared before the server is considered: a desktop sound that decodes but cannot be sent
    // for want of a server must not bring the hook in.
    QCOMPARE(defaultSounds, hooks);
    if (!withServer)
        return;
    const auto length = static_cast<qint64>(seconds * 1000);
    QVERIFY2(ms >= length * 9 / 10 && ms < length + 1500, qPrintable(QString::number(ms) + " ms"));
}

void MissSoundTest::defaultSoundIsTheSystemBell()
{
    // The system's own data directories, as a desktop has them.
    const ScopedEnv dirs("XDG_DATA_DIRS", QByteArray());
    const QString bell = QStringLiteral("/usr/share/sounds/freedesktop/stereo/bell.oga");
    QVERIFY2(QFileInfo(bell).isFile(), "sound-theme-freedesktop is not installed");
    // value(0) gives a null string for an empty list, so a missing entry fails the comparison
    // instead of reading out of range.
    QCOMPARE(MissSound::desktopSounds().value(0), bell);

    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(bell).constData(), SFM_READ, &info);
    QVERIFY(file);
    sf_close(file);
    // Multiplying before the integer division keeps the fraction of a second: 22050 frames at
    // 44100 Hz give 500, where dividing first would give 0.
    const auto length = static_cast<qint64>(1000 * info.frames / info.samplerate);

    const qint64 ms = msToPlay("absent.wav");
    QCOMPARE(defaultSounds, 0);
    qInfo("the desktop's bell (%lld ms) held the play %lld ms", length, ms);
    if (withServer)
        QVERIFY2(ms >= length * 9 / 10 && ms < length + 1500, qPrintable(QString::number(ms) + " ms"));
}

// Creates a QCoreApplication, which the timer and applicationDirPath() rely on, without needing a
// display.
QTEST_GUILESS_MAIN(MissSoundTest)
#include "misssound_test.moc"
