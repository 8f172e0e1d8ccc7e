// SPDX-License-Identifier: GPL-3.0-or-later
// The program in a Wayland session with no X display, as GNOME and KDE run
// today: it must open its window natively, at its size, and close it
// normally. tests/with-weston provides the compositor and its protocol log,
// which is what the compositor itself was told.

#include "appinfo.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <limits>

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString kAppId = QStringLiteral(QUIMBEL_APP_ID);
const QSize kClientArea(560, 545);

// The program's top-level window as weston's protocol log tells it.
struct Toplevel {
    bool found = false;            // a client set our app id
    QString title;
    QSize minSize;
    QSize maxSize;
    QRect geometry;                // set_window_geometry, if sent
    QSize shownBuffer;             // buffer of the first commit after the configure
    bool destroyed = false;        // the program took the window down itself
};

// Finds in the log the client that set our app id.
Toplevel programWindow(const QByteArray& log)
{
    static const QRegularExpression line(QStringLiteral(
        R"(\]\[proto\] client (\S+) (rq|ev) (\w+)@(\d+)\.(\w+)\((.*)\)$)"));
    static const QRegularExpression newId(QStringLiteral(R"(new id (\w+)@(\d+))"));
    static const QRegularExpression object(QStringLiteral(R"((\w+)@(\d+))"));

    struct Client {
        QHash<int, int> surfaceOfXdg;      // xdg_surface -> wl_surface
        QHash<int, int> xdgOfToplevel;     // xdg_toplevel -> xdg_surface
        QHash<int, QSize> bufferSize;      // wl_buffer -> size
        QHash<int, int> attached;          // wl_surface -> wl_buffer
        int toplevel = -1;
        bool acked = false;
        Toplevel window;
    };
    QHash<QString, Client> clients;

    for (const QByteArray& raw : log.split('\n')) {
        const auto m = line.match(QString::fromUtf8(raw));
        if (!m.hasMatch() || m.captured(2) != QLatin1String("rq"))
            continue;
        Client& c = clients[m.captured(1)];
        const QString interface = m.captured(3);
        const int id = m.captured(4).toInt();
        const QString request = m.captured(5);
        const QString args = m.captured(6);
        const QStringList values = args.split(QStringLiteral(", "));
        auto number = [&](int i) { return i < values.size() ? values[i].toInt() : -1; };

        if (interface == QLatin1String("xdg_wm_base") && request == QLatin1String("get_xdg_surface")) {
            const auto n = newId.match(args);
            const auto s = object.match(args, n.capturedEnd());
            c.surfaceOfXdg[n.captured(2).toInt()] = s.captured(2).toInt();
        } else if (interface == QLatin1String("xdg_surface") && request == QLatin1String("get_toplevel")) {
            c.xdgOfToplevel[newId.match(args).captured(2).toInt()] = id;
        } else if (interface == QLatin1String("xdg_toplevel")) {
            if (request == QLatin1String("set_app_id") && args == u'"' + kAppId + u'"') {
                c.window.found = true;
                c.toplevel = id;
            } else if (request == QLatin1String("set_title") && args.size() >= 2) {
                c.window.title = args.mid(1, args.size() - 2);
            } else if (request == QLatin1String("set_min_size")) {
                c.window.minSize = QSize(number(0), number(1));
            } else if (request == QLatin1String("set_max_size")) {
                c.window.maxSize = QSize(number(0), number(1));
            } else if (request == QLatin1String("destroy") && id == c.toplevel) {
                c.window.destroyed = true;
            }
        } else if (interface == QLatin1String("xdg_surface")) {
            if (request == QLatin1String("set_window_geometry"))
                c.window.geometry = QRect(number(0), number(1), number(2), number(3));
            else if (request == QLatin1String("ack_configure"))
                c.acked = true;
        } else if (interface == QLatin1String("wl_shm_pool") && request == QLatin1String("create_buffer")) {
            // (new id wl_buffer@N, offset, width, height, stride, format)
            c.bufferSize[newId.match(args).captured(2).toInt()] = QSize(number(2), number(3));
        } else if (interface == QLatin1String("wl_surface") && request == QLatin1String("attach")) {
            const auto b = object.match(args);
            c.attached[id] = b.hasMatch() ? b.captured(2).toInt() : -1;
        } else if (interface == QLatin1String("wl_surface") && request == QLatin1String("commit")) {
            const int xdg = c.xdgOfToplevel.value(c.toplevel, -1);
            const int surface = c.surfaceOfXdg.value(xdg, -1);
            if (c.window.found && c.acked && id == surface && c.window.shownBuffer.isEmpty()
                && c.attached.value(id, -1) >= 0)
                c.window.shownBuffer = c.bufferSize.value(c.attached.value(id));
        }
    }
    for (const Client& c : std::as_const(clients))
        if (c.window.found)
            return c.window;
    return {};
}

