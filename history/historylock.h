// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fileproblem.h"
#include "regularfile.h"

#include <QString>

#include <cstdint>

// One writer per history: a lock the system holds for as long as the program
// runs and drops when it ends, however it ends. It is taken on the history
// itself, not on a name, so that every copy that reaches the same history, by
// whatever path or spelling and as whatever user, meets it; nothing left on
// the disk can ever refuse a start. One implementation per platform
// (historylock_posix.cpp, historylock_win.cpp).
//
// Where some copy can meet the lock only on the file itself (a folder it may
// enter but not open), the lock lasts as long as that file: HistoryFile::Saver
// then saves in place rather than rename a new file over it.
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

    // Whether a lock of this process holds the file `file` names as itself,
    // where some copy can meet it only there. That file must stay the same
    // file: a new one renamed over it would not hold the lock.
    static bool holdsFileItself(const RegularFile::Identity& file);

private:
    void pin(const RegularFile::Identity& file);
    void unpin();

    std::intptr_t m_handles[2] = {-1, -1}; // what holds the lock, open
    RegularFile::Identity m_pinned;        // the file held as itself, if any
    State m_state = State::Unavailable;
    QString m_lockedPath;
    FileFailure m_failure;
};
