// SPDX-License-Identifier: GPL-3.0-or-later
#include "presses.h"

#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace {

constexpr char kMagic[4] = {'Q', 'M', 'B', 'P'};
constexpr int kDealSize = 48;

constexpr std::array<quint32, 256> makeCrcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr auto kCrcTable = makeCrcTable();

void putU16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void putU32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

void putVarint(QByteArray& out, quint32 v)
{
    while (v >= 0x80) {
        out.append(char((v & 0x7f) | 0x80));
        v >>= 7;
    }
    out.append(char(v));
}

bool putUtf8(QByteArray& out, QByteArrayView utf8)
{
    if (utf8.size() > 255)
        return false;
    out.append(char(utf8.size()));
    out.append(utf8);
    return true;
}

bool putText(QByteArray& out, const QString& text)
{
    // The game's own texts are ASCII: those go without a conversion.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
        if (text.size() > 255)
            return false;
        out.append(char(text.size()));
        for (QChar c : text)
            out.append(char(c.unicode()));
        return true;
    }
    return putUtf8(out, text.toUtf8());
}

bool isPermutation(const std::array<quint8, 48>& deal)
{
    std::array<bool, kDealSize + 1> seen{};
    for (quint8 n : deal) {
        if (n < 1 || n > kDealSize || seen[n])
            return false;
        seen[n] = true;
    }
    return true;
}

quint32 getU32(QByteArrayView data, qsizetype at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v |= quint32(quint8(data[at + i])) << (8 * i);
    return v;
}

// Reads one payload; every byte must be used. Only checked, not kept, the
// texts and presses stay empty.
class PayloadReader
{
public:
    enum class Mode { Keep, Check };
    explicit PayloadReader(QByteArrayView data, Mode mode = Mode::Keep) : m_data(data), m_keep(mode == Mode::Keep) {}

    std::optional<GamePresses> read()
    {
        GamePresses game;
        quint16 misses = 0;
        quint16 count = 0;
        if (!text(game.dateText) || !text(game.timeText) || !u16(misses) || !text(game.playTime))
            return {};
        m_keysEnd = m_at;
        game.misses = qint16(misses);
        if (remaining() < kDealSize)
            return {};
        for (int i = 0; i < kDealSize; ++i)
            game.deal[i] = quint8(m_data[m_at++]);
        if (!isPermutation(game.deal) || !u16(count) || count > kMaxPressesPerEntry)
            return {};
        if (m_keep)
            game.presses.reserve(count);
        quint64 ms = 0;
        for (int i = 0; i < count; ++i) {
            quint32 delta = 0;
            if (!varint(delta) || remaining() < 1)
                return {};
            ms += delta;
            if (ms > 0xffffffffu)
                return {};
            const auto b = quint8(m_data[m_at++]);
            if ((b & 0x7f) >= kDealSize)
                return {};
            if (m_keep)
                game.presses.append(Press{quint8(b & 0x7f), quint32(ms), (b & 0x80) != 0});
        }
        if (remaining() != 0)
            return {};
        return game;
    }

    // Where the four keys end, once read.
    qsizetype keysEnd() const { return m_keysEnd; }

private:
    qsizetype remaining() const { return m_data.size() - m_at; }

    bool u16(quint16& v)
    {
        if (remaining() < 2)
            return false;
        v = quint16(quint8(m_data[m_at]) | (quint8(m_data[m_at + 1]) << 8));
        m_at += 2;
        return true;
    }

    bool text(QString& out)
    {
        if (remaining() < 1)
            return false;
        const int size = quint8(m_data[m_at++]);
        if (remaining() < size)
            return false;
        if (!m_keep) {
            const bool valid = m_data.sliced(m_at, size).isValidUtf8();
            m_at += size;
            return valid;
        }
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        out = utf8(m_data.sliced(m_at, size));
        m_at += size;
        return !utf8.hasError();
    }

    // At most five bytes, and no bits past the 32nd: one way to write each value.
    bool varint(quint32& v)
    {
        v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            if (remaining() < 1)
                return false;
            const auto b = quint8(m_data[m_at++]);
            if (shift == 28 && (b & 0xf0))
                return false;
            v |= quint32(b & 0x7f) << shift;
            if (!(b & 0x80))
                return true;
        }
        return false;
    }

    QByteArrayView m_data;
    bool m_keep;
    qsizetype m_at = 0;
    qsizetype m_keysEnd = 0;
};

// The payload of an entry whose length and CRC are right; empty otherwise.
QByteArrayView payloadOf(QByteArrayView entry)
{
    if (entry.size() < 8)
        return {};
    const quint32 size = getU32(entry, 0);
    if (size == 0 || qsizetype(size) + 8 != entry.size() || size > quint32(kMaxPressesEntrySize))
        return {};
    const QByteArrayView payload = entry.sliced(4, size);
    if (getU32(entry, 4 + size) != crc32(payload))
        return {};
    return payload;
}

