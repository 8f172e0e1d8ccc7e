// SPDX-License-Identifier: GPL-3.0-or-later
#include "statistics.h"

#include "averages.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Statistics {

namespace {

const QString kMark = QStringLiteral("○");
const QString kUndefined = QStringLiteral("—");

// Digits only, at most `maxDigits` of them.
std::optional<qint64> digits(QStringView text, int maxDigits)
{
    if (text.isEmpty() || text.size() > maxDigits)
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// "2026/12/5" (month and day with or without a leading zero); invalid when
// it is anything else. By hand: QDate::fromString would parse its format for
// each of tens of thousands of rows.
QDate readDate(QStringView text)
{
    text = text.trimmed();
    const qsizetype first = text.indexOf(u'/');
    const qsizetype second = first < 0 ? -1 : text.indexOf(u'/', first + 1);
    if (second < 0)
        return {};
    const auto year = digits(text.left(first), 4);
    const auto month = digits(text.mid(first + 1, second - first - 1), 2);
    const auto day = digits(text.mid(second + 1), 2);
    if (!year || !month || !day)
        return {};
    return QDate(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day));
}

// "0.73秒" in hundredths; nothing when it is not a number of seconds.
std::optional<qint32> readPerCorrect(QStringView text)
{
    text = text.trimmed();
    if (text.endsWith(u'秒'))
        text.chop(1);
    // As the game writes it, "0.73": by hand, since a row's toDouble costs
    // a string and a locale's parse. Anything else as toDouble reads it.
    const qsizetype point = text.size() - 3;
    if (point >= 1 && point <= 6 && text[point] == u'.' && (point == 1 || text[0] != u'0')) {
        const auto whole = digits(text.left(point), 6);
        const auto hundredths = digits(text.mid(point + 1), 2);
        if (whole && hundredths)
            return static_cast<qint32>(*whole * 100 + *hundredths);
    }
    bool ok = false;
    const double seconds = text.toString().toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0 || seconds > 1e6)
        return std::nullopt;
    return static_cast<qint32>(std::llround(seconds * 100));
}

// The ○ of a mark column, spaces around it or not.
bool isMark(QStringView text)
{
    text = text.trimmed();
    return text.size() == 1 && text[0] == kMark[0];
}

// Rounds a / b to the nearest whole number, halves up; a >= 0, b > 0.
qint64 roundedQuotient(qint64 a, qint64 b)
{
    return (2 * a + b) / (2 * b);
}

QString timeOrUndefined(const std::optional<qint64>& hundredths)
{
    return hundredths ? playTimeText(*hundredths) : kUndefined;
}

} // namespace

QString groupName(Group group)
{
    switch (group) {
    case Group::All: return QStringLiteral("すべて");
    case Group::HintErase: return QStringLiteral("ヒントあり・数字消しあり");
    case Group::HintOnly: return QStringLiteral("ヒントあり・数字消しなし");
    case Group::EraseOnly: return QStringLiteral("ヒントなし・数字消しあり");
    case Group::Neither: return QStringLiteral("ヒントなし・数字消しなし");
    }
    return {};
}

Group groupOf(bool hint, bool erase)
{
    if (hint)
        return erase ? Group::HintErase : Group::HintOnly;
    return erase ? Group::EraseOnly : Group::Neither;
}

bool inGroup(const Game& game, Group group)
{
    return group == Group::All || groupOf(game.hint, game.erase) == group;
}

std::optional<qint64> readPlayTime(QStringView text)
{
    text = text.trimmed();
    const qsizetype first = text.indexOf(u':');
    const qsizetype second = first < 0 ? -1 : text.indexOf(u':', first + 1);
    if (second < 0 || text.size() - second - 1 != 2 || second - first - 1 != 2)
        return std::nullopt;
    // Nine digits of minutes keep every sum of 32,766 times within qint64.
    const auto minutes = digits(text.left(first), 9);
    const auto seconds = digits(text.mid(first + 1, 2), 2);
    const auto hundredths = digits(text.mid(second + 1), 2);
    if (!minutes || !seconds || !hundredths || *seconds >= 60)
        return std::nullopt;
    return (*minutes * 60 + *seconds) * 100 + *hundredths;
}

