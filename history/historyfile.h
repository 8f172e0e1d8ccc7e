// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fileproblem.h"
#include "historyrecord.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>

// date.txt: one line per record, oldest first, seven comma-separated items
// ("text","text",misses,"text","text","text","text", as HistoryColumns lists
// them), CR LF after every line, code page 932, nothing else. No records is a
// file of 0 bytes.
//
// The writer quotes texts without escaping anything, so a double quote in a
// text is written as "'", and a CR or LF as a space; a character that code
// page 932 lacks is written as "?"; a text is cut to kMaxItemBytes. The
// game's own texts meet none of these.
//
// The reader takes every file the writer makes, and more: a leading UTF-8
// byte-order mark, LF or CR alone as line ends, a last line without one,
// unquoted texts, blanks around items, a quoted misses item, several records
// on a line (seven items each, joined by commas) and a record broken over
// lines (joined where the pieces make seven items, at most seven lines; a line
// ending in a comma goes on on the next line). Everything else makes its line
// unreadable: a misses item that is not a decimal within qint16, a text that
// is not valid code page 932, an item longer than kMaxItemBytes, a quote
// inside an unquoted item, anything but a comma after a closing quote, an
// unclosed quote, the wrong number of items, an empty line. Unreadable lines
// are skipped and counted once each; the records around them are kept, and so
// are the good records of a line that holds several. Each line is looked at a
// bounded number of times, so the time taken follows the file's size.
namespace HistoryFile {

inline constexpr auto kFileName = "date.txt";

// The longest item the reader takes, in bytes, quotes and blanks around it
// not counted. The game's longest field is ten bytes ("2026/12/22"; the clock
// "255:59:99" and "319.98秒" are shorter). 64 is six times that, room for a
// hand-edited text, and still keeps a record under half a kilobyte, so no
// file can put a text into the table that slows every save.
inline constexpr qsizetype kMaxItemBytes = 64;

// One line, CR LF included.
QByteArray encodeLine(const HistoryRecord& record);

// The whole file; no records gives 0 bytes.
QByteArray encode(const QList<HistoryRecord>& records);

struct DecodeReport {
    int records = 0;
    int unreadableLines = 0;
    bool byteOrderMark = false; // the bytes began with UTF-8's, which was skipped
    // Some lines were unreadable and the bytes are valid UTF-8 beyond ASCII:
    // most likely an editor saved the history as UTF-8.
    bool readsAsUtf8 = false;
};

// Reads every record it can, in file order, handing each to onRecord as soon
// as it is read.
DecodeReport decode(QByteArrayView bytes, const std::function<void(const HistoryRecord&)>& onRecord);

// A history at its limit is under 2 MiB (32,766 records of at most 65 bytes);
// a file of twice that is no history of ours and is not read, kept nor
// replaced. The bound also keeps the load of any file that is read, however
// hostile, well under half a second.
inline constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

struct ReadReport {
    bool missing = false;    // no such file (or a link to none): an empty history
    int records = 0;         // every record in the file, even beyond kMaxHistoryRecords
    int unreadableLines = 0;
    bool readsAsUtf8 = false; // see DecodeReport
    QString keptCopy;        // path of the copy of the original bytes, if one was made
    // Set when the file could not be read (not a regular file, too large, no
    // permission...) or when its bytes had to be kept and could not be
    // (copyFailed): the file must then never be replaced.
    FileFailure failure;
    bool copyFailed = false;

    bool mustNotReplace() const { return bool(failure); }
};

// Opens the file without blocking, reads it whole if it is a regular file of
// at most kMaxFileBytes, closes it, then hands over the newest
// kMaxHistoryRecords records, oldest first (the table holds no more). A
// missing file is an empty history, silently. Before anything can overwrite
// them, the original bytes are kept beside the file (see keepCopy) when a line
// could not be read, when there are more than kMaxHistoryRecords records, or
// when keepCopyAlways is set.
ReadReport read(const QString& path, const std::function<void(const HistoryRecord&)>& onRecord,
                bool keepCopyAlways = false);

// Writes the whole history safely: to a temporary file beside the target,
// flushed to disk, then renamed over it; through a symbolic link, which stays.
// Where no temporary file can be made (a read-only folder holding a writable
// file) the file is written in place, flushed to disk. Nothing is written
// when the file already holds exactly these bytes. Anything but a regular
// file, and a file without write permission, is never replaced. On failure
// the old file keeps its bytes, false is returned and *failure says why.
bool write(const QString& path, const QList<HistoryRecord>& records, FileFailure* failure = nullptr);

// The same, pulling records one by one: next() fills the record and returns
// true, or returns false at the end.
bool write(const QString& path, const std::function<bool(HistoryRecord&)>& next, FileFailure* failure = nullptr);

// Leaves path existing with 0 bytes (no byte-order mark), by a safe save of
// nothing.
bool empty(const QString& path, FileFailure* failure = nullptr);

// Copies the file's bytes beside it as "<name>.kept-1", "-2", ..., taking the
// first name that is free, so an earlier copy is never replaced. Returns the
// copy's path, or an empty text when the file can't be read or the copy
// can't be written.
QString keepCopy(const QString& path);

// Where the history really is: absolute, symbolic links followed (even one
// that points nowhere yet), the folder canonical. Two paths to one history
// give the same text.
QString realPath(const QString& path);

} // namespace HistoryFile
