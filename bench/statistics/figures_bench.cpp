// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics window's figures over a full history (32,766 games), without
// the window: figures with their texts, the chart's series and the notices of
// new bests, as an all clear asks for them.
//
//     figures_bench [--runs N]
#include "benchutil.h"
#include "samplehistory.h"
#include "statistics.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

std::vector<Statistics::Game> sampleGames()
{
    std::vector<Statistics::Game> games;
    const QList<HistoryRecord> records = sampleHistory(kMaxHistoryRecords);
    int row = 0;
    for (const HistoryRecord& r : records) {
        const auto game = Statistics::readGame(++row, r.dateText, QString::number(r.misses), r.playTime, r.perCorrect,
                                               r.hintMark, r.eraseMark);
        if (game)
            games.push_back(*game);
    }
    return games;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = static_cast<int>(Bench::option(QCoreApplication::arguments(), QStringLiteral("--runs"), 50, 1));
    const std::vector<Statistics::Game> games = sampleGames();
    const QDate today = games.empty() ? QDate() : games.back().date;
    const Statistics::Range all;
    Statistics::Range last1000;
    last1000.kind = Statistics::Range::Kind::Last1000;

    std::vector<double> figureTimes, rangeTimes, seriesTimes, bestTimes;
    qsizetype sink = 0;
    for (int i = 0; i < runs; ++i) {
        figureTimes.push_back(Bench::timedMs([&] {
            sink += Statistics::figureTexts(Statistics::figures(games, Statistics::Group::All, all, today)).size();
        }));
        rangeTimes.push_back(Bench::timedMs([&] {
            sink += Statistics::figureTexts(Statistics::figures(games, Statistics::Group::All, last1000, today)).size();
        }));
        seriesTimes.push_back(Bench::timedMs([&] { sink += static_cast<qsizetype>(Statistics::series(games, Statistics::Group::All).x.size()); }));
        bestTimes.push_back(Bench::timedMs([&] { sink += Statistics::newBestTexts(games, Statistics::Group::All).size(); }));
    }
    std::printf("figures over %zu games, %d runs (%lld)\n", games.size(), runs, static_cast<long long>(sink % 7));
    std::printf("figures()+figureTexts(), all games: median %.3f ms, max %.3f ms\n", Bench::median(figureTimes),
                Bench::maximum(figureTimes));
    std::printf("figures()+figureTexts(), last 1000: median %.3f ms, max %.3f ms\n", Bench::median(rangeTimes),
                Bench::maximum(rangeTimes));
    std::printf("series(): median %.3f ms, max %.3f ms\n", Bench::median(seriesTimes), Bench::maximum(seriesTimes));
    std::printf("newBestTexts(): median %.3f ms, max %.3f ms\n", Bench::median(bestTimes), Bench::maximum(bestTimes));
    std::printf("together: median %.3f ms\n",
                Bench::median(figureTimes) + Bench::median(seriesTimes) + Bench::median(bestTimes));
    return 0;
}
