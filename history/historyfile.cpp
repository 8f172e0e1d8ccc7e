// SPDX-License-Identifier: GPL-3.0-or-later
#include "historyfile.h"

#include "cp932.h"
#include "regularfile.h"
#include "runtimetext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

// Writes the bytes under the first free "<path>.kept-N", with the mode of
// the file at path. Never replaces a file, even one that appears meanwhile.
KeptCopy keepBytes(const QString& path, QByteArrayView bytes)
{
    const RegularFile::Status original = RegularFile::probe(path);
    for (int n = 1; n <= 100000; ++n) {
        const QString candidate = QStringLiteral("%1.kept-%2").arg(path).arg(n);
        const FileFailure why = RegularFile::createNew(candidate, bytes, original);
        if (!why)
            return {candidate, {}};
        const QFileInfo taken(candidate);
        if (!taken.exists() && !taken.isSymLink())
            return {{}, why}; // not a name clash: the folder can't take the copy
    }
    return {{}, {FileProblem::Other, 0}};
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
    RegularFile::Contents contents = RegularFile::read(path, kMaxFileBytes);
    report.failure = contents.failure;
    report.missing = contents.missing;
    if (report.failure || report.missing)
        return report;
    QByteArray bytes = std::move(contents.bytes);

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
        const KeptCopy kept = keepBytes(path, bytes);
        report.keptCopy = kept.path;
        if (report.keptCopy.isEmpty()) {
            report.failure = kept.failure;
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

Saver::Saver(QString path)
    : m_path(std::move(path))
{
}

ReadReport Saver::read(const std::function<void(const HistoryRecord&)>& onRecord, bool keepCopyAlways)
{
    // Looked at before the read: a file swapped in meanwhile is then kept at
    // the next save rather than taken for the one read.
    const RegularFile::Status status = RegularFile::probe(m_path);
    ReadReport report = HistoryFile::read(m_path, onRecord, keepCopyAlways);
    m_known = status.identity;
    m_knowsFile = status.kind == RegularFile::Kind::Regular || status.kind == RegularFile::Kind::Missing;
    m_ownFrom = -1;
    return report;
}

SaveReport Saver::write(const std::function<bool(HistoryRecord&)>& next, Moment moment)
{
    return save(encodeAll(next), moment);
}

SaveReport Saver::empty()
{
    return save(QByteArray(), Moment::AtClose);
}

SaveReport Saver::save(const QByteArray& bytes, Moment moment)
{
    using RegularFile::Kind;
    SaveReport report;
    const RegularFile::Status status = RegularFile::probe(m_path);
    if (status.kind == Kind::NotRegular) {
        report.failure = {FileProblem::NotRegular, 0};
        return report;
    }
    if (status.kind == Kind::Unknown) {
        report.failure = status.failure;
        return report;
    }
    if (status.kind == Kind::Regular && status.size > kMaxFileBytes) {
        report.failure = {FileProblem::TooLarge, 0}; // no history of ours: not ours to replace
        return report;
    }

    QByteArray old;
    if (status.kind == Kind::Regular) {
        RegularFile::Contents contents = RegularFile::read(m_path, kMaxFileBytes);
        if (contents.failure && !status.unwritable) {
            report.failure = contents.failure;
            return report;
        }
        old = std::move(contents.bytes);
    }
    const auto saved = [&](const RegularFile::Identity& identity) {
        m_known = identity;
        m_knowsFile = true;
        return report;
    };
    // The file as this save leaves it is the history's own, even one whose
    // old bytes were put back after a failure.
    const auto done = [&](const RegularFile::Written& written) {
        if (written.identity.exists)
            saved(written.identity);
        report.failure = written.failure;
        return report;
    };
    if (status.kind == Kind::Regular && old == bytes)
        return saved(status.identity);
    // A history the player made read-only stays as it is, even where its
    // folder would let it be replaced.
    if (status.kind == Kind::Regular && status.unwritable) {
        report.failure = status.unwritable;
        return report;
    }

    // Not the file read or last written: someone else's, kept whole first.
    bool oldSafe = old.isEmpty();
    if (m_knowsFile && status.kind == Kind::Regular && status.identity != m_known && !old.isEmpty()) {
        const KeptCopy kept = keepBytes(m_path, old);
        if (kept.failure) {
            report.failure = kept.failure;
            return report;
        }
        report.otherKept = kept.path;
        oldSafe = true;
    } else if (status.kind == Kind::Regular && bytes.startsWith(old)) {
        const qint64 at = old.size();
        m_ownFrom = -1;
        const SaveReport appended = done(RegularFile::writeTail(status, at, QByteArrayView(bytes).sliced(at), {}));
        if (appended.saved())
            m_ownFrom = at;
        return appended;
    } else if (m_knowsFile && status.kind == Kind::Regular && status.identity == m_known && m_ownFrom >= 0
               && m_ownFrom <= old.size() && m_ownFrom <= bytes.size()
               && QByteArrayView(bytes).first(m_ownFrom) == QByteArrayView(old).first(m_ownFrom)) {
        // Only what this run's last save added changes (the record of a
        // game, saved before its box and again after it): only that is
        // written again, and no older record is ever at risk.
        const qint64 at = m_ownFrom;
        return done(RegularFile::writeTail(status, at, QByteArrayView(bytes).sliced(at), QByteArrayView(old).sliced(at)));
    }
    m_ownFrom = -1;

    if (status.kind == Kind::Missing || status.links == 1) {
        const RegularFile::Written written = RegularFile::replace(status, bytes);
        if (!written.failure)
            return saved(written.identity);
        if (!written.cannotReplace || status.kind != Kind::Regular
            || written.failure.problem == FileProblem::ReadOnlyFileSystem) {
            report.failure = written.failure;
            return report;
        }
    }

    // Over itself: a cut-short write must not take the old bytes with it.
    QString safetyCopy;
    if (!oldSafe && !bytes.isEmpty()) {
        safetyCopy = keepBytes(m_path, old).path;
        if (safetyCopy.isEmpty() && moment != Moment::AtClose) {
            report.deferred = true;
            return report;
        }
    }
    const RegularFile::Written written = RegularFile::overwrite(status, bytes, old);
    if (!written.failure && !safetyCopy.isEmpty())
        RegularFile::remove(safetyCopy);
    return done(written);
}

SaveReport write(const QString& path, const std::function<bool(HistoryRecord&)>& next)
{
    return Saver(path).write(next);
}

SaveReport write(const QString& path, const QList<HistoryRecord>& records)
{
    qsizetype i = 0;
    return write(path, [&](HistoryRecord& record) {
        if (i == records.size())
            return false;
        record = records[i++];
        return true;
    });
}

SaveReport empty(const QString& path)
{
    return Saver(path).empty();
}

KeptCopy keepCopy(const QString& path)
{
    const RegularFile::Contents contents = RegularFile::read(path, kMaxFileBytes);
    if (contents.failure || contents.missing)
        return {{}, contents.failure};
    return keepBytes(path, contents.bytes);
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
