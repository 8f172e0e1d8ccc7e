// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxes.h"
#include "form1.h"
#include "play.h"
#include "windowfolder.h"
#include "windowwait.h"

#include "benchutil.h"

#include <QApplication>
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

// What the window benchmarks begin with: drawing offscreen unless a platform
// is chosen, the application, the count that one option sets, and the window
// shown over an empty history in a folder of its own.
struct Setup {
    Setup(int& argc, char** argv, const char* option, double fallback, double least)
        : app((Bench::defaultToOffscreen(), argc), argv),
          count(Bench::option(QCoreApplication::arguments(), QString::fromLatin1(option), fallback, least))
    {
        show(w);
    }

    QApplication app;
    const double count;
    WindowFolder folder;
    Form1 w;
};

} // namespace Drive
