// SPDX-License-Identifier: GPL-3.0-or-later
#include "cp932.h"

#include "cp932system.h"

#include <algorithm>
#include <array>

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

// Into `text`, whose buffer is reused unless it is shared.
bool decodeOwn(QByteArrayView bytes, QString& text)
{
    // No byte makes more than one UTF-16 unit.
    text.resize(bytes.size());
    if (bytes.isEmpty())
        return true;
    auto* const out = reinterpret_cast<char16_t*>(text.data());
    const auto* const in = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype k = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (in[i] < 0x80) {
            out[k++] = in[i];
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
        out[k++] = own->unit;
        ++i;
    }
    text.truncate(k);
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
