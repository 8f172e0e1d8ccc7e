// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QFileDevice;

// Pushes what was written to an open file through to the disk (fsync on
// POSIX, FlushFileBuffers on Windows). False, with errno set, on failure.
bool syncToDisk(QFileDevice& file);
