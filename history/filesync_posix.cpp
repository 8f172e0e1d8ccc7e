// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesync.h"

#include <QFileDevice>

#include <unistd.h>

// Bytes still in Qt's own buffer need file.flush() first.
bool syncToDisk(QFileDevice& file)
{
    return ::fsync(file.handle()) == 0;
}
