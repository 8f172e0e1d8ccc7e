// SPDX-License-Identifier: GPL-3.0-or-later
#include "cp932system.h"

#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

constexpr const char* kCodePage = "CP932";
constexpr const char* kUtf16 = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";

// One converter per direction and thread, opened on first use; iconv_open is
// far too slow to pay for every item of a long history.
class Converter
{
public:
    Converter(const char* to, const char* from)
        : m_cd(iconv_open(to, from))
    {
    }
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as it can; on return `in` points at the first byte it
    // could not take. Returns false on an invalid or incomplete sequence.
    bool convert(const char*& in, size_t& inLeft, char*& out, size_t& outLeft)
    {
        auto* src = const_cast<char*>(in);
        const size_t result = iconv(m_cd, &src, &inLeft, &out, &outLeft);
        in = src;
        return result != static_cast<size_t>(-1);
    }

    void reset() { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

Converter& encoder()
{
    thread_local Converter converter(kCodePage, kUtf16);
    return converter;
}

Converter& decoder()
{
    thread_local Converter converter(kUtf16, kCodePage);
    return converter;
}

} // namespace

std::optional<QString> Cp932System::decode(QByteArrayView bytes, bool strict)
{
    Converter& cd = decoder();
    if (!cd.valid()) {
        if (strict)
            return std::nullopt;
        return QString(bytes.size(), QChar::ReplacementCharacter);
    }
    cd.reset();

    // A code page 932 byte never makes more than one UTF-16 unit.
    QString result(bytes.size(), Qt::Uninitialized);
    const char* in = bytes.data();
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* outStart = reinterpret_cast<char*>(result.data());
    char* out = outStart;
    size_t outLeft = static_cast<size_t>(result.size()) * sizeof(char16_t);
    while (inLeft > 0) {
        if (cd.convert(in, inLeft, out, outLeft))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break; // out of room cannot happen; stop rather than spin
        if (strict)
            return std::nullopt;
        // Skip the bad byte; an incomplete sequence at the end is one bad byte
        // after another until none is left.
        const char16_t replacement = QChar::ReplacementCharacter;
        std::memcpy(out, &replacement, sizeof replacement);
        out += sizeof replacement;
        outLeft -= sizeof replacement;
        ++in;
        --inLeft;
        cd.reset();
    }
    result.truncate((out - outStart) / static_cast<qsizetype>(sizeof(char16_t)));
    return result;
}

QByteArray Cp932System::encode(QStringView text)
{
    QByteArray result;
    Converter& cd = encoder();
    if (!cd.valid()) {
        for (const QChar c : text)
            result.append(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?');
        return result;
    }
    cd.reset();

    // At most two bytes per UTF-16 unit.
    result.resize(text.size() * 2);
    const char* in = reinterpret_cast<const char*>(text.data());
    size_t inLeft = static_cast<size_t>(text.size()) * sizeof(char16_t);
    char* out = result.data();
    size_t outLeft = static_cast<size_t>(result.size());
    while (inLeft > 0) {
        if (cd.convert(in, inLeft, out, outLeft))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            break;
        // Skip the whole character: both halves of a surrogate pair.
        size_t skip = sizeof(char16_t);
        char16_t unit;
        std::memcpy(&unit, in, sizeof unit);
        if (QChar::isHighSurrogate(unit) && inLeft >= 2 * sizeof(char16_t)) {
            char16_t low;
            std::memcpy(&low, in + sizeof unit, sizeof low);
            if (QChar::isLowSurrogate(low))
                skip *= 2;
        }
        in += skip;
        inLeft -= std::min(skip, inLeft);
        *out++ = '?';
        --outLeft;
        cd.reset();
    }
    result.truncate(out - result.data());
    return result;
}
