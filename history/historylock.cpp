// SPDX-License-Identifier: GPL-3.0-or-later
#include "historylock.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <utility>
#include <vector>

// The files held as themselves, for every lock of this process: the
// platform's part pins and unpins, the saves ask.
namespace {

using FileId = std::pair<quint64, quint64>; // device, inode

// One entry per pin, not per file: a file pinned twice is listed twice and each unpin takes one
// entry away, so it counts as held until the last goes. The mutex guards each use of the list.
struct Pinned {
    QMutex mutex;
    std::vector<FileId> files;
};

Pinned& pinned()
{
    static Pinned instance;
    return instance;
}

FileId idOf(const RegularFile::Identity& file)
{
    // Size and time stay out of the key, since writing the file in place changes them while it
    // remains the same file.
    return {file.device, file.inode};
}

} // namespace

bool HistoryLock::holdsFileItself(const RegularFile::Identity& file)
{
    if (!file.exists)
        return false;
    Pinned& all = pinned();
    const QMutexLocker locker(&all.mutex);
    return std::find(all.files.begin(), all.files.end(), idOf(file)) != all.files.end();
}

void HistoryLock::pin(const RegularFile::Identity& file)
{
    if (!file.exists)
        return;
    Pinned& all = pinned();
    const QMutexLocker locker(&all.mutex);
    all.files.push_back(idOf(file));
    m_pinned = file;
}

void HistoryLock::unpin()
{
    if (!m_pinned.exists)
        return;
    Pinned& all = pinned();
    const QMutexLocker locker(&all.mutex);
    const auto it = std::find(all.files.begin(), all.files.end(), idOf(m_pinned));
    if (it != all.files.end())
        all.files.erase(it);
    // Cleared so that a second call returns at once instead of erasing another lock's entry.
    m_pinned = {};
}
