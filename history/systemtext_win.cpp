// SPDX-License-Identifier: GPL-3.0-or-later
// FormatMessageW, in Japanese as every text of the game is: a Windows without
// the Japanese texts of its messages leaves the error number alone.
#include "systemtext.h"

#include <windows.h>

QString systemErrorText(int code)
{
    if (code <= 0)
        return {};
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), reinterpret_cast<wchar_t*>(&text),
        0, nullptr);
    QString said;
    if (length > 0 && text)
        said = QString::fromWCharArray(text, static_cast<qsizetype>(length)).trimmed();
    LocalFree(text);
    // One sentence: the full stop is the message's own.
    while (said.endsWith(u'.') || said.endsWith(u'。'))
        said.chop(1);
    return said;
}
