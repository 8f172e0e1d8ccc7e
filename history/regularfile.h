// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fileproblem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

// The few file calls the history makes below Qt: only regular files are ever
// read or written in place, opening never blocks (a FIFO), and a failure says
// why. One implementation per platform (regularfile_posix.cpp, ...).
namespace RegularFile {

enum class Kind { Missing, Regular, NotRegular, Unknown };

struct Status {
    Kind kind = Kind::Unknown;
    bool writable = false; // by this process, as the file's permissions say
    qint64 size = 0;
    FileFailure failure; // why the kind is Unknown
};

// What is at path, symbolic links followed; a dangling link is Missing.
Status probe(const QString& path);

// Reads the regular file at path whole into *bytes. A file that is not regular
// is never opened for reading beyond a look at what it is (NotRegular); one
// over maxBytes is not read at all (TooLarge). A missing file gives
// FileProblem::None with *missing set.
FileFailure read(const QString& path, qint64 maxBytes, QByteArray* bytes, bool* missing);

// Writes bytes over the existing regular file at path, without a temporary
// file, flushed to disk, then cuts it to their length. If that fails, `old`
// (the file's bytes before) is written back as far as it goes.
FileFailure overwrite(const QString& path, QByteArrayView bytes, QByteArrayView old);

// Flushes an open file to the disk.
FileFailure sync(int handle);

// Flushes the folder that holds path (where the file really is, links
// followed), so that a rename in it survives a power cut. Best effort.
void syncFolderOf(const QString& path);

// The failure of the last system call that failed on this thread; call it at
// once, before anything else may fail. clearLastFailure() before the call.
FileFailure lastFailure();
void clearLastFailure();

} // namespace RegularFile
