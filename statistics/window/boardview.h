// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <array>
#include <vector>

class BoardCell;

// The board, 8 × 6 as the game shows it, each button filled by a time on one
// colour scale (fast light, slow dark) with its text on it, and optionally
// the means of each row and column along its right and bottom edges. Every
// cell is a child widget of its own, so that a screen reader reads it.
class BoardView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 8;
    static constexpr int kRows = 6;
    static constexpr int kCells = kColumns * kRows;

    // What one cell shows: its text, its time (NaN: none) and what a screen
    // reader says of it.
    struct Cell {
        QString text;
        double seconds = 0;
        QString spoken;
    };

    explicit BoardView(QWidget* parent = nullptr);

    // The buttons, row by row from the top left; the edges' cells, or none.
    void setCells(const std::array<Cell, kCells>& buttons, const std::vector<Cell>& rows = {},
                  const std::vector<Cell>& columns = {});
    // An empty board, its legend left out.
    void clearCells();

    // The colour of `seconds` on the scale of the cells shown now.
    QColor colourOf(double seconds) const;
    // The scale from 0 (the fastest) to 1 (the slowest): light yellow to
    // dark violet, the lightness falling all along, in either palette.
    static QColor scaleColour(double t);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layOutCells();
    void fill(BoardCell* cell, const Cell& from);
    QRect legendRect() const;

    std::array<BoardCell*, kCells> m_buttons{};
    std::array<BoardCell*, kRows> m_rowMeans{};
    std::array<BoardCell*, kColumns> m_columnMeans{};
    bool m_edges = false;
    double m_fastest = 0;
    double m_slowest = 0;
    bool m_empty = true;
};