QString playTimeText(qint64 hundredths)
{
    hundredths = std::max<qint64>(hundredths, 0);
    return QStringLiteral("%1:%2:%3")
        .arg(hundredths / 6000)
        .arg(hundredths / 100 % 60, 2, 10, QLatin1Char('0'))
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

std::optional<Game> readGame(int row, QStringView date, QStringView misses, QStringView playTime,
                             QStringView perCorrect, QStringView hintMark, QStringView eraseMark)
{
    const auto time = readPlayTime(playTime);
    const auto missCount = digits(misses.trimmed(), 5);
    // The chart's axis and the sums keep to what a 32-bit count can hold.
    if (!time || *time > std::numeric_limits<qint32>::max() || !missCount)
        return std::nullopt;
    Game game;
    game.row = row;
    game.time = static_cast<qint32>(*time);
    game.misses = static_cast<qint32>(*missCount);
    game.perCorrect = readPerCorrect(perCorrect);
    game.date = readDate(date);
    game.hint = isMark(hintMark);
    game.erase = isMark(eraseMark);
    return game;
}

qint64 trimmedMean(const qint32* times, int count)
{
    qint64 sum = 0;
    qint32 low = times[0];
    qint32 high = times[0];
    for (int i = 0; i < count; ++i) {
        sum += times[i];
        low = std::min(low, times[i]);
        high = std::max(high, times[i]);
    }
    return roundedQuotient(sum - low - high, count - 2);
}

Figures figures(const std::vector<Game>& games, Group group, const QDate& today)
{
    Figures f;
    std::vector<qint32> times;
    times.reserve(games.size());
    qint64 timeSum = 0;
    qint64 missSum = 0;
    for (const Game& game : games) {
        if (!inGroup(game, group))
            continue;
        times.push_back(game.time);
        timeSum += game.time;
        missSum += game.misses;
        // The earliest of equal bests keeps its date.
        if (!f.best || game.time < *f.best) {
            f.best = game.time;
            f.bestDate = game.date;
        }
        if (game.perCorrect && (!f.bestPerCorrect || *game.perCorrect < *f.bestPerCorrect))
            f.bestPerCorrect = game.perCorrect;
        if (game.date.isValid()) {
            if (!f.firstDate.isValid() || game.date < f.firstDate)
                f.firstDate = game.date;
            if (!f.lastDate.isValid() || game.date > f.lastDate)
                f.lastDate = game.date;
        }
        if (game.date.isValid() && game.date == today) {
            ++f.todayGames;
            f.todayBest = f.todayBest ? std::min<qint64>(*f.todayBest, game.time) : game.time;
        }
    }
    f.games = static_cast<int>(times.size());
    if (f.games > 0) {
        f.meanTime = roundedQuotient(timeSum, f.games);
        f.meanMisses = static_cast<double>(missSum) / f.games;
    }
    const auto average = [&times](int count, std::optional<qint64>& current, std::optional<qint64>& best) {
        const Averages a = averagesOf(times, count);
        current = a.current;
        best = a.best;
    };
    average(5, f.currentOf5, f.bestOf5);
    average(12, f.currentOf12, f.bestOf12);
    average(50, f.currentOf50, f.bestOf50);
    average(100, f.currentOf100, f.bestOf100);
    if (!times.empty())
        f.newestPercentile = percentileOf(times, times.back());
    // The last use of the times: the spread may reorder them.
    if (const auto spread = spreadReordering(times)) {
        f.median = spread->median;
        f.worst = spread->worst;
        f.deviation = spread->deviation;
    }
    return f;
}

QList<std::pair<QString, QString>> figureTexts(const Figures& f)
{
    QString best = timeOrUndefined(f.best);
    if (f.best && f.bestDate.isValid())
        best += QStringLiteral("（%1）").arg(f.bestDate.toString(QStringLiteral("yyyy/M/d")));
    const QString perCorrect = f.bestPerCorrect
        ? QStringLiteral("%1.%2秒").arg(*f.bestPerCorrect / 100).arg(*f.bestPerCorrect % 100, 2, 10, QLatin1Char('0'))
        : kUndefined;
    const QString misses = f.meanMisses ? QString::number(*f.meanMisses, 'f', 2) : kUndefined;
    const QString deviation = f.deviation ? playTimeText(std::llround(*f.deviation)) : kUndefined;
    // The share of the games it is at least as fast as.
    const QString percentile = f.newestPercentile
        ? QStringLiteral("%1 パーセンタイル").arg(QString::number(*f.newestPercentile, 'f', 1))
        : kUndefined;
    return {
        {QStringLiteral("ゲーム数"), QString::number(f.games)},
        {QStringLiteral("ベスト"), best},
        {QStringLiteral("平均プレイ時間"), timeOrUndefined(f.meanTime)},
        {QStringLiteral("平均ミス数"), misses},
        {QStringLiteral("現在の5回平均"), timeOrUndefined(f.currentOf5)},
        {QStringLiteral("ベスト5回平均"), timeOrUndefined(f.bestOf5)},
        {QStringLiteral("現在の12回平均"), timeOrUndefined(f.currentOf12)},
        {QStringLiteral("ベスト12回平均"), timeOrUndefined(f.bestOf12)},
        {QStringLiteral("現在の50回平均"), timeOrUndefined(f.currentOf50)},
        {QStringLiteral("ベスト50回平均"), timeOrUndefined(f.bestOf50)},
        {QStringLiteral("現在の100回平均"), timeOrUndefined(f.currentOf100)},
        {QStringLiteral("ベスト100回平均"), timeOrUndefined(f.bestOf100)},
        {QStringLiteral("中央値"), timeOrUndefined(f.median)},
        {QStringLiteral("最悪"), timeOrUndefined(f.worst)},
        {QStringLiteral("標準偏差"), deviation},
        {QStringLiteral("最新の順位"), percentile},
        {QStringLiteral("ベスト 1正解当り"), perCorrect},
        {QStringLiteral("今日のゲーム数"), QString::number(f.todayGames)},
        {QStringLiteral("今日のベスト"), timeOrUndefined(f.todayBest)},
    };
}

std::vector<Game> gamesIn(const std::vector<Game>& games, Group group, const Range& range, const QDate& today)
{
    std::vector<Game> in;
    if (range.kind == Range::Kind::Today || range.kind == Range::Kind::Dates) {
        const QDate from = range.kind == Range::Kind::Today ? today : range.from;
        const QDate to = range.kind == Range::Kind::Today ? today : range.to;
        if (!from.isValid() || !to.isValid() || to < from)
            return in;
        for (const Game& game : games) {
            if (inGroup(game, group) && game.date.isValid() && from <= game.date && game.date <= to)
                in.push_back(game);
        }
        return in;
    }
    size_t wanted = games.size();
    if (range.kind == Range::Kind::Last1000)
        wanted = 1000;
    else if (range.kind == Range::Kind::Last100)
        wanted = 100;
    // From the newest back, so that the last 100 of a full history cost 100 games.
    for (auto it = games.rbegin(); it != games.rend() && in.size() < wanted; ++it) {
        if (inGroup(*it, group))
            in.push_back(*it);
    }
    std::reverse(in.begin(), in.end());
    return in;
}

Figures figures(const std::vector<Game>& games, Group group, const Range& range, const QDate& today)
{
    if (range.kind == Range::Kind::All)
        return figures(games, group, today);
    return figures(gamesIn(games, group, range, today), Group::All, today);
}

QString coverText(const Figures& f)
{
    QString text = QStringLiteral("対象: %1 ゲーム").arg(QLocale(QLocale::English).toString(f.games));
    if (f.games > 0 && f.firstDate.isValid()) {
        const QString format = QStringLiteral("yyyy/M/d");
        text += f.firstDate == f.lastDate
            ? QStringLiteral("（%1）").arg(f.firstDate.toString(format))
            : QStringLiteral("（%1 〜 %2）").arg(f.firstDate.toString(format), f.lastDate.toString(format));
    }
    return text;
}

QStringList newBestTexts(const std::vector<Game>& games, Group group)
{
    std::vector<qint32> times;
    for (const Game& game : games) {
        if (inGroup(game, group))
            times.push_back(game.time);
    }
    static constexpr int kCounts[] = {5, 12, 50, 100};
    QStringList texts;
    for (const NewBest& b : newBests(times, kCounts)) {
        const QString what = b.count == 1 ? QStringLiteral("新記録") : QStringLiteral("%1回平均の新記録").arg(b.count);
        texts << QStringLiteral("%1: %2（前 %3、-%4）")
                     .arg(what, playTimeText(b.value), playTimeText(b.previous), playTimeText(b.previous - b.value));
    }
    return texts;
}

QString trimmingText()
{
    // The counts from the averages themselves, so that the text says what they do.
    return QStringLiteral("5回平均と12回平均は、最も速い%1回と最も遅い%2回を除いた平均です。\n"
                          "50回平均と100回平均は、速い方と遅い方からそれぞれ5 %（端数は切り上げ、"
                          "50回では%3回ずつ、100回では%4回ずつ）を除いた平均です。\n"
                          "どれも1/100秒未満を四捨五入します。")
        .arg(trimmedPerSide(5))
        .arg(trimmedPerSide(12))
        .arg(trimmedPerSide(50))
        .arg(trimmedPerSide(100));
}

QString unreadableText(int count)
{
    return count > 0 ? QStringLiteral("%1 件の記録は数値として読めないため除いています").arg(count) : QString();
}

Series series(const std::vector<Game>& games, Group group)
{
    Series s;
    const auto count = group == Group::All
        ? games.size()
        : static_cast<size_t>(std::count_if(games.begin(), games.end(),
                                            [group](const Game& game) { return inGroup(game, group); }));
    std::vector<qint32> times;
    times.reserve(count);
    s.x.reserve(count);
    s.seconds.reserve(count);
    s.bestSoFar.reserve(count);
    s.misses.reserve(count);
    s.rows.reserve(count);
    qint32 best = 0;
    for (const Game& game : games) {
        if (!inGroup(game, group))
            continue;
        times.push_back(game.time);
        best = times.size() == 1 ? game.time : std::min(best, game.time);
        s.x.push_back(static_cast<double>(times.size()));
        s.seconds.push_back(game.time / 100.0);
        s.bestSoFar.push_back(best / 100.0);
        s.misses.push_back(game.misses);
        s.rows.push_back(game.row);
    }
    // The running averages, each from its first full window on.
    const auto running = [&times, &s](int length, std::vector<double>& xs, std::vector<double>& seconds) {
        const std::vector<qint64> averages = everyAverage(times, length);
        xs.assign(s.x.end() - static_cast<std::ptrdiff_t>(averages.size()), s.x.end());
        seconds.reserve(averages.size());
        for (qint64 a : averages)
            seconds.push_back(a / 100.0);
    };
    running(12, s.averageX, s.averageOf12);
    running(100, s.average100X, s.averageOf100);
    return s;
}

} // namespace Statistics
