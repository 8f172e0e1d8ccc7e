// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"
#include "fonts.h"
#include "form1.h"
#include "misssound.h"
#include "shutdownsignals.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    if (const auto status = CommandLine::answer(argc, argv))
        return *status;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quimbel"));
    QApplication::setApplicationVersion(QStringLiteral(QUIMBEL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(QUIMBEL_APP_ID));
    Fonts::installSubstitutions();
    MissSound::setDefaultSound([] { QApplication::beep(); });

    Form1 window;
    ShutdownSignals shutdown;
    QObject::connect(&shutdown, &ShutdownSignals::requested, &window, &QWidget::close);
    window.show();
    return app.exec();
}
