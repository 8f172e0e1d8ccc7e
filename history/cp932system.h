// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// The system's own code page 932 converter, one file per platform: glibc's
// iconv on Linux, the Windows API on Windows. cp932.cpp asks it only for texts
// with characters beyond those the game itself writes.
namespace Cp932System {

// Characters that code page 932 lacks become "?", once per character.
QByteArray encode(QStringView text);

// Invalid byte sequences become U+FFFD, or give nothing when strict.
std::optional<QString> decode(QByteArrayView bytes, bool strict);

} // namespace Cp932System
