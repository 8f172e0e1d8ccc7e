// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture.h"
#include "misssound.h"
#include "shutdownsignals.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <sndfile.h>

#include <csignal>

#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

double secondsOf(const QString& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_READ, &info);
    if (!file)
        return 0;
    sf_close(file);
    return static_cast<double>(info.frames) / info.samplerate;
}

bool serverExpected()
{
    return qEnvironmentVariableIsEmpty("QUIMBEL_TEST_NO_SERVER");
}

} // namespace

// A wrong press with the sound on holds the window until no.wav has played:
// no event is handled meanwhile, so the clock loses those ticks.
class PressSoundTest : public QObject {
    Q_OBJECT
private slots:
    void missWaitsForTheSound();
    void noSoundWithoutTheBox();
    // Last: the signal ends every later sound too.
    void shutdownDuringTheSoundSavesAtOnce();
};

void PressSoundTest::missWaitsForTheSound()
{
    WindowFolder folder;
    const QString wav = QStringLiteral(QUIMBEL_NO_WAV);
    QVERIFY(QFile::copy(wav, folder.path(QStringLiteral("no.wav"))));
    const double length = secondsOf(wav);
    QVERIFY(length > 0.1 && length < 1.0);
    MissSound::play(QStringLiteral("no.wav")); // wakes an idle sink

    Form1 w;
    const qint64 tookMs = missWithSound(w); // no tick ran during the sound
    if (QTest::currentTestFailed())
        return;
    QVERIFY(tookMs >= 0);
    const double took = tookMs / 1000.0;
    qInfo("a miss with sound took %.0f ms (no.wav lasts %.0f ms)", took * 1000, length * 1000);
    if (serverExpected()) {
        QVERIFY2(took >= length * 0.9, qPrintable(QString::number(took)));
        QVERIFY2(took < length + 1.5, qPrintable(QString::number(took)));
    } else {
        QVERIFY2(took < 0.5, qPrintable(QString::number(took)));
    }
    const QString clockAfter = drive(w).lbl_s()->text();
    QTRY_VERIFY(drive(w).lbl_s()->text() != clockAfter); // the clock goes on afterwards
}

void PressSoundTest::noSoundWithoutTheBox()
{
    WindowFolder folder;
    QVERIFY(QFile::copy(QStringLiteral(QUIMBEL_NO_WAV), folder.path(QStringLiteral("no.wav"))));
    Form1 w;
    startPlay(w);
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < 5; ++i)
        QVERIFY(pressNumber(w, 30));
    QVERIFY(elapsed.elapsed() < 300); // five silent misses don't wait for any sound
    QCOMPARE(int(drive(w).game().missCount), 5);
}

// A logout while a long miss sound plays: the sound stops, the press returns
// and the window closes and saves, as at any other moment.
void PressSoundTest::shutdownDuringTheSoundSavesAtOnce()
{
    WindowFolder folder;
    // Bare LF line ends load; the save rewrites them as CR LF.
    folder.write("\"2026/1/1\",\"1:00:00\",0,\"0:10:00\",\"0.21\x95\x62\",\"\",\"\"\n");
    {
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(folder.path(QStringLiteral("no.wav")).toLocal8Bit().constData(), SFM_WRITE, &info);
        QVERIFY(file);
        const std::vector<short> tenSeconds(80000, 300);
        QCOMPARE(sf_writef_short(file, tenSeconds.data(), 80000), sf_count_t{80000});
        QCOMPARE(sf_close(file), 0);
    }

    Form1 w;
    ShutdownSignals shutdown;
    connect(&shutdown, &ShutdownSignals::requested, &w, &QWidget::close);
    w.show();
    QVERIFY(WindowWait::exposed(&w));
    startPlay(w);
    drive(w).chk2_sound()->setChecked(true);

    QElapsedTimer sinceSignal;
    std::thread logout([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sinceSignal.start();
        ::kill(::getpid(), SIGHUP);
    });
    QElapsedTimer press;
    press.start();
    QVERIFY(pressNumber(w, 30));
    const qint64 pressMs = press.elapsed();
    logout.join();
    QCOMPARE(int(drive(w).game().missCount), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 8000);
    const qint64 closedMs = sinceSignal.elapsed();
    QCOMPARE(folder.read(), QByteArray("\"2026/1/1\",\"1:00:00\",0,\"0:10:00\",\"0.21\x95\x62\",\"\",\"\"\r\n"));
    qInfo("a 10 s miss sound, SIGHUP 300 ms in: the press returned after %lld ms, the window closed %lld ms after the signal",
          pressMs, closedMs);
    // Far below the sound's 10 s: the signal cut it short.
    QVERIFY2(pressMs < 5000, qPrintable(QString::number(pressMs) + " ms"));
}

QTEST_MAIN(PressSoundTest)
#include "press_sound_test.moc"
