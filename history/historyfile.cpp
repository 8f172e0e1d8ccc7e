// SPDX-License-Identifier: GPL-3.0-or-later
#include "historyfile.h"

#include "cp932.h"
#include "historycolumns.h"
#include "regularfile.h"
#include "runtimetext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <deque>
#include <limits>
#include <optional>
#include <vector>

namespace HistoryFile {

namespace {

constexpr qsizetype kItems = HistoryColumns::kFields;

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

bool isLeadByte(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
}

// The reader takes no item longer than kMaxItemBytes, so neither does the
// writer: a longer text is cut after its last whole character that fits.
void cutToItemLength(QByteArray& text)
{
    if (text.size() <= kMaxItemBytes)
        return;
    qsizetype keep = 0;
    while (keep < text.size()) {
        const qsizetype next = keep + (isLeadByte(text[keep]) ? 2 : 1);
        if (next > kMaxItemBytes)
            break;
        keep = next;
    }
    text.truncate(keep);
}

void appendText(QByteArray& line, QStringView text)
{
    line += '"';
    const bool clean = std::none_of(text.begin(), text.end(), [](QChar c) { return guarded(c.unicode()) != c; });
    QByteArray bytes;
    if (clean) {
        bytes = toCp932(text);
    } else {
        QString safe = text.toString();
        for (QChar& c : safe)
            c = QChar(guarded(c.unicode()));
        bytes = toCp932(safe);
    }
    cutToItemLength(bytes);
    line += bytes;
    line += '"';
}

// One line, CR LF included, at the end of `bytes`: the fields in the
// columns' order, texts quoted, the number bare.
void appendLine(QByteArray& bytes, const HistoryRecord& record)
{
    for (int i = 0; i < kItems; ++i) {
        const HistoryColumns::Column& column = HistoryColumns::fieldColumn(i);
        if (i > 0)
            bytes += ',';
        if (column.quoted())
            appendText(bytes, record.*column.textField);
        else
            bytes += QByteArray::number(record.*column.numberField);
    }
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

// Where the line that starts at `from` ends: at CR, LF or the end of the bytes.
qsizetype lineEnd(QByteArrayView bytes, qsizetype from)
{
    const char* const begin = bytes.data();
    const char* const stop = begin + bytes.size();
    const char* p = begin + from;
    while (p != stop && *p != '\n' && *p != '\r')
        ++p;
    return p - begin;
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
        // No field of a real record comes near this: such a line is damage,
        // not history, and is kept out of the table.
        if (last.bytes.size() > kMaxItemBytes)
            return Split::Malformed;
        onItem(last);
        ++count;
        if (end == n)
            break;
        pos = end + 1;
    }
    continues = count > 1 && !last.quoted && last.bytes.isEmpty();
    return Split::Items;
}

// A line as the reader cuts it, its items walked once: all of them counted,
// the first kItems kept (a line with more is only ever read as whole records,
// in a second walk).
struct ScannedLine {
    QByteArrayView bytes; // without its line end
    qsizetype next = 0;   // where the following line starts
    Split split = Split::Blank;
    qsizetype count = 0;
    bool continues = false;
    std::array<Item, kItems> first;

    // The items that belong to a record broken over lines: a last empty item
    // after a comma is the next line's first.
    qsizetype joinable() const { return std::min(count, kItems) - (continues ? 1 : 0); }
};

void scanLine(QByteArrayView bytes, qsizetype from, ScannedLine& line)
{
    const qsizetype end = lineEnd(bytes, from);
    line.bytes = bytes.sliced(from, end - from);
    line.next = end;
    if (end < bytes.size())
        line.next += bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1;
    line.count = 0;
    line.split = scanItems(line.bytes, line.continues, [&](const Item& item) {
        if (line.count < kItems)
            line.first[static_cast<size_t>(line.count)] = item;
        ++line.count;
    });
}

// The lines from the current one on, each scanned once however many joins
// look at it. A join never needs more than kItems lines, as every line gives
// it at least one item.
class Lines
{
public:
    explicit Lines(QByteArrayView bytes, qsizetype from)
        : m_bytes(bytes)
        , m_next(from)
    {
    }

    // Whether there is a line `ahead` lines after the current one.
    bool has(int ahead)
    {
        fill(ahead);
        return ahead < m_filled;
    }
    const ScannedLine& at(int ahead)
    {
        fill(ahead);
        return m_ring[static_cast<size_t>((m_first + ahead) % kRing)];
    }
    void drop(int lines)
    {
        m_first = (m_first + lines) % kRing;
        m_filled -= lines;
    }

private:
    static constexpr int kRing = kItems + 1;

    void fill(int ahead)
    {
        while (m_filled <= ahead && m_next < m_bytes.size()) {
            ScannedLine& line = m_ring[static_cast<size_t>((m_first + m_filled) % kRing)];
            scanLine(m_bytes, m_next, line);
            m_next = line.next;
            ++m_filled;
        }
    }

