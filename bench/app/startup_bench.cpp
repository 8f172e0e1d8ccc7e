// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up seen from outside, as a player sees it: from the exec of the
// program to its window mapped and viewable on the X server, looked for at
// every window mapped and stamped with a monotonic clock. Runs on the display in DISPLAY (tests/with-xvfb gives a
// private one with a window manager), each time in a fresh folder, once with
// no history and once with a full one.
//
//     startup_bench [--runs N] [--beside OTHER] PROGRAM
//
// With --beside, OTHER (say the game without a feature) starts in turn with
// PROGRAM in every run, with no history, and the two are compared. The full
// history is compared with none start by start, so that the machine's speed
// drifting over the runs does not count.
#include "appinfo.h"
#include "benchutil.h"
#include "samplehistory.h"

#include "historyrecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kTitle[] = QUIMBEL_NAME;

// Windows come and go between a query and the next: ignore what fails.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

bool titled(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 64, False, AnyPropertyType, &type, &format, &items, &after,
                           &data)
            != Success
        || !data)
        return false;
    const bool match = format == 8 && items == std::strlen(kTitle) && std::memcmp(data, kTitle, items) == 0;
    XFree(data);
    return match;
}

bool viewable(Display* display, Window window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// The program's window, at most three levels under the root (the window
// manager's frame holds it), or None. With `mapped`, only a viewable one:
// Qt's client leader window bears the same title and is never mapped.
Window findWindow(Display* display, Window parent, Atom netName, bool mapped, int depth = 0)
{
    Window root = None, up = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return None;
    Window found = None;
    for (unsigned int i = 0; i < count && found == None; ++i) {
        if ((titled(display, children[i], netName) || titled(display, children[i], XA_WM_NAME))
            && (!mapped || viewable(display, children[i])))
            found = children[i];
        else if (depth < 2)
            found = findWindow(display, children[i], netName, mapped, depth + 1);
    }
    if (children)
        XFree(children);
    return found;
}

// Hands the events that came to `onEvent` until it returns true, waiting for
// more as long as `alive` says the wait makes sense; false at the deadline.
template <typename OnEvent, typename Alive>
bool waitForEvents(Display* display, qint64 deadline, OnEvent&& onEvent, Alive&& alive)
{
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (onEvent(event))
                return true;
        }
        const qint64 now = Bench::monotonicNs();
        if (now >= deadline || !alive())
            return false;
        // Woken by the next event; now and then to see whether the child lives.
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(std::min<qint64>((deadline - now) / 1'000'000 + 1, 100)));
    }
}

