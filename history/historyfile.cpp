// SPDX-License-Identifier: GPL-3.0-or-later
#include "historyfile.h"

#include "cp932.h"
#include "historycolumns.h"
#include "historylock.h"
#include "regularfile.h"
#include "runtimetext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>
#include <vector>

namespace HistoryFile {

namespace {

constexpr qsizetype kItems = HistoryColumns::kFields;
static_assert(Utf8Record::kItems == kItems);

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
// Searched a short window at a time, LF and then a CR before it: vectorised
// searches beat a loop, and a file without LF costs no more than one with.
qsizetype lineEnd(QByteArrayView bytes, qsizetype from)
{
    const char* const begin = bytes.data();
    const char* const stop = begin + bytes.size();
    constexpr qsizetype kWindow = 128; // beyond most lines
    for (const char* p = begin + from; p != stop;) {
        const char* const windowEnd = p + std::min(kWindow, qsizetype(stop - p));
        const auto* end = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(windowEnd - p)));
        if (!end)
            end = windowEnd;
        if (const auto* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p))))
            return cr - begin;
        if (end != windowEnd)
            return end - begin;
        p = windowEnd;
    }
    return stop - begin;
}

// The first `c` at or after `from`, or the end. Items are a few bytes long:
// a plain loop beats a library call for each.
qsizetype find(QByteArrayView bytes, qsizetype from, char c)
{
    const char* const begin = bytes.data();
    const char* const stop = begin + bytes.size();
    const char* p = begin + from;
    while (p != stop && *p != c)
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
            const qsizetype close = find(line, pos + 1, '"');
            if (close == n)
                return Split::Malformed;
            last = {line.sliced(pos + 1, close - pos - 1), true};
            end = close + 1;
            while (end < n && isBlank(line[end]))
                ++end;
            if (end < n && line[end] != ',')
                return Split::Malformed;
        } else {
            end = find(line, pos, ',');
            const QByteArrayView text = trimmed(line.sliced(pos, end - pos));
            if (find(text, 0, '"') != text.size())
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

// The item of the one number, the misses.
constexpr int kMissesItem = [] {
    for (int i = 0; i < kItems; ++i) {
        if (HistoryColumns::fieldColumn(i).numberField)
            return i;
    }
    return -1;
}();
static_assert(kMissesItem >= 0);

// Seven items into `record`, walking the columns; false when one of them
// can't be read. The number goes first: it is the cheapest to refuse. Every
// field is written, into the texts' own buffers: the decoder hands one record
// over and over again, and a line costs no allocation.
template <typename ItemAt>
bool toRecord(ItemAt&& itemAt, HistoryRecord& record)
{
    const auto number = toMisses(itemAt(kMissesItem).bytes);
    if (!number)
        return false;
    record.*HistoryColumns::fieldColumn(kMissesItem).numberField = *number;
    for (int i = 0; i < kItems; ++i) {
        const HistoryColumns::Column& column = HistoryColumns::fieldColumn(i);
        if (column.textField && !fromCp932Strict(itemAt(i).bytes, record.*column.textField))
            return false;
    }
    return true;
}

// The same checks into a record of UTF-8 texts, which are the file's own
// bytes where they are ASCII.
template <typename ItemAt>
bool toRecord(ItemAt&& itemAt, Utf8Record& record)
{
    const auto number = toMisses(itemAt(kMissesItem).bytes);
    if (!number)
        return false;
    record.misses = *number;
    for (int i = 0; i < kItems; ++i) {
        const auto k = static_cast<size_t>(i);
        if (HistoryColumns::fieldColumn(i).textField
            && !fromCp932StrictUtf8(itemAt(i).bytes, record.storage[k], record.texts[k]))
            return false;
    }
    return true;
}

// Several records joined by commas on one line: the line walked again,
// seven items at a time, each record handed to `deliver`. Whether all of
// them could be read.
template <typename Record, typename Deliver>
bool readRecordsOfLine(const ScannedLine& line, Record& record, Deliver& deliver)
{
    if (line.count % kItems != 0)
        return false;
    bool allRead = true;
    std::array<Item, kItems> group;
    qsizetype filled = 0;
    bool continues = false;
    scanItems(line.bytes, continues, [&](const Item& item) {
        group[static_cast<size_t>(filled++)] = item;
        if (filled < kItems)
            return;
        filled = 0;
        if (toRecord([&](int i) { return group[static_cast<size_t>(i)]; }, record))
            deliver(record);
        else
            allRead = false;
    });
    return allRead;
}

// A record broken over the lines from the current one on, joined into
// `record`: the lines it took, or 0 where no record comes of them. The misses
// item is tried as soon as the join reaches it, so a join that can't give a
// record stops early.
template <typename Record>
int joinLines(Lines& lines, Record& record)
{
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
    if (filled == kItems && !failed && toRecord([&](int i) { return *joined[static_cast<size_t>(i)]; }, record))
        return used;
    return 0;
}

// Reads what starts at the current line, handing each record to `deliver`:
// the lines it took, or 0 where the line can't be read (only that line is
// then lost; the next one gets its own chance).
template <typename Record, typename Deliver>
int readRecords(Lines& lines, Record& record, Deliver& deliver)
{
    const ScannedLine& line = lines.at(0);
    if (line.split != Split::Items)
        return 0;
    if (line.count == kItems) {
        if (!toRecord([&](int i) { return line.first[static_cast<size_t>(i)]; }, record))
            return 0;
        deliver(record);
        return 1;
    }
    if (line.count > kItems)
        return readRecordsOfLine(line, record, deliver) ? 1 : 0;
    // Fewer than seven items: the record may go on over the next lines.
    const int used = joinLines(lines, record);
    if (used > 0)
        deliver(record);
    return used;
}

// Commas and line ends (CR LF counted once): with a record taking seven, a
// bound on the records in the bytes. One pass without branches, summed in
// blocks of 240 bytes: a byte can count at most once, so each block's sum
// fits a byte, and with a block a whole number of registers long the
// compiler adds a register of bytes at a time with no bytes left over.
qsizetype separatorsIn(QByteArrayView bytes)
{
    const auto* const b = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    if (n == 0)
        return 0;
    // Byte i, the last one aside, with the one after it.
    const auto separatorAt = [b](qsizetype i) {
        return static_cast<unsigned char>((b[i] == ',') | (b[i] == '\n') | ((b[i] == '\r') & (b[i + 1] != '\n')));
    };
    constexpr qsizetype kBlock = 240;
    qsizetype count = 0;
    qsizetype at = 0;
    for (; at + kBlock < n; at += kBlock) {
        unsigned char block = 0;
        for (qsizetype i = 0; i < kBlock; ++i)
            block += separatorAt(at + i);
        count += block;
    }
    for (; at + 1 < n; ++at)
        count += separatorAt(at);
    const unsigned char last = b[n - 1];
    return count + ((last == ',') | (last == '\n') | (last == '\r'));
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

// decode, handing each record straight to onRecord, with no call through a
// std::function for each.
template <typename Record, typename OnRecord>
DecodeReport decodeInto(QByteArrayView bytes, OnRecord&& onRecord)
{
    DecodeReport report;
    const auto deliver = [&](const Record& record) {
        countUp(report.records);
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
    Record record; // each record read is made here
    while (lines.has(0)) {
        const int used = readRecords(lines, record, deliver);
        if (used == 0)
            countUp(report.unreadableLines);
        lines.drop(std::max(used, 1));
    }
    report.readsAsUtf8 = report.unreadableLines > 0 && readsAsUtf8(bytes.sliced(from));
    return report;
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
    if (!onRecord)
        return decodeInto<HistoryRecord>(bytes, [](const HistoryRecord&) {});
    return decodeInto<HistoryRecord>(bytes, onRecord);
}

namespace {

// read(), the bytes handed to decodeAll(bytes) when every record fits the
// table; a longer file's newest records go to onNewest one by one.
template <typename DecodeAll, typename OnNewest>
ReadReport readFile(const QString& path, bool keepCopyAlways, DecodeAll&& decodeAll, OnNewest&& onNewest)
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
    // of the newest records, the older dropped as the newer come. A byte is
    // at most one separator: a file of few enough bytes needs no count.
    const auto boundExceeds = [](qsizetype separators) { return (separators + 1) / kItems > kMaxHistoryRecords; };
    const bool mayOverflow = boundExceeds(bytes.size()) && boundExceeds(separatorsIn(bytes));
    std::deque<HistoryRecord> newest;
    DecodeReport decoded;
    if (!mayOverflow) {
        decoded = decodeAll(QByteArrayView(bytes));
    } else {
        decoded = decodeInto<HistoryRecord>(bytes, [&](const HistoryRecord& record) {
            newest.push_back(record);
            if (newest.size() > size_t(kMaxHistoryRecords))
                newest.pop_front();
        });
    }
    report.records = decoded.records;
    report.unreadableLines = decoded.unreadableLines;
    report.readsAsUtf8 = decoded.readsAsUtf8;
    if (keepCopyAlways || decoded.unreadableLines > 0 || decoded.records > kMaxHistoryRecords) {
        const KeptCopy kept = keepBytes(path, bytes);
        report.keptCopy = kept.path;
        if (report.keptCopy.isEmpty()) {
            report.failure = kept.failure;
            report.copyFailed = true;
        }
    }
    bytes = QByteArray();
    for (const HistoryRecord& record : newest)
        onNewest(record);
    return report;
}

} // namespace

HistoryRecord Utf8Record::record() const
{
    HistoryRecord made;
    made.misses = misses;
    for (int i = 0; i < kItems; ++i) {
        if (const auto field = HistoryColumns::fieldColumn(i).textField)
            made.*field = QString::fromUtf8(texts[static_cast<size_t>(i)]);
    }
    return made;
}

void Utf8Record::set(const HistoryRecord& record)
{
    misses = record.misses;
    for (int i = 0; i < kItems; ++i) {
        const auto k = static_cast<size_t>(i);
        const auto field = HistoryColumns::fieldColumn(i).textField;
        storage[k] = field ? (record.*field).toUtf8() : QByteArray();
        texts[k] = storage[k];
    }
}

DecodeReport decodeUtf8(QByteArrayView bytes, const std::function<void(const Utf8Record&)>& onRecord)
{
    if (!onRecord)
        return decodeInto<Utf8Record>(bytes, [](const Utf8Record&) {});
    return decodeInto<Utf8Record>(bytes, onRecord);
}

ReadReport read(const QString& path, const std::function<void(const HistoryRecord&)>& onRecord,
                bool keepCopyAlways)
{
    return readFile(
        path, keepCopyAlways, [&](QByteArrayView bytes) { return decode(bytes, onRecord); },
        [&](const HistoryRecord& record) {
            if (onRecord)
                onRecord(record);
        });
}

ReadReport readUtf8(const QString& path, const std::function<void(const Utf8Record&)>& onRecord,
                    bool keepCopyAlways)
{
    Utf8Record converted;
    return readFile(
        path, keepCopyAlways, [&](QByteArrayView bytes) { return decodeUtf8(bytes, onRecord); },
        [&](const HistoryRecord& record) {
            converted.set(record);
            if (onRecord)
                onRecord(converted);
        });
}

Saver::Saver(QString path, qint64 maxBytes)
    : m_path(std::move(path))
    , m_maxBytes(maxBytes)
{
}

template <typename Read>
auto Saver::remembering(Read&& read)
{
    // Looked at before the read: a file swapped in meanwhile is then kept at
    // the next save rather than taken for the one read.
    const RegularFile::Status status = RegularFile::probe(m_path);
    auto result = read();
    remember(status);
    return result;
}

ReadReport Saver::read(const std::function<void(const HistoryRecord&)>& onRecord, bool keepCopyAlways)
{
    return remembering([&] { return HistoryFile::read(m_path, onRecord, keepCopyAlways); });
}

ReadReport Saver::readUtf8(const std::function<void(const Utf8Record&)>& onRecord, bool keepCopyAlways)
{
    return remembering([&] { return HistoryFile::readUtf8(m_path, onRecord, keepCopyAlways); });
}

RegularFile::Contents Saver::readBytes()
{
    return remembering([&] { return RegularFile::read(m_path, m_maxBytes); });
}

void Saver::remember(const RegularFile::Status& status)
{
    m_known = status.identity;
    m_knowsFile = status.kind == RegularFile::Kind::Regular || status.kind == RegularFile::Kind::Missing;
    m_ownFrom = -1;
    m_lastSaved.reset();
}

SaveReport Saver::write(const std::function<bool(HistoryRecord&)>& next, Moment moment)
{
    return save(encodeAll(next), moment);
}

SaveReport Saver::writeBytes(const QByteArray& bytes, Moment moment)
{
    return save(bytes, moment);
}

SaveReport Saver::empty()
{
    return save(QByteArray(), Moment::AtClose);
}

Saver::Digest Saver::digestOf(QByteArrayView bytes)
{
    // Against accidents, not against an adversary, who could set the time
    // back as well: a fast hash does.
    return {bytes.size(), qHash(bytes, size_t(0x5157494d42454c))};
}

bool Saver::holdsLastSave() const
{
    if (!m_lastSaved || !m_knowsFile)
        return false;
    const RegularFile::Status status = RegularFile::probe(m_path);
    if (status.kind != RegularFile::Kind::Regular || status.identity != m_known || status.size != m_lastSaved->size)
        return false;
    const RegularFile::Contents contents = RegularFile::read(m_path, m_maxBytes);
    return !contents.failure && !contents.missing && digestOf(contents.bytes) == *m_lastSaved;
}

SaveReport Saver::save(const QByteArray& bytes, Moment moment)
{
    m_lastSaved.reset();
    const SaveReport report = saveBytes(bytes, moment);
    if (report.saved())
        m_lastSaved = digestOf(bytes);
    return report;
}

SaveReport Saver::saveBytes(const QByteArray& bytes, Moment moment)
{
    const RegularFile::Status status = RegularFile::probe(m_path);
    QByteArray old;
    if (std::optional<SaveReport> refused = readOld(status, old))
        return *refused;
    const bool regular = status.kind == RegularFile::Kind::Regular;
    SaveReport report;
    if (regular && old == bytes) {
        know(status.identity);
        return report;
    }
    // A history the player made read-only stays as it is, even where its
    // folder would let it be replaced.
    if (regular && status.unwritable) {
        report.failure = status.unwritable;
        return report;
    }

    // Not the file read or last written: someone else's, kept whole first.
    if (m_knowsFile && regular && status.identity != m_known && !old.isEmpty()) {
        const KeptCopy kept = keepBytes(m_path, old);
        if (kept.failure) {
            report.failure = kept.failure;
            return report;
        }
        report.otherKept = kept.path;
    } else if (std::optional<SaveReport> tail = saveTail(status, old, bytes)) {
        return *tail;
    }
    m_ownFrom = -1;
    if (std::optional<SaveReport> replaced = saveByRename(status, bytes, report))
        return *replaced;
    return saveOverItself(status, old, bytes, moment, report);
}

std::optional<SaveReport> Saver::readOld(const RegularFile::Status& status, QByteArray& old) const
{
    using RegularFile::Kind;
    SaveReport report;
    if (status.kind == Kind::NotRegular) {
        report.failure = {FileProblem::NotRegular, 0};
        return report;
    }
    if (status.kind == Kind::Unknown) {
        report.failure = status.failure;
        return report;
    }
    if (status.kind == Kind::Regular && status.size > m_maxBytes) {
        report.failure = {FileProblem::TooLarge, 0}; // no history of ours: not ours to replace
        return report;
    }
    if (status.kind == Kind::Regular) {
        RegularFile::Contents contents = RegularFile::read(m_path, m_maxBytes);
        if (contents.failure && !status.unwritable) {
            report.failure = contents.failure;
            return report;
        }
        old = std::move(contents.bytes);
    }
    return std::nullopt;
}

std::optional<SaveReport> Saver::saveTail(const RegularFile::Status& status, const QByteArray& old,
                                          const QByteArray& bytes)
{
    if (status.kind != RegularFile::Kind::Regular)
        return std::nullopt;
    if (bytes.startsWith(old)) {
        const qint64 at = old.size();
        m_ownFrom = -1;
        const SaveReport appended =
            finished({}, RegularFile::writeTail(status, at, QByteArrayView(bytes).sliced(at), {}));
        if (appended.saved())
            m_ownFrom = at;
        return appended;
    }
    if (m_knowsFile && status.identity == m_known && m_ownFrom >= 0 && m_ownFrom <= old.size()
        && m_ownFrom <= bytes.size()
        && QByteArrayView(bytes).first(m_ownFrom) == QByteArrayView(old).first(m_ownFrom)) {
        // Only what this run's last save added changes (the record of a
        // game, saved before its box and again after it): only that is
        // written again, and no older record is ever at risk.
        const qint64 at = m_ownFrom;
        return finished({}, RegularFile::writeTail(status, at, QByteArrayView(bytes).sliced(at),
                                                   QByteArrayView(old).sliced(at)));
    }
    return std::nullopt;
}

std::optional<SaveReport> Saver::saveByRename(const RegularFile::Status& status, const QByteArray& bytes,
                                              SaveReport report)
{
    // A file the lock holds as itself must stay that file.
    if ((status.kind != RegularFile::Kind::Missing && status.links != 1)
        || HistoryLock::holdsFileItself(status.identity))
        return std::nullopt;
    const RegularFile::Written written = RegularFile::replace(status, bytes);
    if (!written.failure) {
        know(written.identity);
        return report;
    }
    if (written.cannotReplace && status.kind == RegularFile::Kind::Regular
        && written.failure.problem != FileProblem::ReadOnlyFileSystem)
        return std::nullopt;
    report.failure = written.failure;
    return report;
}

SaveReport Saver::saveOverItself(const RegularFile::Status& status, const QByteArray& old, const QByteArray& bytes,
                                 Moment moment, SaveReport report)
{
    // A cut-short write must not take the old bytes with it, unless there
    // are none or they are kept whole already.
    const bool oldSafe = old.isEmpty() || !report.otherKept.isEmpty();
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
    return finished(report, written);
}

void Saver::know(const RegularFile::Identity& identity)
{
    m_known = identity;
    m_knowsFile = true;
}

// The file as a write leaves it is the history's own, even one whose old
// bytes were put back after a failure.
SaveReport Saver::finished(SaveReport report, const RegularFile::Written& written)
{
    if (written.identity.exists)
        know(written.identity);
    report.failure = written.failure;
    return report;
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

KeptCopy keepCopy(const QString& path, qint64 maxBytes)
{
    const RegularFile::Contents contents = RegularFile::read(path, maxBytes);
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
