// SPDX-License-Identifier: GPL-3.0-or-later
// The miss sound on Windows: PlaySoundA returns only once no.wav has been
// played, and at once when there is nothing to play; a wrong press holds
// the window's handler for the sound's length.
#include "fixture.h"
#include "misssound.h"
#include "soundbackend.h"

#include <QCheckBox>
#include <QSignalSpy>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QtEndian>
#include <QScopeGuard>

namespace {

// The length of a PCM WAVE file from its header, in milliseconds.
qint64 waveLengthMs(const QByteArray& wave)
{
    if (wave.size() < 12 || !wave.startsWith("RIFF") || wave.mid(8, 4) != "WAVE")
        return -1;
    quint32 byteRate = 0;
    qsizetype at = 12;
    while (at + 8 <= wave.size()) {
        const QByteArray id = wave.mid(at, 4);
        const auto size = qFromLittleEndian<quint32>(wave.constData() + at + 4);
        if (id == "fmt " && size >= 16)
            byteRate = qFromLittleEndian<quint32>(wave.constData() + at + 8 + 8);
        if (id == "data" && byteRate > 0)
            return qint64(size) * 1000 / byteRate;
        at += 8 + size + (size & 1);
    }
    return -1;
}

// A mono 8-bit PCM WAVE file of `seconds` at `rate`, a quiet square wave.
QByteArray longWave(quint32 rate, quint32 seconds)
{
    const quint32 size = rate * seconds;
    QByteArray wave;
    const auto put32 = [&wave](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wave.append(b, 4);
    };
    const auto put16 = [&wave](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wave.append(b, 2);
    };
    wave.append("RIFF");
    put32(36 + size);
    wave.append("WAVEfmt ");
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(rate);
    put32(rate); // bytes a second
    put16(1);
    put16(8);
    wave.append("data");
    put32(size);
    for (quint32 i = 0; i < size; ++i)
        wave.append(char((i / 8) % 2 ? 0x84 : 0x7c));
    return wave;
}

} // namespace

class PlaySoundTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_folder = std::make_unique<WindowFolder>(); }

    void cleanupTestCase() { m_folder.reset(); }

    // Found in the current folder by its bare name, and heard to the end.
    void playsTheWholeSound()
    {
        QFile source(QStringLiteral(QUIMBEL_NO_WAV));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray wave = source.readAll();
        const qint64 length = waveLengthMs(wave);
        QVERIFY2(length > 100, qPrintable(QString::number(length)));
        QVERIFY(QFile::copy(source.fileName(), QStringLiteral("no.wav")));

        for (int round = 0; round < 2; ++round) { // the first binds winmm.dll
            QElapsedTimer timer;
            timer.start();
            MissSound::play(QStringLiteral("no.wav"));
            const qint64 took = timer.elapsed();
            QVERIFY2(took >= length - 30, qPrintable(QStringLiteral("%1 ms for %2 ms").arg(took).arg(length)));
            QVERIFY2(took <= length + 1500, qPrintable(QStringLiteral("%1 ms for %2 ms").arg(took).arg(length)));
        }
        QVERIFY(QFile::remove(QStringLiteral("no.wav")));
    }

    void longSoundIsStoppedAtThreeSeconds_data()
    {
        QTest::addColumn<quint32>("rate");
        QTest::addColumn<quint32>("seconds");
        QTest::newRow("a minute at 8 kHz") << 8000u << 60u;
        QTest::newRow("half an hour at 8 Hz") << 8u << 1800u;
    }

    // A miss never holds the window more than 3 s, whatever the file, and
    // the sound is stopped there.
    void longSoundIsStoppedAtThreeSeconds()
    {
        QFETCH(quint32, rate);
        QFETCH(quint32, seconds);
        QFile file(QStringLiteral("no.wav"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(longWave(rate, seconds)) > 0);
        file.close();
        const auto removeFile = qScopeGuard([] { QFile::remove(QStringLiteral("no.wav")); });

        QElapsedTimer timer;
        timer.start();
        MissSound::play(QStringLiteral("no.wav"));
        const qint64 took = timer.elapsed();
        QVERIFY2(took >= 2700 && took <= 3500, qPrintable(QStringLiteral("%1 ms").arg(took)));
    }

    // A sound outside the folders the system searches goes by its full path.
    void playsAFileElsewhere()
    {
        QFile source(QStringLiteral(QUIMBEL_NO_WAV));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const qint64 length = waveLengthMs(source.readAll());
        QVERIFY(QDir().mkdir(QStringLiteral("elsewhere")));
        const QString path = QDir::current().absoluteFilePath(QStringLiteral("elsewhere/bell.wav"));
        QVERIFY(QFile::copy(source.fileName(), path));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(SoundBackend::playFile(path));
        QVERIFY2(timer.elapsed() >= length - 30, qPrintable(QString::number(timer.elapsed())));
    }

    // A wrong press with the sound on: no event is handled until no.wav has
    // played, so the clock loses those ticks.
    void missHoldsTheHandler()
    {
        WindowFolder folder;
        QFile source(QStringLiteral(QUIMBEL_NO_WAV));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const qint64 length = waveLengthMs(source.readAll());
        QVERIFY(QFile::copy(source.fileName(), folder.path(QStringLiteral("no.wav"))));

        Form1 w;
        const qint64 took = missWithSound(w);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(took >= 0);
        QVERIFY2(took >= length - 30, qPrintable(QStringLiteral("%1 ms for %2 ms").arg(took).arg(length)));
        QVERIFY2(took <= length + 1500, qPrintable(QStringLiteral("%1 ms for %2 ms").arg(took).arg(length)));
    }

    // No file: PlaySoundA itself plays the system's default sound, if it has
    // one (a new Wine prefix has none), so the program's own default never
    // runs; and never a long wait.
    void missingFileReturnsSoon()
    {
        QVERIFY(!QFile::exists(QStringLiteral("none.wav")));
        int ownDefault = 0;
        MissSound::setDefaultSound([&ownDefault] { ++ownDefault; });
        QElapsedTimer timer;
        timer.start();
        MissSound::play(QStringLiteral("none.wav"));
        QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
        MissSound::setDefaultSound({});
        QCOMPARE(ownDefault, 0);
    }

private:
    std::unique_ptr<WindowFolder> m_folder;
};

QTEST_MAIN(PlaySoundTest)
#include "playsound_test.moc"
