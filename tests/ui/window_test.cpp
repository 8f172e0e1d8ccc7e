// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture.h"
#include "flexgrid.h"
#include "placement.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QScreen>

#include <cmath>
#include <optional>

namespace {

// These tests check the main window by what can be observed from outside: widget geometry, fonts,
// focus, glyph coverage and, on an X server, the frame that the window manager draws. A fresh
// folder and window are built before each test row and torn down after it, so no row sees
// another's state. Data slots feed the slot of the same name without the _data suffix, with
// positions written in twips and turned into pixels at 15 twips each, rounded to nearest, so 500
// becomes 33. The widget checks reach the form by object name or through drive(), while the server
// checks read the output of xwininfo and xprop and poll until it settles.
int px(int twips)
{
    return static_cast<int>(std::lround(twips / 15.0));
}

// Each value is rounded by itself, so the right edge is px(left) + px(width), which can differ by
// a pixel from px(left + width). A height of 800 twips gives 53 pixels, not 53.33.
QRect pxRect(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

// Gives null when no widget has that name, so callers check the result before using it.
QWidget* control(Form1& w, const QString& name)
{
    // findChild looks only at descendants, so the form itself has to be matched first.
    if (w.objectName() == name)
        return &w;
    return w.findChild<QWidget*>(name);
}

// Check boxes are covered by the QAbstractButton branch. A widget of another kind, or a null
// pointer, falls through all three casts and gives an empty string, which compares equal to the ""
// in the data rows.
QString textOf(QWidget* widget)
{
    if (auto* b = qobject_cast<QAbstractButton*>(widget))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(widget))
        return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(widget))
        return g->title();
    return {};
}

} // namespace

class WindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void window();
    void controls_data();
    void controls();
    void board_data();
    void board();
    void boardStaysAboveTheTable();
    void idleAfterStartUp();
    void focusOrder();
    void tabMovesAlongTheBoard();
    void japaneseTextHasGlyphs_data();
    void japaneseTextHasGlyphs();
    void centredFrameOrigin_data();
    void centredFrameOrigin();
    void onARealServer();
    void boxTitleShowsWhole_data();
    void boxTitleShowsWhole();

private:
    // The folder is declared before the window, so even without cleanup() the members would be
    // destroyed window first.
    std::unique_ptr<WindowFolder> m_folder;
    std::unique_ptr<Form1> m_window;
};

// Qt Test calls this before every test function and again for each data row. The folder has to
// exist before the form is constructed, so the order of these two lines matters. The window is not
// shown here; tests that need it on screen call show() themselves.
void WindowTest::init()
{
    m_folder = std::make_unique<WindowFolder>();
    m_window = std::make_unique<Form1>();
}

// Undoes init() in reverse, so the folder outlives the window that was opened in it.
void WindowTest::cleanup()
{
    m_window.reset();
    m_folder.reset();
}

void WindowTest::window()
{
    Form1& w = *m_window;
    QCOMPARE(w.windowTitle(), QStringLiteral("Quimbel"));
    QCOMPARE(w.size(), QSize(560, 545));
    // Equal minimum and maximum sizes are what keep the window from being resized; onARealServer()
    // looks for the same limits in the hints sent to the server.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    const Qt::WindowFlags flags = w.windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!w.windowIcon().isNull());
    const QList<QSize> sizes = w.windowIcon().availableSizes();
    QVERIFY(sizes.contains(QSize(16, 16)));
    QVERIFY(sizes.contains(QSize(32, 32)));
}

