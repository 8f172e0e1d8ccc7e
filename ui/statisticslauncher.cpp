// SPDX-License-Identifier: GPL-3.0-or-later
#include "statisticslauncher.h"

#include "appinfo.h"
#include "flexgrid.h"
#include "historytable.h"
#include "messagebox.h"
#include "modulefile.h"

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

namespace {

void tellCannotOpen(QWidget* mainWindow, const QString& problems)
{
    ModalBox box(QStringLiteral("成績の画面を開けません。\n%1").arg(problems), ModalBox::OkOnly,
                 QStringLiteral(QUIMBEL_NAME), mainWindow);
    box.ask();
}

// What is wrong with the module file by its own headers, before it is
// mapped: a file cut short would fault at its first use.
QString fileProblem(const QString& path)
{
    const ModuleFile::Check check = ModuleFile::check(path);
    switch (check.kind) {
    case ModuleFile::Check::Whole:
        return {};
    case ModuleFile::Check::Unreadable:
        return QStringLiteral("%1 を読めません。").arg(path);
    case ModuleFile::Check::NotModule:
        return QStringLiteral("%1 は成績の画面のモジュールではありません。").arg(path);
    case ModuleFile::Check::CutShort:
        break;
    }
    return QStringLiteral("%1 は途中で切れています（少なくとも %2 バイトのはずが %3 バイトしかありません）。入れ直してください。")
        .arg(path)
        .arg(check.expectedBytes)
        .arg(check.actualBytes);
}

// Loads the module and takes its entry when it is whole and of this
// version; else unloads it again and says, in Japanese, what is wrong
// (Qt's own errors are in English).
QString takeModule(QLibrary& library, MakeStatisticsView& make)
{
    const QString path = QDir::toNativeSeparators(library.fileName());
    if (QString problem = fileProblem(path); !problem.isEmpty())
        return problem;
    if (!ModuleFile::bind(library.fileName()) || !library.load()) {
        ModuleFile::unbind(library.fileName());
        return QStringLiteral("%1 を読み込めません（足りないライブラリがあるか、壊れています）。").arg(path);
    }
    const auto version = reinterpret_cast<StatisticsModuleVersion>(library.resolve(kStatisticsModuleVersion));
    const auto entry = reinterpret_cast<MakeStatisticsView>(library.resolve(kMakeStatisticsView));
    QString problem;
    if (!version)
        problem = QStringLiteral("%1 は別の版のゲームのものです（版の印がありません）。").arg(path);
    else if (const int found = version(); found != kStatisticsModuleInterface)
        problem = QStringLiteral("%1 は別の版のゲームのものです（版 %2、このゲームには版 %3 が要ります）。")
                      .arg(path)
                      .arg(found)
                      .arg(kStatisticsModuleInterface);
    else if (!entry)
        problem = QStringLiteral("%1 には成績の画面の入口がありません。").arg(path);
    if (problem.isEmpty()) {
        make = entry;
        return {};
    }
    library.unload();
    ModuleFile::unbind(library.fileName());
    return problem;
}

} // namespace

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
        auto library = std::make_unique<QLibrary>(file);
        const QString problem = takeModule(*library, m_make);
        if (problem.isEmpty()) {
            m_module = std::move(library);
            return true;
        }
        problems << problem;
    }
    if (problems.isEmpty())
        problems << QStringLiteral("%1 がありません").arg(QDir::toNativeSeparators(moduleCandidates().constFirst()));
    tellCannotOpen(m_mainWindow, problems.join(u'\n'));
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
        if (!m_view) {
            // Nothing of the module is in use: it goes, and the next try loads it anew.
            const QString path = QDir::toNativeSeparators(m_module->fileName());
            m_make = nullptr;
            m_module->unload();
            ModuleFile::unbind(m_module->fileName());
            m_module.reset();
            tellCannotOpen(m_mainWindow, QStringLiteral("%1 が成績の画面を作れませんでした。").arg(path));
            return;
        }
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
