// SPDX-License-Identifier: GPL-3.0-or-later
#include "historyfile.h"
#include "filesync.h"

#include "cp932.h"
#include "runtimetext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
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

// Cuts a line into its items. `continues` tells that the line ends in a
// comma, whose empty last item may really be the next line's first.
Split splitItems(QByteArrayView line, std::vector<Item>& items, bool& continues)
{
    items.clear();
    continues = false;
    if (trimmed(line).isEmpty())
        return Split::Blank;

    const qsizetype n = line.size();
    qsizetype pos = 0;
    for (;;) {
        while (pos < n && isBlank(line[pos]))
            ++pos;
        qsizetype end; // the comma after the item, or n
        if (pos < n && line[pos] == '"') {
            // No escapes: the next quote closes the text.
            const qsizetype close = line.indexOf('"', pos + 1);
            if (close < 0)
                return Split::Malformed;
            items.push_back({line.sliced(pos + 1, close - pos - 1), true});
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
            items.push_back({text, false});
        }
        if (end == n)
            break;
        pos = end + 1;
    }
    continues = items.size() > 1 && !items.back().quoted && items.back().bytes.isEmpty();
    return Split::Items;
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

void setError(QString* error, const QString& path, const QString& reason)
{
    if (error)
        *error = QStringLiteral("Could not save %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

// Writes the bytes under the first free "<path>.kept-N". Opening with
// NewOnly never replaces a file, even one that appears meanwhile.
QString keepBytes(const QString& path, QByteArrayView bytes)
{
    for (int n = 1; n <= 100000; ++n) {
        const QString candidate = QStringLiteral("%1.kept-%2").arg(path).arg(n);
        QFile copy(candidate);
        if (copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            const bool written = copy.write(bytes.data(), bytes.size()) == bytes.size() && copy.flush()
                && syncToDisk(copy);
            copy.close();
            if (written && copy.error() == QFileDevice::NoError)
                return candidate;
            copy.remove();
            return {};
        }
        const QFileInfo taken(candidate);
        if (!taken.exists() && !taken.isSymLink())
            return {}; // not a name clash: the folder can't take the copy
    }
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

    std::vector<Item> items;
    std::vector<Item> joined;
    bool continues = false;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const Line line = lineAt(bytes, pos);
        pos = line.next;
        if (splitItems(line.bytes, items, continues) != Split::Items) {
            countUp(report.unreadableLines);
            continue;
        }

        if (qsizetype(items.size()) >= kItems) {
            // One record, or several joined by commas.
            bool allRead = items.size() % kItems == 0;
            if (allRead) {
                for (size_t first = 0; first < items.size(); first += kItems) {
                    if (const auto record = toRecord(&items[first]))
                        deliver(*record);
                    else
                        allRead = false;
                }
            }
            if (!allRead)
                countUp(report.unreadableLines);
            continue;
        }

        // Fewer than seven items: the record may go on over the next lines.
        joined.assign(items.begin(), items.end() - (continues ? 1 : 0));
        qsizetype after = line.next;
        while (qsizetype(joined.size()) < kItems && after < bytes.size()) {
            const Line more = lineAt(bytes, after);
            if (splitItems(more.bytes, items, continues) != Split::Items)
                break;
            const size_t take = items.size() - (continues ? 1 : 0);
            if (joined.size() + take > size_t(kItems))
                break;
            joined.insert(joined.end(), items.begin(), items.begin() + take);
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
    QFile file(path);
    if (!file.exists()) {
        report.missing = true;
        return report;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        report.openFailed = true;
        return report;
    }
    const QByteArray bytes = file.readAll();
    const bool readFailed = file.error() != QFileDevice::NoError;
    file.close();
    if (readFailed) {
        report.openFailed = true;
        return report;
    }

    const DecodeReport decoded = decode(bytes, onRecord);
    report.records = decoded.records;
    report.unreadableLines = decoded.unreadableLines;
    if (keepCopyAlways || decoded.unreadableLines > 0 || decoded.records > kMaxHistoryRecords)
        report.keptCopy = keepBytes(path, bytes);
    return report;
}

bool write(const QString& path, const std::function<bool(HistoryRecord&)>& next, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, path, file.errorString());
        return false;
    }
    // Lines are encoded into chunks of 64 KiB, each written in one go.
    constexpr qsizetype kChunk = 64 * 1024;
    QByteArray chunk;
    chunk.reserve(kChunk + 256);
    const auto writeChunk = [&] {
        const bool written = file.write(chunk) == chunk.size();
        chunk.resize(0);
        return written;
    };
    HistoryRecord record;
    bool written = true;
    while (written && next && next(record)) {
        appendLine(chunk, record);
        record = HistoryRecord(); // nothing is carried from one record to the next
        if (chunk.size() >= kChunk)
            written = writeChunk();
    }
    if (written && !chunk.isEmpty())
        written = writeChunk();
    if (!written) {
        setError(error, path, file.errorString());
        file.cancelWriting();
        return false;
    }
    // commit() flushes Qt's buffer too, but then ignores a failure (a full
    // disk, say) and renames the cut-off file over the old one: flush and
    // sync here, where a failure can still cancel.
    if (!file.flush()) {
        setError(error, path, file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!syncToDisk(file)) {
        setError(error, path, qt_error_string(errno));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        setError(error, path, file.errorString());
        return false;
    }
    return true;
}

bool write(const QString& path, const QList<HistoryRecord>& records, QString* error)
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
        error);
}

bool empty(const QString& path, QString* error)
{
    return write(path, QList<HistoryRecord>(), error);
}

QString keepCopy(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {};
    file.close();
    return keepBytes(path, bytes);
}

} // namespace HistoryFile
