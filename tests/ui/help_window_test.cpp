// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture.h"

#include "flexgrid.h"
#include "fonts.h"
#include "helpwindow.h"
#include "statisticslauncher.h"

#include <QAccessible>
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>

namespace {

QString sourceText(const char* name)
{
    QFile file(QStringLiteral(QUIMBEL_SOURCE_DIR "/data/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QPlainTextEdit* textOf(QWidget* help)
{
    return help ? help->findChild<QPlainTextEdit*>(QStringLiteral("helpText")) : nullptr;
}

QMenu* openMenu()
{
    QMenu* menu = nullptr;
    const bool open = QTest::qWaitFor([&menu] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu && menu->isVisible();
    }, WindowWait::kUntilItComes);
    return open ? menu : nullptr;
}

} // namespace

// The help window: F1 or the table's menu opens the installed help beside
// the game, which goes on; Esc closes it; a help that is not there is said.
class HelpWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { m_folder = std::make_unique<WindowFolder>(); }
    void cleanup()
    {
        m_window.reset();
        m_folder.reset();
    }

    void f1OpensTheInstalledHelp_data();
    void f1OpensTheInstalledHelp();
    void escClosesIt();
    void tablesMenuOpensIt_data();
    void tablesMenuOpensIt();
    void readsTheFileAsInstalled_data();
    void readsTheFileAsInstalled();
    void screenReadersReadTheText();

private:
    Form1& shown()
    {
        m_window = std::make_unique<Form1>();
        m_window->show();
        [this] {
            QVERIFY(WindowWait::exposed(m_window.get()));
            m_window->activateWindow();
            QVERIFY(WindowWait::active(m_window.get()));
        }();
        return *m_window;
    }
    static HelpWindow* helpOf(Form1& w) { return w.findChild<HelpWindow*>(); }

    std::unique_ptr<WindowFolder> m_folder;
    std::unique_ptr<Form1> m_window;
};

void HelpWindowTest::f1OpensTheInstalledHelp_data()
{
    QTest::addColumn<QString>("focus"); // the control F1 is pressed on

    QTest::newRow("the window") << QString();
    QTest::newRow("a board button") << QStringLiteral("Command1_0");
    QTest::newRow("the history table") << QStringLiteral("mfg_Grid");
    QTest::newRow("START") << QStringLiteral("cmd_start");
}

void HelpWindowTest::f1OpensTheInstalledHelp()
{
    QFETCH(QString, focus);
    Form1& w = shown();
    QWidget* on = focus.isEmpty() ? &w : w.findChild<QWidget*>(focus);
    QVERIFY(on);
    on->setFocus();
    QTest::keyClick(on, Qt::Key_F1);
    QPointer<HelpWindow> help = helpOf(w);
    QVERIFY(help);
    QVERIFY(WindowWait::exposed(help));
    QVERIFY2(help->windowTitle().contains(QStringLiteral("ヘルプ")), qPrintable(help->windowTitle()));
    QVERIFY(help->isWindow());
    QVERIFY(!help->isModal());
    QVERIFY(!QApplication::activeModalWidget());

    // The installed file's text, whole; in a build, the copy beside the
    // program is data/help-ja.txt (on Windows with a byte order mark and CR LF).
    const QString file = HelpWindow::locate(QString::fromLatin1(HelpWindow::kJapanese));
    QVERIFY(!file.isEmpty());
    bool found = false;
    const QString expected = HelpWindow::textOf(file, &found);
    QVERIFY(found);
    QCOMPARE(textOf(help)->toPlainText(), expected);
    if (QFileInfo(file).absolutePath() == QCoreApplication::applicationDirPath())
        QCOMPARE(expected, sourceText(HelpWindow::kJapanese));
    QVERIFY(textOf(help)->isReadOnly());
    QCOMPARE(textOf(help)->font().family(), Fonts::kFace);

    // Beside the game, not over it, where the screen has room.
    const QRect screen = w.screen()->availableGeometry();
    const QRect game = w.frameGeometry();
    const int room = std::max(screen.right() - game.right(), game.left() - screen.left());
    if (room >= help->minimumWidth() + 40 || screen.bottom() - game.bottom() >= help->minimumHeight() + 80)
        QVERIFY(!help->frameGeometry().intersects(game));
    // Its lines, as wrapped for a terminal and Notepad, are not broken again.
    QCOMPARE(textOf(help)->document()->lineCount(), textOf(help)->blockCount());

    // F1 again raises the same window; the game goes on beside it.
    w.activateWindow();
    QVERIFY(WindowWait::active(&w));
    QTest::keyClick(&w, Qt::Key_F1);
    QCOMPARE(w.findChildren<HelpWindow*>().size(), 1);
    QCOMPARE(helpOf(w), help.data());
    drive(w).cmd_start()->click();
    QCOMPARE(drive(w).Command1(0)->text(), QStringLiteral("3"));
}

void HelpWindowTest::escClosesIt()
{
    Form1& w = shown();
    QPointer<HelpWindow> help = HelpWindow::open(&w);
    QVERIFY(WindowWait::exposed(help));
    help->activateWindow();
    QVERIFY(WindowWait::active(help));
    QTest::keyClick(textOf(help), Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([&help] { return !help; }, WindowWait::kUntilItComes));
    QVERIFY(w.isVisible());
    // Opened again, it is a new window.
    QVERIFY(HelpWindow::open(&w));
}

void HelpWindowTest::tablesMenuOpensIt_data()
{
    QTest::addColumn<bool>("mouse");

    QTest::newRow("right click") << true;
    QTest::newRow("menu key") << false;
}

void HelpWindowTest::tablesMenuOpensIt()
{
    QFETCH(bool, mouse);
    Form1& w = shown();
    if (!drive(w).statistics().action())
        QSKIP("a game built without the statistics window has no table menu");
    FlexGrid* table = drive(w).mfg_Grid();
    table->setFocus();
    if (mouse) {
        const QPoint at(40, 30);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &event);
    } else {
        QTest::keyClick(table, Qt::Key_Menu);
    }
    QMenu* menu = openMenu();
    QVERIFY(menu);
    QStringList texts;
    QAction* item = nullptr;
    for (QAction* action : menu->actions()) {
        texts << action->text();
        if (action->text() == QStringLiteral("ヘルプ"))
            item = action;
    }
    QCOMPARE(texts, (QStringList{QStringLiteral("成績を見る..."), QStringLiteral("ヘルプ")}));
    QCOMPARE(item->shortcut(), QKeySequence(Qt::Key_F1));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QPointer<HelpWindow> help = helpOf(w);
    QVERIFY(help);
    QVERIFY(WindowWait::exposed(help));
    QVERIFY(!drive(w).statistics().window());
}