// Geometry is in twips and relative to the window. A point size of 0.0 marks a row whose font is
// not checked, as with Picture1. An empty text means that the control must start without a
// caption.
void WindowTest::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("text");
    QTest::newRow("Picture1") << "Picture1" << pxRect(6120, 120, 2040, 1050) << 0.0 << false << "";
    QTest::newRow("lbl_s") << "lbl_s" << pxRect(6285, 1440, 1845, 540) << 21.75 << false << "";
    QTest::newRow("lbl_next") << "lbl_next" << pxRect(6285, 2160, 1845, 360) << 14.25 << true << "NEXT";
    QTest::newRow("lbl_nextchar") << "lbl_nextchar" << pxRect(6285, 2520, 1845, 480) << 18.0 << false << "";
    QTest::newRow("cmdDel") << "cmdDel" << pxRect(6285, 3600, 1850, 500) << 14.25 << true << "CLEAR";
    QTest::newRow("cmd_start") << "cmd_start" << pxRect(6285, 4320, 1850, 500) << 14.25 << true << "START";
    QTest::newRow("mfg_Grid") << "mfg_Grid" << pxRect(240, 5040, 7935, 1695) << 9.0 << false << "";
    QTest::newRow("Frame1") << "Frame1" << pxRect(240, 6840, 7935, 1215) << 14.25 << true << "設定";
    QTest::newRow("chk1_next") << "chk1_next" << pxRect(360, 7200, 3765, 300) << 11.25 << false
                               << "次の数字(ヒント)を表示しない";
    QTest::newRow("chk2_sound") << "chk2_sound" << pxRect(4560, 7200, 2685, 300) << 11.25 << false
                                << "不正解の時に音を鳴らす";
    QTest::newRow("chk3_delete") << "chk3_delete" << pxRect(360, 7560, 3765, 300) << 11.25 << false
                                 << "正解した数字をボタンから削除する";
    QTest::newRow("chk4_Save") << "chk4_Save" << pxRect(4560, 7560, 2400, 300) << 11.25 << false
                               << "記録をセーブしない";
}

void WindowTest::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(QString, text);
    QWidget* widget = control(*m_window, name);
    // Stops the row here when the name is unknown, because the lines below dereference the
    // pointer.
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(widget->parentWidget(), m_window.get()); // the options lie on the window, not in the frame
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(textOf(widget), text);
    if (points > 0) {
        const QFont font = widget->font();
        // This is the family the widget asks for, not the one the system finds for it;
        // japaneseTextHasGlyphs() checks the resolved face.
        QCOMPARE(font.family(), QStringLiteral("ＭＳ Ｐゴシック"));
        QCOMPARE(font.pointSizeF(), points);
        QCOMPARE(font.weight(), bold ? QFont::Bold : QFont::Normal);
        QVERIFY(!font.italic() && !font.underline() && !font.strikeOut());
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        QVERIFY(!label->autoFillBackground()); // transparent
        if (name != QLatin1String("Picture1"))
            QCOMPARE(label->alignment(), Qt::AlignCenter);
        // Compares two conditions, so it fails both when lbl_s lacks its box and when another
        // label has one.
        QCOMPARE(label->frameShape() == QFrame::Box, name == QLatin1String("lbl_s"));
    }
}

void WindowTest::board_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    const int lefts[] = {285, 1005, 1725, 2445, 3165, 3885, 4605, 5325};
    const int tops[] = {120, 915, 1725, 2520, 3315, 4125};
    // Indexes run along the rows, eight to a row: i % 8 picks the column and i / 8 the row. Index
    // 13 is column 5 of row 1, so left 3885 and top 915, which pxRect() turns into 259 and 61.
    for (int i = 0; i < 48; ++i)
        QTest::addRow("Command1(%d)", i) << i << lefts[i % 8] << tops[i / 8];
}

