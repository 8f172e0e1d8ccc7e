// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// Wait for the window system's own event, however long it takes: on a busy
// machine the first window of a new system can be late by seconds, and a
// hung wait is bounded by the test program's timeout. False when the window
// was closed or hidden before the event came.

// Until the window of `widget` is exposed (its first expose event).
bool waitUntilExposed(QWidget* widget);

// Until the window of `widget` is the active window.
bool waitUntilActive(QWidget* widget);
