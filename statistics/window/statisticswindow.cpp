// SPDX-License-Identifier: GPL-3.0-or-later
#include "statisticswindow.h"

#include "days.h"
#include "export.h"
#include "reviewpanel.h"
#include "statisticsplacement.h"

#include <qcustomplot.h>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using Statistics::Group;

namespace {

// The face of the game window's controls (the program maps it to the
// platform's Japanese Gothic face before any window is made).
const QString kFace = QStringLiteral("ＭＳ Ｐゴシック");
constexpr int kPointSize = 9;
// Within this many pixels of a point, hovering shows its record.
constexpr int kHoverPixels = 6;
// Tall enough for a chart to read, the times over 180 px high; the least
// size is far smaller.
constexpr QSize kPreferredSize(700, 740);
// The figures' columns: two at the least, more as the window widens.
constexpr int kLeastFigureColumns = 2;
constexpr int kMostFigureColumns = 4;
// The longest a figure's value grows to: a best time with its date.
const QString kLongestValue = QStringLiteral("99:59:99（2026/12/31）");

// The table's columns the tooltip shows: 回, 日付, 時間, ミス, プレイ時間.
const char* const kRowHeaders[] = {"回", "日付", "時間", "ミス", "プレイ時間"};

// A point of the chart: a small disc, drawn once.
QPixmap dot(const QColor& colour, qreal pixelRatio)
{
    constexpr int kSize = 5;
    QPixmap pixmap(QSize(kSize, kSize) * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0, 0, kSize, kSize));
    return pixmap;
}

QVector<double> vectorOf(const std::vector<double>& v)
{
    return QVector<double>(v.begin(), v.end());
}

// A label's new text only when it differs: an equal text still asks the
// layout to measure the label again.
void setTextOf(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

// The times' axis spans the bulk of the games shown, from the 1st to the
// 99th percentile with a margin, so that a few very slow games do not squeeze
// the rest into a line; those beyond it are marked on its edge.
QCPRange bulkOf(std::vector<double> values)
{
    if (values.empty())
        return QCPRange(0, 60);
    // The nearest rank: under 100 games, the fastest and the slowest.
    const auto at = [&values](double share) {
        const auto rank = static_cast<std::ptrdiff_t>(std::ceil(share * static_cast<double>(values.size())));
        const auto n = std::max<std::ptrdiff_t>(rank - 1, 0);
        std::nth_element(values.begin(), values.begin() + n, values.end());
        return values[static_cast<size_t>(n)];
    };
    const double low = at(0.01);
    const double high = at(0.99);
    const double margin = std::max(1.0, (high - low) * 0.1);
    return QCPRange(std::max(0.0, low - margin), high + margin);
}

constexpr std::array<Statistics::Range::Kind, 5> kRangeKinds{
    Statistics::Range::Kind::All, Statistics::Range::Kind::Last1000, Statistics::Range::Kind::Last100,
    Statistics::Range::Kind::Today, Statistics::Range::Kind::Dates};

} // namespace

StatisticsWindow::StatisticsWindow(const HistoryRows* rows, QWidget* mainWindow)
    : QWidget(nullptr, Qt::Window)
    , m_rows(rows)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing the game window ends the program, this one open or not.
    setAttribute(Qt::WA_QuitOnClose, false);
    setObjectName(QStringLiteral("StatisticsWindow"));
    setWindowTitle(QStringLiteral("成績 - Quimbel"));
    if (mainWindow)
        setWindowIcon(mainWindow->windowIcon());
    QFont face(kFace);
    face.setPointSize(kPointSize);
    setFont(face);

    QHBoxLayout* choices = makeChoices();
    QGridLayout* grid = makeFigures();
    makeNotes();
    makeChart(face);
    m_review = new ReviewPanel(rows, m_plot, this);

    // No line of its own for the newest game's bests (beside the line of
    // unreadable rows): the window stays low enough to stand under the board.
    layOutFigures(kLeastFigureColumns);
    auto* notes = new QHBoxLayout;
    notes->addWidget(m_unreadable, 0, Qt::AlignTop);
    notes->addStretch();
    notes->addWidget(m_newBest, 0, Qt::AlignTop);
    m_newBest->setAlignment(Qt::AlignRight | Qt::AlignTop);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addLayout(grid);
    layout->addLayout(notes);
    layout->addWidget(m_review, 1);

    connectChoices();
    addShortcuts();
    makeMidnight();
    readAllRows();
    startOnNewestGame();
    refresh();
    // Nothing is cut at the least size: the figures' values are given room
    // for the longest they grow to.
    setMinimumSize(leastSize());
    placeBeside(mainWindow);
}

// The labels under the figures: what the range covers, the newest game's
// bests, the rows that could not be read.
void StatisticsWindow::makeNotes()
{
    m_cover = new QLabel(this);
    m_cover->setObjectName(QStringLiteral("cover"));
    m_newBest = new QLabel(this);
    m_newBest->setObjectName(QStringLiteral("newBest"));
    m_newBest->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_newBest->hide();
    m_unreadable = new QLabel(this);
    m_unreadable->setObjectName(QStringLiteral("unreadable"));
    m_unreadable->hide();
}

