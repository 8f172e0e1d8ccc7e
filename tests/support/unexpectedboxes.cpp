// SPDX-License-Identifier: GPL-3.0-or-later
// Compiled into every program that links the test support, so that each
// test of the window fails at a box it does not expect instead of hanging.
#include "boxes.h"

#include <QCoreApplication>

Q_COREAPP_STARTUP_FUNCTION(failOnUnexpectedBoxes)
