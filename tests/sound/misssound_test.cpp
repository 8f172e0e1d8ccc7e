// SPDX-License-Identifier: GPL-3.0-or-later
#include "misssound.h"

#include <pulse/simple.h>
#include <sndfile.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    const auto frames = static_cast<sf_count_t>(std::lround(rate * seconds));
    std::vector<short> samples(static_cast<std::size_t>(frames * channels));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<short>(std::lround(500 * std::sin(0.05 * double(i))));
    const bool ok = sf_writef_short(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && ok;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool makeFile(const QString& path)
{
    return writeBytes(path, "x");
}

// Whether a sound server answers where this process would connect.
bool serverReachable()
{
    const pa_sample_spec format{PA_SAMPLE_S16NE, 44100, 1};
    pa_simple* stream = pa_simple_new(nullptr, "Quimbel test", PA_STREAM_PLAYBACK, nullptr, "probe", &format,
                                      nullptr, nullptr, nullptr);
    if (!stream)
        return false;
    pa_simple_free(stream);
    return true;
}

qint64 msToPlay(const QString& name)
{
    QElapsedTimer clock;
    clock.start();
    MissSound::play(name);
    return clock.elapsed();
}

constexpr int wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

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
    void playNoticesAChangedFile();
    void playHandlesNoEventsMeanwhile();
    void unplayableFileReturnsWithoutDefaultSound_data();
    void unplayableFileReturnsWithoutDefaultSound();
    void nameNotFoundPlaysDefaultSound_data();
    void nameNotFoundPlaysDefaultSound();
    void builtInDefaultSoundBlocks();
    void withoutServerPlayReturnsAtOnce();

private:
    // Rows name files in the per-test directory as "@name", since it does
    // not exist yet when the rows are made.
    QString inWork(const QString& name) const
    {
        return name.startsWith(u'@') ? work->filePath(name.mid(1)) : name;
    }

    // The test runs beside a sound server unless told there is none.
    bool withServer = qEnvironmentVariableIsEmpty("QUIMBEL_TEST_NO_SERVER");
    QString startDir = QDir::currentPath();
    std::unique_ptr<QTemporaryDir> work;
    int defaultSounds = 0;
};

void MissSoundTest::initTestCase()
{
    QCOMPARE(serverReachable(), withServer);
    if (withServer) {
        // The first stream on a fresh server pays for waking the sink up.
        QTemporaryDir dir;
        QVERIFY(writeSound(dir.filePath("warm.wav"), 44100, 1, wav16, 0.1));
        QVERIFY(QDir::setCurrent(dir.path()));
        MissSound::play("warm.wav");
        QVERIFY(QDir::setCurrent(startDir));
    }
}

void MissSoundTest::init()
{
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
    QVERIFY(QDir::setCurrent(work->path()));
    defaultSounds = 0;
    MissSound::setDefaultSound([this] { ++defaultSounds; });
}

void MissSoundTest::cleanup()
{
    MissSound::setDefaultSound({});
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
    QTest::newRow("backslash") << "sub\\no.wav";
    QTest::newRow("absolute") << "/etc/passwd";
    QTest::newRow("absolute in reach") << "@no.wav";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("empty") << "";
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
    const QStringList dirs{work->filePath("sub"), work->path()};

    QCOMPARE(MissSound::locateIn(name, dirs), QString());
    QCOMPARE(MissSound::locate(name), QString());
}

void MissSoundTest::locatePrefersCurrentDirectoryToProgramDirectory()
{
    const QString name = QStringLiteral("quimbel-locate-%1.wav").arg(QCoreApplication::applicationPid());
    const QString inProgramDir = QCoreApplication::applicationDirPath() + '/' + name;
    QVERIFY(makeFile(inProgramDir));
    const auto removeLater = qScopeGuard([&] { QFile::remove(inProgramDir); });

    QCOMPARE(MissSound::locate(name), inProgramDir);
    QVERIFY(makeFile(name));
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
    QVERIFY2(ms >= length * 9 / 10 && ms < length + 1500, qPrintable(QString::number(ms) + " ms"));
    QCOMPARE(defaultSounds, 0);
}

void MissSoundTest::playNoticesAChangedFile()
{
    if (!withServer)
        QSKIP("needs a sound server");
    QVERIFY(writeSound("no.wav", 44100, 1, wav16, 0.2));
    const qint64 shortPlay = msToPlay("no.wav");
    QVERIFY2(shortPlay >= 180 && shortPlay < 1700, qPrintable(QString::number(shortPlay) + " ms"));

    QVERIFY(QFile::remove("no.wav"));
    QVERIFY(writeSound("no.wav", 44100, 1, wav16, 0.6));
    const qint64 longPlay = msToPlay("no.wav");
    QVERIFY2(longPlay >= 540 && longPlay < 2100, qPrintable(QString::number(longPlay) + " ms"));
}

void MissSoundTest::playHandlesNoEventsMeanwhile()
{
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

void MissSoundTest::unplayableFileReturnsWithoutDefaultSound_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("this is not a sound\n");
    QTest::newRow("truncated header") << QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16);
    QTest::newRow("noise") << QByteArray(4096, '\xa5');
}

void MissSoundTest::unplayableFileReturnsWithoutDefaultSound()
{
    QFETCH(QByteArray, bytes);

    QVERIFY(writeBytes("no.wav", bytes));
    const qint64 ms = msToPlay("no.wav");
    QVERIFY2(ms < 1000, qPrintable(QString::number(ms) + " ms"));
    QCOMPARE(defaultSounds, 0);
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
    QVERIFY(QDir::setCurrent("sub"));

    const qint64 ms = msToPlay(name);
    QCOMPARE(defaultSounds, 1);
    // The hook stands for the whole default sound: no file was played besides.
    QVERIFY2(ms < 400, qPrintable(QString::number(ms) + " ms"));
}

void MissSoundTest::builtInDefaultSoundBlocks()
{
    if (!withServer)
        QSKIP("needs a sound server");
    MissSound::setDefaultSound({});
    const qint64 ms = msToPlay("absent.wav");
    QVERIFY2(ms >= 135 && ms < 1650, qPrintable(QString::number(ms) + " ms"));
}

void MissSoundTest::withoutServerPlayReturnsAtOnce()
{
    // Pointing the client at a socket that is not there stands for no server.
    const QByteArray server = qgetenv("PULSE_SERVER");
    const bool hadServer = qEnvironmentVariableIsSet("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:/nonexistent");
    const auto restore = qScopeGuard([&] {
        if (hadServer)
            qputenv("PULSE_SERVER", server);
        else
            qunsetenv("PULSE_SERVER");
    });

    QVERIFY(writeSound("no.wav", 44100, 1, wav16, 0.5));
    const qint64 fileMs = msToPlay("no.wav");
    QVERIFY2(fileMs < 200, qPrintable(QString::number(fileMs) + " ms"));

    MissSound::setDefaultSound({});
    const qint64 beepMs = msToPlay("absent.wav");
    QVERIFY2(beepMs < 200, qPrintable(QString::number(beepMs) + " ms"));
}

QTEST_GUILESS_MAIN(MissSoundTest)
#include "misssound_test.moc"