void StatisticsWindow::connectChoices()
{
    connect(m_groupBox, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(m_viewBox, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(m_rangeBox, &QComboBox::currentIndexChanged, this, [this] {
        showRangeChoice();
        refresh();
    });
    connect(m_from, &QDateEdit::dateChanged, this, [this] { refresh(); });
    connect(m_to, &QDateEdit::dateChanged, this, [this] { refresh(); });
    connect(m_save, &QPushButton::clicked, this, &StatisticsWindow::saveImageAs);
    connect(m_saveCsv, &QPushButton::clicked, this, [this] { Export::saveCsvAs(this, exportChart()); });
    m_plot->setMouseTracking(true);
    m_plot->installEventFilter(this);
}

void StatisticsWindow::addShortcuts()
{
    // Kept open beside the game, it closes from the keyboard too.
    auto* closeAction = new QAction(this);
    closeAction->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    closeAction->setShortcutContext(Qt::WindowShortcut);
    connect(closeAction, &QAction::triggered, this, &QWidget::close);
    addAction(closeAction);

    // Ctrl+C: the figures as text, for a note or a message.
    auto* copyAction = new QAction(this);
    copyAction->setShortcuts(QKeySequence::Copy);
    copyAction->setShortcutContext(Qt::WindowShortcut);
    connect(copyAction, &QAction::triggered, this, [this] { QGuiApplication::clipboard()->setText(figuresText()); });
    addAction(copyAction);
}

// Today's figures follow the date while the window is open.
void StatisticsWindow::makeMidnight()
{
    m_midnight = new QTimer(this);
    m_midnight->setObjectName(QStringLiteral("midnight"));
    m_midnight->setSingleShot(true);
    // A coarse timer may fire minutes early over a day.
    m_midnight->setTimerType(Qt::PreciseTimer);
    connect(m_midnight, &QTimer::timeout, this, [this] {
        refresh();
        armMidnight();
    });
    armMidnight();
}

// A span of dates starts as that of every game, and the window on the
// options the newest game was played with.
void StatisticsWindow::startOnNewestGame()
{
    const QDate today = now().date();
    QDate first, last;
    for (const Statistics::Game& g : m_games) {
        if (g.date.isValid()) {
            first = first.isValid() ? std::min(first, g.date) : g.date;
            last = last.isValid() ? std::max(last, g.date) : g.date;
        }
    }
    {
        const QSignalBlocker fromBlocker(m_from), toBlocker(m_to);
        m_from->setDate(first.isValid() ? first : today);
        m_to->setDate(last.isValid() ? last : today);
    }
    const Group newest = m_games.empty() ? Group::All : Statistics::groupOf(m_games.back().hint, m_games.back().erase);
    m_groupBox->setCurrentIndex(m_groupBox->findData(static_cast<int>(newest)));
}

// The group and range choices, and the button that saves the chart.
QHBoxLayout* StatisticsWindow::makeChoices()
{
    auto* choices = new QHBoxLayout;
    m_groupBox = new QComboBox(this);
    m_groupBox->setObjectName(QStringLiteral("group"));
    for (Group g : Statistics::kGroups)
        m_groupBox->addItem(Statistics::groupName(g), static_cast<int>(g));
    m_rangeBox = new QComboBox(this);
    m_rangeBox->setObjectName(QStringLiteral("range"));
    m_rangeBox->addItems({QStringLiteral("すべて"), QStringLiteral("最新 1,000 ゲーム"), QStringLiteral("最新 100 ゲーム"),
                          QStringLiteral("今日"), QStringLiteral("期間を指定")});
    m_from = new QDateEdit(this);
    m_from->setObjectName(QStringLiteral("from"));
    m_to = new QDateEdit(this);
    m_to->setObjectName(QStringLiteral("to"));
    for (QDateEdit* edit : {m_from, m_to}) {
        edit->setDisplayFormat(QStringLiteral("yyyy/M/d"));
        edit->setCalendarPopup(true);
        edit->hide();
    }
    m_from->setAccessibleName(QStringLiteral("期間の最初の日"));
    m_to->setAccessibleName(QStringLiteral("期間の最後の日"));
    m_spanDash = new QLabel(QStringLiteral("〜"), this);
    m_spanDash->hide();
    m_save = new QPushButton(QStringLiteral("画像を保存..."), this);
    m_save->setObjectName(QStringLiteral("save"));
    m_saveCsv = new QPushButton(QStringLiteral("CSV で保存..."), this);
    m_saveCsv->setObjectName(QStringLiteral("saveCsv"));
    auto* groupLabel = new QLabel(QStringLiteral("グループ(&G):"), this);
    groupLabel->setBuddy(m_groupBox);
    auto* rangeLabel = new QLabel(QStringLiteral("範囲(&R):"), this);
    rangeLabel->setBuddy(m_rangeBox);
    choices->addWidget(groupLabel);
    choices->addWidget(m_groupBox);
    choices->addSpacing(12);
    choices->addWidget(rangeLabel);
    choices->addWidget(m_rangeBox);
    choices->addWidget(m_from);
    choices->addWidget(m_spanDash);
    choices->addWidget(m_to);
    // What the chart shows, without a label of its own: the window stays
    // narrow enough to stand beside the game.
    m_viewBox = new QComboBox(this);
    m_viewBox->setObjectName(QStringLiteral("view"));
    m_viewBox->addItems({QStringLiteral("推移"), QStringLiteral("日ごと"), QStringLiteral("分布")});
    m_viewBox->setAccessibleName(QStringLiteral("グラフ"));
    m_viewBox->setToolTip(QStringLiteral("グラフ: ゲームごとの推移、日ごと、プレイ時間の分布"));
    choices->addWidget(m_viewBox);
    choices->addStretch();
    choices->addWidget(m_saveCsv);
    choices->addWidget(m_save);
    return choices;
}

// The figures, each a label and its value, laid out by layOutFigures().
QGridLayout* StatisticsWindow::makeFigures()
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    m_figureGrid = grid;
    const auto texts = Statistics::figureTexts({});
    for (int i = 0; i < texts.size(); ++i) {
        auto* label = new QLabel(texts[i].first, this);
        auto* value = new QLabel(this);
        value->setObjectName(QStringLiteral("figure%1").arg(i));
        // A screen reader reads the value (a label's text is its accessible
        // name, unless one is set) labelled by the figure's name.
        label->setBuddy(value);
        // The averages say how they are taken.
        if (texts[i].first.contains(QStringLiteral("回平均"))) {
            label->setToolTip(Statistics::trimmingText());
            value->setToolTip(Statistics::trimmingText());
        }
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(kLongestValue));
        m_figures.append(std::pair{label, value});
    }
    return grid;
}

// As many columns of figures as the width holds whole, so that a wide window
// gives the chart the lines the figures need no more.
int StatisticsWindow::figureColumnsFor(int width) const
{
    int name = 0, value = 0;
    for (const auto& [l, v] : m_figures) {
        name = std::max(name, l->sizeHint().width());
        value = std::max(value, std::max(v->minimumWidth(), v->sizeHint().width()));
    }
    const int spacing = m_figureGrid->horizontalSpacing();
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    const int room = width - margins.left() - margins.right() + spacing;
    // What the figures cover stands under the last column, within its pair.
    value = std::max(value, m_cover->sizeHint().width() - name - spacing);
    const int pair = name + value + 2 * spacing;
    return std::clamp(pair > 0 ? room / pair : kLeastFigureColumns, kLeastFigureColumns, kMostFigureColumns);
}

