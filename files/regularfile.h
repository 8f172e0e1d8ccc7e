// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fileproblem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

// The few file calls the history makes below Qt: only regular files are ever
// read or written in place, opening never blocks (a FIFO), a symbolic link is
// followed only where this user or the administrator made it, and a failure
// says why. One implementation per platform (regularfile_posix.cpp, ...).
namespace RegularFile {

// Which file a path leads to, and as it was then: a file put in its place, or
// changed by anyone else, has another identity.
struct Identity {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0; // in the system's finest unit

    friend bool operator==(const Identity&, const Identity&) = default;
};

enum class Kind { Missing, Regular, NotRegular, Unknown };

struct Status {
    Kind kind = Kind::Unknown;
    QString target;        // where the path leads, links followed
    FileFailure unwritable; // why this process may not write it: permissions, a read-only disk
    qint64 size = 0;
    int links = 1;         // names the file has (hard links)
    Identity identity;
    // Who may do what with the file, to be given to a file that replaces or
    // copies it (POSIX only).
    uint mode = 0;
    uint owner = 0;
    uint group = 0;
    FileFailure failure; // why the kind is Unknown
};

// What is at path, symbolic links followed; a dangling link is Missing. A
// link made by anyone but this user or root is not followed: the kind is
// Unknown, for FileProblem::ForeignLink.
Status probe(const QString& path);

struct Contents {
    QByteArray bytes;
    bool missing = false; // no such file: no failure, no bytes
    FileFailure failure;
};

// Reads the regular file at path whole. A file that is not regular is never
// opened for reading beyond a look at what it is (NotRegular); one over
// maxBytes is not read at all (TooLarge).
Contents read(const QString& path, qint64 maxBytes);

struct Written {
    FileFailure failure;
    // Of the file as written, or as put back after a failure (none when
    // even that failed).
    Identity identity;
    // Set when the file could not be replaced without changing what it is
    // (no temporary file can be made beside it, the rename is refused, or
    // the new file could not be given the old one's owner and group): the
    // old file is untouched and may still be written in place.
    bool cannotReplace = false;
};

// Writes bytes to a new file beside the target, flushed to disk, gives it the
// old file's owner, group and mode, and renames it over the target; a missing
// target is created with the usual permissions.
Written replace(const Status& old, QByteArrayView bytes);

// Writes `tail` at offset `at` of the file `old` describes, over the old
// bytes from there (`oldTail`, the file's last at most) and beyond, cuts the
// file after it, and flushes it to disk: at the end, an append. The file must
// still be that one at that size; on failure its old bytes are put back.
Written writeTail(const Status& old, qint64 at, QByteArrayView tail, QByteArrayView oldTail);

// Writes bytes over the existing regular file, without a temporary file,
// flushed to disk, then cuts it to their length. If that fails, `before` (the
// file's bytes before) is written back as far as it goes.
Written overwrite(const Status& old, QByteArrayView bytes, QByteArrayView before);

// Creates path, which must not exist (not even as a dangling link), holding
// bytes, flushed to disk, with the mode, and where it can the group, of
// `like`; where the group can't be given, the group gets no access. The name
// appears only once the file is whole, where the file system allows.
FileFailure createNew(const QString& path, QByteArrayView bytes, const Status& like);

// Removes a file this program made.
void remove(const QString& path);

// The failure of the system call that has just failed on this thread (read at
// once, before anything else can fail); never "no failure".
FileFailure lastFailure();

} // namespace RegularFile
