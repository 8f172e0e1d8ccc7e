// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up seen from inside: the program's own steps (application object,
// window with its history load, show until the window is exposed), each
// stamped against the monotonic time at which the parent started this
// process, so the exec and the loading of the libraries count too.
//
//     startup_probe [--runs N]
#include "appinfo.h"
#include "benchutil.h"
#include "samplehistory.h"

#include "fonts.h"
#include "form1.h"
#include "historyrecord.h"
#include "misssound.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <array>
#include <cstdio>

namespace {

// Quits a loop once the window it watches is exposed.
class ExposeWatch : public QObject {
public:
    ExposeWatch(QWindow* window, QEventLoop* loop)
        : m_window(window)
        , m_loop(loop)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Let the expose (and the paint it brings) be handled first.
        if (watched == m_window && event->type() == QEvent::Expose)
            QTimer::singleShot(0, m_loop, [this] {
                if (m_window->isExposed())
                    m_loop->quit();
            });
        return false;
    }

private:
    QWindow* m_window;
    QEventLoop* m_loop;
};

constexpr int kSteps = 4;
const std::array<const char*, kSteps> kStepNames{"exec to main", "application made", "window made, history loaded",
                                                 "window exposed"};

// The child: the steps of main.cpp, each one stamped.
int child(int argc, char* argv[], qint64 t0)
{
    std::array<qint64, kSteps> at{};
    at[0] = Bench::monotonicNs();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral(QUIMBEL_NAME));
    Fonts::installSubstitutions();
    MissSound::setDefaultSound([] { QApplication::beep(); });
    at[1] = Bench::monotonicNs();
    Form1 window;
    at[2] = Bench::monotonicNs();
    window.show();
    QEventLoop loop;
    ExposeWatch watch(window.windowHandle(), &loop);
    QTimer::singleShot(20000, &loop, [&loop] { loop.exit(1); });
    if (!window.windowHandle()->isExposed() && loop.exec() != 0)
        return 1;
    at[3] = Bench::monotonicNs();
    std::printf("steps");
    for (qint64 t : at)
        std::printf(" %lld", static_cast<long long>(t - t0));
    std::printf("\n");
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    for (int i = 1; i + 2 < argc; ++i) {
        if (qstrcmp(argv[i], "--child") == 0) {
            if (!QDir::setCurrent(QString::fromLocal8Bit(argv[i + 2])))
                return 1;
            return child(argc, argv, QByteArray(argv[i + 1]).toLongLong());
        }
    }
    Bench::defaultToOffscreen();
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    int runs = 10;
    runs = static_cast<int>(Bench::option(args, QStringLiteral("--runs"), runs, 1));

    QTemporaryDir emptyFolder, fullFolder;
    if (!writeSampleHistory(QDir(fullFolder.path()).filePath(QStringLiteral("date.txt")), kMaxHistoryRecords))
        Bench::fail(QStringLiteral("cannot write the history"));

    auto runOnce = [](const QString& folder, std::array<std::vector<double>, kSteps>* into) {
        QProcess probe;
        probe.setProcessChannelMode(QProcess::SeparateChannels);
        probe.setStandardErrorFile(QProcess::nullDevice());
        const qint64 t0 = Bench::monotonicNs();
        probe.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), QString::number(t0), folder});
        if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
            Bench::fail(QStringLiteral("the probe never saw its window exposed"));
        const QList<QByteArray> parts = probe.readAllStandardOutput().trimmed().split(' ');
        if (parts.size() != kSteps + 1 || parts[0] != "steps")
            Bench::fail(QStringLiteral("the probe reported nothing usable"));
        if (into) {
            for (int s = 0; s < kSteps; ++s)
                (*into)[static_cast<size_t>(s)].push_back(parts[s + 1].toDouble() / 1e6);
        }
    };

    runOnce(emptyFolder.path(), nullptr); // not counted: fills the caches
    std::array<std::vector<double>, kSteps> empty, full;
    for (int i = 0; i < runs; ++i) {
        runOnce(emptyFolder.path(), &empty);
        runOnce(fullFolder.path(), &full);
    }

    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    std::printf("start-up from inside, %d runs each, platform %s; medians, ms since the exec\n", runs,
                qPrintable(platform));
    std::printf("%-30s %12s %14s\n", "", "no history", "32766 records");
    for (int s = 0; s < kSteps; ++s) {
        std::printf("%-30s %12.1f %14.1f\n", kStepNames[static_cast<size_t>(s)],
                    Bench::median(empty[static_cast<size_t>(s)]), Bench::median(full[static_cast<size_t>(s)]));
    }
    std::printf("\n");
    const double emptyExposed = Bench::median(empty[kSteps - 1]);
    const double fullExposed = Bench::median(full[kSteps - 1]);
    Bench::note(QStringLiteral("Start-up, exec to window exposed, from inside (%1)").arg(platform),
                QStringLiteral("no history %1, %2 records %3")
                    .arg(Bench::ms(emptyExposed))
                    .arg(kMaxHistoryRecords)
                    .arg(Bench::ms(fullExposed)));
    return 0;
}
