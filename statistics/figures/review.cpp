// SPDX-License-Identifier: GPL-3.0-or-later
#include "review.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Review {

namespace {

constexpr int kSlowestCount = 5;
// Below these a part is not slower in a way the player could act on.
constexpr double kLeastDifference = 0.05;
constexpr double kLeastShare = 0.10;

// Index number - 1 gets the number's button; false unless the deal holds
// each number once.
bool buttonsOfDeal(const std::array<quint8, kBoardSize>& deal, std::array<int, kBoardSize>& buttonOf)
{
    std::array<bool, kBoardSize> seen{};
    for (int b = 0; b < kBoardSize; ++b) {
        const int n = deal[static_cast<size_t>(b)];
        if (n < 1 || n > kBoardSize || seen[static_cast<size_t>(n - 1)])
            return false;
        seen[static_cast<size_t>(n - 1)] = true;
        buttonOf[static_cast<size_t>(n - 1)] = b;
    }
    return true;
}

std::vector<int> slowestOf(const std::array<quint32, kBoardSize>& findMs)
{
    std::array<int, kBoardSize> numbers{};
    std::iota(numbers.begin(), numbers.end(), 1);
    const auto slower = [&](int a, int b) {
        const quint32 ta = findMs[static_cast<size_t>(a - 1)];
        const quint32 tb = findMs[static_cast<size_t>(b - 1)];
        return ta != tb ? ta > tb : a < b;
    };
    std::partial_sort(numbers.begin(), numbers.begin() + kSlowestCount, numbers.end(), slower);
    return {numbers.begin(), numbers.begin() + kSlowestCount};
}

// Two decimals, from the seconds rounded to whole ms first, a half up.
QString secondsText(double seconds)
{
    const auto ms = static_cast<qint64>(std::floor(seconds * 1000.0 + 0.5));
    const qint64 hundredths = (ms + 5) / 10;
    return QStringLiteral("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

// A part of the board as the player names it, and its buttons.
struct Part {
    QString name;
    std::array<bool, kBoardSize> buttons{};
};

template <typename In>
Part partOf(const QString& name, In inside)
{
    Part p{name, {}};
    for (int b = 0; b < kBoardSize; ++b)
        p.buttons[static_cast<size_t>(b)] = inside(b / kColumns, b % kColumns);
    return p;
}

std::vector<Part> lineParts()
{
    std::vector<Part> parts;
    for (int r = 0; r < kRows; ++r) {
        const QString name = r == 0 ? QStringLiteral("一番上の行")
                             : r == kRows - 1 ? QStringLiteral("一番下の行")
                                              : QStringLiteral("上から%1行目").arg(r + 1);
        parts.push_back(partOf(name, [r](int row, int) { return row == r; }));
    }
    for (int c = 0; c < kColumns; ++c) {
        const QString name = c == 0 ? QStringLiteral("左端の列")
                             : c == kColumns - 1 ? QStringLiteral("右端の列")
                                                 : QStringLiteral("左から%1列目").arg(c + 1);
        parts.push_back(partOf(name, [c](int, int column) { return column == c; }));
    }
    return parts;
}

// Every part the sentence may name: rows, columns, quarters, halves, the
// centre and the outer ring.
const std::vector<Part>& boardParts()
{
    static const std::vector<Part> parts = [] {
        std::vector<Part> all = lineParts();
        const auto top = [](int row) { return row < kRows / 2; };
        const auto left = [](int column) { return column < kColumns / 2; };
        const auto edge = [](int row, int column) {
            return row == 0 || row == kRows - 1 || column == 0 || column == kColumns - 1;
        };
        all.push_back(partOf(QStringLiteral("盤の左上"), [=](int r, int c) { return top(r) && left(c); }));
        all.push_back(partOf(QStringLiteral("盤の右上"), [=](int r, int c) { return top(r) && !left(c); }));
        all.push_back(partOf(QStringLiteral("盤の左下"), [=](int r, int c) { return !top(r) && left(c); }));
        all.push_back(partOf(QStringLiteral("盤の右下"), [=](int r, int c) { return !top(r) && !left(c); }));
        all.push_back(partOf(QStringLiteral("盤の左半分"), [=](int, int c) { return left(c); }));
        all.push_back(partOf(QStringLiteral("盤の右半分"), [=](int, int c) { return !left(c); }));
        all.push_back(partOf(QStringLiteral("盤の上半分"), [=](int r, int) { return top(r); }));
        all.push_back(partOf(QStringLiteral("盤の下半分"), [=](int r, int) { return !top(r); }));
        all.push_back(partOf(QStringLiteral("盤の中央"), [=](int r, int c) { return !edge(r, c); }));
        all.push_back(partOf(QStringLiteral("盤の外周"), [=](int r, int c) { return edge(r, c); }));
        return all;
    }();
    return parts;
}

// Every game has one find on every button, so a part's mean per find is the
// mean of its buttons' means.
void nameSlowestPart(Summary& s)
{
    if (s.games < kSentenceGames)
        return;
    const Part* slowest = nullptr;
    double most = 0, outsideOfMost = 0;
    for (const Part& p : boardParts()) {
        double in = 0, out = 0;
        int inCount = 0;
        for (int b = 0; b < kBoardSize; ++b) {
            const double t = s.perButton[static_cast<size_t>(b)];
            if (p.buttons[static_cast<size_t>(b)]) {
                in += t;
                ++inCount;
            } else {
                out += t;
            }
        }
        const double outside = out / (kBoardSize - inCount);
        const double difference = in / inCount - outside;
        if (!slowest || difference > most) {
            slowest = &p;
            most = difference;
            outsideOfMost = outside;
        }
    }
    if (most < kLeastDifference || most < kLeastShare * outsideOfMost) {
        s.sentence = QStringLiteral("盤のどこでも、見つけるまでの時間にはっきりした差はありません。");
        return;
    }
    s.sentence = QStringLiteral("%1が最も遅く、ほかより平均 %2 秒長くかかっています。").arg(slowest->name, secondsText(most));
    s.slowPart = slowest->buttons;
}

} // namespace

std::optional<GameReview> reviewGame(const Play& play)
{
    GameReview r;
    if (!buttonsOfDeal(play.deal, r.buttonOf))
        return std::nullopt;
    int next = 1;
    quint32 last = 0, lastRight = 0;
    for (const Press& p : play.presses) {
        if (p.button >= kBoardSize || p.msSinceDeal < last || next > kLastNumber)
            return std::nullopt;
        last = p.msSinceDeal;
        const auto i = static_cast<size_t>(next - 1);
        if (!p.right) {
            r.misses.push_back({next, p.button, p.msSinceDeal / 1000.0});
            ++r.missesOf[i];
            continue;
        }
        if (play.deal[p.button] != next)
            return std::nullopt;
        r.findMs[i] = p.msSinceDeal - lastRight;
        r.findSeconds[i] = r.findMs[i] / 1000.0;
        lastRight = p.msSinceDeal;
        ++next;
    }
    if (next != kLastNumber + 1)
        return std::nullopt;
    r.slowest = slowestOf(r.findMs);
    return r;
}

QString findText(int number, double seconds)
{
    return QStringLiteral("%1: %2 秒").arg(number).arg(secondsText(seconds));
}

void SummaryBuilder::add(const GameReview& game)
{
    for (size_t i = 0; i < kBoardSize; ++i) {
        const auto b = static_cast<size_t>(game.buttonOf[i]);
        buttonMs_[b] += game.findMs[i];
        numberMs_[i] += game.findMs[i];
        buttonMisses_[b] += game.missesOf[i];
        numberMisses_[i] += game.missesOf[i];
    }
    ++games_;
}

void SummaryBuilder::remove(const GameReview& game)
{
    for (size_t i = 0; i < kBoardSize; ++i) {
        const auto b = static_cast<size_t>(game.buttonOf[i]);
        buttonMs_[b] -= game.findMs[i];
        numberMs_[i] -= game.findMs[i];
        buttonMisses_[b] -= game.missesOf[i];
        numberMisses_[i] -= game.missesOf[i];
    }
    --games_;
}

void SummaryBuilder::clear()
{
    *this = SummaryBuilder();
}

Summary SummaryBuilder::summary() const
{
    Summary s;
    s.games = games_;
    if (games_ <= 0)
        return s;
    const double msOverGames = 1000.0 * games_;
    for (size_t i = 0; i < kBoardSize; ++i) {
        s.perButton[i] = static_cast<double>(buttonMs_[i]) / msOverGames;
        s.perNumber[i] = static_cast<double>(numberMs_[i]) / msOverGames;
        s.missesPerButton[i] = static_cast<double>(buttonMisses_[i]) / games_;
        s.missesPerNumber[i] = static_cast<double>(numberMisses_[i]) / games_;
        s.perRow[i / kColumns] += s.perButton[i] / kColumns;
        s.perColumn[i % kColumns] += s.perButton[i] / kRows;
    }
    nameSlowestPart(s);
    return s;
}

Summary summarize(const std::vector<GameReview>& games)
{
    SummaryBuilder builder;
    for (const GameReview& g : games)
        builder.add(g);
    return builder.summary();
}

} // namespace Review