// The figures in `columns` columns, filled top to bottom, and what they cover
// under the last (no line of its own when that column is the shorter).
void StatisticsWindow::layOutFigures(int columns)
{
    if (columns == m_figureColumns)
        return;
    QGridLayout* grid = m_figureGrid;
    for (const auto& [label, value] : m_figures) {
        grid->removeWidget(label);
        grid->removeWidget(value);
    }
    grid->removeWidget(m_cover);
    for (int c = 0; c < 2 * std::max(columns, m_figureColumns); ++c)
        grid->setColumnStretch(c, c % 2 == 1 && c < 2 * columns ? 1 : 0);
    const int count = static_cast<int>(m_figures.size());
    const int rows = (count + columns - 1) / columns;
    for (int i = 0; i < count; ++i) {
        grid->addWidget(m_figures[i].first, i % rows, i / rows * 2);
        grid->addWidget(m_figures[i].second, i % rows, i / rows * 2 + 1);
    }
    const int lastColumn = count > 0 ? (count - 1) / rows : 0;
    const int coverRow = count > 0 ? (count - 1) % rows + 1 : 0;
    grid->addWidget(m_cover, coverRow, lastColumn * 2, 1, 2 * (columns - lastColumn));
    m_figureColumns = columns;
}

// The least size: that of the figures in their fewest columns, whatever the
// columns are now.
QSize StatisticsWindow::leastSize()
{
    const int columns = m_figureColumns;
    layOutFigures(kLeastFigureColumns);
    layout()->activate();
    const QSize least = minimumSizeHint();
    layOutFigures(columns);
    return least;
}

void StatisticsWindow::resizeEvent(QResizeEvent* event)
{
    layOutFigures(figureColumnsFor(width()));
    QWidget::resizeEvent(event);
}

// The chart: games along, the times above, the misses in a strip under them.
void StatisticsWindow::makeChart(const QFont& face)
{
    m_plot = new QCustomPlot(this);
    m_plot->setObjectName(QStringLiteral("chart"));
    m_plot->setFont(face);
    // Low enough for the window to fit under the board on a 1280 × 1024 screen.
    m_plot->setMinimumHeight(140);
    m_plot->setAccessibleName(QStringLiteral("グラフ"));
    makeMissStrip();
    makeAxes(face);
    addGraphs();
    addOtherViews();
    makeInteractions();
    makeLegend(face);
}

// The strip of misses under the times, its axis lined up under theirs and
// following their range.
void StatisticsWindow::makeMissStrip()
{
    m_missRect = new QCPAxisRect(m_plot, false);
    m_missRect->setObjectName(QStringLiteral("missStrip"));
    m_missRect->addAxes(QCPAxis::atBottom | QCPAxis::atLeft);
    m_plot->plotLayout()->addElement(1, 0, m_missRect);
    m_plot->plotLayout()->setRowStretchFactor(0, 3);
    m_plot->plotLayout()->setRowStretchFactor(1, 1);
    m_plot->plotLayout()->setRowSpacing(0);
    // The strip's axis lines up under the times'.
    auto* margins = new QCPMarginGroup(m_plot);
    m_plot->axisRect()->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    m_missRect->setMarginGroup(QCP::msLeft | QCP::msRight, margins);
    QCPAxis* missX = m_missRect->axis(QCPAxis::atBottom);
    connect(m_plot->xAxis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), missX,
            qOverload<const QCPRange&>(&QCPAxis::setRange));
    connect(missX, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), m_plot->xAxis,
            qOverload<const QCPRange&>(&QCPAxis::setRange));
}

// The axes' fonts, labels and tickers, one for each view.
void StatisticsWindow::makeAxes(const QFont& face)
{
    QCPAxis* missX = m_missRect->axis(QCPAxis::atBottom);
    QCPAxis* missY = m_missRect->axis(QCPAxis::atLeft);
    QFont axisFont = face;
    for (QCPAxis* axis : {m_plot->xAxis, m_plot->yAxis, m_plot->yAxis2, missX, missY}) {
        axis->setLabelFont(axisFont);
        axis->setTickLabelFont(axisFont);
    }
    // The games are numbered under the strip only.
    m_plot->xAxis->setTickLabels(false);
    missX->setLabel(QStringLiteral("ゲーム"));
    m_plot->yAxis->setLabel(QStringLiteral("プレイ時間（秒）"));
    missY->setLabel(QStringLiteral("ミス"));
    // Games and misses are whole numbers: ticks at 1, 2, 5, 10, 20...
    for (QCPAxis* axis : {m_plot->xAxis, missX, missY}) {
        QSharedPointer<QCPAxisTickerFixed> whole(new QCPAxisTickerFixed);
        whole->setTickStep(1.0);
        whole->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
        whole->setTickCount(axis == missY ? 2 : 8);
        axis->setTicker(whole);
    }
    m_gameTicker = m_plot->xAxis->ticker();
    m_stripGameTicker = missX->ticker();
    QSharedPointer<QCPAxisTickerDateTime> dates(new QCPAxisTickerDateTime);
    dates->setDateTimeFormat(QStringLiteral("yyyy/M/d"));
    dates->setTickCount(5);
    m_dateTicker = dates;
    m_timeTicker.reset(new QCPAxisTicker);
    m_secondsTicker = m_plot->yAxis->ticker();
    // The bins' counts are whole numbers too.
    QSharedPointer<QCPAxisTickerFixed> counts(new QCPAxisTickerFixed);
    counts->setTickStep(1.0);
    counts->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
    counts->setTickCount(5);
    m_countTicker = counts;
}

