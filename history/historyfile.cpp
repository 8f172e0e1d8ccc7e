// SPDX-License-Identifier: GPL-3.0-or-later
#include "historyfile.h"

#include "cp932.h"
#include "regularfile.h"
#include "runtimetext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <deque>
#include <limits>
#include <optional>
#include <vector>

namespace HistoryFile {

namespace {

constexpr qsizetype kItems = 7;
constexpr qsizetype kMissesItem = 2;

// ---- writing

// The writer escapes nothing, so keep out what would end a quoted text or a
// line: a double quote becomes "'", CR and LF become spaces.
char16_t guarded(char16_t c)
{
    switch (c) {
    case u'"':
        return u'\'';
    case u'\r':
    case u'\n':
        return u' ';
    default:
        return c;
    }
}

void appendText(QByteArray& line, QStringView text)
{
    line += '"';
    const bool clean = std::none_of(text.begin(), text.end(), [](QChar c) { return guarded(c.unicode()) != c; });
    if (clean) {
        line += toCp932(text);
    } else {
        QString safe = text.toString();
        for (QChar& c : safe)
            c = QChar(guarded(c.unicode()));
        line += toCp932(safe);
    }
    line += '"';
}

// One line, CR LF included, at the end of `bytes`.
void appendLine(QByteArray& bytes, const HistoryRecord& record)
{
    appendText(bytes, record.dateText);
    bytes += ',';
    appendText(bytes, record.timeText);
    bytes += ',';
    bytes += QByteArray::number(record.misses);
    bytes += ',';
    appendText(bytes, record.playTime);
    bytes += ',';
    appendText(bytes, record.perCorrect);
    bytes += ',';
    appendText(bytes, record.hintMark);
    bytes += ',';
    appendText(bytes, record.eraseMark);
    bytes += "\r\n";
}

// ---- reading

// Counts stay right for any file the table could hold, and stop short of
// overflowing on a file of gigabytes of line ends.
void countUp(int& count)
{
    if (count < std::numeric_limits<int>::max())
        ++count;
}

struct Item {
    QByteArrayView bytes;
    bool quoted = false;
};

struct Line {
    QByteArrayView bytes; // without its line end
    qsizetype next = 0;   // where the following line starts
};

// The line that starts at `from`. CR LF, LF and CR all end a line; so does
// the end of the bytes.
Line lineAt(QByteArrayView bytes, qsizetype from)
{
    qsizetype end = from;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
        ++end;
    qsizetype next = end;
    if (next < bytes.size())
        next += bytes[next] == '\r' && next + 1 < bytes.size() && bytes[next + 1] == '\n' ? 2 : 1;
    return {bytes.sliced(from, end - from), next};
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmed(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && isBlank(bytes.front()))
        bytes = bytes.sliced(1);
    while (!bytes.isEmpty() && isBlank(bytes.back()))
        bytes.chop(1);
    return bytes;
}

enum class Split { Items, Blank, Malformed };

// Walks the items of a line, handing each to onItem. `continues` tells that
// the line ends in a comma, whose empty last item may really be the next
// line's first. Nothing is kept here, so a line of millions of commas costs
// no memory.
template <typename OnItem>
Split scanItems(QByteArrayView line, bool& continues, OnItem&& onItem)
{
    continues = false;
    if (trimmed(line).isEmpty())
        return Split::Blank;

    const qsizetype n = line.size();
    qsizetype pos = 0;
    qsizetype count = 0;
    Item last;
    for (;;) {
        while (pos < n && isBlank(line[pos]))
            ++pos;
        qsizetype end; // the comma after the item, or n
        if (pos < n && line[pos] == '"') {
            // No escapes: the next quote closes the text.
            const qsizetype close = line.indexOf('"', pos + 1);
            if (close < 0)
                return Split::Malformed;
            last = {line.sliced(pos + 1, close - pos - 1), true};
            end = close + 1;
            while (end < n && isBlank(line[end]))
                ++end;
            if (end < n && line[end] != ',')
                return Split::Malformed;
        } else {
            end = line.indexOf(',', pos);
            if (end < 0)
                end = n;
            const QByteArrayView text = trimmed(line.sliced(pos, end - pos));
            if (text.contains('"'))
                return Split::Malformed;
            last = {text, false};
        }
        onItem(last);
        ++count;
        if (end == n)
            break;
        pos = end + 1;
    }
    continues = count > 1 && !last.quoted && last.bytes.isEmpty();
    return Split::Items;
}

// The items of a line: all of them counted, the first kItems + 1 kept (a line
// with more is only ever read as whole records, in a second walk).
struct LineItems {
    std::vector<Item> first;
    qsizetype count = 0;
    bool continues = false;
};

Split splitItems(QByteArrayView line, LineItems& items)
{
    items.first.clear();
    items.count = 0;
    return scanItems(line, items.continues, [&](const Item& item) {
        if (items.count++ <= kItems)
            items.first.push_back(item);
    });
}

std::optional<qint16> toMisses(QByteArrayView bytes)
{
    const QByteArrayView digits = trimmed(bytes);
    // toInt16 takes at most seven characters; longer is out of range anyway.
    if (digits.size() > 7)
        return std::nullopt;
    return RuntimeText::toInt16(QString::fromLatin1(digits));
}

// Seven items as a record; nothing when one of them can't be read.
std::optional<HistoryRecord> toRecord(const Item* items)
{
    HistoryRecord record;
    const auto misses = toMisses(items[kMissesItem].bytes);
    if (!misses)
        return std::nullopt;
    record.misses = *misses;

    QString* const texts[kItems] = {&record.dateText,   &record.timeText,  nullptr,
                                    &record.playTime,   &record.perCorrect, &record.hintMark,
                                    &record.eraseMark};
    for (qsizetype i = 0; i < kItems; ++i) {
        if (!texts[i])
            continue;
        bool ok = false;
        *texts[i] = fromCp932(items[i].bytes, &ok);
        if (!ok)
            return std::nullopt;
    }
    return record;
}

void setFailure(FileFailure* out, FileFailure failure)
{
    if (out)
        *out = failure;
}

// Writes the bytes under the first free "<path>.kept-N". Opening with
// NewOnly never replaces a file, even one that appears meanwhile.
QString keepBytes(const QString& path, QByteArrayView bytes, FileFailure* failure = nullptr)
{
    for (int n = 1; n <= 100000; ++n) {
        const QString candidate = QStringLiteral("%1.kept-%2").arg(path).arg(n);
        QFile copy(candidate);
        RegularFile::clearLastFailure();
        if (copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            FileFailure why;
            RegularFile::clearLastFailure();
            if (copy.write(bytes.data(), bytes.size()) != bytes.size() || !copy.flush())
                why = RegularFile::lastFailure();
            else
                why = RegularFile::sync(copy.handle());
            copy.close();
            if (!why && copy.error() != QFileDevice::NoError)
                why = RegularFile::lastFailure();
            if (!why)
                return candidate;
            copy.remove();
            setFailure(failure, why);
            return {};
        }
        const FileFailure why = RegularFile::lastFailure();
        const QFileInfo taken(candidate);
        if (!taken.exists() && !taken.isSymLink()) {
            setFailure(failure, why); // not a name clash: the folder can't take the copy
            return {};
        }
    }
    setFailure(failure, {FileProblem::Other, 0});
    return {};
}

// The whole file as bytes, in memory: a history at its limit is under 2 MiB.
QByteArray encodeAll(const std::function<bool(HistoryRecord&)>& next)
{
    QByteArray bytes;
    HistoryRecord record;
    while (next && next(record)) {
        appendLine(bytes, record);
        record = HistoryRecord(); // nothing is carried from one record to the next
    }
    return bytes;
}

// The atomic save: a temporary file beside the target, flushed to disk, then
// renamed over it. Sets *noTemporary when the temporary file could not even
// be made, which leaves the target as it was.
FileFailure saveBeside(const QString& path, const QByteArray& bytes, bool* noTemporary)
{
    *noTemporary = false;
    QSaveFile file(path);
    RegularFile::clearLastFailure();
    if (!file.open(QIODevice::WriteOnly)) {
        *noTemporary = true;
        return RegularFile::lastFailure();
    }
    RegularFile::clearLastFailure();
    // commit() flushes Qt's buffer too, but then ignores a failure (a full
    // disk, say) and renames the cut-off file over the old one: flush and
    // sync here, where a failure can still cancel.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const FileFailure why = RegularFile::lastFailure();
        file.cancelWriting();
        return why;
    }
    if (const FileFailure why = RegularFile::sync(file.handle())) {
        file.cancelWriting();
        return why;
    }
    RegularFile::clearLastFailure();
    if (!file.commit())
        return RegularFile::lastFailure();
    RegularFile::syncFolderOf(path);
    return {};
}

} // namespace

