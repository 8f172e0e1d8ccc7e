// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>

class QLockFile;

// One writer per history: a lock held for the program's life. The lock file
// is named after where the history really is and lives in the user's runtime
// folder, so it can be made even where the history's own folder is read-only.
// A lock left by a copy that crashed is taken over.
class HistoryLock {
public:
    enum class State {
        Held,        // ours
        InUse,       // another running Quimbel holds it
        Unavailable, // no lock can be made here: go on without one
    };

    explicit HistoryLock(const QString& historyPath);
    ~HistoryLock();
    HistoryLock(const HistoryLock&) = delete;
    HistoryLock& operator=(const HistoryLock&) = delete;

    State state() const { return m_state; }
    QString lockFilePath() const { return m_lockFilePath; }

    // Where the lock file for a history goes (empty without a runtime folder).
    static QString lockFileFor(const QString& historyPath);

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_lockFilePath;
    State m_state = State::Unavailable;
};
