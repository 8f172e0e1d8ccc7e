// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gameplay.h"

#include <QString>

#include <optional>

class QWidget;

// What the program and the statistics window's module share. The module is
// loaded only when the window first opens, so the two meet through plain
// interfaces and two C functions, with no symbol of either linked into the
// other.

// The history table's rows, as the window reads them.
class HistoryRows {
public:
    // Record rows, the header left out; they are numbered from 1.
    virtual int count() const = 0;
    // The text of a cell, in the table's columns (0 is 回).
    virtual QString cell(int row, int column) const = 0;
    // Every press of the row's game, or nothing when none is kept for it.
    virtual std::optional<Play> play(int row) const = 0;

protected:
    ~HistoryRows() = default;
};

// The statistics window as the program holds it. The window deletes itself
// when it is closed.
class StatisticsView {
public:
    virtual QWidget* widget() = 0;
    // The table's rows changed: a record added, the oldest dropped, or all of
    // them replaced.
    virtual void historyChanged() = 0;

protected:
    ~StatisticsView() = default;
};

// The module's one entry point: a window over `rows` (which outlive it),
// placed beside `mainWindow`, not yet shown.
using MakeStatisticsView = StatisticsView* (*)(const HistoryRows* rows, QWidget* mainWindow);
inline constexpr char kMakeStatisticsView[] = "quimbel_make_statistics_view";

// The module's version entry: the version of these interfaces it was built
// with. The program takes the window only from a module of its own version;
// one without the entry is older than it.
using StatisticsModuleVersion = int (*)();
inline constexpr char kStatisticsModuleVersion[] = "quimbel_statistics_version";
// Raised whenever anything above changes.
inline constexpr int kStatisticsModuleInterface = 2;