void StatisticsWindow::makeInteractions()
{
    // The wheel zooms into the games and a drag runs along them; a double
    // click goes back to the whole range.
    m_plot->setInteractions(QCP::iRangeZoom | QCP::iRangeDrag);
    for (QCPAxisRect* rect : {m_plot->axisRect(), m_missRect}) {
        rect->setRangeDrag(Qt::Horizontal);
        rect->setRangeZoom(Qt::Horizontal);
        rect->setRangeDragAxes(rect->axis(QCPAxis::atBottom), nullptr);
        rect->setRangeZoomAxes(rect->axis(QCPAxis::atBottom), nullptr);
    }
    connect(m_plot, &QCustomPlot::mouseDoubleClick, this, [this] {
        m_plot->xAxis->setRange(m_reset.first, m_reset.second);
        m_plot->replot(QCustomPlot::rpQueuedReplot);
    });
}

// The legend on a line of its own above the times, where it hides none of
// them.
void StatisticsWindow::makeLegend(const QFont& face)
{
    m_plot->legend->setVisible(true);
    m_plot->legend->setFont(face);
    m_plot->legend->setBorderPen(Qt::NoPen);
    m_plot->legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    // The entries' widths are rounded each: room for them to add up to a
    // few pixels more than the line's.
    m_plot->legend->setMargins(QMargins(2, 0, 5, 0));
    m_plot->plotLayout()->insertRow(0);
    m_plot->plotLayout()->addElement(0, 0, m_plot->legend);
    m_plot->plotLayout()->setRowStretchFactor(0, 0.001);
}

// A graph draws tens of thousands of games in a few milliseconds only when it
// may thin out what falls on one pixel: the misses are drawn as impulses as
// wide as a bar, the times as one small image each.
void StatisticsWindow::addGraphs()
{
    m_plot->setPlottingHint(QCP::phFastPolylines, true);
    m_misses = m_plot->addGraph(m_missRect->axis(QCPAxis::atBottom), m_missRect->axis(QCPAxis::atLeft));
    m_misses->setName(QStringLiteral("ミス"));
    m_misses->setLineStyle(QCPGraph::lsImpulse);
    m_misses->setAntialiased(false);
    m_times = m_plot->addGraph();
    m_times->setName(QStringLiteral("プレイ時間"));
    m_times->setLineStyle(QCPGraph::lsNone);
    m_times->setScatterStyle(QCPScatterStyle(dot(QColor(40, 90, 200), devicePixelRatioF())));
    // The running averages thread through tens of thousands of points: a
    // line a pixel wide is drawn in a fraction of a wider one's time.
    m_average = m_plot->addGraph();
    m_average->setName(QStringLiteral("12回平均"));
    m_average->setPen(QPen(QColor(240, 140, 0), 1));
    m_average100 = m_plot->addGraph();
    m_average100->setName(QStringLiteral("100回平均"));
    m_average100->setPen(QPen(QColor(130, 60, 170), 1));
    m_best = m_plot->addGraph();
    m_best->setName(QStringLiteral("ベスト"));
    m_best->setLineStyle(QCPGraph::lsStepLeft);
    m_best->setPen(QPen(QColor(20, 150, 60), 2));
    // Steps only, which smoothing would not change.
    m_best->setAntialiased(false);
    m_outliers = m_plot->addGraph();
    m_outliers->setName(QStringLiteral("軸の外"));
    m_outliers->setLineStyle(QCPGraph::lsNone);
    const QColor red(200, 40, 40);
    m_outliers->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDiamond, red, red, 6));
    // The bars' width follows the games a pixel shows: once the layout is
    // done, which a resize changes only then.
    connect(m_plot, &QCustomPlot::afterLayout, this, [this] {
        const double perGame = std::abs(m_plot->xAxis->coordToPixel(1) - m_plot->xAxis->coordToPixel(0));
        QPen pen(QColor(230, 120, 90, 130), std::clamp(perGame * 0.6, 1.0, 16.0));
        pen.setCapStyle(Qt::FlatCap);
        m_misses->setPen(pen);
    });
}

// The days' best and mean above, their games in the strip; the bins of the
// play times with the newest game and the average of 12 over them. Bars are
// as wide as a day or a bin in the axis' own units: they follow a resize.
void StatisticsWindow::addOtherViews()
{
    QCPAxisRect* strip = m_missRect;
    // In the legend only while their view is shown.
    m_plot->setAutoAddPlottableToLegend(false);
    m_dayBest = m_plot->addGraph();
    m_dayBest->setName(QStringLiteral("その日のベスト"));
    m_dayBest->setPen(QPen(QColor(20, 150, 60), 1.5));
    // A day between two without games is a point of its own.
    m_dayBest->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 4));
    m_dayMean = m_plot->addGraph();
    m_dayMean->setName(QStringLiteral("その日の平均"));
    m_dayMean->setPen(QPen(QColor(40, 90, 200), 1.5));
    m_dayMean->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 4));
    m_dayGames = new QCPBars(strip->axis(QCPAxis::atBottom), strip->axis(QCPAxis::atLeft));
    m_dayGames->setName(QStringLiteral("ゲーム数"));
    m_dayGames->setWidth(0.7 * 86400);
    m_dayGames->setPen(Qt::NoPen);
    m_dayGames->setBrush(QColor(90, 140, 200, 160));
    m_bins = new QCPBars(m_plot->xAxis, m_plot->yAxis);
    m_bins->setName(QStringLiteral("ゲーム数"));
    m_bins->setPen(QPen(QColor(40, 90, 200)));
    m_bins->setBrush(QColor(90, 140, 200, 120));
    m_newestMark = m_plot->addGraph();
    m_newestMark->setName(QStringLiteral("最新のゲーム"));
    m_newestMark->setPen(QPen(QColor(200, 40, 40), 2));
    m_averageMark = m_plot->addGraph();
    m_averageMark->setName(QStringLiteral("現在の12回平均"));
    m_averageMark->setPen(QPen(QColor(240, 140, 0), 2, Qt::DashLine));
    for (QCPAbstractPlottable* p : std::initializer_list<QCPAbstractPlottable*>{
             m_dayBest, m_dayMean, m_dayGames, m_bins, m_newestMark, m_averageMark})
        p->setVisible(false);
    m_plot->setAutoAddPlottableToLegend(true);
}

