// SPDX-License-Identifier: GPL-3.0-or-later
#include "review.h"

namespace Review {

std::optional<GameReview> reviewGame(const Play&)
{
    return std::nullopt;
}

QString findText(int, double)
{
    return {};
}

void SummaryBuilder::add(const GameReview&) {}
void SummaryBuilder::remove(const GameReview&) {}
void SummaryBuilder::clear() {}

Summary SummaryBuilder::summary() const
{
    return {};
}

Summary summarize(const std::vector<GameReview>&)
{
    return {};
}

} // namespace Review
