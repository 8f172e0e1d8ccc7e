// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Why a history file could not be read, kept or written, in the few kinds the
// player is told about. Every call in files/ and history/ that can fail on a
// file returns its FileFailure: alone, or as the `failure` of the result it
// returns. Text that may not decode comes as a std::optional (fromCp932Strict).
enum class FileProblem {
    None,
    NoPermission,       // the file or its folder may not be read or written
    ReadOnlyFileSystem, // the disk or the file system takes no writes at all
    DiskFull,           // no space left, or over the quota
    TooLarge,           // beyond what a history can be, or beyond the file size limit
    NotRegular,         // a folder, device, FIFO or socket where the file should be
    NoFolder,           // the folder the file should be in is missing
    InUse,              // another Quimbel has this history open
    ForeignLink,        // a symbolic link that another user made: not followed
    Other,              // anything else; the system's code says what
};

struct FileFailure {
    FileProblem problem = FileProblem::None;
    int code = 0; // the system's error number, for Other

    explicit operator bool() const { return problem != FileProblem::None; }
};
