// SPDX-License-Identifier: GPL-3.0-or-later
#include "reviewpanel.h"

#include "boardview.h"

#include <qcustomplot.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Bars and marks that read on a light and on a dark background alike.
const QColor kBarColour(70, 130, 200);
const QColor kMissColour(220, 50, 50);

QString secondsText(double seconds)
{
    return QStringLiteral("%1 秒").arg(seconds, 0, 'f', 2);
}

QVector<double> numbers()
{
    QVector<double> keys;
    for (int n = 1; n <= kBoardSize; ++n)
        keys << n;
    return keys;
}

// A hidden plot is drawn when its page is shown: a window that opens on the
// chart draws none of the review.
void replotIfShown(QCustomPlot* plot)
{
    if (plot->isVisible())
        plot->replot(QCustomPlot::rpQueuedReplot);
}

// A page: what it shows, or one line saying there is nothing to show.
QStackedWidget* stackOf(QWidget* parts, QLabel* none)
{
    auto* stack = new QStackedWidget;
    stack->addWidget(parts);
    none->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    stack->addWidget(none);
    return stack;
}

} // namespace

namespace {

// A page scrolls rather than making the window's least size larger.
QScrollArea* scrolled()
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setMinimumHeight(60);
    return area;
}

} // namespace

ReviewPanel::ReviewPanel(const HistoryRows* rows, QWidget* chart, QWidget* parent)
    : QTabWidget(parent)
    , m_rows(rows)
{
    setObjectName(QStringLiteral("views"));
    setDocumentMode(true);
    // The chart first: the first child found of its type.
    addTab(chart, QStringLiteral("グラフ"));
    // Their parts are made when one is first shown: a window that opens on
    // the chart opens as fast as without them.
    m_gamePage = scrolled();
    m_gamePage->setObjectName(QStringLiteral("thisGame"));
    m_rangePage = scrolled();
    m_rangePage->setObjectName(QStringLiteral("overTheRange"));
    addTab(m_gamePage, QStringLiteral("このゲーム"));
    addTab(m_rangePage, QStringLiteral("範囲全体"));
    setTabToolTip(1, QStringLiteral("グラフの点をクリックしたゲームか、範囲で最新のゲームの振り返り"));
    setTabToolTip(2, QStringLiteral("範囲のゲームの平均: 盤のどこで、どの数字で時間がかかるか"));
    // The chart with its tabs as low as it was alone: the tab bar and the
    // style's frame round the pages (more of it on Windows) come off the
    // chart's least height. The review pages scroll, below either.
    const int around = minimumSizeHint().height() - chart->minimumHeight();
    chart->setMinimumHeight(std::max(80, chart->minimumHeight() - around));
    connect(this, &QTabWidget::currentChanged, this, [this] {
        showPage();
        if (currentWidget() == m_gamePage || currentWidget() == m_rangePage)
            (currentWidget() == m_gamePage ? m_findPlot : m_meanPlot)->replot(QCustomPlot::rpQueuedReplot);
    });
}

// The review page shown brought up to date.
void ReviewPanel::showPage()
{
    if (currentWidget() != m_gamePage && currentWidget() != m_rangePage)
        return;
    if (!m_which) {
        m_gamePage->setWidget(makeGamePage());
        m_rangePage->setWidget(makeRangePage());
        colourPlots();
    }
    if (currentWidget() == m_gamePage && m_gameStale) {
        m_gameStale = false;
        showGame(gameToShow());
    }
    if (currentWidget() == m_rangePage && m_summaryStale)
        showSummary();
}

void ReviewPanel::showThisGame()
{
    setCurrentWidget(m_gamePage);
}

QCustomPlot* ReviewPanel::makePlot(const QString& name, const QString& xLabel)
{
    auto* plot = new QCustomPlot;
    plot->setFont(font());
    plot->setMinimumSize(160, 90);
    plot->setAccessibleName(name);
    for (QCPAxis* axis : {plot->xAxis, plot->yAxis}) {
        axis->setLabelFont(font());
        axis->setTickLabelFont(font());
    }
    plot->xAxis->setLabel(xLabel);
    plot->yAxis->setLabel(QStringLiteral("秒"));
    plot->xAxis->setRange(0.5, kBoardSize + 0.5);
    QSharedPointer<QCPAxisTickerFixed> whole(new QCPAxisTickerFixed);
    whole->setTickStep(1.0);
    whole->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
    whole->setTickCount(6);
    plot->xAxis->setTicker(whole);
    return plot;
}

