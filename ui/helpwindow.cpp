// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpwindow.h"

#include "appinfo.h"
#include "fonts.h"
#include "statisticsplacement.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <QStringDecoder>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const int kPreferredHeight = 720;
const int kLeastHeight = 240;
// The table's size of the game's face: the help's lines (80 columns, as a
// terminal and Notepad show them) then fit beside the game on a 1920-px screen.
constexpr double kPointSize = 9;
// Far more than any help: a wrong file is not read whole.
constexpr qint64 kLongestHelp = 1 << 20;

} // namespace

HelpWindow::HelpWindow(const QString& file, QWidget* gameWindow)
    : QWidget(gameWindow, Qt::Window)
    , m_text(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("helpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("ヘルプ - %1").arg(QStringLiteral(QUIMBEL_NAME)));
    m_text->setObjectName(QStringLiteral("helpText"));
    m_text->setReadOnly(true);
    // Selectable and searchable with the keyboard, as a screen reader reads it.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFont(Fonts::font(kPointSize, false));
    m_text->setAccessibleName(windowTitle());
    m_text->setPlainText(textOf(file));
    // As wide as the longest line, so that no line breaks again.
    int longest = 0;
    for (const QString& line : m_text->toPlainText().split(u'\n'))
        longest = std::max(longest, m_text->fontMetrics().horizontalAdvance(line));
    m_width = longest + 2 * int(m_text->document()->documentMargin()) + 2 * m_text->frameWidth()
        + m_text->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    setMinimumSize(std::min(m_width, 640), kLeastHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    m_text->setFocus();
    // Esc closes the window wherever its focus is.
    auto* closer = new QAction(this);
    closer->setShortcut(QKeySequence(Qt::Key_Escape));
    closer->setShortcutContext(Qt::WindowShortcut);
    addAction(closer);
    connect(closer, &QAction::triggered, this, &QWidget::close);
    placeBeside(gameWindow);
}

QAction* HelpWindow::addOpener(QWidget* gameWindow)
{
    auto* action = new QAction(QStringLiteral("ヘルプ"), gameWindow);
    action->setObjectName(QStringLiteral("showHelp"));
    action->setShortcut(QKeySequence(Qt::Key_F1));
    action->setShortcutContext(Qt::WindowShortcut);
    action->setShortcutVisibleInContextMenu(true);
    gameWindow->addAction(action);
    connect(action, &QAction::triggered, gameWindow, [gameWindow] { open(gameWindow); });
    return action;
}

HelpWindow* HelpWindow::open(QWidget* gameWindow)
{
    auto* window = gameWindow->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) {
        window = new HelpWindow(locate(QString::fromLatin1(kJapanese)), gameWindow);
        window->show();
    }
    window->raise();
    window->activateWindow();
    return window;
}

QStringList HelpWindow::folders()
{
    QStringList dirs;
#ifdef QUIMBEL_HELPDIR
    dirs << QStringLiteral(QUIMBEL_HELPDIR);
#endif
    if (QCoreApplication::instance())
        dirs << QCoreApplication::applicationDirPath();
    return dirs;
}

QString HelpWindow::locate(const QString& name)
{
    for (const QString& dir : folders()) {
        const QFileInfo file(QDir(dir), name);
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return {};
}

QString HelpWindow::told(const QString& name)
{
    const QString found = locate(name);
    if (!found.isEmpty())
        return QDir::toNativeSeparators(found);
    const QStringList dirs = folders();
    return dirs.isEmpty() ? name : QDir::toNativeSeparators(QDir(dirs.constFirst()).filePath(name));
}

QString HelpWindow::textOf(const QString& file, bool* found)
{
    if (found)
        *found = false;
    const QString shown = QDir::toNativeSeparators(file.isEmpty() ? told(QString::fromLatin1(kJapanese)) : file);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return QStringLiteral("ヘルプのファイルがありません。\n%1").arg(shown);
    QFile help(file);
    if (!help.open(QIODevice::ReadOnly))
        return QStringLiteral("ヘルプのファイルを読めません。\n%1").arg(shown);
    if (help.size() > kLongestHelp)
        return QStringLiteral("ヘルプのファイルが大きすぎます（%1 バイト）。\n%2").arg(help.size()).arg(shown);
    QStringDecoder utf8(QStringDecoder::Utf8); // skips a byte order mark
    QString text = utf8.decode(help.readAll());
    text.remove(u'\r');
    if (found)
        *found = true;
    return text;
}

// Beside the game, as the statistics window opens, keeping the whole game in sight where there is room.
void HelpWindow::placeBeside(QWidget* gameWindow)
{
    const QScreen* screen = gameWindow && gameWindow->screen() ? gameWindow->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        resize(m_width, kPreferredHeight);
        return;
    }
    const QRect available = screen->availableGeometry();
    QRect game(available.center(), QSize());
    // This window's frame is not known before it is shown: the game window's.
    QSize frame(16, 40);
    if (gameWindow) {
        game = gameWindow->frameGeometry();
        frame = frame.expandedTo(game.size() - gameWindow->geometry().size());
    }
    const QSize preferred(m_width, kPreferredHeight);
    const QRect chosen = statisticsFrameRect(available, game, game, preferred + frame, minimumSize() + frame);
    resize(chosen.size() - frame);
    move(chosen.topLeft());
}
