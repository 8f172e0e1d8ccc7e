// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxes.h"
#include "form1.h"
#include "play.h"
#include "windowfolder.h"
#include "windowwait.h"

#include "benchutil.h"

#include <QTest>

// Playing the real window from a benchmark, through its own handlers, in a
// WindowFolder, its boxes answered by a BoxWatch.
namespace Drive {

using ::buttonShowing;
using ::startPlay;

// Shows the window and waits until it is on the screen.
inline void show(QWidget& w)
{
    w.show();
    if (!WindowWait::exposed(&w))
        Bench::fail(QStringLiteral("the window was never exposed"));
}

} // namespace Drive
