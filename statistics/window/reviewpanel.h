// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "review.h"
#include "statisticsmodule.h"

#include <QTabWidget>

#include <optional>
#include <vector>

class BoardView;
class QCPBars;
class QCPGraph;
class QCustomPlot;
class QLabel;
class QScrollArea;
class QStackedWidget;

// The chart and, beside it as pages of their own, where the time of a game
// went, from its presses: one game (the newest of the range that has them,
// or the one chosen on the chart) and the means over the range's games. The
// pages share the chart's room, so that the window's least size stays.
// Built into the statistics module only.
class ReviewPanel : public QTabWidget {
    Q_OBJECT
public:
    ReviewPanel(const HistoryRows* rows, QWidget* chart, QWidget* parent);

    // The table's rows of the range's games, oldest first, and the row the
    // player chose (0: none). Each page is brought up to date when shown.
    void showRange(std::vector<int> rangeRows, int chosenRow);
    void showThisGame();

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeGamePage();
    QWidget* makeRangePage();
    QCustomPlot* makePlot(const QString& name, const QString& xLabel);
    void colourPlots();
    void showPage();
    int gameToShow() const;
    void showGame(int row);
    void showGameReview(const Review::GameReview& r);
    void showSummary();
    QString gameText(int row) const;

    const HistoryRows* m_rows;
    std::vector<int> m_rangeRows;
    int m_shownRow = 0;
    std::optional<Play> m_shownPlay;
    QString m_shownText;
    int m_chosenRow = 0;
    bool m_gameStale = true;
    bool m_summaryStale = true;
    QScrollArea* m_gamePage = nullptr;
    QScrollArea* m_rangePage = nullptr;

    QLabel* m_which = nullptr;
    QStackedWidget* m_gameParts = nullptr; // or a line: no presses kept
    QCustomPlot* m_findPlot = nullptr;
    QCPBars* m_findBars = nullptr;
    QCPGraph* m_missMarks = nullptr;
    BoardView* m_gameBoard = nullptr;
    QLabel* m_slowest = nullptr;

    QLabel* m_rangeGames = nullptr;
    QLabel* m_sentence = nullptr;
    QStackedWidget* m_rangeParts = nullptr;
    QCustomPlot* m_meanPlot = nullptr;
    QCPGraph* m_meanCurve = nullptr;
    BoardView* m_rangeBoard = nullptr;
};
