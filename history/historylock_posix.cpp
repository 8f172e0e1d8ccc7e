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
#include <sys/xattr.h>
#include <unistd.h>

namespace {

enum class Outcome { Held, InUse, Failed };

struct Attempt {
    Outcome outcome = Outcome::Failed;
    int fd = -1;         // holds the lock (Held)
    FileFailure failure; // why nothing could be locked (Failed)
};

// flock() on what is at path, opened without blocking (a FIFO) and closed on
// exec. The lock belongs to the open file: it goes with the last descriptor,
// so the kernel drops it when the process dies.
Attempt lockAt(const QString& path, int flags, bool regularOnly)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // A device is never opened: for some, opening is already an act.
    if (regularOnly && ::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return {Outcome::Failed, -1, {FileProblem::NotRegular, 0}};
    const int handle = ::open(name.constData(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (handle < 0)
        return {Outcome::Failed, -1, RegularFile::lastFailure()};
    if (regularOnly && (::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(handle);
        return {Outcome::Failed, -1, {FileProblem::NotRegular, 0}};
    }
    if (::flock(handle, LOCK_EX | LOCK_NB) == 0)
        return {Outcome::Held, handle, {}};
    const int code = errno;
    ::close(handle);
    if (code == EWOULDBLOCK)
        return {Outcome::InUse, -1, {}};
    errno = code;
    return {Outcome::Failed, -1, RegularFile::lastFailure()};
}

// Whether some copy that reaches the history may not open its folder, and so
// can meet only a lock on the file: a class of users that may enter the
// folder but not read it, or an access list, which may say so for anyone.
bool someMayNotOpen(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return true;
    for (const mode_t enterOnly : {mode_t(S_IXUSR), mode_t(S_IXGRP), mode_t(S_IXOTH)}) {
        const mode_t read = enterOnly << 2; // the class's read bit
        if ((st.st_mode & enterOnly) && !(st.st_mode & read))
            return true;
    }
    return ::getxattr(name.constData(), "system.posix_acl_access", nullptr, 0) >= 0;
}

RegularFile::Identity identityOf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {};
    return {true, static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino), 0, 0};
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
    const Attempt onFolder = lockAt(folder, O_RDONLY | O_DIRECTORY, false);
    switch (onFolder.outcome) {
    case Outcome::Held:
        m_handles[0] = onFolder.fd;
        m_lockedPath = folder;
        break;
    case Outcome::InUse:
        m_state = State::InUse;
        m_lockedPath = folder;
        return;
    case Outcome::Failed:
        m_failure = onFolder.failure;
        break;
    }

    // The file too, where there is one: a copy that may not open the folder
    // locks only the file. Read-only first; writable where the file system
    // wants that for an exclusive lock (NFS).
    Attempt onFile = lockAt(file, O_RDONLY, true);
    if (onFile.outcome == Outcome::Failed)
        onFile = lockAt(file, O_RDWR, true);
    if (onFile.outcome == Outcome::InUse) {
        m_state = State::InUse;
        m_lockedPath = file;
        return;
    }
    if (onFile.outcome == Outcome::Held) {
        m_handles[1] = onFile.fd;
        if (m_lockedPath.isEmpty())
            m_lockedPath = file;
        // Where some copy meets the lock only there, the file must stay.
        if (m_handles[0] < 0 || someMayNotOpen(folder))
            pin(identityOf(onFile.fd));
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
    unpin();
    for (const std::intptr_t handle : m_handles) {
        if (handle >= 0)
            ::close(static_cast<int>(handle));
    }
}
