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

} // namespace

HistoryLock::HistoryLock(const QString& historyPath)
{
    const QString file = HistoryFile::realPath(historyPath);
    const QString lockFile = file + QStringLiteral(".lock");

    // A file beside the history, opened with no sharing at all: any other
    // open of it, by any path or spelling of the name, fails until this
    // handle is closed, which the system does when the process ends, and the
    // file goes with the handle. One left behind is opened as it is, whatever
    // it holds; one that may not be deleted is held without that.
    for (const DWORD deleteOnClose : {DWORD(FILE_FLAG_DELETE_ON_CLOSE), DWORD(0)}) {
        const HANDLE handle = CreateFileW(native(lockFile).c_str(), GENERIC_READ | (deleteOnClose ? DELETE : 0), 0,
                                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | deleteOnClose, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            m_handles[0] = reinterpret_cast<std::intptr_t>(handle);
            m_state = State::Held;
            m_lockedPath = lockFile;
            return;
        }
        if (GetLastError() == ERROR_SHARING_VIOLATION) {
            m_state = State::InUse;
            m_lockedPath = lockFile;
            return;
        }
        if (!m_failure)
            m_failure = RegularFile::lastFailure();
    }

    // A folder that takes no file: a byte of the history far beyond any end
    // it can have, so that reading and saving it go on as before.
    const HANDLE handle = CreateFileW(native(file).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        m_lockedPath = lockFile;
        return;
    }
    OVERLAPPED beyondTheEnd {};
    beyondTheEnd.Offset = 0xfffffffe;
    beyondTheEnd.OffsetHigh = 0x7fffffff;
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &beyondTheEnd)) {
        m_handles[0] = reinterpret_cast<std::intptr_t>(handle);
        m_state = State::Held;
        m_failure = {};
        m_lockedPath = file;
        // The lock is on this file alone: it must stay.
        BY_HANDLE_FILE_INFORMATION info {};
        if (GetFileInformationByHandle(handle, &info))
            pin({true, info.dwVolumeSerialNumber, (static_cast<quint64>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                 0, 0});
        return;
    }
    const DWORD code = GetLastError();
    CloseHandle(handle);
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) {
        m_state = State::InUse;
        m_lockedPath = file;
        return;
    }
    m_lockedPath = lockFile;
}

HistoryLock::~HistoryLock()
{
    unpin();
    for (const std::intptr_t handle : m_handles) {
        if (handle != -1)
            CloseHandle(reinterpret_cast<HANDLE>(handle));
    }
}
