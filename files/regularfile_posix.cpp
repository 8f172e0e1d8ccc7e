// SPDX-License-Identifier: GPL-3.0-or-later
#include "regularfile.h"

#include "readwhole.h"

#include <QFile>
#include <QRandomGenerator>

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
        return {FileProblem::NoPermission, code};
    case EROFS:
        return {FileProblem::ReadOnlyFileSystem, code};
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

// Never blocks in open() (a FIFO put where the file was must not hang us),
// and never follows a link the path's resolution did not check.
int openTarget(const QString& target, int access)
{
    return ::open(native(target).constData(), access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
}

Identity identityOf(const struct stat& st)
{
    return {true, static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino), static_cast<qint64>(st.st_size),
            static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool sameFile(const struct stat& st, const Identity& identity)
{
    return identity.exists && static_cast<quint64>(st.st_dev) == identity.device
        && static_cast<quint64>(st.st_ino) == identity.inode;
}

// An open file that must be the regular file `old` describes.
FileFailure checkOpen(int fd, const Status& old, struct stat* st)
{
    if (::fstat(fd, st) != 0)
        return lastFailure();
    if (!S_ISREG(st->st_mode))
        return {FileProblem::NotRegular, 0};
    if (!sameFile(*st, old.identity))
        return {FileProblem::Other, ESTALE}; // swapped since it was looked at
    return {};
}

// Opens `old` for writing and checks it is still that file; -1, with the
// failure, where it is not.
int openChecked(const Status& old, struct stat* st, FileFailure* failure)
{
    const int fd = openTarget(old.target, O_WRONLY);
    if (fd < 0) {
        *failure = lastFailure();
        return -1;
    }
    if ((*failure = checkOpen(fd, old, st))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool writeAllAt(int fd, QByteArrayView bytes, qint64 at)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done),
                                   static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Gives an open file its mode. Where the file system fixes modes itself (FAT
// takes them from the mount), the mode it has will do if it is that one
// (exact) or gives no one more than it would.
bool giveMode(int fd, mode_t mode, bool exact)
{
    if (::fchmod(fd, mode) == 0)
        return true;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    const mode_t has = st.st_mode & 07777;
    return exact ? has == mode : (has & ~mode) == 0;
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// So that a rename in the folder survives a power cut. Best effort.
void syncFolder(const QByteArray& path)
{
    const Descriptor fd(::open(folderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

// Follows links as the kernel's protected-symlinks rule does in a shared
// sticky folder, wherever the history is: only a link of this user or of
// root leads anywhere, so nobody can make the history write, copy or show
// another file of the player's.
FileFailure resolve(const QString& path, QByteArray* target)
{
    QByteArray current = native(path);
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(current.constData(), &st) != 0) {
            if (errno != ENOENT)
                return lastFailure();
            *target = current; // missing: created at this name
            return {};
        }
        if (!S_ISLNK(st.st_mode)) {
            *target = current;
            return {};
        }
        if (st.st_uid != ::geteuid() && st.st_uid != 0)
            return {FileProblem::ForeignLink, 0};
        QByteArray link(static_cast<qsizetype>(std::max<off_t>(st.st_size, 255) + 1), '\0');
        const ssize_t n = ::readlink(current.constData(), link.data(), static_cast<size_t>(link.size()));
        if (n < 0)
            return lastFailure();
        link.truncate(n);
        current = link.startsWith('/') ? link : folderOf(current) + '/' + link;
    }
    return fromErrno(ELOOP);
}

// A name beside `name` that nothing is likely to have.
QByteArray temporaryNameFor(const QByteArray& name)
{
    return name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
}

// Reads the open file whole into `bytes`, from what fstat said its size was.
FileFailure readAll(int fd, qint64 size, qint64 maxBytes, QByteArray& bytes)
{
    return readWhole(size, maxBytes, bytes, [fd](char* into, qint64 room, FileFailure& why) -> qint64 {
        for (;;) {
            const ssize_t n = ::read(fd, into, static_cast<size_t>(room));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                why = lastFailure();
            return n;
        }
    });
}

// A new file beside `target` for the bytes that replace it, without a name
// until it is whole where the system can (Linux), so that a save cut short
// leaves nothing behind; else under the name it leaves in `temporary`. 0666
// and the umask, as any new file gets, unless it replaces one.
int openTemporary(const QByteArray& target, QByteArray* temporary)
{
    int fd = ::open(folderOf(target).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        *temporary = temporaryNameFor(target);
        fd = ::open(temporary->constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    return fd;
}

// Gives the file without a name a temporary one beside `target`, in
// `temporary`, for the moment of the rename.
FileFailure nameTemporary(int fd, const QByteArray& target, QByteArray* temporary)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < 100 && temporary->isEmpty(); ++attempt) {
        const QByteArray name = temporaryNameFor(target);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            *temporary = name;
        else if (errno != EEXIST)
            return lastFailure();
    }
    if (temporary->isEmpty())
        return {FileProblem::Other, EEXIST};
    return {};
}

} // namespace

FileFailure lastFailure()
{
    const int code = errno;
    const FileFailure failure = fromErrno(code);
    return failure ? failure : FileFailure{FileProblem::Other, code};
}

Status probe(const QString& path)
{
    Status status;
    QByteArray target;
    if (const FileFailure why = resolve(path, &target)) {
        status.failure = why;
        return status;
    }
    status.target = QFile::decodeName(target);
    struct stat st {};
    if (::lstat(target.constData(), &st) != 0) {
        if (errno == ENOENT) {
            status.kind = Kind::Missing;
            return status;
        }
        status.failure = lastFailure();
        return status;
    }
    status.kind = S_ISREG(st.st_mode) ? Kind::Regular : Kind::NotRegular;
    status.size = static_cast<qint64>(st.st_size);
    status.links = static_cast<int>(st.st_nlink);
    status.identity = identityOf(st);
    status.mode = st.st_mode & 07777;
    status.owner = st.st_uid;
    status.group = st.st_gid;
    if (::access(target.constData(), W_OK) != 0)
        status.unwritable = lastFailure();
    return status;
}

Contents read(const QString& path, qint64 maxBytes)
{
    Contents contents;
    // A look first, so that a device or a FIFO is not even opened.
    const Status status = probe(path);
    if (status.kind == Kind::Missing) {
        contents.missing = true;
        return contents;
    }
    if (status.kind == Kind::NotRegular) {
        contents.failure = {FileProblem::NotRegular, 0};
        return contents;
    }
    if (status.kind == Kind::Unknown) {
        contents.failure = status.failure;
        return contents;
    }

    // What was looked at may have been swapped since: no blocking open, and
    // the open file is looked at again.
    const Descriptor fd(openTarget(status.target, O_RDONLY));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            contents.missing = true;
        else
            contents.failure = lastFailure();
        return contents;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        contents.failure = lastFailure();
        return contents;
    }
    if (!S_ISREG(st.st_mode)) {
        contents.failure = {FileProblem::NotRegular, 0};
        return contents;
    }
    if (st.st_size > maxBytes) {
        contents.failure = {FileProblem::TooLarge, 0};
        return contents;
    }
    contents.failure = readAll(fd.get(), static_cast<qint64>(st.st_size), maxBytes, contents.bytes);
    return contents;
}

Written replace(const Status& old, QByteArrayView bytes)
{
    Written written;
    const QByteArray target = native(old.target);
    QByteArray temporary;
    const int fd = openTemporary(target, &temporary);
    if (fd < 0) {
        written.failure = lastFailure();
        written.cannotReplace = true;
        return written;
    }
    const Descriptor file(fd);
    const bool unnamed = temporary.isEmpty();
    const auto fail = [&](FileFailure why, bool cannotReplace) {
        if (!temporary.isEmpty())
            ::unlink(temporary.constData());
        written.failure = why;
        written.cannotReplace = cannotReplace;
        return written;
    };

    if (old.kind == Kind::Regular) {
        // Owner first: a change of owner clears the set-id bits of the mode.
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return fail(lastFailure(), false);
        if ((st.st_uid != old.owner || st.st_gid != old.group) && ::fchown(fd, old.owner, old.group) != 0)
            return fail(lastFailure(), true);
        if (!giveMode(fd, static_cast<mode_t>(old.mode), true))
            return fail(lastFailure(), true);
    }
    struct stat st {};
    if (!writeAllAt(fd, bytes, 0) || ::fsync(fd) != 0 || ::fstat(fd, &st) != 0)
        return fail(lastFailure(), false);
    written.identity = identityOf(st);
    if (unnamed) {
        if (const FileFailure why = nameTemporary(fd, target, &temporary))
            return fail(why, true);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        // A shared sticky folder lets only the owner replace the file.
        const FileFailure why = lastFailure();
        return fail(why, why.problem == FileProblem::NoPermission);
    }
    syncFolder(target);
    return written;
}

Written writeTail(const Status& old, qint64 at, QByteArrayView tail, QByteArrayView oldTail)
{
    Written written;
    struct stat st {};
    const Descriptor fd(openChecked(old, &st, &written.failure));
    if (fd.get() < 0)
        return written;
    if (st.st_size != old.size) {
        written.failure = {FileProblem::Other, ESTALE};
        return written;
    }
    const qint64 end = at + tail.size();
    if (!writeAllAt(fd.get(), tail, at) || (end < old.size && ::ftruncate(fd.get(), static_cast<off_t>(end)) != 0)
        || ::fsync(fd.get()) != 0 || ::fstat(fd.get(), &st) != 0) {
        written.failure = lastFailure();
        // Put back and cut back, so that no piece of a line is left.
        if (writeAllAt(fd.get(), oldTail, at) && ::ftruncate(fd.get(), static_cast<off_t>(old.size)) == 0
            && ::fsync(fd.get()) == 0 && ::fstat(fd.get(), &st) == 0)
            written.identity = identityOf(st);
        return written;
    }
    written.identity = identityOf(st);
    return written;
}

Written overwrite(const Status& old, QByteArrayView bytes, QByteArrayView before)
{
    Written written;
    struct stat st {};
    const Descriptor fd(openChecked(old, &st, &written.failure));
    if (fd.get() < 0)
        return written;

    // The new bytes go over the old ones before the file is cut, so a disk
    // that fills up fails the write while the old bytes are still there to
    // be put back.
    if (writeAllAt(fd.get(), bytes, 0) && ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) == 0
        && ::fsync(fd.get()) == 0 && ::fstat(fd.get(), &st) == 0) {
        written.identity = identityOf(st);
        return written;
    }
    written.failure = lastFailure();
    if (writeAllAt(fd.get(), before, 0) && ::ftruncate(fd.get(), static_cast<off_t>(before.size())) == 0
        && ::fsync(fd.get()) == 0 && ::fstat(fd.get(), &st) == 0)
        written.identity = identityOf(st);
    return written;
}

namespace {

// Fills a new file: bytes, flushed to disk, with the mode and the group of
// `like`.
FileFailure fill(int fd, QByteArrayView bytes, const Status& like)
{
    mode_t mode = like.kind == Kind::Regular ? static_cast<mode_t>(like.mode & 0777) : 0644;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return lastFailure();
    // In a shared folder the copy may come out in another group: those
    // people never get to read what they could not read before.
    if (like.kind == Kind::Regular && st.st_gid != like.group && ::fchown(fd, uid_t(-1), like.group) != 0)
        mode &= ~mode_t(0070);
    if (!giveMode(fd, mode, false) || !writeAllAt(fd, bytes, 0) || ::fsync(fd) != 0)
        return lastFailure();
    return {};
}

// Makes the file `name`, which must not exist (not even as a dangling link).
FileFailure writeNew(const QByteArray& name, QByteArrayView bytes, const Status& like)
{
    const Descriptor fd(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        return lastFailure();
    const FileFailure why = fill(fd.get(), bytes, like);
    if (why)
        ::unlink(name.constData());
    return why;
}

enum class Named { Made, Failed, NotHere };

// Linux can make a file without a name and give it one once it is whole, so
// that a copy cut short leaves nothing behind. link() never replaces a name.
Named writeUnnamed(const QByteArray& name, QByteArrayView bytes, const Status& like, FileFailure* failure)
{
    const Descriptor fd(::open(folderOf(name).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        return Named::NotHere;
    if ((*failure = fill(fd.get(), bytes, like)))
        return Named::Failed;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd.get());
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
        return Named::Made;
    if (errno != EEXIST)
        return Named::NotHere;
    *failure = {FileProblem::Other, EEXIST};
    return Named::Failed;
}

} // namespace

FileFailure createNew(const QString& path, QByteArrayView bytes, const Status& like)
{
    const QByteArray name = native(path);
    FileFailure why;
    switch (writeUnnamed(name, bytes, like, &why)) {
    case Named::Made:
        syncFolder(name);
        return {};
    case Named::Failed:
        return why;
    case Named::NotHere:
        break;
    }
    // Else written whole under a temporary name first, then given its own: a
    // copy cut short is never taken for a whole one.
    const QByteArray temporary = temporaryNameFor(name);
    why = writeNew(temporary, bytes, like);
    if (!why) {
        const bool linked = ::link(temporary.constData(), name.constData()) == 0;
        const int code = errno;
        ::unlink(temporary.constData());
        if (linked) {
            syncFolder(name);
            return {};
        }
        if (code == EEXIST)
            return {FileProblem::Other, code};
        // A file system without hard links: straight to the name.
        why = writeNew(name, bytes, like);
        if (!why)
            syncFolder(name);
        return why;
    }
    if (why.code != EEXIST)
        return why;
    return writeNew(name, bytes, like);
}

void remove(const QString& path)
{
    ::unlink(native(path).constData());
}

} // namespace RegularFile
