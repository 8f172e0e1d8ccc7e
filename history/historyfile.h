// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fileproblem.h"
#include "historyrecord.h"
#include "regularfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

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

// A record as read for a table that keeps its texts in UTF-8: each text item
// (in file order; the misses item's is empty) as UTF-8, an ASCII text being
// the file's own bytes. Valid only while the call that hands it over lasts.
struct Utf8Record {
    static constexpr int kItems = 7;
    std::array<QByteArrayView, kItems> texts;
    qint16 misses = 0;
    std::array<QByteArray, kItems> storage; // where texts that are not the file's own bytes are

    // The same record with its texts made.
    HistoryRecord record() const;
    void set(const HistoryRecord& record);
};

// decode, the same records in UTF-8, the same report.
DecodeReport decodeUtf8(QByteArrayView bytes, const std::function<void(const Utf8Record&)>& onRecord);

// A history at its limit is under 2 MiB (32,766 records of at most 64 bytes);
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
// The same in UTF-8.
ReadReport readUtf8(const QString& path, const std::function<void(const Utf8Record&)>& onRecord,
                    bool keepCopyAlways = false);

// What a save did.
struct SaveReport {
    FileFailure failure; // the save failed, and the old file keeps its bytes
    // Nothing written yet: the file could only be rewritten over itself, with
    // no copy of its bytes to be had first, and that waits for the close.
    bool deferred = false;
    // Another file had been put in place of the one read or last written: it
    // was kept whole under this name before the history was saved.
    QString otherKept;

    bool saved() const { return !failure && !deferred; }
};

// When a save is made: a save at the close is the last chance.
enum class Moment { AfterGame, AtClose };

// One run's saves of one history. It remembers which file it last read or
// wrote (device, inode, size, time), so that a file put in its place
// meanwhile, or changed by anyone else, is kept whole beside it (see
// keepCopy) instead of being overwritten.
//
// A save keeps the file what it was: its owner, group, mode and links.
// - New bytes that extend the old ones (a game added to a file in the
//   game's own format) are written at the end, flushed to disk; so are new
//   bytes that differ from the old ones only in what this run's last save
//   added there.
// - Otherwise a new file beside it, flushed, is renamed over it, where the
//   new file can have the old one's owner, group and mode, the old one has
//   no other links, and no lock holds the old one as itself (see
//   HistoryLock::holdsFileItself); through a symbolic link, which stays.
// - Failing that, the file is written over itself, flushed, once its old
//   bytes are safe in a copy beside it, which goes again after the save;
//   where no copy can be made, only at the close.
// Nothing is written when the file already holds exactly these bytes.
// Anything but a regular file, a file without write permission, and a link
// made by another user are never replaced. On failure the old file keeps
// its bytes.
//
// The same saves serve a file beside the history of another format (its
// bytes, at most maxBytes, through readBytes and writeBytes).
class Saver {
public:
    explicit Saver(QString path, qint64 maxBytes = kMaxFileBytes);

    // As HistoryFile::read, remembering the file read.
    ReadReport read(const std::function<void(const HistoryRecord&)>& onRecord, bool keepCopyAlways = false);
    ReadReport readUtf8(const std::function<void(const Utf8Record&)>& onRecord, bool keepCopyAlways = false);
    // The file's bytes as they are, remembering the file read.
    RegularFile::Contents readBytes();

    // Saves the whole history, pulling records one by one: next() fills the
    // record and returns true, or returns false at the end.
    SaveReport write(const std::function<bool(HistoryRecord&)>& next, Moment moment = Moment::AtClose);
    // Saves these bytes as the whole file.
    SaveReport writeBytes(const QByteArray& bytes, Moment moment = Moment::AtClose);

    // Leaves the file existing with 0 bytes (no byte-order mark).
    SaveReport empty();

    // Whether the file is still the one the last save left, its bytes those
    // it saved (the file read again and compared by digest): then a save of
    // the same bytes has nothing to do. False after a read, a failed or
    // deferred save, and for a file anyone else has touched since.
    bool holdsLastSave() const;

    const QString& path() const { return m_path; }

private:
    // What read() gives, the file it read remembered.
    template <typename Read>
    auto remembering(Read&& read);
    void remember(const RegularFile::Status& status);
    SaveReport save(const QByteArray& bytes, Moment moment);
    SaveReport saveBytes(const QByteArray& bytes, Moment moment);
    // The steps of a save, in order; each that returns a report may end it.
    // What the file is, its bytes read into `old`: a report if it must stay.
    std::optional<SaveReport> readOld(const RegularFile::Status& status, QByteArray& old) const;
    // The new bytes written from where they leave the old ones or this run's
    // own, if one of those holds.
    std::optional<SaveReport> saveTail(const RegularFile::Status& status, const QByteArray& old,
                                       const QByteArray& bytes);
    // A new file renamed over the old one, where that keeps the file what it
    // was; nothing if only a write over itself can.
    std::optional<SaveReport> saveByRename(const RegularFile::Status& status, const QByteArray& bytes,
                                           SaveReport report);
    // Written over itself, the old bytes in a copy beside it meanwhile.
    SaveReport saveOverItself(const RegularFile::Status& status, const QByteArray& old, const QByteArray& bytes,
                              Moment moment, SaveReport report);
    // The file the save left, remembered as the history's own.
    void know(const RegularFile::Identity& identity);
    SaveReport finished(SaveReport report, const RegularFile::Written& written);

    struct Digest {
        qint64 size = 0;
        size_t hash = 0;
        friend bool operator==(const Digest&, const Digest&) = default;
    };
    static Digest digestOf(QByteArrayView bytes);

    QString m_path;
    qint64 m_maxBytes; // a larger file is not ours to read or replace
    bool m_knowsFile = false; // else whatever is there counts as the history's own
    RegularFile::Identity m_known;
    qint64 m_ownFrom = -1; // the file's bytes from here on are those this run's last save added
    std::optional<Digest> m_lastSaved; // of the bytes the last save left in the file
};

// A save with no memory of the file: whatever is at path is the history's.
SaveReport write(const QString& path, const QList<HistoryRecord>& records);
SaveReport write(const QString& path, const std::function<bool(HistoryRecord&)>& next);
SaveReport empty(const QString& path);

struct KeptCopy {
    QString path; // of the copy; empty when there was no file or on failure
    FileFailure failure;
};

// Copies the file's bytes beside it as "<name>.kept-1", "-2", ..., taking the
// first name that is free, so an earlier copy is never replaced. The copy
// has the file's mode, so it shows nobody more than the file did. A file
// over maxBytes is not copied.
KeptCopy keepCopy(const QString& path, qint64 maxBytes = kMaxFileBytes);

// Where the history really is: absolute, symbolic links followed (even one
// that points nowhere yet), the folder canonical. Two paths to one history
// give the same text.
QString realPath(const QString& path);

} // namespace HistoryFile
