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
// The same, with each entry's bytes as the file holds them (length and CRC
// too), to be kept as they are.
PressesReport decodePressEntries(QByteArrayView data,
                                 const std::function<void(GamePresses&&, QByteArrayView entry)>& onEntry);
// One entry as encodeEntry makes it; nothing when it is not a sound one.
std::optional<GamePresses> decodeEntry(QByteArrayView entry);
