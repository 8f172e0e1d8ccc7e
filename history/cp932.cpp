// SPDX-License-Identifier: GPL-3.0-or-later
#include "cp932.h"

#include "cp932system.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Beside ASCII, the game writes only these into date.txt: the mark of the
// hint and erase columns and the seconds per correct press. A history is
// almost nothing else, and the system's converter would cost more than the
// rest of its load, so texts made of them are converted here.
struct OwnCharacter {
    char16_t unit;
    unsigned char lead;
    unsigned char trail;
};
constexpr std::array<OwnCharacter, 2> kOwnCharacters{{
    {u'○', 0x81, 0x9b},
    {u'秒', 0x95, 0x62},
}};
static_assert(std::all_of(kOwnCharacters.begin(), kOwnCharacters.end(),
                          [](const OwnCharacter& o) { return o.unit >= 0x800 && (o.unit < 0xd800 || o.unit >= 0xe000); }),
              "each own character is three bytes of UTF-8");

// Walks bytes of ASCII and the own characters, handing each character to
// put; false at anything else.
template <typename Put>
bool eachOwnCharacter(QByteArrayView bytes, Put&& put)
{
    const auto* const in = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (in[i] < 0x80) {
            put(char16_t(in[i]));
            continue;
        }
        if (i + 1 == n)
            return false;
        const OwnCharacter* own = nullptr;
        for (const OwnCharacter& o : kOwnCharacters) {
            if (o.lead == in[i] && o.trail == in[i + 1])
                own = &o;
        }
        if (!own)
            return false;
        put(own->unit);
        ++i;
    }
    return true;
}

// Into `text`, whose buffer is reused unless it is shared.
bool decodeOwn(QByteArrayView bytes, QString& text)
{
    // No byte makes more than one UTF-16 unit.
    text.resize(bytes.size());
    if (bytes.isEmpty())
        return true;
    auto* const out = reinterpret_cast<char16_t*>(text.data());
    qsizetype k = 0;
    if (!eachOwnCharacter(bytes, [&](char16_t c) { out[k++] = c; }))
        return false;
    text.truncate(k);
    return true;
}

bool isAscii(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    // Eight bytes at a time: an item is a few words long.
    for (; end - p >= 8; p += 8) {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        if (word & 0x8080'8080'8080'8080ull)
            return false;
    }
    for (; p != end; ++p) {
        if (*p >= 0x80)
            return false;
    }
    return true;
}

// The same in UTF-8 into `buffer`.
bool decodeOwnUtf8(QByteArrayView bytes, QByteArray& buffer)
{
    // Two bytes make at most three.
    buffer.resize(bytes.size() / 2 * 3 + 1);
    auto* const out = reinterpret_cast<unsigned char*>(buffer.data());
    qsizetype k = 0;
    const bool own = eachOwnCharacter(bytes, [&](char16_t c) {
        if (c < 0x80) {
            out[k++] = static_cast<unsigned char>(c);
            return;
        }
        out[k++] = static_cast<unsigned char>(0xe0 | (c >> 12));
        out[k++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3f));
        out[k++] = static_cast<unsigned char>(0x80 | (c & 0x3f));
    });
    if (!own)
        return false;
    buffer.truncate(k);
    return true;
}

std::optional<QByteArray> encodeOwn(QStringView text)
{
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    qsizetype n = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x80) {
            bytes[n++] = static_cast<char>(unit);
            continue;
        }
        const auto own = std::find_if(kOwnCharacters.begin(), kOwnCharacters.end(),
                                      [&](const OwnCharacter& o) { return o.unit == unit; });
        if (own == kOwnCharacters.end())
            return std::nullopt;
        bytes[n++] = static_cast<char>(own->lead);
        bytes[n++] = static_cast<char>(own->trail);
    }
    bytes.truncate(n);
    return bytes;
}

} // namespace

QByteArray toCp932(QStringView text)
{
    if (std::optional<QByteArray> own = encodeOwn(text))
        return *std::move(own);
    return Cp932System::encode(text);
}

QString fromCp932(QByteArrayView bytes)
{
    QString text;
    if (decodeOwn(bytes, text))
        return text;
    return *Cp932System::decode(bytes, false);
}

std::optional<QString> fromCp932Strict(QByteArrayView bytes)
{
    QString text;
    if (fromCp932Strict(bytes, text))
        return text;
    return std::nullopt;
}

bool fromCp932Strict(QByteArrayView bytes, QString& text)
{
    if (decodeOwn(bytes, text))
        return true;
    std::optional<QString> decoded = Cp932System::decode(bytes, true);
    if (!decoded)
        return false;
    text = *std::move(decoded);
    return true;
}

bool fromCp932StrictUtf8(QByteArrayView bytes, QByteArray& buffer, QByteArrayView& utf8)
{
    if (isAscii(bytes)) {
        utf8 = bytes;
        return true;
    }
    if (!decodeOwnUtf8(bytes, buffer)) {
        const std::optional<QString> decoded = Cp932System::decode(bytes, true);
        if (!decoded)
            return false;
        buffer = decoded->toUtf8();
    }
    utf8 = buffer;
    return true;
}
