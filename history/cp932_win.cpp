// SPDX-License-Identifier: GPL-3.0-or-later
#include "cp932system.h"

#include <algorithm>

#include <windows.h>

// Code page 932 through the system's converter. Windows would quietly map
// characters it lacks to look-alikes ("best fit") and invalid bytes to "・";
// the history wants what iconv gives on Linux: "?" for a missing character
// and U+FFFD (or a refusal) for invalid bytes.

namespace {

constexpr UINT kCodePage = 932;

bool isLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc);
}

// 0x80, 0xA0 and 0xFD to 0xFF are no characters of code page 932, though
// Windows decodes them (to U+0080 and private-use characters) as a courtesy.
bool hasUnusedSingleByte(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x80 || c == 0xa0 || c >= 0xfd)
            return true;
        i += isLeadByte(c) ? 2 : 1;
    }
    return false;
}

// Strict decoding of a whole run: false when any byte sequence is invalid.
bool decodeStrict(QByteArrayView bytes, QString& out)
{
    if (bytes.isEmpty()) {
        out.clear();
        return true;
    }
    if (hasUnusedSingleByte(bytes))
        return false;
    // A code page 932 byte never makes more than one UTF-16 unit.
    out.resize(bytes.size());
    const int n = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                      reinterpret_cast<wchar_t*>(out.data()), static_cast<int>(out.size()));
    if (n <= 0)
        return false;
    out.truncate(n);
    return true;
}

} // namespace

std::optional<QString> Cp932System::decode(QByteArrayView bytes, bool strict)
{
    QString result;
    if (decodeStrict(bytes, result))
        return result;
    if (strict)
        return std::nullopt;

    // One character at a time: a bad byte becomes U+FFFD and the next byte
    // starts afresh, so a bad trail byte is read again on its own.
    result.clear();
    result.reserve(bytes.size());
    QString one;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            result.append(QChar(c));
            ++i;
            continue;
        }
        const qsizetype length = isLeadByte(c) ? 2 : 1;
        if (i + length <= bytes.size() && decodeStrict(bytes.sliced(i, length), one)) {
            result.append(one);
            i += length;
        } else {
            result.append(QChar::ReplacementCharacter);
            ++i;
        }
    }
    return result;
}

namespace {

// Encodes without best fit; true when the system had to put its default
// character in for something.
bool encodeWithoutBestFit(QStringView text, QByteArray& out)
{
    // At most two bytes per UTF-16 unit.
    out.resize(text.size() * 2);
    BOOL usedDefault = FALSE;
    const int n = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(text.data()),
                                      static_cast<int>(text.size()), out.data(), static_cast<int>(out.size()), "?",
                                      &usedDefault);
    out.truncate(std::max(n, 0));
    return n <= 0 || usedDefault;
}

} // namespace

QByteArray Cp932System::encode(QStringView text)
{
    QByteArray result;
    if (!encodeWithoutBestFit(text, result))
        return result;

    // Something is missing: one character at a time, and one "?" for each
    // missing character, a surrogate pair included.
    result.clear();
    result.reserve(text.size() * 2);
    QByteArray one;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype length = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            length = 2;
        const QStringView character = text.sliced(i, length);
        if (length == 1 && character[0].isSurrogate())
            result.append('?');
        else if (encodeWithoutBestFit(character, one))
            result.append('?');
        else
            result.append(one);
        i += length;
    }
    return result;
}