// The find time of each number as bars, the misses marked on the bar of the
// number looked for, the board beside them and the slowest finds.
QWidget* ReviewPanel::makeGamePage()
{
    auto* page = new QWidget;
    m_which = new QLabel(page);
    m_which->setObjectName(QStringLiteral("reviewedGame"));
    m_which->setToolTip(QStringLiteral("グラフの点をクリックすると、そのゲームを振り返ります。"));
    m_findPlot = makePlot(QStringLiteral("数字ごとの見つけるまでの時間"), QStringLiteral("数字"));
    m_findPlot->setObjectName(QStringLiteral("findTimes"));
    m_findBars = new QCPBars(m_findPlot->xAxis, m_findPlot->yAxis);
    m_findBars->setName(QStringLiteral("見つけるまでの時間"));
    m_findBars->setWidth(0.7);
    m_findBars->setPen(Qt::NoPen);
    m_findBars->setBrush(kBarColour);
    m_missMarks = m_findPlot->addGraph();
    m_missMarks->setName(QStringLiteral("ミス"));
    m_missMarks->setLineStyle(QCPGraph::lsNone);
    m_missMarks->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCross, QPen(kMissColour, 2), Qt::NoBrush, 7));
    m_gameBoard = new BoardView;
    m_gameBoard->setObjectName(QStringLiteral("gameBoard"));
    m_gameBoard->setAccessibleName(QStringLiteral("このゲームの盤: ボタンごとの見つけるまでの時間"));
    m_slowest = new QLabel;
    m_slowest->setObjectName(QStringLiteral("slowest"));
    m_slowest->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_slowest->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* parts = new QWidget;
    auto* row = new QHBoxLayout(parts);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_findPlot, 3);
    row->addWidget(m_gameBoard, 2);
    row->addWidget(m_slowest);
    m_gameParts = stackOf(parts, new QLabel(QStringLiteral("このゲームの押下記録はありません。")));
    m_gameParts->setObjectName(QStringLiteral("gameParts"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_which);
    layout->addWidget(m_gameParts, 1);
    return page;
}

// The means over the range's games: per number as a curve, per button on
// the board with the rows' and columns' along its edges, and the sentence.
QWidget* ReviewPanel::makeRangePage()
{
    auto* page = new QWidget;
    m_rangeGames = new QLabel(page);
    m_rangeGames->setObjectName(QStringLiteral("rangeGames"));
    m_sentence = new QLabel;
    m_sentence->setObjectName(QStringLiteral("sentence"));
    m_sentence->setWordWrap(true);
    m_sentence->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_meanPlot = makePlot(QStringLiteral("数字ごとの平均の見つけるまでの時間"), QStringLiteral("数字"));
    m_meanPlot->setObjectName(QStringLiteral("meanTimes"));
    m_meanCurve = m_meanPlot->addGraph();
    m_meanCurve->setName(QStringLiteral("平均"));
    m_meanCurve->setPen(QPen(kBarColour, 2));
    m_meanCurve->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 4));
    m_rangeBoard = new BoardView;
    m_rangeBoard->setObjectName(QStringLiteral("rangeBoard"));
    m_rangeBoard->setAccessibleName(QStringLiteral("範囲全体の盤: ボタンごとの平均の見つけるまでの時間"));
    auto* parts = new QWidget;
    auto* row = new QHBoxLayout(parts);
    row->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout;
    left->addWidget(m_sentence);
    left->addWidget(m_meanPlot, 1);
    row->addLayout(left, 3);
    row->addWidget(m_rangeBoard, 2);
    auto* none = new QLabel(QStringLiteral("この範囲には押下記録のあるゲームがありません。"));
    m_rangeParts = stackOf(parts, none);
    m_rangeParts->setObjectName(QStringLiteral("rangeParts"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_rangeGames);
    layout->addWidget(m_rangeParts, 1);
    return page;
}

