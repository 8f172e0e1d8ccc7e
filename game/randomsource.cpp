// SPDX-License-Identifier: GPL-3.0-or-later
#include "randomsource.h"

#include <chrono>

// Draws floats from a 64-bit Mersenne Twister, seeded by the clock or by a given value, which
// repeats the same sequence.
RandomSource::RandomSource()
{
    seedFromClock();
}

RandomSource::RandomSource(std::uint64_t seed)
    : m_engine(seed)
{
}

void RandomSource::seedFromClock()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    seed(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

void RandomSource::seed(std::uint64_t value)
{
    m_engine.seed(value);
}

float RandomSource::next()
{
    constexpr float kScale = 1.0f / 16777216.0f; // 2^-24
    // The shift keeps the top 24 bits, so the largest result is 16777215/16777216.
    return static_cast<float>(m_engine() >> 40) * kScale;
}
