// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesync.h"

#include <QFileDevice>

#include <cerrno>

#include <io.h>
#include <windows.h>

bool syncToDisk(QFileDevice& file)
{
    // Qt gives a C runtime descriptor; FlushFileBuffers needs the Windows handle.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return false;
    }
    if (!FlushFileBuffers(handle)) {
        // FlushFileBuffers reports through GetLastError, not errno: a full disk becomes ENOSPC,
        // anything else EIO.
        errno = GetLastError() == ERROR_DISK_FULL ? ENOSPC : EIO;
        return false;
    }
    return true;
}
