// SPDX-License-Identifier: GPL-3.0-or-later
#include "presslog.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {
// A game of few misses never grows the list while it is played.
constexpr int kReserved = 2 * kBoardSize;
} // namespace

PressLog::PressLog(int maxPresses)
    : m_maxPresses(std::max(maxPresses, kBoardSize))
{
}

void PressLog::start(const GameState& dealt)
{
    m_play = Play{};
    m_play.presses.reserve(kReserved);
    for (int i = 0; i < kBoardSize; ++i)
        m_play.deal[static_cast<size_t>(i)] = static_cast<quint8>(dealt.placedNumbers[static_cast<size_t>(i) + 1].value_or(0));
    m_rightPresses = 0;
    m_inPlay = true;
    m_clock.start();
}

void PressLog::press(int button, bool right)
{
    if (!m_inPlay || button < 0 || button >= kBoardSize)
        return;
    // Room is kept for every right press still to come.
    const qsizetype misses = m_play.presses.size() - m_rightPresses;
    if (m_play.presses.size() >= m_maxPresses || (!right && misses >= m_maxPresses - kBoardSize))
        return;
    const qint64 ms = std::min<qint64>(m_clock.elapsed(), std::numeric_limits<quint32>::max());
    m_play.presses.append(Press{static_cast<quint8>(button), static_cast<quint32>(ms), right});
    if (right)
        ++m_rightPresses;
}

std::optional<Play> PressLog::finish()
{
    if (!m_inPlay)
        return std::nullopt;
    m_inPlay = false;
    return std::move(m_play);
}

void PressLog::abandon()
{
    m_inPlay = false;
    m_play = Play{};
}