void WindowTest::board()
{
    QFETCH(int, index);
    QFETCH(int, left);
    QFETCH(int, top);
    QPushButton* button = drive(*m_window).Command1(index);
    // 720 by 800 twips comes to 48 by 53 pixels. The first row starts at pixel 8 and so ends at
    // 60, just above the second row at 61; a larger height would make the rows overlap.
    QCOMPARE(button->geometry(), pxRect(left, top, 720, 800));
    QCOMPARE(button->font().pointSizeF(), 24.0);
    QCOMPARE(button->font().weight(), QFont::Normal);
    QCOMPARE(button->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
}

void WindowTest::boardStaysAboveTheTable()
{
    // Command1(8) directly below Command1(0), the bottom row clear of the table.
    const QRect first = drive(*m_window).Command1(0)->geometry();
    const QRect below = drive(*m_window).Command1(8)->geometry();
    QCOMPARE(below.left(), first.left());
    QCOMPARE(first.top(), px(120));
    QCOMPARE(below.top(), px(915));
    // QRect::bottom() is the last row inside the rectangle, top + height - 1. The bottom row
    // starts at 275 and is 53 high, so it ends at 327, and the table starts at 336.
    for (int i = 40; i < 48; ++i)
        QVERIFY(drive(*m_window).Command1(i)->geometry().bottom() < drive(*m_window).mfg_Grid()->geometry().top());
}

void WindowTest::idleAfterStartUp()
{
    Form1& w = *m_window;
    // A child of a hidden window is never visible, so without show() the check on lbl_next would
    // pass whatever the form did.
    w.show();
    QVERIFY(WindowWait::exposed(&w));
    for (QPushButton* button : drive(w).Command1()) {
        QVERIFY(!button->isEnabled());
        QVERIFY(button->text().isEmpty());
    }
    QVERIFY(!drive(w).lbl_next()->isVisible());
    QVERIFY(drive(w).lbl_nextchar()->text().isEmpty());
    QVERIFY(drive(w).lbl_s()->text().isEmpty());
    for (QCheckBox* box : {drive(w).chk1_next(), drive(w).chk2_sound(), drive(w).chk3_delete(), drive(w).chk4_Save()})
        QVERIFY(!box->isChecked());
    QVERIFY(!drive(w).tmr_Count()->isActive());
    QVERIFY(!drive(w).Timer1()->isActive());
    QCOMPARE(drive(w).tmr_Count()->interval(), 1000);
    QCOMPARE(drive(w).Timer1()->interval(), 10);
    QCOMPARE(drive(w).Timer1()->timerType(), Qt::PreciseTimer);
    QCOMPARE(drive(w).mfg_Grid()->Rows(), 1); // the header alone: history_table_test
    // QApplication::focusWidget() is null until one of the application's windows is active, so the
    // focus check has to wait for that.
    QVERIFY(WindowWait::active(&w));
    QCOMPARE(QApplication::focusWidget(), drive(w).cmd_start());
}

// Walks Qt's focus chain itself instead of sending Tab keys, so disabled buttons count too and the
// window need not be shown. Command1(0) comes after Command1(47), not before Command1(1).
void WindowTest::focusOrder()
{
    Form1& w = *m_window;
    QList<QWidget*> expected{drive(w).cmd_start()};
    for (int i = 1; i < 48; ++i)
        expected << drive(w).Command1(i);
    expected << drive(w).Command1(0) << drive(w).mfg_Grid() << drive(w).cmdDel() << drive(w).chk4_Save() << drive(w).chk3_delete() << drive(w).chk1_next()
             << drive(w).chk2_sound();
    QList<QWidget*> chain;
    QWidget* widget = drive(w).cmd_start();
    // The chain is a ring, so the walk ends on returning to cmd_start. The test comes at the end
    // of the loop because the walk also begins there. Widgets outside the expected list are passed
    // over, while a missing or misplaced one makes the lists differ.
    do {
        if (expected.contains(widget))
            chain << widget;
        widget = widget->nextInFocusChain();
    } while (widget != drive(w).cmd_start());
    QCOMPARE(chain, expected);
    for (QWidget* never : std::initializer_list<QWidget*>{drive(w).lbl_s(), drive(w).lbl_next(), drive(w).lbl_nextchar(), drive(w).Picture1(), drive(w).Frame1()})
        QCOMPARE(never->focusPolicy(), Qt::NoFocus);
}

void WindowTest::tabMovesAlongTheBoard()
{
    Form1& w = *m_window;
    w.show();
    // Key events go to the focus widget, which is null while the window is inactive, so this wait
    // must come before the first keyClick().
    QVERIFY(WindowWait::active(&w));
    // Idle: the board is disabled and skipped, Tab goes from START to the table.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), drive(w).mfg_Grid());
    // The first Tab left the focus on the table. It has to go back to START before the game
    // begins, so that the next Tab shows the step from START onto the board, which lands on
    // Command1(1) and not on Command1(0).
    drive(w).cmd_start()->setFocus();
    drive(w).cmd_start_Click();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), drive(w).Command1(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), drive(w).cmd_start());
}