    QByteArrayView m_bytes;
    qsizetype m_next;
    std::array<ScannedLine, kRing> m_ring;
    int m_first = 0;
    int m_filled = 0;
};

std::optional<qint16> toMisses(QByteArrayView bytes)
{
    const QByteArrayView digits = trimmed(bytes);
    // toInt16 takes at most seven characters; longer is out of range anyway.
    // Widened on the stack: this runs for every line a join starts from.
    std::array<char16_t, 7> wide{};
    if (digits.size() > qsizetype(wide.size()))
        return std::nullopt;
    std::transform(digits.begin(), digits.end(), wide.begin(), [](char c) { return char16_t(static_cast<unsigned char>(c)); });
    return RuntimeText::toInt16(QStringView(wide.data(), digits.size()));
}

// Seven items as a record, walking the columns; nothing when one of them
// can't be read. The number goes first: it is the cheapest to refuse.
template <typename ItemAt>
std::optional<HistoryRecord> toRecord(ItemAt&& itemAt)
{
    HistoryRecord record;
    for (int i = 0; i < kItems; ++i) {
        const HistoryColumns::Column& column = HistoryColumns::fieldColumn(i);
        if (column.numberField) {
            const auto number = toMisses(itemAt(i).bytes);
            if (!number)
                return std::nullopt;
            record.*column.numberField = *number;
        }
    }
    for (int i = 0; i < kItems; ++i) {
        const HistoryColumns::Column& column = HistoryColumns::fieldColumn(i);
        if (column.textField) {
            bool ok = false;
            record.*column.textField = fromCp932(itemAt(i).bytes, &ok);
            if (!ok)
                return std::nullopt;
        }
    }
    return record;
}

constexpr char kByteOrderMark[] = "\xef\xbb\xbf";

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Valid UTF-8 with something beyond ASCII in it: what an editor that saved
// the history in UTF-8 leaves.
bool readsAsUtf8(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return !utf8.hasError();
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

    // An editor's byte-order mark is no part of the first record.
    qsizetype from = 0;
    if (bytes.startsWith(QByteArrayView(kByteOrderMark, 3))) {
        report.byteOrderMark = true;
        from = 3;
    }

    // Every line is scanned once, and a join looks at most kItems lines
    // ahead: the work stays in proportion to the bytes, whatever they are.
    Lines lines(bytes, from);
    while (lines.has(0)) {
        const ScannedLine& line = lines.at(0);
        if (line.split != Split::Items) {
            countUp(report.unreadableLines);
            lines.drop(1);
            continue;
        }

        if (line.count == kItems) {
            if (const auto record = toRecord([&](int i) { return line.first[static_cast<size_t>(i)]; }))
                deliver(*record);
            else
                countUp(report.unreadableLines);
            lines.drop(1);
            continue;
        }
        if (line.count > kItems) {
            // Several records joined by commas: walk the line again, seven
            // items at a time.
            bool allRead = line.count % kItems == 0;
            if (allRead) {
                std::array<Item, kItems> group;
                qsizetype filled = 0;
                bool continues = false;
                scanItems(line.bytes, continues, [&](const Item& item) {
                    group[static_cast<size_t>(filled++)] = item;
                    if (filled < kItems)
                        return;
                    filled = 0;
                    if (const auto record = toRecord([&](int i) { return group[static_cast<size_t>(i)]; }))
                        deliver(*record);
                    else
                        allRead = false;
                });
            }
            if (!allRead)
                countUp(report.unreadableLines);
            lines.drop(1);
            continue;
        }

        // Fewer than seven items: the record may go on over the next lines.
        // The misses item is tried as soon as the join reaches it, so a join
        // that can't give a record stops early.
        std::array<const Item*, kItems> joined;
        qsizetype filled = 0;
        int used = 0; // lines taken into the join
        bool failed = false;
        while (filled < kItems && !failed && lines.has(used)) {
            const ScannedLine& more = lines.at(used);
            if (more.split != Split::Items || (used > 0 && more.count > kItems))
                break;
            const qsizetype take = more.joinable();
            if (filled + take > kItems)
                break;
            for (qsizetype k = 0; k < take; ++k, ++filled) {
                joined[static_cast<size_t>(filled)] = &more.first[static_cast<size_t>(k)];
                if (HistoryColumns::fieldColumn(int(filled)).numberField && !toMisses(joined[static_cast<size_t>(filled)]->bytes))
                    failed = true;
            }
            ++used;
        }
        std::optional<HistoryRecord> record;
        if (filled == kItems && !failed)
            record = toRecord([&](int i) { return *joined[static_cast<size_t>(i)]; });
        if (record) {
            deliver(*record);
            lines.drop(used);
        } else {
            // Only this line is lost; the next one gets its own chance.
            countUp(report.unreadableLines);
            lines.drop(1);
        }
    }
    report.readsAsUtf8 = report.unreadableLines > 0 && readsAsUtf8(bytes.sliced(from));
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
    report.readsAsUtf8 = decoded.readsAsUtf8;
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
