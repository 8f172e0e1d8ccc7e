// SPDX-License-Identifier: GPL-3.0-or-later
#include "regularfile.h"

#include "readwhole.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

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
    case ERROR_WRITE_PROTECT:
        return {FileProblem::ReadOnlyFileSystem, static_cast<int>(code)};
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED:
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

std::wstring native(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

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
    return CreateFileW(native(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool isRegular(HANDLE h, BY_HANDLE_FILE_INFORMATION* info)
{
    if (GetFileType(h) != FILE_TYPE_DISK)
        return false;
    return GetFileInformationByHandle(h, info) && !(info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

Identity identityOf(const BY_HANDLE_FILE_INFORMATION& info)
{
    return {true, info.dwVolumeSerialNumber,
            (static_cast<quint64>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
            (static_cast<qint64>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
            static_cast<qint64>((static_cast<quint64>(info.ftLastWriteTime.dwHighDateTime) << 32)
                                | info.ftLastWriteTime.dwLowDateTime)};
}

// An open file that must be the regular file `old` describes.
FileFailure checkOpen(HANDLE h, const Status& old, BY_HANDLE_FILE_INFORMATION* info)
{
    if (!isRegular(h, info))
        return {FileProblem::NotRegular, 0};
    const Identity now = identityOf(*info);
    if (!old.identity.exists || now.device != old.identity.device || now.inode != old.identity.inode)
        return {FileProblem::Other, ERROR_FILE_INVALID}; // swapped since it was looked at
    return {};
}

// Opens `old` for writing and checks it is still that file; an invalid
// handle, with the failure, where it is not.
HANDLE openChecked(const Status& old, BY_HANDLE_FILE_INFORMATION* info, FileFailure* failure)
{
    const HANDLE h = openExisting(old.target, GENERIC_WRITE);
    if (h == INVALID_HANDLE_VALUE) {
        *failure = lastFailure();
        return INVALID_HANDLE_VALUE;
    }
    if ((*failure = checkOpen(h, old, info))) {
        CloseHandle(h);
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

// Why no new file can be made beside `target`, as the system says it. Qt's
// safe save leaves the error of a later call of its own when it cannot make
// its new file (ERROR_FILE_NOT_FOUND under Wine, for a folder it may not
// write), so the folder is asked again directly. None when it takes one.
FileFailure cannotCreateBeside(const QString& target)
{
    const QString probe = QDir(QFileInfo(target).absolutePath())
                              .filePath(QStringLiteral(".quimbel-probe-%1").arg(GetCurrentProcessId()));
    const HANDLE h = CreateFileW(native(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        return code == ERROR_FILE_EXISTS ? FileFailure{} : fromWin32(code);
    }
    CloseHandle(h);
    return {};
}

bool writeAllAt(HANDLE h, QByteArrayView bytes, qint64 at)
{
    LARGE_INTEGER start{};
    start.QuadPart = at;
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
    return SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && SetEndOfFile(h);
}

} // namespace

FileFailure lastFailure()
{
    const FileFailure failure = fromWin32(GetLastError());
    return failure ? failure : FileFailure{FileProblem::Other, 0};
}

Status probe(const QString& path)
{
    Status status;
    status.target = path;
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
    BY_HANDLE_FILE_INFORMATION info{};
    status.kind = isRegular(h.get(), &info) ? Kind::Regular : Kind::NotRegular;
    if (status.kind == Kind::Regular) {
        status.identity = identityOf(info);
        status.size = status.identity.size;
        status.links = static_cast<int>(info.nNumberOfLinks);
    }
    const DWORD attributes = GetFileAttributesW(native(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY))
        status.unwritable = {FileProblem::NoPermission, 0};
    return status;
}

Contents read(const QString& path, qint64 maxBytes)
{
    Contents contents;
    const Handle h(openExisting(path, GENERIC_READ));
    if (!h.valid()) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) {
            contents.missing = true;
            return contents;
        }
        // A folder can't be opened for reading; say what it is.
        const DWORD attributes = GetFileAttributesW(native(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            contents.failure = {FileProblem::NotRegular, 0};
        else
            contents.failure = fromWin32(code);
        return contents;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!isRegular(h.get(), &info)) {
        contents.failure = {FileProblem::NotRegular, 0};
        return contents;
    }
    const qint64 size = identityOf(info).size;
    if (size > maxBytes) {
        contents.failure = {FileProblem::TooLarge, 0};
        return contents;
    }
    contents.failure = readWhole(size, maxBytes, contents.bytes, [&h](char* into, qint64 room, FileFailure& why) -> qint64 {
        const DWORD chunk = static_cast<DWORD>(std::min<qint64>(room, 1 << 20));
        DWORD got = 0;
        if (!ReadFile(h.get(), into, chunk, &got, nullptr)) {
            why = lastFailure();
            return -1;
        }
        return got;
    });
    return contents;
}

static Written replaceOnce(const Status& old, QByteArrayView bytes)
{
    Written written;
    // Windows keeps no owner or mode to carry over: Qt's safe save does it.
    QSaveFile file(old.target);
    SetLastError(ERROR_SUCCESS);
    if (!file.open(QIODevice::WriteOnly)) {
        const FileFailure left = lastFailure();
        const FileFailure folder = cannotCreateBeside(old.target);
        written.failure = folder ? folder : left;
        written.cannotReplace = true;
        return written;
    }
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    SetLastError(ERROR_SUCCESS);
    // commit() flushes Qt's buffer too, but then ignores a failure (a full
    // disk, say) and renames the cut-off file over the old one: flush and
    // sync here, where a failure can still cancel.
    BY_HANDLE_FILE_INFORMATION info{};
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush() || h == INVALID_HANDLE_VALUE
        || !FlushFileBuffers(h) || !GetFileInformationByHandle(h, &info)) {
        written.failure = lastFailure();
        file.cancelWriting();
        return written;
    }
    written.identity = identityOf(info);
    SetLastError(ERROR_SUCCESS);
    if (!file.commit()) {
        written.failure = lastFailure();
        written.cannotReplace = written.failure.problem == FileProblem::NoPermission;
    }
    return written;
}

static Written writeTailOnce(const Status& old, qint64 at, QByteArrayView tail, QByteArrayView oldTail)
{
    Written written;
    BY_HANDLE_FILE_INFORMATION info{};
    const Handle h(openChecked(old, &info, &written.failure));
    if (!h.valid())
        return written;
    if (identityOf(info).size != old.size) {
        written.failure = {FileProblem::Other, ERROR_FILE_INVALID};
        return written;
    }
    const qint64 end = at + tail.size();
    if (!writeAllAt(h.get(), tail, at) || (end < old.size && !cutAt(h.get(), end)) || !FlushFileBuffers(h.get())
        || !GetFileInformationByHandle(h.get(), &info)) {
        written.failure = lastFailure();
        if (writeAllAt(h.get(), oldTail, at) && cutAt(h.get(), old.size) && FlushFileBuffers(h.get())
            && GetFileInformationByHandle(h.get(), &info))
            written.identity = identityOf(info);
        return written;
    }
    written.identity = identityOf(info);
    return written;
}

static Written overwriteOnce(const Status& old, QByteArrayView bytes, QByteArrayView before)
{
    Written written;
    BY_HANDLE_FILE_INFORMATION info{};
    const Handle h(openChecked(old, &info, &written.failure));
    if (!h.valid())
        return written;
    // New bytes over the old ones first, then the cut: see the POSIX side.
    if (writeAllAt(h.get(), bytes, 0) && cutAt(h.get(), bytes.size()) && FlushFileBuffers(h.get())
        && GetFileInformationByHandle(h.get(), &info)) {
        written.identity = identityOf(info);
        return written;
    }
    written.failure = lastFailure();
    if (writeAllAt(h.get(), before, 0) && cutAt(h.get(), before.size()) && FlushFileBuffers(h.get())
        && GetFileInformationByHandle(h.get(), &info))
        written.identity = identityOf(info);
    return written;
}

// The file's time may change again as its handle closes: its identity is
// taken anew once it is closed.
static Written afterClose(Written written, const QString& target)
{
    if (written.identity.exists)
        written.identity = probe(target).identity;
    return written;
}

Written replace(const Status& old, QByteArrayView bytes)
{
    return afterClose(replaceOnce(old, bytes), old.target);
}

Written writeTail(const Status& old, qint64 at, QByteArrayView tail, QByteArrayView oldTail)
{
    return afterClose(writeTailOnce(old, at, tail, oldTail), old.target);
}

Written overwrite(const Status& old, QByteArrayView bytes, QByteArrayView before)
{
    return afterClose(overwriteOnce(old, bytes, before), old.target);
}

FileFailure createNew(const QString& path, QByteArrayView bytes, const Status&)
{
    FileFailure why;
    {
        const Handle h(CreateFileW(native(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!h.valid())
            return lastFailure();
        if (writeAllAt(h.get(), bytes, 0) && FlushFileBuffers(h.get()))
            return {};
        why = lastFailure();
    }
    DeleteFileW(native(path).c_str());
    return why;
}

void remove(const QString& path)
{
    DeleteFileW(native(path).c_str());
}

} // namespace RegularFile