StatisticsWindow::View StatisticsWindow::view() const
{
    return static_cast<View>(std::clamp(m_viewBox->currentIndex(), 0, 2));
}

StatisticsWindow::~StatisticsWindow() = default;

Group StatisticsWindow::group() const
{
    return static_cast<Group>(m_groupBox->currentData().toInt());
}

Statistics::Range StatisticsWindow::range() const
{
    Statistics::Range r;
    r.kind = kRangeKinds[static_cast<size_t>(std::clamp(m_rangeBox->currentIndex(), 0, 4))];
    if (r.kind == Statistics::Range::Kind::Dates) {
        r.from = m_from->date();
        r.to = m_to->date();
    }
    return r;
}

// The two days of a span only while it is the range chosen.
void StatisticsWindow::showRangeChoice()
{
    const bool dates = range().kind == Statistics::Range::Kind::Dates;
    m_from->setVisible(dates);
    m_spanDash->setVisible(dates);
    m_to->setVisible(dates);
}

// A hash of the row's cells but its number, which the table changes when it
// drops its oldest row.
quint32 StatisticsWindow::rowPrint(const RowCells& cells)
{
    size_t seed = 0;
    for (size_t c = 0; c < cells.size(); ++c)
        seed = qHash(cells[c], seed) + c;
    return static_cast<quint32>(seed ^ (seed >> 32));
}

// Columns 1 to 7 of a row: each read once, as the table makes a cell's text
// when it is asked for it.
StatisticsWindow::RowCells StatisticsWindow::rowCells(int row) const
{
    RowCells cells;
    for (size_t c = 0; c < cells.size(); ++c)
        cells[c] = m_rows->cell(row, static_cast<int>(c) + 1);
    return cells;
}

void StatisticsWindow::readAllRows()
{
    m_games.clear();
    m_prints.clear();
    m_unreadableCount = 0;
    readRows();
}

// The table only ever grows at its end, drops its oldest rows or is laid out
// anew: find how many rows went from the front, then read the new ones.
void StatisticsWindow::readRows()
{
    const int count = m_rows->count();
    const int known = static_cast<int>(m_prints.size());
    int dropped = -1;
    if (known == 0) {
        dropped = 0;
    } else if (count > 0) {
        const quint32 first = rowPrint(rowCells(1));
        for (int s = 0; s < known && dropped < 0; ++s) {
            if (m_prints[static_cast<size_t>(s)] == first && known - s <= count
                && rowPrint(rowCells(known - s)) == m_prints.back())
                dropped = s;
        }
    }
    if (dropped < 0 && known > 0) {
        readAllRows();
        return;
    }
    if (dropped > 0) {
        m_prints.erase(m_prints.begin(), m_prints.begin() + dropped);
        const auto gone = std::find_if(m_games.begin(), m_games.end(),
                                       [dropped](const Statistics::Game& g) { return g.row > dropped; });
        m_unreadableCount -= dropped - static_cast<int>(gone - m_games.begin());
        m_games.erase(m_games.begin(), gone);
        for (Statistics::Game& g : m_games)
            g.row -= dropped;
    }
    for (int row = static_cast<int>(m_prints.size()) + 1; row <= count; ++row) {
        const RowCells cells = rowCells(row);
        m_prints.push_back(rowPrint(cells));
        // 日付, ミス, プレイ時間, 1正解当り, ヒント, 数字消し
        const auto game = Statistics::readGame(row, cells[0], cells[2], cells[3], cells[4], cells[5], cells[6]);
        if (game)
            m_games.push_back(*game);
        else
            ++m_unreadableCount;
    }
}

void StatisticsWindow::historyChanged()
{
    // A game just played is the one to review.
    m_chosenRow = 0;
    readRows();
    refresh();
}

void StatisticsWindow::refresh()
{
    const Group g = group();
    const QDate today = now().date();
    const Statistics::Range r = range();
    using Kind = Statistics::Range::Kind;
    // A range of the last games is the group's tail: no copy of the games.
    const bool byDays = r.kind == Kind::Today || r.kind == Kind::Dates;
    std::vector<Statistics::Game> inRange;
    if (byDays)
        inRange = Statistics::gamesIn(m_games, g, r, today);
    const Statistics::Figures f =
        byDays ? Statistics::figures(inRange, Group::All, today) : Statistics::figures(m_games, g, r, today);
    const auto texts = Statistics::figureTexts(f);
    for (int i = 0; i < texts.size() && i < m_figures.size(); ++i)
        setTextOf(m_figures[i].second, texts[i].second);
    setTextOf(m_cover, Statistics::coverText(f));
    if (m_figureColumns > kLeastFigureColumns)
        layOutFigures(figureColumnsFor(width()));
    // The bests of the group's newest game, over all of its games: they hold
    // until its next game.
    const QString newBest = mayHaveBests(f, byDays) ? Statistics::newBestTexts(m_games, g).join(u'\n') : QString();
    if (m_newBest->text() != newBest) {
        m_newBest->setText(newBest);
        m_newBest->setVisible(!newBest.isEmpty());
        // Room for the notice too, whole, at the least size (its line's
        // layout measured anew first).
        if (!minimumSize().isNull()) {
            setMinimumSize(leastSize());
        }
    }
    setTextOf(m_unreadable, Statistics::unreadableText(m_unreadableCount));
    if (m_unreadable->isHidden() != (m_unreadableCount == 0))
        m_unreadable->setVisible(m_unreadableCount > 0);

    const Statistics::Series s = Statistics::series(m_games, g);
    const QVector<double> x = vectorOf(s.x);
    m_seconds = s.seconds;
    m_times->setData(x, vectorOf(s.seconds), true);
    m_best->setData(x, vectorOf(s.bestSoFar), true);
    m_misses->setData(x, vectorOf(s.misses), true);
    m_average->setData(vectorOf(s.averageX), vectorOf(s.averageOf12), true);
    m_average100->setData(vectorOf(s.average100X), vectorOf(s.averageOf100), true);
    m_shownRows = s.rows;
    const int games = static_cast<int>(m_shownRows.size());
    const auto indexOf = [this](int row) {
        return static_cast<int>(std::lower_bound(m_shownRows.begin(), m_shownRows.end(), row) - m_shownRows.begin()) + 1;
    };
    if (byDays && !inRange.empty())
        applyRange(indexOf(inRange.front().row), indexOf(inRange.back().row));
    else if (byDays || games == 0)
        applyRange(games + 1, games + 1);
    else
        applyRange(std::max(1, games - (r.kind == Kind::Last1000 ? 1000 : r.kind == Kind::Last100 ? 100 : games) + 1),
                   games);
    showView(f.currentOf12);
    showReview();
    // A hidden chart is drawn when it is first shown, at its size then.
    if (m_plot->isVisible())
        m_plot->replot();
}

