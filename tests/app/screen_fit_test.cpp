// SPDX-License-Identifier: GPL-3.0-or-later
// A window too large for the screen at its scale is scaled down to fit, once,
// at start; one that fits keeps its scale.
#include "screenfit.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// What a program prints, or nothing when it fails.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

int field(const QString& text, const char* name)
{
    return QRegularExpression(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name))).match(text).captured(1).toInt();
}

} // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT

private slots:
    void shrinkToFit_data();
    void shrinkToFit();
    void programFitsTheScreen_data();
    void programFitsTheScreen();
};

void ScreenFitTest::shrinkToFit_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<std::optional<double>>("factor");
    QTest::newRow("fits") << QSize(576, 585) << QRect(0, 0, 1280, 1024) << std::optional<double>();
    QTest::newRow("just fits") << QSize(576, 585) << QRect(0, 0, 576, 585) << std::optional<double>();
    QTest::newRow("twice the scale on 1024 pixels") << QSize(576, 585) << QRect(0, 0, 640, 512)
                                                    << std::optional<double>(0.87);
    QTest::newRow("too narrow") << QSize(576, 585) << QRect(0, 0, 288, 2000) << std::optional<double>(0.5);
    QTest::newRow("no screen") << QSize(576, 585) << QRect() << std::optional<double>();
}

void ScreenFitTest::shrinkToFit()
{
    QFETCH(QSize, frame);
    QFETCH(QRect, available);
    QFETCH(std::optional<double>, factor);
    QCOMPARE(ScreenFit::shrinkToFit(frame, available), factor);
}

void ScreenFitTest::programFitsTheScreen_data()
{
    QTest::addColumn<QByteArray>("scale");
    QTest::addColumn<int>("leastWidth");
    QTest::addColumn<int>("mostWidth");
    // 1280x1024: twice the window is 1120x1090, too tall.
    QTest::newRow("twice the scale") << QByteArray("2") << 900 << 1119;
    QTest::newRow("its own scale") << QByteArray() << 560 << 560;
}

// The real program on the 1280x1024 screen: its frame is on the screen
// whole, and no smaller than it needs to be.
void ScreenFitTest::programFitsTheScreen()
{
    QFETCH(QByteArray, scale);
    QFETCH(int, leastWidth);
    QFETCH(int, mostWidth);
    const QTemporaryDir dir;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    if (!scale.isEmpty())
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir.path());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(QUIMBEL_PROGRAM), {});
    QVERIFY(program.waitForStarted(5000));
    const auto stop = qScopeGuard([&program] {
        program.terminate();
        if (!program.waitForFinished(5000))
            program.kill();
    });
    const QString pid = QString::number(program.processId());
    QString window;
    QTRY_VERIFY_WITH_TIMEOUT(!(window = run("xdotool", {"search", "--onlyvisible", "--pid", pid})).isEmpty(), 10000);
    window = window.split(u'\n').first();
    // Framed, and centred in its frame: the window manager's extents are set.
    QString extents;
    QTRY_VERIFY_WITH_TIMEOUT(
        (extents = run("xprop", {"-id", window, "_NET_FRAME_EXTENTS"})).contains(u'='), 10000);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)")).match(extents);
    QVERIFY(m.hasMatch());
    const QMargins frame(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
    const QString info = run("xwininfo", {"-id", window});
    const QRect client(field(info, "Absolute upper-left X"), field(info, "Absolute upper-left Y"), field(info, "Width"),
                       field(info, "Height"));
    const QString shown = QStringLiteral("client %1,%2 %3x%4").arg(client.x()).arg(client.y()).arg(client.width()).arg(client.height());
    QVERIFY2(QRect(0, 0, 1280, 1024).contains(client.marginsAdded(frame)), qPrintable(shown));
    QVERIFY2(client.width() >= leastWidth && client.width() <= mostWidth, qPrintable(shown));
}

QTEST_MAIN(ScreenFitTest)
#include "screen_fit_test.moc"