QByteArray encodeLine(const HistoryRecord& record)
{
    QByteArray line;
    line.reserve(64);
    appendLine(line, record);
    return line;
}

QByteArray encode(const QList<HistoryRecord>& records)
{
    QByteArray bytes;
    bytes.reserve(records.size() * 56); // a game's line is 52 to 56 bytes
    for (const HistoryRecord& record : records)
        appendLine(bytes, record);
    return bytes;
}

DecodeReport decode(QByteArrayView bytes, const std::function<void(const HistoryRecord&)>& onRecord)
{
    DecodeReport report;
    const auto deliver = [&](const HistoryRecord& record) {
        countUp(report.records);
        if (onRecord)
            onRecord(record);
    };

    LineItems items;
    std::vector<Item> joined;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const Line line = lineAt(bytes, pos);
        pos = line.next;
        if (splitItems(line.bytes, items) != Split::Items) {
            countUp(report.unreadableLines);
            continue;
        }

        if (items.count == kItems) {
            if (const auto record = toRecord(items.first.data()))
                deliver(*record);
            else
                countUp(report.unreadableLines);
            continue;
        }
        if (items.count > kItems) {
            // Several records joined by commas: walk the line again, seven
            // items at a time.
            bool allRead = items.count % kItems == 0;
            if (allRead) {
                std::array<Item, kItems> group;
                qsizetype filled = 0;
                bool continues = false;
                scanItems(line.bytes, continues, [&](const Item& item) {
                    group[static_cast<size_t>(filled++)] = item;
                    if (filled < kItems)
                        return;
                    filled = 0;
                    if (const auto record = toRecord(group.data()))
                        deliver(*record);
                    else
                        allRead = false;
                });
            }
            if (!allRead)
                countUp(report.unreadableLines);
            continue;
        }

        // Fewer than seven items: the record may go on over the next lines.
        joined.assign(items.first.begin(), items.first.end() - (items.continues ? 1 : 0));
        qsizetype after = line.next;
        while (qsizetype(joined.size()) < kItems && after < bytes.size()) {
            const Line more = lineAt(bytes, after);
            if (splitItems(more.bytes, items) != Split::Items)
                break;
            const qsizetype take = items.count - (items.continues ? 1 : 0);
            if (qsizetype(joined.size()) + take > kItems)
                break;
            joined.insert(joined.end(), items.first.begin(), items.first.begin() + take);
            after = more.next;
        }
        std::optional<HistoryRecord> record;
        if (qsizetype(joined.size()) == kItems)
            record = toRecord(joined.data());
        if (record) {
            deliver(*record);
            pos = after;
        } else {
            // Only this line is lost; the next one gets its own chance.
            countUp(report.unreadableLines);
        }
    }
    return report;
}

