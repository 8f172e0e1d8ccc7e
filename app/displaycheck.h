// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Held while the window's application is made: a display that cannot be
// opened then ends the program with one line on standard error that says so
// and status 1, instead of Qt's abort. Qt's messages of that moment wait, and
// are passed on by done() once the application is up.
class DisplayCheck {
public:
    DisplayCheck();
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    void done();
};
