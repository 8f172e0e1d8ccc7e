// SPDX-License-Identifier: GPL-3.0-or-later
#include "historylock.h"

#include "historyfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

QString HistoryLock::lockFileFor(const QString& historyPath)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Where the system has no runtime folder of its own (Windows), Qt gives
    // the home folder: keep the lock out of sight there.
    if (folder == QStandardPaths::writableLocation(QStandardPaths::HomeLocation))
        folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    if (folder.isEmpty())
        return {};
    const QByteArray where = HistoryFile::realPath(historyPath).toUtf8();
    const QByteArray name = QCryptographicHash::hash(where, QCryptographicHash::Sha256).toHex().left(32);
    return QDir(folder).filePath(QStringLiteral("quimbel-%1.lock").arg(QLatin1String(name)));
}

HistoryLock::HistoryLock(const QString& historyPath)
    : m_lockFilePath(lockFileFor(historyPath))
{
    if (m_lockFilePath.isEmpty())
        return;
    m_lock = std::make_unique<QLockFile>(m_lockFilePath);
    // Held for as long as the program runs, so never stale by age: only a
    // holder that is gone makes it stale.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        m_state = State::Held;
        return;
    }
    m_state = m_lock->error() == QLockFile::LockFailedError ? State::InUse : State::Unavailable;
    m_lock.reset();
}

HistoryLock::~HistoryLock() = default;