ReadReport read(const QString& path, const std::function<void(const HistoryRecord&)>& onRecord,
                bool keepCopyAlways)
{
    ReadReport report;
    QByteArray bytes;
    report.failure = RegularFile::read(path, kMaxFileBytes, &bytes, &report.missing);
    if (report.failure || report.missing)
        return report;

    // Only the newest records fit the table. A record takes six separators
    // (commas or line ends) and one after it, so a file with few enough of
    // them is handed over as it is read; a longer one goes through a window
    // of the newest records, the older dropped as the newer come.
    qsizetype separators = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        separators += c == ',' || c == '\n' || (c == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'));
    }
    const bool mayOverflow = (separators + 1) / kItems > kMaxHistoryRecords;
    std::deque<HistoryRecord> newest;
    const DecodeReport decoded = decode(bytes, [&](const HistoryRecord& record) {
        if (!mayOverflow) {
            if (onRecord)
                onRecord(record);
            return;
        }
        newest.push_back(record);
        if (newest.size() > size_t(kMaxHistoryRecords))
            newest.pop_front();
    });
    report.records = decoded.records;
    report.unreadableLines = decoded.unreadableLines;
    if (keepCopyAlways || decoded.unreadableLines > 0 || decoded.records > kMaxHistoryRecords) {
        FileFailure why;
        report.keptCopy = keepBytes(path, bytes, &why);
        if (report.keptCopy.isEmpty()) {
            report.failure = why ? why : FileFailure{FileProblem::Other, 0};
            report.copyFailed = true;
        }
    }
    bytes = QByteArray();
    if (onRecord) {
        for (const HistoryRecord& record : newest)
            onRecord(record);
    }
    return report;
}

