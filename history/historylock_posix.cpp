// SPDX-License-Identifier: GPL-3.0-or-later
#include "historylock.h"

#include "historyfile.h"
#include "regularfile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Outcome { Held, InUse, Failed };

// flock() on what is at path, opened without blocking (a FIFO) and closed on
// exec. The lock belongs to the open file: it goes with the last descriptor,
// so the kernel drops it when the process dies.
Outcome lockAt(const QString& path, int flags, bool regularOnly, int* fd, FileFailure* failure)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // A device is never opened: for some, opening is already an act.
    if (regularOnly && ::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        *failure = {FileProblem::NotRegular, 0};
        return Outcome::Failed;
    }
    const int handle = ::open(name.constData(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (handle < 0) {
        *failure = RegularFile::lastFailure();
        return Outcome::Failed;
    }
    if (regularOnly && (::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(handle);
        *failure = {FileProblem::NotRegular, 0};
        return Outcome::Failed;
    }
    if (::flock(handle, LOCK_EX | LOCK_NB) == 0) {
        *fd = handle;
        return Outcome::Held;
    }
    const int code = errno;
    ::close(handle);
    if (code == EWOULDBLOCK)
        return Outcome::InUse;
    errno = code;
    *failure = RegularFile::lastFailure();
    return Outcome::Failed;
}

} // namespace

HistoryLock::HistoryLock(const QString& historyPath)
{
    // Where the history really is: a linked date.txt is locked where it points.
    const QString file = HistoryFile::realPath(historyPath);
    const QString folder = QFileInfo(file).path();

    // The folder: it stays the same while a save renames a new file over
    // date.txt, it cannot be removed while it holds the history, and a
    // read-only folder or file system takes a lock as well.
    int fd = -1;
    FileFailure failure;
    switch (lockAt(folder, O_RDONLY | O_DIRECTORY, false, &fd, &failure)) {
    case Outcome::Held:
        m_handles[0] = fd;
        m_lockedPath = folder;
        break;
    case Outcome::InUse:
        m_state = State::InUse;
        m_lockedPath = folder;
        return;
    case Outcome::Failed:
        m_failure = failure;
        break;
    }

    // The file too, where there is one: a copy that may not open the folder
    // locks only the file. Read-only first; writable where the file system
    // wants that for an exclusive lock (NFS).
    FileFailure ignored;
    Outcome onFile = lockAt(file, O_RDONLY, true, &fd, &ignored);
    if (onFile == Outcome::Failed)
        onFile = lockAt(file, O_RDWR, true, &fd, &ignored);
    if (onFile == Outcome::InUse) {
        m_state = State::InUse;
        m_lockedPath = file;
        return;
    }
    if (onFile == Outcome::Held) {
        m_handles[1] = fd;
        if (m_lockedPath.isEmpty())
            m_lockedPath = file;
    }
    if (m_handles[0] >= 0 || m_handles[1] >= 0) {
        m_state = State::Held;
        m_failure = {};
    } else {
        m_lockedPath = folder;
    }
}

HistoryLock::~HistoryLock()
{
    for (const std::intptr_t handle : m_handles) {
        if (handle >= 0)
            ::close(static_cast<int>(handle));
    }
}
