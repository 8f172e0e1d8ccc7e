// SPDX-License-Identifier: GPL-3.0-or-later
#include "shutdownsignals.h"
#include "misssound.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_received = 0;

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Only async-signal-safe work here: the event loop does the rest.
void onSignal(int)
{
    const int savedErrno = errno; // the interrupted code may be about to read it
    g_received = 1;
    MissSound::interrupt(); // a miss sound under way ends, so the window can close
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

void ShutdownSignals::install()
{
    if (g_pipe[0] >= 0)
        return;
    // Past a file size limit a write must fail with EFBIG, which the save
    // handles (old bytes kept, the player told), not kill the program
    // halfway through an in-place save.
    std::signal(SIGXFSZ, SIG_IGN);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
}

bool ShutdownSignals::received()
{
    return g_received != 0;
}

ShutdownSignals::ShutdownSignals(QObject* parent)
    : QObject(parent)
{
    install();
    if (g_pipe[0] < 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
        }
        emit requested();
    });
}

ShutdownSignals::~ShutdownSignals()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
    for (int& fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