// A connection to the compositor for the program to use (WAYLAND_SOCKET, as
// a compositor hands its own clients). Holding it open here too, the
// compositor reads all the program sent even after the program has gone:
// it drops what is still unread when the last end hangs up.
class Connection {
public:
    Connection()
    {
        const QByteArray path = qgetenv("XDG_RUNTIME_DIR") + '/' + qgetenv("WAYLAND_DISPLAY");
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (path.size() >= qsizetype(sizeof address.sun_path))
            return;
        std::copy(path.begin(), path.end(), address.sun_path);
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0); // inherited by the program
        if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Connection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

QByteArray readFrom(const QString& path, qint64 offset)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    return file.readAll();
}

// Waits until the log tells what `done` looks for, however long a busy
// machine takes; ctest's time limit ends a wait for what never comes.
template <typename Done>
bool waitForLog(const QString& path, qint64 offset, Toplevel& window, Done done)
{
    return QTest::qWaitFor([&] { return done(window = programWindow(readFrom(path, offset))); },
                           std::numeric_limits<int>::max());
}

} // namespace

class WaylandTest : public QObject {
    Q_OBJECT
private slots:
    void opensNativelyAtItsSizeAndSaves_data();
    void opensNativelyAtItsSizeAndSaves();
};

void WaylandTest::opensNativelyAtItsSizeAndSaves_data()
{
    QTest::addColumn<bool>("qtTitleBar");
    // GNOME leaves the title bar to the program; weston does too.
    QTest::newRow("Qt draws the title bar") << true;
    // Where the compositor draws it (KDE), the window is the client area alone.
    QTest::newRow("no title bar from Qt") << false;
}

void WaylandTest::opensNativelyAtItsSizeAndSaves()
{
    QFETCH(bool, qtTitleBar);
    const QString logPath = qEnvironmentVariable("QUIMBEL_TEST_WESTON_LOG");
    if (logPath.isEmpty())
        QSKIP("needs tests/with-weston");
    QVERIFY(qEnvironmentVariableIsEmpty("DISPLAY"));
    const qint64 logStart = QFile(logPath).size(); // earlier rows' clients are not ours

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile history(dir.filePath(QStringLiteral("date.txt")));
    QVERIFY(history.open(QIODevice::WriteOnly));
    history.write("\"2026/1/1\",\"1:00:00\",0,\"0:10:00\",\"0.21\x95\x62\",\"\",\"\"\n");
    history.close();

    QProcess program;
    program.setWorkingDirectory(dir.path());
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // Qt picks Wayland itself, as in a session
    if (!qtTitleBar)
        env.insert(QStringLiteral("QT_WAYLAND_DISABLE_WINDOWDECORATION"), QStringLiteral("1"));
    const Connection connection;
    QVERIFY(connection.fd() >= 0);
    env.insert(QStringLiteral("WAYLAND_SOCKET"), QString::number(connection.fd()));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QUIMBEL_PROGRAM), {});
    QVERIFY(program.waitForStarted(-1));

    // Shown: the compositor got a buffer for the configured window.
    Toplevel window;
    QVERIFY(waitForLog(logPath, logStart, window,
                       [](const Toplevel& w) { return w.found && !w.shownBuffer.isEmpty(); }));
    QCOMPARE(program.state(), QProcess::Running);
    QCOMPARE(window.title, QStringLiteral("Quimbel"));
    // Fixed size: the client area, as small as it is large.
    QCOMPARE(window.minSize, kClientArea);
    QCOMPARE(window.maxSize, kClientArea);
    qInfo("window %dx%d, buffer %dx%d, min %dx%d, max %dx%d", window.geometry.width(),
          window.geometry.height(), window.shownBuffer.width(), window.shownBuffer.height(),
          window.minSize.width(), window.minSize.height(), window.maxSize.width(), window.maxSize.height());
    const QRect geometry = window.geometry.isNull() ? QRect(QPoint(0, 0), window.shownBuffer) : window.geometry;
    QCOMPARE(geometry.topLeft(), QPoint(0, 0));
    QCOMPARE(geometry.size(), window.shownBuffer); // no shadow around it
    if (qtTitleBar) {
        // The client area plus a title bar above and a thin frame round it.
        const QSize frame = geometry.size() - kClientArea;
        QVERIFY2(frame.width() >= 0 && frame.width() <= 16 && frame.height() >= 16 && frame.height() <= 64,
                 qPrintable(QStringLiteral("%1x%2").arg(geometry.width()).arg(geometry.height())));
    } else {
        QCOMPARE(geometry.size(), kClientArea);
    }

    // A logout: the window closes as with its close button, and saves.
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(-1));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // The compositor may read what the program sent last after it has gone.
    QVERIFY(waitForLog(logPath, logStart, window, [](const Toplevel& w) { return w.destroyed; }));
    // Bare LF read, CR LF written: the history went through the save.
    QVERIFY(history.open(QIODevice::ReadOnly));
    QCOMPARE(history.readAll(),
             QByteArray("\"2026/1/1\",\"1:00:00\",0,\"0:10:00\",\"0.21\x95\x62\",\"\",\"\"\r\n"));
}

QTEST_GUILESS_MAIN(WaylandTest)
#include "wayland_test.moc"
