// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gameplay.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <optional>

// Every press of a recorded game, kept in date.presses beside date.txt. An
// entry pairs with its line of date.txt by the four texts and numbers below,
// exactly as that line holds them.
struct GamePresses : Play {
    QString dateText;
    QString timeText;
    qint16 misses = 0;
    QString playTime;

    friend bool operator==(const GamePresses&, const GamePresses&) = default;
};

struct PressesReport {
    int read = 0;
    int damaged = 0;
    bool foreign = false; // not a date.presses of this version: nothing read

    friend bool operator==(const PressesReport&, const PressesReport&) = default;
};

inline constexpr quint8 kPressesVersion = 1;
inline constexpr int kPressesHeaderSize = 8;
// A game is 48 right presses and its misses; anything this long is not one.
inline constexpr int kMaxPressesPerEntry = 4096;
inline constexpr int kMaxPressesEntrySize = 64 * 1024;

// CRC-32, IEEE polynomial (reflected 0xEDB88320), as zlib computes it.
quint32 crc32(QByteArrayView data);

// "QMBP", the version, three reserved zero bytes.
QByteArray fileHeader();
// Empty when the game can't be written: a deal that is not a permutation, a
// button over 47, times going back, a text over 255 bytes, too many presses.
QByteArray encodeEntry(const GamePresses& game);
// Reads a whole file, header first, handing each sound entry to onGame.
PressesReport decodePresses(QByteArrayView data, const std::function<void(GamePresses&&)>& onGame);
// Checks a whole file as decodePresses reads it, decoding nothing: hands
// each sound entry's bytes (length and CRC too) to onEntry with its keys'
// bytes, as pressesKeys makes them.
PressesReport scanPresses(QByteArrayView data,
                          const std::function<void(QByteArrayView entry, QByteArrayView keys)>& onEntry);
// How an entry of these keys begins its payload: the same bytes for the same
// keys, so entries pair with records without being decoded. Empty for a
// text over 255 bytes, which no entry has.
QByteArray pressesKeys(const QString& dateText, const QString& timeText, qint16 misses, const QString& playTime);
// The same appended to `out`; false when a text is too long to be a key.
bool putPressesKeys(QByteArray& out, const QString& dateText, const QString& timeText, qint16 misses,
                    const QString& playTime);
// The same from the texts in UTF-8.
bool putPressesKeysUtf8(QByteArray& out, QByteArrayView dateText, QByteArrayView timeText, qint16 misses,
                        QByteArrayView playTime);
// One entry as encodeEntry makes it; nothing when it is not a sound one.
std::optional<GamePresses> decodeEntry(QByteArrayView entry);