// The plots take the palette's colours, a dark one too.
void ReviewPanel::colourPlots()
{
    if (!m_findPlot)
        return;
    const QPalette p = palette();
    for (QCustomPlot* plot : {m_findPlot, m_meanPlot}) {
        plot->setBackground(p.color(QPalette::Base));
        for (QCPAxis* axis : {plot->xAxis, plot->yAxis}) {
            const QPen pen(p.color(QPalette::Text));
            axis->setBasePen(pen);
            axis->setTickPen(pen);
            axis->setSubTickPen(pen);
            axis->setTickLabelColor(p.color(QPalette::Text));
            axis->setLabelColor(p.color(QPalette::Text));
            axis->grid()->setPen(QPen(p.color(QPalette::Mid), 0, Qt::DotLine));
        }
        replotIfShown(plot);
    }
}

void ReviewPanel::changeEvent(QEvent* event)
{
    QTabWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        colourPlots();
}

void ReviewPanel::showRange(std::vector<int> rangeRows, int chosenRow)
{
    m_rangeRows = std::move(rangeRows);
    m_chosenRow = chosenRow;
    m_summaryStale = true;
    m_gameStale = true;
    showPage();
}

// The game chosen when the range holds it, else the newest with its presses
// kept, else the newest.
int ReviewPanel::gameToShow() const
{
    int row = 0;
    if (m_chosenRow > 0 && std::binary_search(m_rangeRows.begin(), m_rangeRows.end(), m_chosenRow)) {
        row = m_chosenRow;
    } else {
        for (auto it = m_rangeRows.rbegin(); it != m_rangeRows.rend() && row == 0; ++it) {
            const std::optional<Play> play = m_rows->play(*it);
            if (play && Review::reviewGame(*play))
                row = *it;
        }
        if (row == 0 && !m_rangeRows.empty())
            row = m_rangeRows.back();
    }
    return row;
}

// 日付, 時間, プレイ時間 and ミス of a row.
QString ReviewPanel::gameText(int row) const
{
    return QStringLiteral("%1 %2 のゲーム（プレイ時間 %3、ミス %4）")
        .arg(m_rows->cell(row, 1), m_rows->cell(row, 2), m_rows->cell(row, 4), m_rows->cell(row, 3));
}

void ReviewPanel::showGame(int row)
{
    const QString text = row > 0 ? gameText(row) : QString();
    std::optional<Play> play = row > 0 ? m_rows->play(row) : std::nullopt;
    // Drawn again only when it changed: a game added elsewhere in the table
    // leaves it as it is.
    if (row == m_shownRow && text == m_shownText && play == m_shownPlay && !m_which->text().isEmpty())
        return;
    m_shownRow = row;
    m_shownText = text;
    m_shownPlay = play;
    m_which->setText(row > 0 ? text : QStringLiteral("この範囲にはゲームがありません。"));
    const std::optional<Review::GameReview> review = play ? Review::reviewGame(*play) : std::nullopt;
    m_gameParts->setCurrentIndex(review ? 0 : 1);
    m_gameParts->setVisible(row > 0);
    if (review)
        showGameReview(*review);
}