void HelpWindowTest::readsTheFileAsInstalled_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    const QString missing = QStringLiteral("ヘルプのファイルがありません。");
    QTest::newRow("as Linux installs it") << "file" << QByteArray("遊び方\n1 から 48\n") << "遊び方\n1 から 48\n";
    QTest::newRow("as Windows installs it: a byte order mark, CR LF")
        << "file" << QByteArray("\xEF\xBB\xBF遊び方\r\n1 から 48\r\n") << "遊び方\n1 から 48\n";
    QTest::newRow("not there") << "none" << QByteArray() << missing;
    QTest::newRow("a folder in its place") << "folder" << QByteArray() << missing;
    QTest::newRow("too large") << "file" << QByteArray(2 << 20, 'a') << QStringLiteral("ヘルプのファイルが大きすぎます");
}

// A help that is not there is said in the window, with the path; the game goes on.
void HelpWindowTest::readsTheFileAsInstalled()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QString::fromLatin1(HelpWindow::kJapanese));
    if (kind == QLatin1String("file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(path));
    }
    Form1& w = this->shown();
    QPointer<HelpWindow> help = new HelpWindow(path, &w);
    help->show();
    QVERIFY(WindowWait::exposed(help));
    const QString text = textOf(help)->toPlainText();
    if (kind == QLatin1String("file") && bytes.size() < 1000) {
        QCOMPARE(text, shown);
    } else {
        QVERIFY2(text.startsWith(shown), qPrintable(text));
        QVERIFY2(text.contains(QDir::toNativeSeparators(path)), qPrintable(text));
    }
    QVERIFY(w.isVisible());
}

// A screen reader reads the help as text, whole.
void HelpWindowTest::screenReadersReadTheText()
{
    Form1& w = shown();
    HelpWindow* help = HelpWindow::open(&w);
    QVERIFY(WindowWait::exposed(help));
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(textOf(help));
    QVERIFY(read);
    QAccessibleTextInterface* text = read->textInterface();
    QVERIFY(text);
    const QString whole = textOf(help)->toPlainText();
    QVERIFY(whole.contains(QStringLiteral("1正解当り")));
    QCOMPARE(text->characterCount(), whole.size());
    QCOMPARE(text->text(0, text->characterCount()), whole);
    QVERIFY(read->state().readOnly);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(help);
    QVERIFY(window);
    QVERIFY(window->text(QAccessible::Name).contains(QStringLiteral("ヘルプ")));
}

QTEST_MAIN(HelpWindowTest)
#include "help_window_test.moc"