void WindowTest::japaneseTextHasGlyphs_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"Frame1", "chk1_next", "chk2_sound", "chk3_delete", "chk4_Save", "mfg_Grid"})
        QTest::newRow(name) << name;
}

// Every character is drawn by the Japanese face itself, not by a fallback
// face, and never as an empty box.
void WindowTest::japaneseTextHasGlyphs()
{
    QFETCH(QString, name);
    QWidget* widget = control(*m_window, name);
    QString text = textOf(widget);
    // The grid's text is gathered from its header row, eight columns of row 0. The two characters
    // added after it are checked whether or not a heading contains them.
    if (auto* grid = qobject_cast<FlexGrid*>(widget)) {
        for (int c = 0; c < 8; ++c)
            text += grid->TextMatrix(0, c);
        text += QStringLiteral("○秒");
    }
    // An empty text would let the loop over the characters pass without testing one.
    QVERIFY(!text.isEmpty());
    // QFontInfo describes the face actually matched, whereas widget->font() still names the
    // requested family. The test therefore needs one of these Japanese font families installed and
    // chosen for the request.
    const QFontInfo info(widget->font());
    QVERIFY2(info.family().contains(QLatin1String("IPA")) || info.family().contains(QLatin1String("Noto Sans CJK")),
             qPrintable(info.family()));
    // A QRawFont stands for one physical face, so supportsCharacter() does not count glyphs that
    // text drawing would borrow from another font.
    const QRawFont raw = QRawFont::fromFont(widget->font(), QFontDatabase::Japanese);
    QVERIFY(raw.isValid());
    for (const QChar c : text)
        QVERIFY2(raw.supportsCharacter(c), qPrintable(QStringLiteral("%1 lacks %2").arg(raw.familyName(), c)));
}

namespace {

// What an X tool prints about a window.
QString xOutput(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000))
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The client area in the server's pixels, as xwininfo gives it.
QRect clientOnServer(WId id)
{
    const QString out = xOutput(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(id)});
    auto field = [&out](const char* name) {
        const QRegularExpression re(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name)));
        return re.match(out).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

// The frame the window manager put round the window (left, right, top,
// bottom), or nothing before it has framed it.
std::optional<QMargins> frameExtents(WId id)
{
    const QString out =
        xOutput(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id), QStringLiteral("_NET_FRAME_EXTENTS")});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)")).match(out);
    if (!m.hasMatch())
        return std::nullopt;
    // The property lists left, right, top, bottom, but QMargins takes left, top, right, bottom,
    // hence captures 1, 3, 2, 4. An output of "= 1, 1, 20, 5" becomes QMargins(1, 20, 1, 5).
    return QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
}

} // namespace

// Where the frame fits, the origin is the area's corner plus half the spare room: (1280 - 562) / 2
// = 359 across and (1024 - 566) / 2 = 229 down. Beside the panel it is 30 + (994 - 566) / 2 = 244.
// A side longer than the area starts at the area's own edge, as 1111 against 1080 gives 0.
void WindowTest::centredFrameOrigin_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("origin");
    QTest::newRow("frame centred") << QRect(0, 0, 1280, 1024) << QSize(562, 566) << QPoint(359, 229);
    QTest::newRow("beside a panel") << QRect(0, 30, 1280, 994) << QSize(562, 566) << QPoint(359, 244);
    QTest::newRow("on a second screen") << QRect(1920, 0, 1280, 1024) << QSize(562, 566) << QPoint(2279, 229);
    QTest::newRow("taller than the screen: title bar on it") << QRect(0, 0, 1920, 1080) << QSize(1122, 1111)
                                                              << QPoint(399, 0);
    QTest::newRow("larger both ways") << QRect(0, 24, 800, 600) << QSize(1122, 1111) << QPoint(0, 24);
}

