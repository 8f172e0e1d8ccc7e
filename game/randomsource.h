// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <random>

// The deal's pseudo-random source: single-precision values r with 0 <= r < 1.
class RandomSource {
public:
    // Seeds from the clock; done once, when the window loads.
    RandomSource();
    explicit RandomSource(std::uint64_t seed);

    void seedFromClock();
    void seed(std::uint64_t value);

    // 24 random bits over 2^24: every value is exactly a float below 1,
    // unlike generate_canonical<float>, which may round up to 1.0.
    float next();

private:
    std::mt19937_64 m_engine;
};
