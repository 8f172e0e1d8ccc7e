// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// What a fuzz target says of a broken promise: libFuzzer keeps the input
// that aborts.
inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The fuzzer's input as the readers take bytes.
inline QByteArrayView fuzzBytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size));
}
