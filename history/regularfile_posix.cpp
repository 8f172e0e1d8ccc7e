// SPDX-License-Identifier: GPL-3.0-or-later
#include "regularfile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

FileFailure fromErrno(int code)
{
    switch (code) {
    case 0:
        return {};
    case EACCES:
    case EPERM:
    case EROFS:
        return {FileProblem::NoPermission, code};
    case ENOSPC:
    case EDQUOT:
        return {FileProblem::DiskFull, code};
    case EFBIG:
        return {FileProblem::TooLarge, code};
    case ENOENT:
    case ENOTDIR:
        return {FileProblem::NoFolder, code};
    case EISDIR:
    case ENXIO: // a FIFO without a reader, a socket
        return {FileProblem::NotRegular, code};
    default:
        return {FileProblem::Other, code};
    }
}

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Never blocks in open(): a FIFO put where the file was must not hang us.
int openNonBlocking(const QString& path, int access)
{
    return ::open(native(path).constData(), access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

// What an open file really is: a failure unless it is a regular file.
FileFailure regularOrFailure(int fd, struct stat* st)
{
    if (::fstat(fd, st) != 0)
        return fromErrno(errno);
    if (!S_ISREG(st->st_mode))
        return {FileProblem::NotRegular, 0};
    return {};
}

bool writeAllAt(int fd, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

Status probe(const QString& path)
{
    Status status;
    struct stat st {};
    if (::stat(native(path).constData(), &st) != 0) {
        if (errno == ENOENT) {
            status.kind = Kind::Missing;
            return status;
        }
        status.failure = fromErrno(errno);
        return status;
    }
    status.kind = S_ISREG(st.st_mode) ? Kind::Regular : Kind::NotRegular;
    status.size = static_cast<qint64>(st.st_size);
    status.writable = ::access(native(path).constData(), W_OK) == 0;
    return status;
}

FileFailure read(const QString& path, qint64 maxBytes, QByteArray* bytes, bool* missing)
{
    bytes->clear();
    *missing = false;
    // A look first, so that a device or a FIFO is not even opened.
    const Status status = probe(path);
    if (status.kind == Kind::Missing) {
        *missing = true;
        return {};
    }
    if (status.kind == Kind::NotRegular)
        return {FileProblem::NotRegular, 0};
    if (status.kind == Kind::Unknown)
        return status.failure;

    // What was looked at may have been swapped since: no blocking open, and
    // the open file is looked at again.
    const Descriptor fd(openNonBlocking(path, O_RDONLY));
    if (fd.get() < 0) {
        if (errno == ENOENT) {
            *missing = true;
            return {};
        }
        return fromErrno(errno);
    }
    struct stat st {};
    if (const FileFailure why = regularOrFailure(fd.get(), &st))
        return why;
    if (st.st_size > maxBytes)
        return {FileProblem::TooLarge, 0};

    // Read what fstat said, and one byte more to see a file that grew.
    const qint64 expected = static_cast<qint64>(st.st_size);
    bytes->resize(static_cast<qsizetype>(expected + 1));
    qint64 done = 0;
    for (;;) {
        if (done == bytes->size()) {
            if (done > maxBytes) {
                bytes->clear();
                return {FileProblem::TooLarge, 0};
            }
            bytes->resize(static_cast<qsizetype>(std::min(done * 2, maxBytes + 1)));
        }
        const ssize_t n = ::read(fd.get(), bytes->data() + done, static_cast<size_t>(bytes->size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const FileFailure failure = fromErrno(errno);
            bytes->clear();
            return failure.problem == FileProblem::None ? FileFailure{FileProblem::Other, 0} : failure;
        }
        if (n == 0)
            break;
        done += n;
    }
    bytes->resize(static_cast<qsizetype>(done));
    bytes->squeeze();
    return {};
}

FileFailure overwrite(const QString& path, QByteArrayView bytes, QByteArrayView old)
{
    const Descriptor fd(openNonBlocking(path, O_WRONLY));
    if (fd.get() < 0)
        return fromErrno(errno);
    struct stat st {};
    if (const FileFailure why = regularOrFailure(fd.get(), &st))
        return why;

    // The new bytes go over the old ones before the file is cut, so a disk
    // that fills up fails the write while the old bytes are still there to
    // be put back.
    if (writeAllAt(fd.get(), bytes) && ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) == 0
        && ::fsync(fd.get()) == 0)
        return {};
    const int code = errno;
    const bool restored = writeAllAt(fd.get(), old) && ::ftruncate(fd.get(), static_cast<off_t>(old.size())) == 0
        && ::fsync(fd.get()) == 0;
    Q_UNUSED(restored) // the failure below is what counts
    const FileFailure failure = fromErrno(code);
    return failure ? failure : FileFailure{FileProblem::Other, code};
}

FileFailure sync(int handle)
{
    if (::fsync(handle) == 0)
        return {};
    return fromErrno(errno);
}

void syncFolderOf(const QString& path)
{
    const QFileInfo file(QFileInfo(path).canonicalFilePath());
    if (file.filePath().isEmpty())
        return;
    const Descriptor fd(::open(native(file.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

FileFailure lastFailure()
{
    const FileFailure failure = fromErrno(errno);
    return failure ? failure : FileFailure{FileProblem::Other, errno};
}

void clearLastFailure()
{
    errno = 0;
}

} // namespace RegularFile
