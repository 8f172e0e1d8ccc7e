// SPDX-License-Identifier: GPL-3.0-or-later
#include "statisticslauncher.h"

#include "appinfo.h"
#include "flexgrid.h"
#include "historytable.h"
#include "messagebox.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLibrary>
#include <QMenu>
#include <QTimer>
#include <QWidget>

// The table's rows as the window reads them, straight from the grid: the
// one store of the history; each row's presses from the history table.
class StatisticsLauncher::TableRows : public HistoryRows {
public:
    TableRows(const FlexGrid* table, const HistoryTable* history)
        : m_table(table)
        , m_history(history)
    {
    }
    virtual ~TableRows() = default;
    int count() const override { return m_table->Rows() - 1; }
    QString cell(int row, int column) const override { return m_table->TextMatrix(row, column); }
    std::optional<Play> play(int row) const override { return m_history->playAt(row); }

private:
    const FlexGrid* m_table;
    const HistoryTable* m_history;
};

StatisticsLauncher::StatisticsLauncher(QWidget* mainWindow, FlexGrid* table, const HistoryTable* history)
    : QObject(mainWindow)
    , m_mainWindow(mainWindow)
    , m_table(table)
    , m_rows(std::make_unique<TableRows>(table, history))
    , m_action(new QAction(QStringLiteral("成績を見る..."), mainWindow))
{
    m_action->setObjectName(QStringLiteral("showStatistics"));
    // Ctrl+T: the game window uses no key with Ctrl, and the table's own keys
    // (F2 among them, an item view's edit key) stay the table's.
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    m_action->setShortcutContext(Qt::WindowShortcut);
    m_action->setShortcutVisibleInContextMenu(true);
    mainWindow->addAction(m_action);
    connect(m_action, &QAction::triggered, this, &StatisticsLauncher::open);

    table->installEventFilter(this);
    table->viewport()->installEventFilter(this);
}

StatisticsLauncher::~StatisticsLauncher()
{
    // The window reads the table, which goes with the game window.
    delete m_window.data();
}

QStringList StatisticsLauncher::moduleCandidates()
{
    const QString name = QStringLiteral(QUIMBEL_STATISTICS_MODULE);
    QStringList candidates{QDir(QCoreApplication::applicationDirPath()).filePath(name)};
#ifdef QUIMBEL_MODULEDIR
    candidates << QDir(QStringLiteral(QUIMBEL_MODULEDIR)).filePath(name);
#endif
    return candidates;
}

bool StatisticsLauncher::load()
{
    if (m_make)
        return true;
    QStringList problems;
    for (const QString& file : moduleCandidates()) {
        if (!QFileInfo::exists(file))
            continue;
        // Kept loaded for the program's life: its classes outlive any window.
        QLibrary library(file);
        m_make = reinterpret_cast<MakeStatisticsView>(library.resolve(kMakeStatisticsView));
        if (m_make)
            return true;
        problems << library.errorString();
    }
    if (problems.isEmpty())
        problems << QStringLiteral("%1 がありません").arg(QDir::toNativeSeparators(moduleCandidates().constFirst()));
    ModalBox box(QStringLiteral("成績の画面を開けません。\n%1").arg(problems.join(u'\n')), ModalBox::OkOnly,
                 QStringLiteral(QUIMBEL_NAME), m_mainWindow);
    box.ask();
    return false;
}

void StatisticsLauncher::historyChanged()
{
    // Once the handler that changed the table has returned (an all clear's
    // record is on the disk first), and once for several changes.
    if (!m_window || m_changePending)
        return;
    m_changePending = true;
    QTimer::singleShot(0, this, [this] {
        m_changePending = false;
        if (m_window)
            m_view->historyChanged();
    });
}

void StatisticsLauncher::open()
{
    if (!m_window) {
        if (!load())
            return;
        m_view = m_make(m_rows.get(), m_mainWindow);
        m_window = m_view->widget();
        m_window->show();
    }
    m_window->raise();
    m_window->activateWindow();
}

// From the keyboard the menu opens on the current cell, or at the top of the table.
QPoint StatisticsLauncher::keyboardMenuPosition() const
{
    const QRect cell = m_table->visualRect(m_table->currentIndex());
    QWidget* viewport = m_table->viewport();
    const QPoint at = cell.isValid() && viewport->rect().contains(cell.center()) ? cell.center() : QPoint(8, 8);
    return viewport->mapToGlobal(at);
}

void StatisticsLauncher::showMenu(const QPoint& globalPosition, bool fromKeyboard)
{
    if (!m_menu) {
        m_menu = new QMenu(m_table);
        m_menu->setObjectName(QStringLiteral("historyMenu"));
        m_menu->addAction(m_action);
        // The game window's help (HelpWindow::addOpener), beside the statistics.
        if (auto* help = m_mainWindow->findChild<QAction*>(QStringLiteral("showHelp"), Qt::FindDirectChildrenOnly))
            m_menu->addAction(help);
    }
    // Some platforms send both a context menu event and the key itself.
    if (m_menu->isVisible())
        return;
    m_menu->popup(globalPosition);
    // From the keyboard, Return takes the item at once.
    if (fromKeyboard)
        m_menu->setActiveAction(m_action);
}

bool StatisticsLauncher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ContextMenu) {
        auto* request = static_cast<QContextMenuEvent*>(event);
        const QPoint at = request->reason() == QContextMenuEvent::Mouse
            ? request->globalPos()
            : keyboardMenuPosition();
        showMenu(at, request->reason() != QContextMenuEvent::Mouse);
        return true;
    }
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool menuKey = key->key() == Qt::Key_Menu && key->modifiers() == Qt::NoModifier;
        const bool shiftF10 = key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier;
        if (menuKey || shiftF10) {
            showMenu(keyboardMenuPosition(), true);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