// Whether the group's newest game may have set a best. The averages of every
// game are taken once, for the figures: a game that set a best is the best of
// a range of the group's last games, and its averages the best averages.
// Only then are they taken again for the notice; a range of days may not
// hold the newest game.
bool StatisticsWindow::mayHaveBests(const Statistics::Figures& f, bool byDays) const
{
    if (byDays)
        return true;
    const auto newest = std::find_if(m_games.rbegin(), m_games.rend(),
                                     [g = group()](const Statistics::Game& game) { return Statistics::inGroup(game, g); });
    if (newest == m_games.rend())
        return false;
    const auto isBest = [](const std::optional<qint64>& current, const std::optional<qint64>& best) {
        return current && best && *current == *best;
    };
    return (f.best && *f.best == newest->time) || isBest(f.currentOf5, f.bestOf5) || isBest(f.currentOf12, f.bestOf12)
        || isBest(f.currentOf50, f.bestOf50) || isBest(f.currentOf100, f.bestOf100);
}

// The chart numbers the group's games; it shows those from the range's
// first, `from`, to its last, `to`, or none past the newest when the range
// holds none.
void StatisticsWindow::applyRange(int from, int to)
{
    const int games = static_cast<int>(m_shownRows.size());
    const bool empty = from > games;
    const QCPRange keys(from - 0.5, to + 0.5);
    m_span = {keys.lower, keys.upper};
    m_reset = m_span;
    m_shownGames = {from, to};
    m_plot->xAxis->setRange(keys);

    const auto shownFrom = m_seconds.begin() + std::clamp(from - 1, 0, games);
    const auto shownEnd = m_seconds.begin() + std::clamp(to, from - 1, games);
    const QCPRange times = bulkOf(std::vector<double>(shownFrom, shownEnd));
    m_plot->yAxis->setRange(times);
    // The games beyond it, on its edge.
    QVector<double> outX, outY;
    for (size_t i = 0; i < m_seconds.size(); ++i) {
        if (m_seconds[i] > times.upper || m_seconds[i] < times.lower) {
            outX.push_back(static_cast<double>(i + 1));
            outY.push_back(std::clamp(m_seconds[i], times.lower, times.upper));
        }
    }
    m_outliers->setData(outX, outY, true);
    bool found = false;
    const QCPRange misses = m_misses->getValueRange(found, QCP::sdBoth, keys);
    m_missRect->axis(QCPAxis::atLeft)->setRange(0, found ? std::max(2.0, misses.upper * 1.1) : 2.0);

    const QString shown = empty ? QStringLiteral("ゲームはありません")
                                          : QStringLiteral("%1 ゲームのうち %2 から %3 ゲーム目").arg(games).arg(from).arg(to);
    m_plot->setAccessibleDescription(
        QStringLiteral("%1 の各ゲームのプレイ時間（点、左の軸、秒）、12回平均（橙の線）、100回平均（紫の線）、ベストの推移（緑の段）、"
                       "ミス（下の帯の棒）のグラフ。%2。")
            .arg(m_groupBox->currentText(), shown));
}

// The graphs, the legend and the axes of the view chosen; the series of the
// days and the bins are made only while their view is shown.
void StatisticsWindow::showView(const std::optional<qint64>& currentOf12)
{
    const View v = view();
    const std::initializer_list<QCPAbstractPlottable*> games{m_misses, m_times, m_average, m_average100, m_best, m_outliers};
    const std::initializer_list<QCPAbstractPlottable*> days{m_dayBest, m_dayMean, m_dayGames};
    const std::initializer_list<QCPAbstractPlottable*> spread{m_bins, m_newestMark, m_averageMark};
    const auto& shown = v == View::Days ? days : v == View::Spread ? spread : games;
    if (!m_plot->legend->hasItemWithPlottable(*shown.begin())) {
        m_plot->legend->clearItems();
        // No empty cells left of the entries gone.
        m_plot->legend->simplify();
        for (const auto* list : {&games, &days, &spread}) {
            for (QCPAbstractPlottable* p : *list) {
                p->setVisible(list == &shown);
                if (list == &shown)
                    p->addToLegend();
            }
        }
    }
    if (v != View::Days) {
        m_dayBest->data()->clear();
        m_dayMean->data()->clear();
        m_dayGames->data()->clear();
    }
    if (v != View::Spread) {
        m_bins->data()->clear();
        m_newestMark->data()->clear();
        m_averageMark->data()->clear();
    }
    showStrip(v != View::Spread);
    QCPAxis* stripX = m_missRect->axis(QCPAxis::atBottom);
    m_plot->xAxis->setTickLabels(v == View::Spread);
    m_plot->xAxis->setLabel(v == View::Spread ? QStringLiteral("プレイ時間（秒）") : QString());
    m_plot->yAxis->setLabel(v == View::Spread ? QStringLiteral("ゲーム数") : QStringLiteral("プレイ時間（秒）"));
    stripX->setLabel(v == View::Days ? QStringLiteral("日付") : QStringLiteral("ゲーム"));
    m_missRect->axis(QCPAxis::atLeft)->setLabel(v == View::Days ? QStringLiteral("ゲーム数") : QStringLiteral("ミス"));
    m_plot->xAxis->setTicker(v == View::Days ? m_dateTicker : v == View::Spread ? m_timeTicker : m_gameTicker);
    stripX->setTicker(v == View::Days ? m_dateTicker : m_stripGameTicker);
    m_plot->yAxis->setTicker(v == View::Spread ? m_countTicker : m_secondsTicker);
    if (v == View::Days)
        showDays();
    else if (v == View::Spread)
        showSpread(currentOf12);
}

