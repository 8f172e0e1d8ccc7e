// SPDX-License-Identifier: GPL-3.0-or-later
#include "boardview.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Gaps between the cells, and before the edges' means.
constexpr int kGap = 1;
constexpr int kEdgeGap = 5;
constexpr int kLegendBar = 8;

// Light yellow to dark violet through green and blue: the grey of each step
// is darker than the one before, so that the order reads without colour too.
constexpr std::array<QRgb, 5> kScale{0xfde725, 0x5ec962, 0x21918c, 0x3b528b, 0x440154};

bool hasTime(double seconds)
{
    return std::isfinite(seconds);
}

} // namespace

// One cell: its fill, its text in black or white, whichever reads on it.
class BoardCell : public QWidget {
public:
    explicit BoardCell(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

    void show(const QString& text, const QColor& fill)
    {
        m_text = text;
        m_fill = fill;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QColor fill = m_fill.isValid() ? m_fill : palette().color(QPalette::Window);
        painter.fillRect(rect(), fill);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        const double grey = qGray(fill.rgb()) / 255.0;
        painter.setPen(m_fill.isValid() ? (grey > 0.5 ? Qt::black : Qt::white) : palette().color(QPalette::WindowText));
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QColor m_fill;
};

BoardView::BoardView(QWidget* parent) : QWidget(parent)
{
    for (int i = 0; i < kCells; ++i) {
        m_buttons[static_cast<size_t>(i)] = new BoardCell(this);
        m_buttons[static_cast<size_t>(i)]->setObjectName(QStringLiteral("button%1").arg(i));
    }
    for (int r = 0; r < kRows; ++r) {
        m_rowMeans[static_cast<size_t>(r)] = new BoardCell(this);
        m_rowMeans[static_cast<size_t>(r)]->setObjectName(QStringLiteral("rowMean%1").arg(r + 1));
    }
    for (int c = 0; c < kColumns; ++c) {
        m_columnMeans[static_cast<size_t>(c)] = new BoardCell(this);
        m_columnMeans[static_cast<size_t>(c)]->setObjectName(QStringLiteral("columnMean%1").arg(c + 1));
    }
    clearCells();
}

QColor BoardView::scaleColour(double t)
{
    const double at = std::clamp(t, 0.0, 1.0) * static_cast<double>(kScale.size() - 1);
    const auto step = std::min(static_cast<size_t>(at), kScale.size() - 2);
    const double f = at - static_cast<double>(step);
    const QColor a(kScale[step]), b(kScale[step + 1]);
    const auto mix = [f](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * f)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

QColor BoardView::colourOf(double seconds) const
{
    if (!hasTime(seconds))
        return {};
    const double span = m_slowest - m_fastest;
    return scaleColour(span > 0 ? (seconds - m_fastest) / span : 0.5);
}

void BoardView::fill(BoardCell* cell, const Cell& from)
{
    cell->show(from.text, colourOf(from.seconds));
    cell->setAccessibleName(from.spoken);
}

void BoardView::setCells(const std::array<Cell, kCells>& buttons, const std::vector<Cell>& rows,
                         const std::vector<Cell>& columns)
{
    m_empty = true;
    for (const Cell& c : buttons) {
        if (!hasTime(c.seconds))
            continue;
        m_fastest = m_empty ? c.seconds : std::min(m_fastest, c.seconds);
        m_slowest = m_empty ? c.seconds : std::max(m_slowest, c.seconds);
        m_empty = false;
    }
    for (int i = 0; i < kCells; ++i) {
        fill(m_buttons[static_cast<size_t>(i)], buttons[static_cast<size_t>(i)]);
        m_buttons[static_cast<size_t>(i)]->setAccessibleDescription(
            QStringLiteral("%1行%2列").arg(i / kColumns + 1).arg(i % kColumns + 1));
    }
    // The edges' means stand on the buttons' scale (they lie within it).
    const bool edges = rows.size() == static_cast<size_t>(kRows) && columns.size() == static_cast<size_t>(kColumns);
    for (int r = 0; r < kRows; ++r) {
        m_rowMeans[static_cast<size_t>(r)]->setVisible(edges);
        if (edges)
            fill(m_rowMeans[static_cast<size_t>(r)], rows[static_cast<size_t>(r)]);
    }
    for (int c = 0; c < kColumns; ++c) {
        m_columnMeans[static_cast<size_t>(c)]->setVisible(edges);
        if (edges)
            fill(m_columnMeans[static_cast<size_t>(c)], columns[static_cast<size_t>(c)]);
    }
    // The legend, for a screen reader.
    setAccessibleDescription(m_empty ? QString()
                                     : QStringLiteral("明るい黄色が速く（%1 秒）、濃い紫が遅い（%2 秒）")
                                           .arg(m_fastest, 0, 'f', 2)
                                           .arg(m_slowest, 0, 'f', 2));
    if (edges != m_edges) {
        m_edges = edges;
        layOutCells();
    }
    update();
}

void BoardView::clearCells()
{
    std::array<Cell, kCells> none;
    for (Cell& c : none)
        c.seconds = std::nan("");
    setCells(none);
}

QSize BoardView::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    const int cell = fm.horizontalAdvance(QStringLiteral("00.00")) + 10;
    const int columns = kColumns + (m_edges ? 1 : 0);
    const int rows = kRows + (m_edges ? 1 : 0);
    return QSize(columns * (cell + kGap) + kEdgeGap, rows * (fm.height() * 2 + kGap) + kEdgeGap)
        + QSize(0, legendRect().height() + 4);
}

QSize BoardView::minimumSizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    const int cell = fm.horizontalAdvance(QStringLiteral("00.00")) + 4;
    // Room for the edges always: the least size stays whatever is shown.
    return QSize((kColumns + 1) * (cell + kGap) + kEdgeGap,
                 (kRows + 1) * (fm.height() + 2 + kGap) + kEdgeGap + fm.height() + kLegendBar + 6);
}

QRect BoardView::legendRect() const
{
    const int h = fontMetrics().height() + kLegendBar + 2;
    return QRect(0, height() - h, width(), h);
}

void BoardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOutCells();
}

