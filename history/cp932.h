// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// Code page 932, the Japanese Windows ANSI code page, with the Windows
// extensions (～ ① 髙 ...) that Japanese users expect. On Linux glibc's iconv
// "CP932" converter does it (plain "SHIFT_JIS" would reject the extensions),
// on Windows the system's own converter; both give the same bytes.

// Characters that code page 932 lacks become "?", once per character.
QByteArray toCp932(QStringView text);

// Byte sequences that are not code page 932 become U+FFFD.
QString fromCp932(QByteArrayView bytes);

// Strict form: no text at all when any byte sequence is invalid.
std::optional<QString> fromCp932Strict(QByteArrayView bytes);

// The same into `text`, reusing its buffer where it is not shared: a reader
// of thousands of lines allocates nothing a line. On false `text` holds
// nothing of use.
bool fromCp932Strict(QByteArrayView bytes, QString& text);

// The strict form as UTF-8, for a reader that keeps its texts so: `utf8` is
// `bytes` themselves when they are ASCII, else a text written into `buffer`
// (whose capacity is reused). False, `utf8` of no use, when any byte
// sequence is invalid.
bool fromCp932StrictUtf8(QByteArrayView bytes, QByteArray& buffer, QByteArrayView& utf8);
