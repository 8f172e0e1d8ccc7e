// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowwait.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <limits>

namespace {

// Runs the event loop until a widget's native window meets a condition, with the longest time-out
// an int can hold. A widget that is hidden or destroyed ends the wait early with false, so it must
// be shown beforehand. A window handle not yet created just means waiting on.
template <typename Predicate>
bool waitForWindow(QWidget* widget, Predicate done)
{
    QPointer<QWidget> guard(widget);
    bool ok = false;
    const bool stopped = QTest::qWaitFor(
        [&] {
            if (!guard || !guard->isVisible())
                return true;
            const QWindow* window = guard->window()->windowHandle();
            ok = window && done(*window);
            return ok;
        },
        std::numeric_limits<int>::max());
    return stopped && ok;
}

} // namespace

bool waitUntilExposed(QWidget* widget)
{
    return waitForWindow(widget, [](const QWindow& window) { return window.isExposed(); });
}

bool waitUntilActive(QWidget* widget)
{
    return waitForWindow(widget, [](const QWindow& window) { return window.isActive(); });
}
