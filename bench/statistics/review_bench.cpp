// SPDX-License-Identifier: GPL-3.0-or-later
// The review's heat map over a full history (32,766 games), without the
// window: every game's review from its presses, as the window gets them from
// the rows, and the summary of them all.
//
//     review_bench [--runs N]
#include "benchutil.h"
#include "review.h"
#include "samplehistory.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// "0:35:07", minutes, seconds and hundredths, in ms.
quint32 playMs(const QString& playTime)
{
    static const QRegularExpression clock(QStringLiteral("^(\\d+):(\\d+):(\\d+)$"));
    const QRegularExpressionMatch m = clock.match(playTime);
    if (!m.hasMatch())
        return 30000;
    return static_cast<quint32>((m.captured(1).toInt() * 60 + m.captured(2).toInt()) * 1000 + m.captured(3).toInt() * 10);
}

// A game of the record's play time and misses: a shuffled deal, finds that
// take longer the farther the button is from the one before, the misses on
// random numbers and buttons.
Play playOf(const HistoryRecord& record, std::mt19937& random)
{
    Play play;
    for (int b = 0; b < kBoardSize; ++b)
        play.deal[static_cast<size_t>(b)] = static_cast<quint8>(b + 1);
    std::shuffle(play.deal.begin(), play.deal.end(), random);
    std::array<int, kBoardSize> buttonOf{};
    for (int b = 0; b < kBoardSize; ++b)
        buttonOf[play.deal[static_cast<size_t>(b)] - 1u] = b;
    std::array<double, kBoardSize> weight{};
    std::exponential_distribution<double> spread(1.0);
    double total = 0;
    for (int n = 0; n < kBoardSize; ++n) {
        const int from = n == 0 ? 0 : buttonOf[static_cast<size_t>(n - 1)];
        const int to = buttonOf[static_cast<size_t>(n)];
        const int distance = std::abs(from / 8 - to / 8) + std::abs(from % 8 - to % 8);
        weight[static_cast<size_t>(n)] = 0.5 + spread(random) + 0.1 * distance;
        total += weight[static_cast<size_t>(n)];
    }
    std::uniform_int_distribution<int> anyNumber(0, kBoardSize - 1);
    std::array<int, kBoardSize> misses{};
    for (int i = 0; i < record.misses; ++i)
        ++misses[static_cast<size_t>(anyNumber(random))];
    const double ms = playMs(record.playTime);
    quint32 t = 0;
    for (int n = 0; n < kBoardSize; ++n) {
        const quint32 find = static_cast<quint32>(ms * weight[static_cast<size_t>(n)] / total) + 1;
        for (int i = 0; i < misses[static_cast<size_t>(n)]; ++i)
            play.presses.append({static_cast<quint8>(anyNumber(random)), t + find / 2, false});
        t += find;
        play.presses.append({static_cast<quint8>(buttonOf[static_cast<size_t>(n)]), t, true});
    }
    return play;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = static_cast<int>(Bench::option(QCoreApplication::arguments(), QStringLiteral("--runs"), 30, 1));
    std::mt19937 random(1);
    std::vector<Play> plays;
    for (const HistoryRecord& r : sampleHistory(kMaxHistoryRecords))
        plays.push_back(playOf(r, random));

    std::vector<double> reviewTimes, summaryTimes, bothTimes;
    std::vector<Review::GameReview> reviews;
    qsizetype sink = 0;
    for (int i = 0; i < runs; ++i) {
        reviews.clear();
        reviewTimes.push_back(Bench::timedMs([&] {
            reviews.reserve(plays.size());
            for (const Play& p : plays) {
                const std::optional<Play> byValue = p;  // as HistoryRows::play gives it
                if (auto r = Review::reviewGame(*byValue))
                    reviews.push_back(std::move(*r));
            }
        }));
        summaryTimes.push_back(Bench::timedMs([&] { sink += Review::summarize(reviews).sentence.size(); }));
        bothTimes.push_back(reviewTimes.back() + summaryTimes.back());
    }
    if (reviews.size() != plays.size())
        Bench::fail(QStringLiteral("%1 of %2 sample games had no review").arg(plays.size() - reviews.size()).arg(plays.size()));
    const Review::Summary s = Review::summarize(reviews);
    std::printf("review over %zu games, %d runs (%lld): %s\n", plays.size(), runs, static_cast<long long>(sink % 7),
                qPrintable(s.sentence));
    std::printf("reviewGame() of every game: median %.3f ms, max %.3f ms\n", Bench::median(reviewTimes),
                Bench::maximum(reviewTimes));
    std::printf("summarize(): median %.3f ms, max %.3f ms\n", Bench::median(summaryTimes), Bench::maximum(summaryTimes));
    const QString goal = QStringLiteral("≤ 50 ms");
    Bench::result(QStringLiteral("review: heat map over 32,766 games"), Bench::ms(Bench::median(summaryTimes)), goal,
                  Bench::median(summaryTimes) <= 50);
    Bench::result(QStringLiteral("review: every game reviewed from its presses, then the heat map"),
                  Bench::ms(Bench::median(bothTimes)), goal, Bench::median(bothTimes) <= 50);
    return 0;
}
