// SPDX-License-Identifier: GPL-3.0-or-later
#include "historylock.h"

#include "historyfile.h"
#include "regularfile.h"

#include <QDir>

#include <windows.h>

namespace {

std::wstring native(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// What one way of locking gave.
struct Taken {
    HistoryLock::State state = HistoryLock::State::Unavailable;
    HANDLE handle = INVALID_HANDLE_VALUE; // open, for Held
    FileFailure failure;
    RegularFile::Identity pinned; // the file held as itself, if any
};

// A file beside the history, opened with no sharing at all: any other open
// of it, by any path or spelling of the name, fails until this handle is
// closed, which the system does when the process ends, and the file goes
// with the handle. One left behind is opened as it is, whatever it holds;
// one that may not be deleted is held without that.
Taken lockFileBeside(const QString& lockFile)
{
    Taken taken;
    for (const DWORD deleteOnClose : {DWORD(FILE_FLAG_DELETE_ON_CLOSE), DWORD(0)}) {
        const HANDLE handle = CreateFileW(native(lockFile).c_str(), GENERIC_READ | (deleteOnClose ? DELETE : 0), 0,
                                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | deleteOnClose, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            taken.state = HistoryLock::State::Held;
            taken.handle = handle;
            return taken;
        }
        if (GetLastError() == ERROR_SHARING_VIOLATION) {
            taken.state = HistoryLock::State::InUse;
            return taken;
        }
        if (!taken.failure)
            taken.failure = RegularFile::lastFailure();
    }
    return taken;
}

// For a folder that takes no file: a byte of the history far beyond any end
// it can have, so that reading and saving it go on as before.
Taken lockByteOfFile(const QString& file)
{
    Taken taken;
    const HANDLE handle = CreateFileW(native(file).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return taken;
    OVERLAPPED beyondTheEnd {};
    beyondTheEnd.Offset = 0xfffffffe;
    beyondTheEnd.OffsetHigh = 0x7fffffff;
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &beyondTheEnd)) {
        taken.state = HistoryLock::State::Held;
        taken.handle = handle;
        // The lock is on this file alone: it must stay.
        BY_HANDLE_FILE_INFORMATION info {};
        if (GetFileInformationByHandle(handle, &info))
            taken.pinned = {true, info.dwVolumeSerialNumber,
                            (static_cast<quint64>(info.nFileIndexHigh) << 32) | info.nFileIndexLow, 0, 0};
        return taken;
    }
    const DWORD code = GetLastError();
    CloseHandle(handle);
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING)
        taken.state = HistoryLock::State::InUse;
    return taken;
}

} // namespace

HistoryLock::HistoryLock(const QString& historyPath)
{
    const QString file = HistoryFile::realPath(historyPath);
    const QString lockFile = file + QStringLiteral(".lock");
    m_lockedPath = lockFile;

    const Taken beside = lockFileBeside(lockFile);
    m_failure = beside.failure;
    if (beside.state != State::Unavailable) {
        m_state = beside.state;
        if (beside.handle != INVALID_HANDLE_VALUE)
            m_handles[0] = reinterpret_cast<std::intptr_t>(beside.handle);
        return;
    }

    const Taken itself = lockByteOfFile(file);
    if (itself.state == State::Unavailable)
        return;
    m_state = itself.state;
    m_lockedPath = file;
    if (itself.handle != INVALID_HANDLE_VALUE) {
        m_handles[0] = reinterpret_cast<std::intptr_t>(itself.handle);
        m_failure = {};
        pin(itself.pinned);
    }
}

HistoryLock::~HistoryLock()
{
    unpin();
    for (const std::intptr_t handle : m_handles) {
        if (handle != -1)
            CloseHandle(reinterpret_cast<HANDLE>(handle));
    }
}
