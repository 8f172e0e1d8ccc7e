// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The statistics module's file as this platform's loader takes it (ELF on
// Linux, PE on Windows): looked at before it is loaded, since a file cut
// short is mapped as it is and faults at its first use (SIGBUS), and bound so
// that its libraries come from the program's own folder only.
namespace ModuleFile {

struct Check {
    enum Kind {
        Whole,      // as long as its own headers say
        Unreadable, // could not be opened or read
        NotModule,  // not a library of this platform at all
        CutShort,   // shorter than its headers say
    };
    Kind kind = Whole;
    qint64 expectedBytes = 0; // for CutShort: what the headers need
    qint64 actualBytes = 0;
};

// Reads the file's headers (and on Linux its program headers) only.
Check check(const QString& path);

// Loads the module with its libraries taken from the program's folder and
// the system's only (Windows); elsewhere the loader's own rules hold and
// this does nothing. False when it cannot be loaded so.
bool bind(const QString& path);

// Gives back what bind() loaded, for a module that is not taken.
void unbind(const QString& path);

} // namespace ModuleFile
