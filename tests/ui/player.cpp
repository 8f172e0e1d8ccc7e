// SPDX-License-Identifier: GPL-3.0-or-later
// The window as main() starts it (signals, lock, window), played by a script
// instead of a player, for tests that need a real process to kill:
//
//     player GAMES [idle|close|hold]
//
// plays GAMES games to the all clear (answering each box with its default and
// printing "box: TEXT" for it), printing "cleared N" after each one, then
// idles until a signal, closes the window, or plays one more game and leaves
// its all-clear box open ("box open").
#include "boxes.h"
#include "form1.h"
#include "play.h"
#include "shutdownsignals.h"

#include "historylock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    ShutdownSignals::install();
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const int games = QByteArray(argv[1]).toInt();
    const QByteArray then = argc > 2 ? QByteArray(argv[2]) : QByteArray("idle");
    ShutdownSignals shutdown;
    const HistoryLock lock(Form1::historyPath());
    if (lock.state() == HistoryLock::State::InUse) {
        say(QStringLiteral("in use"));
        return 1;
    }
    Form1 w;
    QObject::connect(&shutdown, &ShutdownSignals::requested, &w, &Form1::shutdownRequested);
    w.show();

    bool holding = false;
    const BoxWatch boxes([&](QMessageBox& box) -> QAbstractButton* {
        say(QStringLiteral("box: ") + box.text().replace(u'\n', u' '));
        if (holding) {
            say(QStringLiteral("box open"));
            return nullptr;
        }
        return box.defaultButton();
    });

    QTimer::singleShot(0, &w, [&] {
        for (int game = 1; game <= games; ++game) {
            if (!playToTheEnd(w)) {
                QCoreApplication::exit(3);
                return;
            }
            say(QStringLiteral("cleared %1").arg(game));
        }
        if (then == "close") {
            w.close();
            say(QStringLiteral("closed"));
        } else if (then == "hold") {
            holding = true;
            if (!playToTheEnd(w)) {
                QCoreApplication::exit(3);
                return;
            }
            say(QStringLiteral("handler done"));
        } else {
            say(QStringLiteral("idle"));
        }
    });
    return app.exec();
}
