// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fileproblem.h"

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>

namespace RegularFile {

// Reads an open file whole into `bytes` through the platform's own call:
// readSome(into, room, why) gives the bytes it read, 0 at the end, or -1
// with the failure in `why`.
// Room for what the system said the size was (`size`) and one byte more to
// see a file that grew; a file that grows past maxBytes is too large.
template <typename ReadSome>
FileFailure readWhole(qint64 size, qint64 maxBytes, QByteArray& bytes, ReadSome&& readSome)
{
    bytes.resize(static_cast<qsizetype>(size + 1));
    qint64 done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (done > maxBytes) {
                bytes.clear();
                return {FileProblem::TooLarge, 0};
            }
            bytes.resize(static_cast<qsizetype>(std::min(done * 2, maxBytes + 1)));
        }
        FileFailure why;
        const qint64 n = readSome(bytes.data() + done, bytes.size() - done, why);
        if (n < 0) {
            bytes.clear();
            return why;
        }
        if (n == 0)
            break;
        done += n;
    }
    bytes.resize(static_cast<qsizetype>(done));
    bytes.squeeze();
    return {};
}

} // namespace RegularFile