bool write(const QString& path, const std::function<bool(HistoryRecord&)>& next, FileFailure* failure)
{
    const QByteArray bytes = encodeAll(next);
    const RegularFile::Status status = RegularFile::probe(path);
    if (status.kind == RegularFile::Kind::NotRegular) {
        setFailure(failure, {FileProblem::NotRegular, 0});
        return false;
    }
    if (status.kind == RegularFile::Kind::Unknown) {
        setFailure(failure, status.failure);
        return false;
    }
    if (status.kind == RegularFile::Kind::Regular && status.size > kMaxFileBytes) {
        setFailure(failure, {FileProblem::TooLarge, 0}); // no history of ours: not ours to replace
        return false;
    }

    // The old bytes, when the file may hold exactly the new ones (then there
    // is nothing to write) or when they may have to be put back.
    QByteArray old;
    bool oldRead = false;
    const auto readOld = [&] {
        bool missing = false;
        oldRead = status.kind == RegularFile::Kind::Regular
            && !RegularFile::read(path, kMaxFileBytes, &old, &missing) && !missing;
        return oldRead;
    };
    if (status.kind == RegularFile::Kind::Regular && status.size == bytes.size() && readOld() && old == bytes)
        return true;
    // A history the player made read-only stays as it is, even where its
    // folder would let it be replaced.
    if (status.kind == RegularFile::Kind::Regular && !status.writable) {
        setFailure(failure, {FileProblem::NoPermission, 0});
        return false;
    }

    bool noTemporary = false;
    FileFailure why = saveBeside(path, bytes, &noTemporary);
    // A folder that takes no new file may still hold a writable history:
    // write it in place, as a plain save would.
    // So may one where the new file cannot be renamed over the old one (a
    // sticky folder, the history owned by another user but writable).
    const bool renameRefused = why.problem == FileProblem::NoPermission;
    if (why && (noTemporary || renameRefused) && status.kind == RegularFile::Kind::Regular
        && (oldRead || readOld()))
        why = RegularFile::overwrite(path, bytes, old);
    if (why) {
        setFailure(failure, why);
        return false;
    }
    return true;
}

bool write(const QString& path, const QList<HistoryRecord>& records, FileFailure* failure)
{
    qsizetype i = 0;
    return write(
        path,
        [&](HistoryRecord& record) {
            if (i == records.size())
                return false;
            record = records[i++];
            return true;
        },
        failure);
}

bool empty(const QString& path, FileFailure* failure)
{
    return write(path, QList<HistoryRecord>(), failure);
}

QString keepCopy(const QString& path)
{
    QByteArray bytes;
    bool missing = false;
    if (RegularFile::read(path, kMaxFileBytes, &bytes, &missing) || missing)
        return {};
    return keepBytes(path, bytes);
}

QString realPath(const QString& path)
{
    QString target = QFileInfo(path).absoluteFilePath();
    // Followed by hand: canonicalFilePath() gives nothing for a dangling link.
    for (int depth = 0; depth < 40 && QFileInfo(target).isSymLink(); ++depth)
        target = QFileInfo(target).symLinkTarget();
    const QFileInfo info(target);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName());
}

} // namespace HistoryFile
