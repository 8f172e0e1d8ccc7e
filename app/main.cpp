// SPDX-License-Identifier: GPL-3.0-or-later
#include "appinfo.h"
#include "commandline.h"
#include "displaycheck.h"
#include "fonts.h"
#include "form1.h"
#include "messagebox.h"
#include "misssound.h"
#include "screenfit.h"
#include "shutdownsignals.h"

#include "historylock.h"
#include "historymessages.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Another copy has this history open: say so and end, touching nothing.
int alreadyOpen(const HistoryLock& lock, const ShutdownSignals& shutdown)
{
    const QString text = HistoryMessages::alreadyOpen(Form1::historyPath(), lock.lockedPath());
    std::fprintf(stderr, "quimbel: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    if (ShutdownSignals::received())
        return 1;
    ModalBox box(text, ModalBox::OkOnly, QApplication::applicationName());
    QObject::connect(&shutdown, &ShutdownSignals::requested, &box, [&box] { box.done(QDialog::Rejected); });
    box.ask();
    return 1;
}

// The game itself, from the lock to the end of the event loop.
int run(const ShutdownSignals& shutdown)
{
    // One copy per history; where nothing can be locked, play without a lock.
    const HistoryLock lock(Form1::historyPath());
    if (lock.state() == HistoryLock::State::InUse)
        return alreadyOpen(lock, shutdown);

    Form1 window;
    QObject::connect(&shutdown, &ShutdownSignals::requested, &window, &Form1::shutdownRequested);
    window.show();
    if (lock.state() == HistoryLock::State::Unavailable) {
        const QString text = HistoryMessages::notLocked(lock.failure(), Form1::historyPath(), lock.lockedPath());
        std::fprintf(stderr, "quimbel: %s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
        QTimer::singleShot(0, &window, [&window, &shutdown, text] {
            if (ShutdownSignals::received())
                return;
            ModalBox box(text, ModalBox::OkOnly, QApplication::applicationName(), &window);
            QObject::connect(&shutdown, &ShutdownSignals::requested, &box, [&box] { box.done(QDialog::Rejected); });
            box.ask();
        });
    }
    return QApplication::exec();
}

} // namespace

int main(int argc, char* argv[])
{
    // First of all: a logout while Qt is still starting must not kill us.
    ShutdownSignals::install();
    QApplication::setApplicationName(QStringLiteral(QUIMBEL_NAME));
    QApplication::setApplicationVersion(QStringLiteral(QUIMBEL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(QUIMBEL_APP_ID));
    const CommandLine::Answer answer = CommandLine::answer(argc, argv);
    if (answer.exitStatus)
        return *answer.exitStatus;
    if (answer.inDocuments)
        CommandLine::enterDocumentsFolder();

    DisplayCheck displayCheck;
    // Qt takes its own options out of argv: the application made again (at
    // a scale that fits the screen) gets the same command line, which lives
    // as long as it does.
    std::vector<char*> again(argv, argv + argc + 1);
    auto app = std::make_unique<QApplication>(argc, argv);
    if (const std::optional<double> scale = ScreenFit::scaleFactorToFit()) {
        app.reset();
        qputenv("QT_SCALE_FACTOR", QByteArray::number(*scale));
        argc = static_cast<int>(again.size()) - 1;
        app = std::make_unique<QApplication>(argc, again.data());
    }
    displayCheck.done();
    Fonts::installSubstitutions();
    MissSound::setDefaultSound([] { QApplication::beep(); });
    ShutdownSignals shutdown;

    const int status = run(shutdown);
    // Qt 6.4's Wayland plugin can hang for good while it stops its event
    // threads (a read prepared for one of them is never cancelled). The
    // history is saved and its lock given back by now: leave without taking
    // the platform down.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