void WindowTest::centredFrameOrigin()
{
    QFETCH(QRect, available);
    QFETCH(QSize, frame);
    QFETCH(QPoint, origin);
    // The leading :: is needed because inside the class the plain name means this test slot, which
    // takes no arguments.
    QCOMPARE(::centredFrameOrigin(available, frame), origin);
}

// The window as a window manager sees it: client area, place and size hints.
void WindowTest::onARealServer()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
    Form1& w = *m_window;
    w.show();
    QVERIFY(WindowWait::exposed(&w));
    const WId id = w.winId();
    // Qt measures in logical pixels and the X tools in the server's, so every Qt value is
    // multiplied by this factor before comparison. At a factor of 2 the client must measure 1120
    // by 1090.
    const qreal scale = w.devicePixelRatioF();
    const QSize client = QSize(560, 545) * scale;
    const QString hintsText = QStringLiteral("%1 by %2").arg(client.width()).arg(client.height());

    std::optional<QMargins> extents;
    // The macro repeats the assignment while running the event loop, so the value from the
    // successful try stays in extents. placed() dereferences it and must not run earlier.
    QTRY_VERIFY_WITH_TIMEOUT((extents = frameExtents(id)).has_value(), 10000);

    // The whole window, frame included, centred on the available area; a
    // window taller than the area keeps its title bar on the screen.
    const QRect screenRect = w.screen()->availableGeometry();
    const QRect available(screenRect.topLeft() * scale, screenRect.size() * scale);
    QRect frame;
    // One polling step. It refuses a client that does not yet have its final size, then stores the
    // frame in the outer variable for the message and the checks below. Each direction compares
    // centres when the frame fits the area and leading edges when it does not; two pixels are
    // allowed for rounding.
    auto placed = [&] {
        const QRect c = clientOnServer(id);
        if (c.size() != client)
            return false;
        frame = c.marginsAdded(*extents);
        const int dx = frame.width() <= available.width() ? std::abs(frame.center().x() - available.center().x())
                                                          : std::abs(frame.left() - available.left());
        const int dy = frame.height() <= available.height() ? std::abs(frame.center().y() - available.center().y())
                                                            : std::abs(frame.top() - available.top());
        return dx <= 2 && dy <= 2;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(placed(),
                              qPrintable(QStringLiteral("frame %1,%2 %3x%4 on %5,%6 %7x%8")
                                             .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                                             .arg(available.x()).arg(available.y())
                                             .arg(available.width()).arg(available.height())),
                              10000);
    qInfo("frame %d,%d %dx%d on the available area %d,%d %dx%d: centre off by %d, %d px", frame.x(), frame.y(),
          frame.width(), frame.height(), available.x(), available.y(), available.width(), available.height(),
          frame.center().x() - available.center().x(), frame.center().y() - available.center().y());
    // The tolerance in placed() would accept a frame up to two pixels outside the area; these two
    // lines do not.
    QVERIFY(frame.top() >= available.top());
    QVERIFY(frame.left() >= available.left());
    // What the window itself believes agrees with the server, to the
    // rounding of a scaled frame.
    const QRect believed(w.frameGeometry().topLeft() * scale, w.frameGeometry().size() * scale);
    for (const auto& [mine, server] : {std::pair{believed.left(), frame.left()}, {believed.top(), frame.top()},
                                       {believed.right(), frame.right()}, {believed.bottom(), frame.bottom()}})
        QVERIFY2(std::abs(mine - server) <= 2, qPrintable(QStringLiteral("%1 against %2").arg(mine).arg(server)));

    // Centred once: moved away, as the player drags it, it stays put.
    const QPoint dragged = available.topLeft() + QPoint(40, 30);
    // The -e argument is gravity, x, y, width, height, where -1 leaves a size as it is. With -i
    // the window is given by its number instead of its title.
    QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), QString::number(id),
                                                 QStringLiteral("-e"),
                                                 QStringLiteral("0,%1,%2,-1,-1").arg(dragged.x()).arg(dragged.y())});
    // The slack of 50 pixels leaves room for the difference between the client's corner, measured
    // here, and the frame's corner, measured in the next line.
    QTRY_VERIFY_WITH_TIMEOUT((clientOnServer(id).topLeft() - dragged).manhattanLength() <= 50, 10000);
    QTRY_VERIFY_WITH_TIMEOUT((w.frameGeometry().topLeft() * scale - dragged).manhattanLength() <= 50, 10000);
    // Asked again after Qt has learned of the move, since a second centring in answer to it would
    // show only now.
    QVERIFY((clientOnServer(id).topLeft() - dragged).manhattanLength() <= 50);

    const QString hints = xOutput(QStringLiteral("xprop"),
                                  {QStringLiteral("-id"), QString::number(id), QStringLiteral("WM_NORMAL_HINTS")});
    QVERIFY2(hints.contains(QStringLiteral("minimum size: ") + hintsText), qPrintable(hints));
    QVERIFY2(hints.contains(QStringLiteral("maximum size: ") + hintsText), qPrintable(hints));
}

