// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fileproblem.h"

#include <QString>

#include <cstdint>

// One writer per history: a lock the system holds for as long as the program
// runs and drops when it ends, however it ends. It is taken on the history
// itself, not on a name, so that every copy that reaches the same history, by
// whatever path or spelling and as whatever user, meets it; nothing left on
// the disk can ever refuse a start. One implementation per platform
// (historylock_posix.cpp, historylock_win.cpp).
//
// Where only the file itself can be locked (a folder the player may not
// open), the lock lasts as long as that file: a save that renames a new file
// over it leaves the lock on the old one.
class HistoryLock {
public:
    enum class State {
        Held,        // ours
        InUse,       // another running Quimbel holds it
        Unavailable, // nothing here can be locked: go on without a lock
    };

    explicit HistoryLock(const QString& historyPath);
    ~HistoryLock();
    HistoryLock(const HistoryLock&) = delete;
    HistoryLock& operator=(const HistoryLock&) = delete;

    State state() const { return m_state; }
    // What is locked, held or found in use: the history's folder (POSIX), a
    // lock file beside the history (Windows), or the history file itself where
    // neither can be had. For Unavailable, what was tried first.
    QString lockedPath() const { return m_lockedPath; }
    // Why nothing could be locked (Unavailable).
    FileFailure failure() const { return m_failure; }

private:
    std::intptr_t m_handles[2] = {-1, -1}; // what holds the lock, open
    State m_state = State::Unavailable;
    QString m_lockedPath;
    FileFailure m_failure;
};