// Hands each entry of a whole file to onEntry (which says whether it was
// sound), the damaged ones counted.
template <typename OnEntry>
PressesReport eachEntry(QByteArrayView data, OnEntry&& onEntry)
{
    PressesReport report;
    if (data.isEmpty())
        return report;
    if (data.size() < kPressesHeaderSize || data.first(4) != QByteArrayView(kMagic, 4)
        || quint8(data[4]) != kPressesVersion) {
        report.foreign = true;
        return report;
    }
    // The reserved bytes are written as zero and not looked at, so a later
    // version may use them without this one calling its files foreign.
    qsizetype at = kPressesHeaderSize;
    while (at < data.size()) {
        const qsizetype left = data.size() - at;
        if (left < 4) {
            ++report.damaged; // a tail too short for a length
            break;
        }
        const quint32 size = getU32(data, at);
        if (size == 0 || size > quint32(kMaxPressesEntrySize) || qsizetype(size) + 8 > left) {
            // Nothing to resynchronise by: the rest is lost.
            ++report.damaged;
            break;
        }
        const QByteArrayView entry = data.sliced(at, 8 + size);
        at += 8 + size;
        if (onEntry(entry))
            ++report.read;
        else
            ++report.damaged;
    }
    return report;
}

} // namespace

quint32 crc32(QByteArrayView data)
{
    quint32 c = 0xffffffffu;
    for (char ch : data)
        c = kCrcTable[(c ^ quint8(ch)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

QByteArray fileHeader()
{
    QByteArray header(kMagic, 4);
    header.append(char(kPressesVersion));
    header.append(3, '\0');
    return header;
}

QByteArray encodeEntry(const GamePresses& game)
{
    if (!isPermutation(game.deal) || game.presses.size() > kMaxPressesPerEntry)
        return {};
    QByteArray payload;
    if (!putText(payload, game.dateText) || !putText(payload, game.timeText))
        return {};
    putU16(payload, quint16(game.misses));
    if (!putText(payload, game.playTime))
        return {};
    for (quint8 n : game.deal)
        payload.append(char(n));
    putU16(payload, quint16(game.presses.size()));
    quint32 last = 0;
    for (const Press& press : game.presses) {
        if (press.button >= kDealSize || press.msSinceDeal < last)
            return {};
        putVarint(payload, press.msSinceDeal - last);
        last = press.msSinceDeal;
        payload.append(char(press.button | (press.right ? 0x80 : 0)));
    }
    if (payload.size() > kMaxPressesEntrySize)
        return {};
    QByteArray entry;
    entry.reserve(payload.size() + 8);
    putU32(entry, quint32(payload.size()));
    entry.append(payload);
    putU32(entry, crc32(payload));
    return entry;
}

PressesReport decodePresses(QByteArrayView data, const std::function<void(GamePresses&&)>& onGame)
{
    return eachEntry(data, [&](QByteArrayView entry) {
        std::optional<GamePresses> game = decodeEntry(entry);
        if (game && onGame)
            onGame(std::move(*game));
        return game.has_value();
    });
}

std::optional<GamePresses> decodeEntry(QByteArrayView entry)
{
    const QByteArrayView payload = payloadOf(entry);
    if (payload.isEmpty())
        return {};
    return PayloadReader(payload).read();
}

PressesReport scanPresses(QByteArrayView data, const std::function<void(QByteArrayView entry, QByteArrayView keys)>& onEntry)
{
    return eachEntry(data, [&](QByteArrayView entry) {
        const QByteArrayView payload = payloadOf(entry);
        if (payload.isEmpty())
            return false;
        PayloadReader reader(payload, PayloadReader::Mode::Check);
        if (!reader.read())
            return false;
        if (onEntry)
            onEntry(entry, payload.first(reader.keysEnd()));
        return true;
    });
}

bool putPressesKeys(QByteArray& out, const QString& dateText, const QString& timeText, qint16 misses,
                    const QString& playTime)
{
    if (!putText(out, dateText) || !putText(out, timeText))
        return false;
    putU16(out, quint16(misses));
    return putText(out, playTime);
}

bool putPressesKeysUtf8(QByteArray& out, QByteArrayView dateText, QByteArrayView timeText, qint16 misses,
                        QByteArrayView playTime)
{
    if (!putUtf8(out, dateText) || !putUtf8(out, timeText))
        return false;
    putU16(out, quint16(misses));
    return putUtf8(out, playTime);
}

QByteArray pressesKeys(const QString& dateText, const QString& timeText, qint16 misses, const QString& playTime)
{
    QByteArray keys;
    keys.reserve(32);
    if (!putPressesKeys(keys, dateText, timeText, misses, playTime))
        return {};
    return keys;
}
