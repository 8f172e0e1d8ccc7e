// SPDX-License-Identifier: GPL-3.0-or-later
// Waits for a window to be exposed or active, however long the machine
// takes: Qt Test's own 5 s is a fixed time, and a busy machine's first run
// (font caches, a window manager starting) takes longer. A window that never
// comes ends the test at ctest's time limit.
#pragma once

#include <QTest>
#include <QWidget>

#include <limits>

namespace WindowWait {

inline constexpr int kUntilItComes = std::numeric_limits<int>::max();

[[nodiscard]] inline bool exposed(QWidget* window)
{
    return QTest::qWaitForWindowExposed(window, kUntilItComes);
}

[[nodiscard]] inline bool active(QWidget* window)
{
    return QTest::qWaitForWindowActive(window, kUntilItComes);
}

} // namespace WindowWait