// One start: nanoseconds from the exec to the window viewable, or -1.
qint64 startOnce(Display* display, const QByteArray& program, const QString& folder)
{
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Window root = DefaultRootWindow(display);
    const QByteArray dir = QFile::encodeName(folder);
    // Every window made on the screen, and every window made in those (the
    // window manager's frames hold the program's): each map is an event here.
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    const qint64 t0 = Bench::monotonicNs();
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        // Qt's harmless start-up notes would only clutter the figures.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        if (chdir(dir.constData()) != 0)
            _exit(126);
        execl(program.constData(), program.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }

    qint64 shownNs = -1;
    bool ended = false;
    const auto alive = [&] {
        int status = 0;
        ended = ended || waitpid(pid, &status, WNOHANG) == pid;
        return !ended;
    };
    const bool shown = waitForEvents(
        display, t0 + 20'000'000'000,
        [&](const XEvent& event) {
            if (event.type == CreateNotify && event.xcreatewindow.parent == root)
                XSelectInput(display, event.xcreatewindow.window, SubstructureNotifyMask);
            if (event.type != MapNotify || findWindow(display, root, netName, true) == None)
                return false;
            shownNs = Bench::monotonicNs() - t0;
            return true;
        },
        alive);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // The server drops the window with the connection; wait for that, so the
    // next start can't find this one.
    if (findWindow(display, root, netName, false) != None) {
        waitForEvents(
            display, Bench::monotonicNs() + 2'000'000'000,
            [&](const XEvent& event) {
                return event.type == DestroyNotify && findWindow(display, root, netName, false) == None;
            },
            [] { return true; });
    }
    XSelectInput(display, root, NoEventMask);
    XSync(display, True); // and forget what came meanwhile
    return shown ? shownNs : -1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    int runs = 10;
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < args.size()) {
        runs = std::max(1, args[at + 1].toInt());
        args.remove(at, 2);
    }
    QByteArray other;
    if (const qsizetype at = args.indexOf(QStringLiteral("--beside")); at >= 0 && at + 1 < args.size()) {
        other = QFile::encodeName(QFileInfo(args[at + 1]).absoluteFilePath());
        args.remove(at, 2);
        if (access(other.constData(), X_OK) != 0)
            Bench::fail(QStringLiteral("%1 is not a program").arg(QFile::decodeName(other)));
    }
    if (args.size() != 1)
        Bench::fail(QStringLiteral("usage: startup_bench [--runs N] [--beside OTHER] PROGRAM"));
    const QByteArray program = QFile::encodeName(QFileInfo(args[0]).absoluteFilePath());
    if (access(program.constData(), X_OK) != 0)
        Bench::fail(QStringLiteral("%1 is not a program").arg(args[0]));

    XSetErrorHandler(ignoreErrors);
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        Bench::fail(QStringLiteral("no X display (run under tests/with-xvfb)"));

    QTemporaryDir emptyFolder, fullFolder;
    if (!writeSampleHistory(QDir(fullFolder.path()).filePath(QStringLiteral("date.txt")), kMaxHistoryRecords))
        Bench::fail(QStringLiteral("cannot write the history"));

    // One start first that is not counted: the program's pages come into the cache.
    if (startOnce(display, program, emptyFolder.path()) < 0
        || (!other.isEmpty() && startOnce(display, other, emptyFolder.path()) < 0))
        Bench::fail(QStringLiteral("the program never showed its window"));

    std::vector<double> emptyMs, fullMs, besideMs, pairedMs, ratios;
    auto start = [&](const QByteArray& which, const QTemporaryDir& folder, std::vector<double>& into) {
        const qint64 ns = startOnce(display, which, folder.path());
        if (ns < 0)
            Bench::fail(QStringLiteral("the program never showed its window"));
        into.push_back(static_cast<double>(ns) / 1e6);
    };
    for (int i = 0; i < runs; ++i) {
        start(program, emptyFolder, emptyMs);
        start(program, fullFolder, fullMs);
        ratios.push_back(fullMs.back() / emptyMs.back());
        if (!other.isEmpty()) {
            // In turn, each first every other run, against the start just made.
            if (i % 2 == 0) {
                start(other, emptyFolder, besideMs);
                start(program, emptyFolder, pairedMs);
            } else {
                start(program, emptyFolder, pairedMs);
                start(other, emptyFolder, besideMs);
            }
        }
    }
    XCloseDisplay(display);

    std::printf("start-up, exec to window viewable, %d runs each, display %s\n", runs, qgetenv("DISPLAY").constData());
    for (auto [name, v] : {std::pair{"no history", &emptyMs}, std::pair{"32766 records", &fullMs}}) {
        std::printf("%-14s median %7.1f ms, min %7.1f, max %7.1f\n", name, Bench::median(*v),
                    *std::min_element(v->begin(), v->end()), Bench::maximum(*v));
    }
    const double empty = Bench::median(emptyMs);
    const double full = Bench::median(fullMs);
    const double ratio = Bench::median(ratios);
    std::printf("full history / none, start by start: median %.2f, min %.2f, max %.2f  goal: each <= 300 ms, the "
                "full history <= 1.2x none\n\n",
                ratio, *std::min_element(ratios.begin(), ratios.end()), Bench::maximum(ratios));
    Bench::result(QStringLiteral("Start-up, exec to window shown (Xvfb, no history)"),
                  QStringLiteral("median %1 (max %2)").arg(Bench::ms(empty), Bench::ms(Bench::maximum(emptyMs))),
                  QStringLiteral("≤ 300 ms"), empty <= 300);
    Bench::result(QStringLiteral("Start-up, exec to window shown (Xvfb, %1 records)").arg(kMaxHistoryRecords),
                  QStringLiteral("median %1 (max %2); %3× no history, start by start")
                      .arg(Bench::ms(full), Bench::ms(Bench::maximum(fullMs)))
                      .arg(ratio, 0, 'f', 2),
                  QStringLiteral("≤ 300 ms and ≤ 1.2× no history"), full <= 300 && ratio <= 1.2);
    if (!other.isEmpty()) {
        const double mine = Bench::median(pairedMs);
        const double theirs = Bench::median(besideMs);
        // The noise of one start: the larger interquartile range of the two.
        const double noise = std::max(Bench::percentile(pairedMs, 75) - Bench::percentile(pairedMs, 25),
                                      Bench::percentile(besideMs, 75) - Bench::percentile(besideMs, 25));
        std::printf("beside %s: median %.1f ms against %.1f ms (%+.1f %%), interquartile range %.1f ms\n\n",
                    other.constData(), mine, theirs, (mine / theirs - 1) * 100, noise);
        Bench::result(QStringLiteral("Start-up beside the game without the statistics window (Xvfb, no history)"),
                      QStringLiteral("median %1 against %2 (%3 %)")
                          .arg(Bench::ms(mine), Bench::ms(theirs))
                          .arg((mine / theirs - 1) * 100, 0, 'f', 1),
                      QStringLiteral("unchanged within noise (%1)").arg(Bench::ms(noise)),
                      mine - theirs <= std::max(noise, 0.02 * theirs));
    }
    return 0;
}