// The strip of misses or of each day's games: none under the bins.
void StatisticsWindow::showStrip(bool shown)
{
    if (shown == (m_missRect->layout() != nullptr))
        return;
    QCPLayoutGrid* grid = m_plot->plotLayout();
    if (shown) {
        grid->addElement(2, 0, m_missRect);
        grid->setRowStretchFactor(1, 3);
        grid->setRowStretchFactor(2, 1);
    } else {
        grid->take(m_missRect);
        grid->simplify();
    }
    m_missRect->setVisible(shown);
}

// The range's games by day: the best and the mean of each, a gap for a day
// without games, and how many were played in the strip.
void StatisticsWindow::showDays()
{
    std::vector<Statistics::Game> shown;
    int n = 0;
    const Group g = group();
    for (const Statistics::Game& game : m_games) {
        if (Statistics::inGroup(game, g) && ++n >= m_shownGames.first && n <= m_shownGames.second)
            shown.push_back(game);
    }
    const Statistics::DaySeries d = Statistics::daySeries(shown);
    QVector<double> keys, counts;
    std::vector<double> values;
    int most = 0;
    for (size_t i = 0; i < d.days.size(); ++i) {
        keys.push_back(QCPAxisTickerDateTime::dateTimeToKey(d.days[i]));
        counts.push_back(d.counts[i]);
        most = std::max(most, d.counts[i]);
        if (d.counts[i] > 0) {
            values.push_back(d.best[i]);
            values.push_back(d.mean[i]);
        }
    }
    m_dayBest->setData(keys, vectorOf(d.best), true);
    m_dayMean->setData(keys, vectorOf(d.mean), true);
    m_dayGames->setData(keys, counts, true);
    m_plot->yAxis->setRange(bulkOf(values));
    m_missRect->axis(QCPAxis::atLeft)->setRange(0, std::max(2.0, most * 1.1));
    constexpr double kHalfDay = 43200;
    const double today = QCPAxisTickerDateTime::dateTimeToKey(now().date());
    const QCPRange keysRange = keys.isEmpty() ? QCPRange(today - kHalfDay, today + kHalfDay)
                                              : QCPRange(keys.front() - kHalfDay, keys.back() + kHalfDay);
    m_reset = {keysRange.lower, keysRange.upper};
    m_plot->xAxis->setRange(keysRange);
    const QString shownDays = d.days.empty()
        ? QStringLiteral("ゲームはありません")
        : QStringLiteral("%1 から %2 までの %3 日、%4 ゲーム")
              .arg(d.days.front().toString(QStringLiteral("yyyy/M/d")), d.days.back().toString(QStringLiteral("yyyy/M/d")))
              .arg(d.days.size())
              .arg(shown.size());
    m_plot->setAccessibleDescription(
        QStringLiteral("%1 の日ごとのベスト（緑の線）と平均プレイ時間（青の線、左の軸、秒）、ゲーム数（下の帯の棒）のグラフ。"
                       "ゲームのない日は線が切れています。%2。")
            .arg(m_groupBox->currentText(), shownDays));
}

// The range's play times in bins, the newest game's and the current average
// of 12 as vertical lines over them.
void StatisticsWindow::showSpread(const std::optional<qint64>& currentOf12)
{
    const int games = static_cast<int>(m_seconds.size());
    const int first = std::clamp(m_shownGames.first - 1, 0, games);
    const std::vector<double> shown(m_seconds.begin() + first,
                                    m_seconds.begin() + std::clamp(m_shownGames.second, first, games));
    const Statistics::Histogram h = Statistics::histogram(shown);
    QVector<double> keys, counts;
    int most = 0;
    for (size_t i = 0; i < h.counts.size(); ++i) {
        keys.push_back(h.from + (static_cast<double>(i) + 0.5) * h.width);
        counts.push_back(h.counts[i]);
        most = std::max(most, h.counts[i]);
    }
    m_bins->setWidth(h.width);
    m_bins->setData(keys, counts, true);
    const double top = std::max(1, most) * 1.15;
    m_plot->yAxis->setRange(0, top);
    QCPRange keysRange = keys.isEmpty() ? QCPRange(0, 60)
                                        : QCPRange(h.from - h.width, h.from + (static_cast<double>(keys.size()) + 1) * h.width);
    const auto mark = [&](QCPGraph* graph, std::optional<double> at) {
        if (!at) {
            graph->data()->clear();
            return;
        }
        graph->setData({*at, *at}, {0, top}, true);
        keysRange.expand(QCPRange(*at - h.width, *at + h.width));
    };
    mark(m_newestMark, shown.empty() ? std::nullopt : std::optional<double>(shown.back()));
    mark(m_averageMark, currentOf12 ? std::optional<double>(*currentOf12 / 100.0) : std::nullopt);
    m_reset = {keysRange.lower, keysRange.upper};
    m_plot->xAxis->setRange(keysRange);
    const QString shownGames = shown.empty()
        ? QStringLiteral("ゲームはありません")
        : QStringLiteral("%1 ゲーム、%2 秒ごと").arg(shown.size()).arg(h.width);
    m_plot->setAccessibleDescription(
        QStringLiteral("%1 のプレイ時間の分布（棒、ゲーム数）、最新のゲーム（赤の縦線）と現在の12回平均（橙の破線）のグラフ。%2。")
            .arg(m_groupBox->currentText(), shownGames));
}

// The review of the range's games: those of the chart's range.
void StatisticsWindow::showReview()
{
    const int games = static_cast<int>(m_shownRows.size());
    const int first = std::clamp(m_shownGames.first - 1, 0, games);
    const int end = std::clamp(m_shownGames.second, first, games);
    m_review->showRange(std::vector<int>(m_shownRows.begin() + first, m_shownRows.begin() + end), m_chosenRow);
}

void StatisticsWindow::chooseGame(int row)
{
    m_chosenRow = row;
    showReview();
    m_review->showThisGame();
}

QString StatisticsWindow::figuresText() const
{
    QString text = QStringLiteral("グループ\t%1\n").arg(m_groupBox->currentText());
    for (const auto& [label, value] : m_figures)
        text += label->text() + u'\t' + value->text() + u'\n';
    return text;
}

