// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGHUP and SIGINT into a normal close of the window, so that a
// logout or a shutdown saves the history like the close button does.
//
// install() catches the signals from the first line of main, before Qt loads
// anything: a signal that comes while the program is still starting waits
// until the object below exists and the event loop runs.
class ShutdownSignals : public QObject {
    Q_OBJECT
public:
    // Catches the signals; safe to call more than once.
    static void install();
    // True once one of the signals has come: nobody may be there to answer a
    // box any more.
    static bool received();

    explicit ShutdownSignals(QObject* parent = nullptr);
    ~ShutdownSignals() override;

signals:
    void requested();

private:
    QSocketNotifier* m_notifier = nullptr;
};
