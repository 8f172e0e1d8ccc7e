// SPDX-License-Identifier: GPL-3.0-or-later
#include "appinfo.h"
#include "commandline.h"
#include "fonts.h"
#include "form1.h"
#include "messagebox.h"
#include "misssound.h"
#include "shutdownsignals.h"

#include "historylock.h"
#include "historymessages.h"

#include <QApplication>

#include <cstdio>

namespace {

// Another copy has this history open: say so and end, touching nothing.
int alreadyOpen(const ShutdownSignals& shutdown)
{
    const QString text = HistoryMessages::alreadyOpen(Form1::historyPath());
    std::fprintf(stderr, "quimbel: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    if (ShutdownSignals::received())
        return 1;
    ModalBox box(text, ModalBox::OkOnly, QApplication::applicationName());
    QObject::connect(&shutdown, &ShutdownSignals::requested, &box, [&box] { box.done(QDialog::Rejected); });
    box.ask();
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    // First of all: a logout while Qt is still starting must not kill us.
    ShutdownSignals::install();
    QApplication::setApplicationName(QStringLiteral(QUIMBEL_NAME));
    QApplication::setApplicationVersion(QStringLiteral(QUIMBEL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(QUIMBEL_APP_ID));
    if (const auto status = CommandLine::answer(argc, argv))
        return *status;

    QApplication app(argc, argv);
    Fonts::installSubstitutions();
    MissSound::setDefaultSound([] { QApplication::beep(); });
    ShutdownSignals shutdown;

    // One copy per history; where no lock can be made, play without one.
    const HistoryLock lock(Form1::historyPath());
    if (lock.state() == HistoryLock::State::InUse)
        return alreadyOpen(shutdown);

    Form1 window;
    QObject::connect(&shutdown, &ShutdownSignals::requested, &window, &Form1::shutdownRequested);
    window.show();
    return app.exec();
}