// Cells as large as the room allows, the legend under them.
void BoardView::layOutCells()
{
    const int columns = kColumns + (m_edges ? 1 : 0);
    const int rows = kRows + (m_edges ? 1 : 0);
    const int edge = m_edges ? kEdgeGap : 0;
    const int boardHeight = height() - legendRect().height() - 4;
    const int w = std::max(4, (width() - edge) / columns - kGap);
    const int h = std::max(4, (boardHeight - edge) / rows - kGap);
    const auto place = [&](QWidget* cell, int row, int column) {
        const int x = column * (w + kGap) + (column >= kColumns ? edge : 0);
        const int y = row * (h + kGap) + (row >= kRows ? edge : 0);
        cell->setGeometry(x, y, w, h);
    };
    for (int i = 0; i < kCells; ++i)
        place(m_buttons[static_cast<size_t>(i)], i / kColumns, i % kColumns);
    for (int r = 0; r < kRows; ++r)
        place(m_rowMeans[static_cast<size_t>(r)], r, kColumns);
    for (int c = 0; c < kColumns; ++c)
        place(m_columnMeans[static_cast<size_t>(c)], kRows, c);
}

// The legend: the scale from the fastest to the slowest, with their times.
void BoardView::paintEvent(QPaintEvent*)
{
    if (m_empty)
        return;
    QPainter painter(this);
    const QRect legend = legendRect();
    const int boardWidth = kColumns * (m_buttons[0]->width() + kGap) - kGap;
    const QRect bar(0, legend.top(), boardWidth, kLegendBar);
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    for (size_t i = 0; i < kScale.size(); ++i)
        gradient.setColorAt(static_cast<double>(i) / static_cast<double>(kScale.size() - 1), QColor(kScale[i]));
    painter.fillRect(bar, gradient);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect texts(0, bar.bottom() + 2, boardWidth, fontMetrics().height());
    const auto seconds = [](double s) { return QStringLiteral("%1 秒").arg(s, 0, 'f', 2); };
    painter.drawText(texts, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("速い %1").arg(seconds(m_fastest)));
    painter.drawText(texts, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("遅い %1").arg(seconds(m_slowest)));
}
