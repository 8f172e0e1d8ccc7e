// SPDX-License-Identifier: GPL-3.0-or-later
#include "shutdownsignals.h"

#include "misssound.h"

#include <QGuiApplication>
#include <QSessionManager>

// Windows has no shutdown signals: a logoff or shutdown asks every program
// whether the session may end (WM_QUERYENDSESSION), which Qt hands on as a
// commit-data request. Close the window there, so the history is saved as
// by the close button, before Windows ends the process.

namespace {

bool g_received = false;

} // namespace

void ShutdownSignals::install()
{
}

bool ShutdownSignals::received()
{
    return g_received;
}

ShutdownSignals::ShutdownSignals(QObject* parent)
    : QObject(parent)
{
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        g_received = true;
        MissSound::interrupt();
        emit requested();
    }, Qt::DirectConnection);
}

ShutdownSignals::~ShutdownSignals() = default;
