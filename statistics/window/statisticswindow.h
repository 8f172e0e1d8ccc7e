// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "statistics.h"
#include "statisticsmodule.h"

#include <QDateTime>
#include <QSharedPointer>
#include <QWidget>

#include <array>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QDateEdit;
class QCPAxisRect;
class QCPAxisTicker;
class QCPBars;
class QCPGraph;
class QCustomPlot;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTimer;
class ReviewPanel;
namespace Export {
struct Chart;
}

// The player's figures and the chart of every game of one group, kept up to
// date with the history table. Built into the statistics module only.
class StatisticsWindow : public QWidget, public StatisticsView {
    Q_OBJECT
public:
    StatisticsWindow(const HistoryRows* rows, QWidget* mainWindow);
    ~StatisticsWindow() override;

    QWidget* widget() override { return this; }
    void historyChanged() override;

    // The row shown for the game nearest to a point of the chart, or empty.
    QString rowTextAt(const QPoint& plotPosition) const;
    // The table's row of the game nearest to a point of the chart, or 0.
    int rowAt(const QPoint& plotPosition) const;
    // Reviews the game of a table row, as a click on its point does.
    Q_INVOKABLE void chooseGame(int row);
    // Writes the chart as a PNG.
    bool saveImage(const QString& path);
    // The group and the figures, a line each: name, a tab, the value.
    QString figuresText() const;
    // The clock the window reads the date from: now, unless set to run
    // from another time.
    QDateTime now() const;
    Q_INVOKABLE void setClock(const QDateTime& clock);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The window's parts, made once, top to bottom.
    QHBoxLayout* makeChoices();
    QGridLayout* makeFigures();
    int figureColumnsFor(int width) const;
    void layOutFigures(int columns);
    QSize leastSize();
    void makeNotes();
    void connectChoices();
    void addShortcuts();
    void makeMidnight();
    void startOnNewestGame();
    void makeChart(const QFont& face);
    void makeMissStrip();
    void makeAxes(const QFont& face);
    void makeInteractions();
    void makeLegend(const QFont& face);
    void addGraphs();
    void addOtherViews();

    // What the chart shows along: the games, the days, or the spread of
    // the play times.
    enum class View { Games, Days, Spread };
    View view() const;

    Statistics::Group group() const;
    Statistics::Range range() const;
    void readRows();
    void readAllRows();
    void refresh();
    void applyRange(int from, int to);
    void showView(const std::optional<qint64>& currentOf12);
    void showDays();
    void showSpread(const std::optional<qint64>& currentOf12);
    void showStrip(bool shown);
    bool mayHaveBests(const Statistics::Figures& f, bool byDays) const;
    void showRangeChoice();
    void showReview();
    void saveImageAs();
    Export::Chart exportChart() const;
    void placeBeside(QWidget* mainWindow);
    void armMidnight();
    using RowCells = std::array<QString, 7>;
    RowCells rowCells(int row) const;
    static quint32 rowPrint(const RowCells& cells);

    const HistoryRows* m_rows;
    std::vector<Statistics::Game> m_games;
    std::vector<quint32> m_prints; // one a table row, to tell an added row from a changed table
    int m_unreadableCount = 0;
    std::vector<int> m_shownRows;  // the table's row of each game of the chart

    QComboBox* m_groupBox = nullptr;
    QComboBox* m_rangeBox = nullptr;
    QComboBox* m_viewBox = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QLabel* m_spanDash = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_saveCsv = nullptr;
    QList<std::pair<QLabel*, QLabel*>> m_figures;
    QGridLayout* m_figureGrid = nullptr;
    int m_figureColumns = 0; // pairs of a name and its value side by side
    QLabel* m_cover = nullptr;
    QLabel* m_newBest = nullptr;
    QLabel* m_unreadable = nullptr;
    QCustomPlot* m_plot = nullptr;
    QCPAxisRect* m_missRect = nullptr; // the strip of misses under the times
    QCPGraph* m_times = nullptr;
    QCPGraph* m_average = nullptr;
    QCPGraph* m_average100 = nullptr;
    QCPGraph* m_best = nullptr;
    QCPGraph* m_misses = nullptr;
    QCPGraph* m_outliers = nullptr; // the times beyond the axis, on its edge
    QCPGraph* m_dayBest = nullptr;
    QCPGraph* m_dayMean = nullptr;
    QCPBars* m_dayGames = nullptr;   // in the strip
    QCPBars* m_bins = nullptr;
    QCPGraph* m_newestMark = nullptr;  // vertical lines over the bins
    QCPGraph* m_averageMark = nullptr;
    QSharedPointer<QCPAxisTicker> m_gameTicker, m_stripGameTicker, m_dateTicker, m_timeTicker, m_secondsTicker,
        m_countTicker;
    std::pair<int, int> m_shownGames{1, 0}; // the range's first game and its last
    std::pair<double, double> m_reset{0.5, 1.5}; // the x range a double click shows again
    std::vector<double> m_seconds;  // of each game of the chart
    std::pair<double, double> m_span{0.5, 1.5}; // the range's games, by their numbers
    ReviewPanel* m_review = nullptr;
    int m_chosenRow = 0;   // the game reviewed, chosen on the chart; 0: the newest
    QPoint m_pressedAt;    // a click, not a drag, chooses a game
    QTimer* m_midnight = nullptr;
    qint64 m_clockOffset = 0; // of the window's clock from the system's, in ms
};