QDateTime StatisticsWindow::now() const
{
    return QDateTime::currentDateTime().addMSecs(m_clockOffset);
}

void StatisticsWindow::setClock(const QDateTime& clock)
{
    m_clockOffset = QDateTime::currentDateTime().msecsTo(clock);
    refresh();
    armMidnight();
}

void StatisticsWindow::armMidnight()
{
    const QDateTime at = now();
    const QDateTime midnight(at.date().addDays(1), QTime(0, 0));
    // A moment past it, so that the date has turned when the figures are read.
    m_midnight->start(std::chrono::milliseconds(std::max<qint64>(at.msecsTo(midnight), 0) + 50));
}

int StatisticsWindow::rowAt(const QPoint& position) const
{
    const auto data = m_times->data();
    const int games = data->size();
    if (games == 0 || view() != View::Games)
        return 0;
    const double left = m_plot->xAxis->pixelToCoord(position.x() - kHoverPixels);
    const double right = m_plot->xAxis->pixelToCoord(position.x() + kHoverPixels);
    const int from = std::clamp(static_cast<int>(std::floor(std::min(left, right))) - 1, 0, games - 1);
    const int to = std::clamp(static_cast<int>(std::ceil(std::max(left, right))) - 1, 0, games - 1);
    int nearest = -1;
    double nearestDistance = kHoverPixels * kHoverPixels + 0.5;
    for (int i = from; i <= to; ++i) {
        const auto point = data->at(i);
        const double dx = m_plot->xAxis->coordToPixel(point->key) - position.x();
        const double dy = m_plot->yAxis->coordToPixel(point->value) - position.y();
        if (dx * dx + dy * dy < nearestDistance) {
            nearestDistance = dx * dx + dy * dy;
            nearest = i;
        }
    }
    if (nearest < 0 || nearest >= static_cast<int>(m_shownRows.size()))
        return 0;
    return m_shownRows[static_cast<size_t>(nearest)];
}

QString StatisticsWindow::rowTextAt(const QPoint& position) const
{
    const int row = rowAt(position);
    if (row == 0)
        return {};
    QStringList parts;
    for (int c = 0; c < 5; ++c)
        parts << QString::fromUtf8(kRowHeaders[c]) + u' ' + m_rows->cell(row, c);
    return parts.join(QStringLiteral("　"));
}

bool StatisticsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_plot && event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        const QString text = rowTextAt(move->position().toPoint());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(move->globalPosition().toPoint(), text, m_plot);
    }
    // A click on a point reviews its game; a drag along the games does not.
    if (watched == m_plot && event->type() == QEvent::MouseButtonPress)
        m_pressedAt = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (watched == m_plot && event->type() == QEvent::MouseButtonRelease) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const int row = (at - m_pressedAt).manhattanLength() <= kHoverPixels ? rowAt(at) : 0;
        if (row > 0)
            chooseGame(row);
    }
    return QWidget::eventFilter(watched, event);
}

bool StatisticsWindow::saveImage(const QString& path)
{
    return Export::saveImage(path, exportChart(), m_plot->toPixmap(m_plot->width(), m_plot->height()).toImage(), font())
        .isEmpty();
}

void StatisticsWindow::saveImageAs()
{
    Export::saveImageAs(this, exportChart(), m_plot->toPixmap(m_plot->width(), m_plot->height()).toImage(), font());
}

// The games of the range: the group's, from the first in the range to its last.
Export::Chart StatisticsWindow::exportChart() const
{
    Export::Chart chart;
    chart.rows = m_rows;
    for (const Statistics::Game& g : m_games) {
        if (Statistics::inGroup(g, group()))
            chart.games.push_back(g);
    }
    // The range's games, from its first to its last, however the chart is
    // zoomed or dragged.
    chart.first = std::max(0, static_cast<int>(std::ceil(m_span.first)) - 1);
    chart.end = std::max(chart.first, static_cast<int>(std::floor(m_span.second)));
    chart.group = m_groupBox->currentText();
    chart.range = m_rangeBox->currentText();
    chart.today = now().date();
    return chart;
}

// Beside the game window, where it hides none of the board, the clock, NEXT,
// CLEAR and START, as large as the room allows up to the preferred size.
void StatisticsWindow::placeBeside(QWidget* mainWindow)
{
    const QScreen* screen = mainWindow && mainWindow->screen() ? mainWindow->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        resize(kPreferredSize);
        return;
    }
    const QRect available = screen->availableGeometry();
    QRect game(available.topLeft(), QSize());
    QRect keep = game;
    // This window's frame is not known before it is shown: room for the
    // game window's, from the same window manager, or a usual one's.
    QSize frame(16, 40);
    if (mainWindow) {
        game = mainWindow->frameGeometry();
        frame = frame.expandedTo(game.size() - mainWindow->geometry().size());
        keep = QRect();
        for (const QWidget* part : mainWindow->findChildren<QWidget*>()) {
            static const QStringList kKept{QStringLiteral("lbl_s"), QStringLiteral("lbl_next"),
                                           QStringLiteral("lbl_nextchar"), QStringLiteral("cmdDel"),
                                           QStringLiteral("cmd_start")};
            if (part->objectName().startsWith(QLatin1String("Command1_")) || kKept.contains(part->objectName()))
                keep |= QRect(part->mapTo(mainWindow, QPoint(0, 0)) + mainWindow->geometry().topLeft(), part->size());
        }
        if (keep.isNull())
            keep = game;
    }
    const QSize least = minimumSize().expandedTo(QSize(1, 1));
    const QRect chosen = statisticsFrameRect(available, game, keep, kPreferredSize + frame, least + frame);
    resize(chosen.size() - frame);
    move(chosen.topLeft());
}

extern "C" Q_DECL_EXPORT StatisticsView* quimbel_make_statistics_view(const HistoryRows* rows, QWidget* mainWindow)
{
    return new StatisticsWindow(rows, mainWindow);
}

extern "C" Q_DECL_EXPORT int quimbel_statistics_version()
{
    return kStatisticsModuleInterface;
}