void WindowTest::boxTitleShowsWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("yesNo");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("buttons");
    QTest::newRow("all clear") << "全てクリアしました｡" << false << "Quimbel" << QStringList{"OK"};
    QTest::newRow("clearing the history") << "履歴を削除してもいいですか？" << true << "履歴削除"
                                          << QStringList{"はい(&Y)", "いいえ(&N)"};
}

// openbox draws the icon, the title and three buttons however few the box
// asks for, and cuts a title that does not fit between them.
void WindowTest::boxTitleShowsWhole()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server and its window manager");
    QFETCH(QString, text);
    QFETCH(bool, yesNo);
    QFETCH(QString, title);
    QFETCH(QStringList, buttons);
    Form1& w = *m_window;
    w.show();
    QVERIFY(WindowWait::exposed(&w));
    SeenBox seen;
    bool modal = false;
    QRect frame;
    std::optional<QMargins> extents;
    // Set up before messageBox() is called, because the callback has to run while the box is open
    // and is the only place where its window can be measured. The results leave through the
    // captured variables.
    answerNextBox(&seen, {}, [&] {
        QWidget* box = QApplication::activeModalWidget();
        modal = box->isModal();
        const WId id = box->winId();
        QTRY_VERIFY_WITH_TIMEOUT((extents = frameExtents(id)).has_value(), 10000);
        frame = clientOnServer(id).marginsAdded(*extents);
    });
    // The row without yes and no passes an empty title and still expects "Quimbel" on the box, so
    // it also checks the title used when none is given.
    drive(w).messageBox(text, yesNo ? ModalBox::YesNo : ModalBox::OkOnly, yesNo ? title : QString());
    // A failed QTRY_VERIFY inside the callback returns only from the callback. This check stops
    // the test itself before extents is dereferenced below.
    QVERIFY(extents.has_value());
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.buttons, buttons);
    QVERIFY(!seen.hasIcon);
    QVERIFY(modal);
    // openbox's title font, and for each of the icon and the three buttons
    // about the bar's height, with the spacing about and between them.
    QFont font(QStringLiteral("Sans"));
    font.setPointSize(8);
    font.setBold(true);
    // The top margin stands for the bar's height. With a bar of 20 pixels and a title 60 pixels
    // wide, the frame must be at least 60 + 6 * 20 = 180 pixels wide.
    const int needed = QFontMetrics(font).horizontalAdvance(title) + 6 * extents->top();
    qInfo("box frame %d px wide; the title needs %d", frame.width(), needed);
    QVERIFY2(frame.width() >= needed, qPrintable(QStringLiteral("%1 < %2").arg(frame.width()).arg(needed)));
}

// Creates the application object the widgets need before the slots run.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
