// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "statisticsmodule.h"

#include <QObject>
#include <QPointer>

#include <memory>

class FlexGrid;
class HistoryTable;
class QAction;
class QLibrary;
class QMenu;
class QWidget;

// The way into the statistics window: "成績を見る..." in the history table's
// context menu and the same action's shortcut on the game window. The
// window's code is a module of its own, loaded the first time it opens, so
// the game starts without the plotting library.
class StatisticsLauncher : public QObject {
    Q_OBJECT
public:
    // `history` is what `table` shows, with each row's presses.
    StatisticsLauncher(QWidget* mainWindow, FlexGrid* table, const HistoryTable* history);
    ~StatisticsLauncher() override;

    // Opens the window, or raises it when it is open.
    void open();
    // The table's rows changed: the open window follows.
    void historyChanged();

    QAction* action() const { return m_action; }
    // The open window, or null.
    QWidget* window() const { return m_window; }
    // Where the module is looked for: beside the program, then in the
    // program's private library folder.
    static QStringList moduleCandidates();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TableRows;
    void showMenu(const QPoint& globalPosition, bool fromKeyboard);
    QPoint keyboardMenuPosition() const;
    bool load();

    QWidget* m_mainWindow;
    FlexGrid* m_table;
    std::unique_ptr<TableRows> m_rows;
    QAction* m_action;
    QMenu* m_menu = nullptr;
    MakeStatisticsView m_make = nullptr;
    std::unique_ptr<QLibrary> m_module;
    QPointer<QWidget> m_window;
    StatisticsView* m_view = nullptr;
    bool m_changePending = false;
};