void ReviewPanel::showGameReview(const Review::GameReview& r)
{
    QVector<double> seconds, missKeys, missValues;
    QStringList spoken, missSpoken;
    std::array<BoardView::Cell, BoardView::kCells> cells;
    double slowest = 0;
    m_findPlot->clearItems();
    for (int n = 1; n <= kBoardSize; ++n) {
        const double s = r.findSeconds[static_cast<size_t>(n - 1)];
        const int misses = r.missesOf[static_cast<size_t>(n - 1)];
        seconds << s;
        slowest = std::max(slowest, s);
        spoken << Review::findText(n, s);
        QString cellSpoken = Review::findText(n, s);
        if (misses > 0) {
            missKeys << n;
            missValues << s;
            missSpoken << QStringLiteral("%1 を探す間に %2 回").arg(n).arg(misses);
            cellSpoken += QStringLiteral("、ミス %1 回").arg(misses);
        }
        if (misses > 1) {
            auto* count = new QCPItemText(m_findPlot);
            count->position->setCoords(n, s);
            count->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
            count->setPadding(QMargins(0, 0, 0, 6));
            count->setText(QStringLiteral("%1").arg(misses));
            count->setColor(kMissColour);
            count->setFont(font());
        }
        const int button = r.buttonOf[static_cast<size_t>(n - 1)];
        if (button >= 0 && button < BoardView::kCells)
            cells[static_cast<size_t>(button)] = {QString::number(n), s, cellSpoken};
    }
    m_findBars->setData(numbers(), seconds, true);
    m_missMarks->setData(missKeys, missValues, true);
    m_findPlot->yAxis->setRange(0, std::max(slowest, 0.1) * 1.2);
    m_findPlot->setAccessibleDescription(
        QStringLiteral("%1。ミス: %2。")
            .arg(spoken.join(QStringLiteral("、")), missSpoken.isEmpty() ? QStringLiteral("なし") : missSpoken.join(QStringLiteral("、"))));
    replotIfShown(m_findPlot);
    m_gameBoard->setCells(cells);
    QStringList slow{QStringLiteral("遅かった数字:")};
    for (int n : r.slowest)
        slow << Review::findText(n, r.findSeconds[static_cast<size_t>(n - 1)]);
    m_slowest->setText(slow.join(u'\n'));
}

void ReviewPanel::showSummary()
{
    m_summaryStale = false;
    Review::SummaryBuilder builder;
    for (int row : m_rangeRows) {
        const std::optional<Play> play = m_rows->play(row);
        if (const auto r = play ? Review::reviewGame(*play) : std::nullopt)
            builder.add(*r);
    }
    const Review::Summary s = builder.summary();
    m_rangeParts->setCurrentIndex(s.games > 0 ? 0 : 1);
    m_rangeGames->setText(s.games > 0 ? QStringLiteral("押下記録のある %1 ゲームの平均").arg(s.games) : QString());
    m_rangeGames->setVisible(s.games > 0);
    if (s.games == 0)
        return;
    m_sentence->setText(s.sentence.isEmpty()
                            ? QStringLiteral("押下記録のあるゲームが %1 以上になると、盤のどこで時間がかかるかを示します。")
                                  .arg(Review::kSentenceGames)
                            : s.sentence);
    std::array<BoardView::Cell, BoardView::kCells> cells;
    for (size_t b = 0; b < cells.size(); ++b) {
        const double mean = s.perButton[b];
        cells[b] = {QStringLiteral("%1").arg(mean, 0, 'f', 2), mean,
                    QStringLiteral("%1行%2列: 平均 %3").arg(b / BoardView::kColumns + 1).arg(b % BoardView::kColumns + 1).arg(secondsText(mean))};
    }
    std::vector<BoardView::Cell> rows, columns;
    for (size_t i = 0; i < s.perRow.size(); ++i)
        rows.push_back({QStringLiteral("%1").arg(s.perRow[i], 0, 'f', 2), s.perRow[i],
                        QStringLiteral("%1行目の平均: %2").arg(i + 1).arg(secondsText(s.perRow[i]))});
    for (size_t i = 0; i < s.perColumn.size(); ++i)
        columns.push_back({QStringLiteral("%1").arg(s.perColumn[i], 0, 'f', 2), s.perColumn[i],
                           QStringLiteral("%1列目の平均: %2").arg(i + 1).arg(secondsText(s.perColumn[i]))});
    m_rangeBoard->setCells(cells, rows, columns);
    QStringList spoken;
    double slowest = 0;
    for (int n = 1; n <= kBoardSize; ++n) {
        spoken << Review::findText(n, s.perNumber[static_cast<size_t>(n - 1)]);
        slowest = std::max(slowest, s.perNumber[static_cast<size_t>(n - 1)]);
    }
    m_meanCurve->setData(numbers(), QVector<double>(s.perNumber.begin(), s.perNumber.end()), true);
    m_meanPlot->yAxis->setRange(0, std::max(slowest, 0.1) * 1.2);
    m_meanPlot->setAccessibleDescription(QStringLiteral("数字ごとの平均: %1。").arg(spoken.join(QStringLiteral("、"))));
    replotIfShown(m_meanPlot);
}
