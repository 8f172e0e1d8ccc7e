// SPDX-License-Identifier: GPL-3.0-or-later
#include "misssound.h"

#include <sndfile.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// What a play may take beyond the sound's length when the server does not
// answer: the one second the player waits, and room for a loaded machine.
constexpr qint64 allowedBeyondMs = 1500;

bool writeSound(const QString& path, double seconds)
{
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    const auto frames = static_cast<sf_count_t>(std::lround(info.samplerate * seconds));
    std::vector<short> samples(static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<short>(std::lround(500 * std::sin(0.05 * double(i))));
    const bool ok = sf_writef_short(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && ok;
}

qint64 msToPlay(const QString& name)
{
    QElapsedTimer clock;
    clock.start();
    MissSound::play(name);
    return clock.elapsed();
}

// Does `what` on another thread `afterMs` into the scope, and `atEnd` when
// the scope is left.
class Later {
public:
    Later(int afterMs, std::function<void()> what, std::function<void()> atEnd = {})
        : m_atEnd(std::move(atEnd))
        , m_thread([afterMs, what = std::move(what)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            what();
        })
    {
    }
    ~Later()
    {
        m_thread.join();
        if (m_atEnd)
            m_atEnd();
    }

private:
    std::function<void()> m_atEnd;
    std::thread m_thread;
};

// A socket where a sound server would be, which takes connections into its
// backlog and never says a word.
class SilentServer {
public:
    explicit SilentServer(const QString& path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        if (m_fd < 0 || std::size_t(name.size()) >= sizeof address.sun_path)
            return;
        std::copy(name.begin(), name.end(), address.sun_path);
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_fd, 8) != 0)
            close();
    }
    ~SilentServer() { close(); }

    bool listening() const { return m_fd >= 0; }

    // The server goes away: what waits in the backlog is cut off.
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

void onInterruptSignal(int)
{
    MissSound::interrupt();
}

} // namespace

// A sound server that stalls, never answers or goes away costs a miss no more
// than the sound's length and a second; a shutdown during a sound ends it.
class StallTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stoppedServerCostsAtMostASecond_data();
    void stoppedServerCostsAtMostASecond();
    void silentServerCostsAtMostASecond_data();
    void silentServerCostsAtMostASecond();
    // Last: after it every play returns at once.
    void signalDuringASoundEndsIt();

private:
    pid_t server = 0;
    QString startDir = QDir::currentPath();
    std::unique_ptr<QTemporaryDir> work;
    int defaultSounds = 0;
};

void StallTest::initTestCase()
{
    server = static_cast<pid_t>(qEnvironmentVariableIntValue("QUIMBEL_TEST_PULSE_PID"));
    QVERIFY2(server > 0, "run beside tests/with-pulse");
}

void StallTest::init()
{
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
    QVERIFY(QDir::setCurrent(work->path()));
    defaultSounds = 0;
    MissSound::setDefaultSound([this] { ++defaultSounds; });
}

void StallTest::cleanup()
{
    MissSound::setDefaultSound({});
    QDir::setCurrent(startDir);
    work.reset();
}

void StallTest::stoppedServerCostsAtMostASecond_data()
{
    QTest::addColumn<int>("stopAtMs"); // into the play; -1 before it

    QTest::newRow("stopped before the connect") << -1;
    QTest::newRow("stopped as the sound starts") << 0;
    QTest::newRow("stopped mid-sound") << 400;
    QTest::newRow("stopped near the end") << 900;
}

void StallTest::stoppedServerCostsAtMostASecond()
{
    QFETCH(int, stopAtMs);
    const double seconds = 1.0;
    QVERIFY(writeSound("no.wav", seconds));
    const qint64 lengthMs = std::lround(seconds * 1000);

    if (stopAtMs < 0)
        QCOMPARE(::kill(server, SIGSTOP), 0);
    qint64 ms = 0;
    {
        // The server stays stopped until the play has returned.
        const Later stop(std::max(stopAtMs, 0), [&] { ::kill(server, SIGSTOP); }, [&] { ::kill(server, SIGCONT); });
        ms = msToPlay("no.wav");
    }
    qInfo("a 1 s sound with the server stopped %s took %lld ms",
          stopAtMs < 0 ? "before the play" : qPrintable(QStringLiteral("%1 ms into it").arg(stopAtMs)), ms);
    QVERIFY2(ms < lengthMs + allowedBeyondMs, qPrintable(QString::number(ms) + " ms"));
    // It waited for the server rather than giving up on it at once.
    QVERIFY2(ms >= lengthMs * 9 / 10, qPrintable(QString::number(ms) + " ms"));
    QCOMPARE(defaultSounds, 0);

    // The resumed server plays sounds as before. A null sink makes up for the
    // time it was stopped by running fast for a moment: one sound absorbs it.
    QVERIFY(writeSound("next.wav", 0.3));
    MissSound::play("next.wav");
    const qint64 next = msToPlay("next.wav");
    QVERIFY2(next >= 270 && next < 300 + allowedBeyondMs, qPrintable(QString::number(next) + " ms"));
}

void StallTest::silentServerCostsAtMostASecond_data()
{
    QTest::addColumn<int>("goneAtMs"); // into the play; -1 never

    QTest::newRow("never answers") << -1;
    QTest::newRow("goes away unanswered") << 300;
}

void StallTest::silentServerCostsAtMostASecond()
{
    QFETCH(int, goneAtMs);
    SilentServer silent(work->filePath("native"));
    QVERIFY(silent.listening());
    const QByteArray previous = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(work->filePath("native")));
    const auto restore = qScopeGuard([&] { qputenv("PULSE_SERVER", previous); });

    const double seconds = 0.5;
    QVERIFY(writeSound("no.wav", seconds));
    qint64 ms = 0;
    if (goneAtMs < 0) {
        ms = msToPlay("no.wav");
        QVERIFY2(ms >= 450 && ms < 500 + allowedBeyondMs, qPrintable(QString::number(ms) + " ms"));
    } else {
        const Later gone(goneAtMs, [&] { silent.close(); });
        ms = msToPlay("no.wav");
        QVERIFY2(ms >= goneAtMs && ms < goneAtMs + 400, qPrintable(QString::number(ms) + " ms"));
    }
    qInfo("a 0.5 s sound beside a server that %s took %lld ms", goneAtMs < 0 ? "never answers" : "goes away", ms);
    QCOMPARE(defaultSounds, 0);
}

void StallTest::signalDuringASoundEndsIt()
{
    struct sigaction action {};
    action.sa_handler = onInterruptSignal;
    sigemptyset(&action.sa_mask);
    QCOMPARE(sigaction(SIGUSR1, &action, nullptr), 0);

    QVERIFY(writeSound("no.wav", 3.0));
    qint64 ms = 0;
    {
        // Raised at the process, so any of its threads may take it.
        const Later signal(300, [] { ::kill(::getpid(), SIGUSR1); });
        ms = msToPlay("no.wav");
    }
    qInfo("a 3 s sound interrupted 300 ms in took %lld ms", ms);
    QVERIFY2(ms >= 290 && ms < 300 + 300, qPrintable(QString::number(ms) + " ms"));

    // The program is ending: neither the sound nor the default sound plays again.
    QVERIFY2(msToPlay("no.wav") < 50, "a sound played after the interrupt");
    QVERIFY2(msToPlay("absent.wav") < 50, "the default sound played after the interrupt");
    QCOMPARE(defaultSounds, 0);
}

QTEST_GUILESS_MAIN(StallTest)
#include "stall_test.moc"
