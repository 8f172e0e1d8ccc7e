// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fileproblem.h"
#include "historycolumns.h"
#include "historyfile.h"
#include "historyrecord.h"

#include <QList>
#include <QString>

// What leaves the history goes aside, never away: the records that fall off
// the top of a full history, and a file that CLEAR empties without having
// read it.
namespace HistoryFile {

// The overflow file is read whole to add to its end; one of this size would
// take a hundred thousand games beyond a full history.
inline constexpr qint64 kMaxOverflowBytes = 64 * 1024 * 1024;

// "<name>.overflow" beside the history: the records that fell off the top of
// the table, oldest first, in the history's own format. It only ever grows.
QString overflowPath(const QString& path);

// Appends the records to the overflow file, flushed to disk, on a line of
// their own. A symbolic link or anything but a regular file in its place is
// never written through. On failure the file is left as it was.
FileFailure appendOverflow(const QString& path, const QList<HistoryRecord>& records);

// Before CLEAR empties the history: a file the load refused without reading
// it whole (too large, or its bytes could not be kept) is renamed, unread, to
// the first free "<name>.kept-N" beside where it really is; the result's path
// says where (empty when nothing was moved). A failure means the history must
// not be emptied: the move failed, or the file was refused for another reason
// (not a regular file, no permission...).
KeptCopy setAsideUnread(const QString& path, const ReadReport& load);

// The overflow of one run: keeps the records and says once per run where
// they went (and each time they could not go).
class Overflow
{
public:
    // Keeps the table's rows 1 to `rows` (cellAt(row, column) gives a cell's
    // text) and returns what to tell the player, or nothing.
    template <typename CellAt>
    QString keepRows(const QString& path, int rows, CellAt&& cellAt)
    {
        QList<HistoryRecord> records;
        for (int row = 1; row <= rows; ++row)
            records << HistoryColumns::recordOf([&](int c) { return cellAt(row, c); });
        return keep(path, records);
    }

    QString keep(const QString& path, const QList<HistoryRecord>& records);

private:
    bool m_told = false;
};

} // namespace HistoryFile
