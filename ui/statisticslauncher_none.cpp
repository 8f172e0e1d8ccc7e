// SPDX-License-Identifier: GPL-3.0-or-later
// The game without the statistics window (-DQUIMBEL_STATISTICS=OFF): no menu,
// no shortcut, nothing loaded. The benchmarks start it beside the game with
// the window, to show that the window costs the start nothing.
#include "statisticslauncher.h"

#include "flexgrid.h"

#include <QLibrary>
#include <QStringList>

class StatisticsLauncher::TableRows {};

StatisticsLauncher::StatisticsLauncher(QWidget* mainWindow, FlexGrid* table, const HistoryTable*)
    : QObject(mainWindow)
    , m_mainWindow(mainWindow)
    , m_table(table)
    , m_action(nullptr)
{
}

StatisticsLauncher::~StatisticsLauncher() = default;

QStringList StatisticsLauncher::moduleCandidates()
{
    return {};
}

bool StatisticsLauncher::load()
{
    return false;
}

void StatisticsLauncher::historyChanged() {}

void StatisticsLauncher::open() {}

QPoint StatisticsLauncher::keyboardMenuPosition() const
{
    return {};
}

void StatisticsLauncher::showMenu(const QPoint&, bool) {}

bool StatisticsLauncher::eventFilter(QObject* watched, QEvent* event)
{
    return QObject::eventFilter(watched, event);
}
