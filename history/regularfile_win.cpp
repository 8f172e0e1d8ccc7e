// SPDX-License-Identifier: GPL-3.0-or-later
#include "regularfile.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <string>

#include <io.h>
#include <windows.h>

namespace RegularFile {

namespace {

FileFailure fromWin32(DWORD code)
{
    switch (code) {
    case ERROR_SUCCESS:
        return {};
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return {FileProblem::NoPermission, static_cast<int>(code)};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return {FileProblem::DiskFull, static_cast<int>(code)};
    case ERROR_FILE_TOO_LARGE:
        return {FileProblem::TooLarge, static_cast<int>(code)};
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return {FileProblem::NoFolder, static_cast<int>(code)};
    case ERROR_DIRECTORY:
        return {FileProblem::NotRegular, static_cast<int>(code)};
    default:
        return {FileProblem::Other, static_cast<int>(code)};
    }
}

// The wide calls take the result's c_str(), which lives only until the end of the full expression:
// pass it straight into the call, don't store the pointer.
std::wstring native(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// Owns one open handle and closes it on every way out; copying is off because a second owner would
// close it again. Empty is INVALID_HANDLE_VALUE, which is what CreateFileW returns on failure, not
// null.
class Handle {
public:
    explicit Handle(HANDLE h)
        : m_h(h)
    {
    }
    ~Handle()
    {
        if (valid())
            CloseHandle(m_h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool valid() const { return m_h != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return m_h; }

private:
    HANDLE m_h;
};

// Links are followed by CreateFileW; a folder opens only with backup semantics.
HANDLE openExisting(const QString& path, DWORD access)
{
    // Sharing everything lets the open succeed beside another program's reading or writing handle,
    // and keeps nobody else out meanwhile.
    return CreateFileW(native(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool isRegular(HANDLE h, qint64* size)
{
    if (GetFileType(h) != FILE_TYPE_DISK)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    if (size)
        *size = (static_cast<qint64>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return true;
}

bool writeAllAt(HANDLE h, QByteArrayView bytes)
{
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(h, start, nullptr, FILE_BEGIN))
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<qsizetype>(bytes.size() - done, 1 << 20));
        DWORD written = 0;
        if (!WriteFile(h, bytes.data() + done, chunk, &written, nullptr) || written == 0)
            return false;
        done += written;
    }
    return true;
}

bool cutAt(HANDLE h, qint64 size)
{
    LARGE_INTEGER at{};
    at.QuadPart = size;
    // SetEndOfFile cuts at the file pointer, so the pointer has to move first.
    return SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && SetEndOfFile(h);
}

} // namespace

Status probe(const QString& path)
{
    Status status;
    const Handle h(openExisting(path, 0));
    if (!h.valid()) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) {
            status.kind = Kind::Missing;
            return status;
        }
        status.failure = fromWin32(code);
        return status;
    }
    status.kind = isRegular(h.get(), &status.size) ? Kind::Regular : Kind::NotRegular;
    const DWORD attributes = GetFileAttributesW(native(path).c_str());
    status.writable = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY);
    return status;
}

FileFailure read(const QString& path, qint64 maxBytes, QByteArray* bytes, bool* missing)
{
    bytes->clear();
    *missing = false;
    const Handle h(openExisting(path, GENERIC_READ));
    if (!h.valid()) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) {
            *missing = true;
            return {};
        }
        // A folder can't be opened for reading; say what it is.
        const DWORD attributes = GetFileAttributesW(native(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return {FileProblem::NotRegular, 0};
        return fromWin32(code);
    }
    qint64 size = 0;
    if (!isRegular(h.get(), &size))
        return {FileProblem::NotRegular, 0};
    if (size > maxBytes)
        return {FileProblem::TooLarge, 0};
    bytes->resize(static_cast<qsizetype>(size + 1));
    qint64 done = 0;
    for (;;) {
        if (done == bytes->size()) {
            if (done > maxBytes) {
                bytes->clear();
                return {FileProblem::TooLarge, 0};
            }
            bytes->resize(static_cast<qsizetype>(std::min(done * 2, maxBytes + 1)));
        }
        const DWORD chunk = static_cast<DWORD>(std::min<qint64>(bytes->size() - done, 1 << 20));
        DWORD got = 0;
        if (!ReadFile(h.get(), bytes->data() + done, chunk, &got, nullptr)) {
            const FileFailure failure = fromWin32(GetLastError());
            bytes->clear();
            return failure ? failure : FileFailure{FileProblem::Other, 0};
        }
        if (got == 0)
            break;
        done += got;
    }
    bytes->resize(static_cast<qsizetype>(done));
    bytes->squeeze();
    return {};
}

FileFailure overwrite(const QString& path, QByteArrayView bytes, QByteArrayView old)
{
    const Handle h(openExisting(path, GENERIC_WRITE));
    if (!h.valid())
        return fromWin32(GetLastError());
    if (!isRegular(h.get(), nullptr))
        return {FileProblem::NotRegular, 0};
    // New bytes over the old ones first, then the cut: see the POSIX side.
    if (writeAllAt(h.get(), bytes) && cutAt(h.get(), bytes.size()) && FlushFileBuffers(h.get()))
        return {};
    const DWORD code = GetLastError();
    const bool restored = writeAllAt(h.get(), old) && cutAt(h.get(), old.size()) && FlushFileBuffers(h.get());
    Q_UNUSED(restored) // the failure below is what counts
    const FileFailure failure = fromWin32(code);
    return failure ? failure : FileFailure{FileProblem::Other, static_cast<int>(code)};
}

FileFailure sync(int handle)
{
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(handle));
    if (h != INVALID_HANDLE_VALUE && FlushFileBuffers(h))
        return {};
    return fromWin32(GetLastError());
}

void syncFolderOf(const QString&)
{
    // NTFS makes a rename durable with its journal: nothing to do.
}

FileFailure lastFailure()
{
    const DWORD code = GetLastError();
    if (code != ERROR_SUCCESS)
        return fromWin32(code);
    switch (errno) {
    case EACCES:
        return {FileProblem::NoPermission, errno};
    case ENOSPC:
        return {FileProblem::DiskFull, errno};
    case ENOENT:
        return {FileProblem::NoFolder, errno};
    default:
        return {FileProblem::Other, errno};
    }
}

void clearLastFailure()
{
    SetLastError(ERROR_SUCCESS);
    errno = 0;
}

} // namespace RegularFile
