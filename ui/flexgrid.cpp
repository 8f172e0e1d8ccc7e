// SPDX-License-Identifier: GPL-3.0-or-later
#include "flexgrid.h"

#include "twips.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

Qt::Alignment toQt(int alignment)
{
    switch (alignment) {
    case 0: return Qt::AlignLeft | Qt::AlignTop;
    case 1: return Qt::AlignLeft | Qt::AlignVCenter;
    case 2: return Qt::AlignLeft | Qt::AlignBottom;
    case 3: return Qt::AlignHCenter | Qt::AlignTop;
    case 4: return Qt::AlignCenter;
    case 5: return Qt::AlignHCenter | Qt::AlignBottom;
    case 6: return Qt::AlignRight | Qt::AlignTop;
    case 7: return Qt::AlignRight | Qt::AlignVCenter;
    case 8: return Qt::AlignRight | Qt::AlignBottom;
    default: return Qt::AlignLeft | Qt::AlignVCenter; // general
    }
}

constexpr quint8 kAlignGeneral = 9;

} // namespace

// The cells of one row live in one string, with the end of each cell, which
// keeps a history of tens of thousands of rows small.
struct GridRow {
    QString text;
    std::array<quint32, FlexGrid::kCols> end{};
    std::array<quint8, FlexGrid::kCols> align{kAlignGeneral, kAlignGeneral, kAlignGeneral, kAlignGeneral,
                                              kAlignGeneral, kAlignGeneral, kAlignGeneral, kAlignGeneral};

    QStringView cell(int c) const
    {
        const quint32 begin = c == 0 ? 0 : end[static_cast<size_t>(c - 1)];
        return QStringView(text).mid(begin, end[static_cast<size_t>(c)] - begin);
    }

    void setCell(int c, QStringView value)
    {
        const quint32 begin = c == 0 ? 0 : end[static_cast<size_t>(c - 1)];
        const quint32 length = end[static_cast<size_t>(c)] - begin;
        text.replace(begin, length, value.toString());
        const qint64 delta = static_cast<qint64>(value.size()) - length;
        for (int k = c; k < FlexGrid::kCols; ++k)
            end[static_cast<size_t>(k)] = static_cast<quint32>(end[static_cast<size_t>(k)] + delta);
    }
};

class FlexGridModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Row 0 is the header; rows[0] is grid row 1.
    GridRow header;
    std::vector<GridRow> rows;

    GridRow& at(int row) { return row == 0 ? header : rows[static_cast<size_t>(row - 1)]; }
    const GridRow& at(int row) const { return row == 0 ? header : rows[static_cast<size_t>(row - 1)]; }

    // The rows the view has been told of; data() never reads beyond the store.
    int viewRows = 0;

    void publish()
    {
        beginResetModel();
        viewRows = static_cast<int>(rows.size());
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : viewRows; }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : FlexGrid::kCols;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= static_cast<int>(rows.size()))
            return {};
        const GridRow& row = rows[static_cast<size_t>(index.row())];
        if (role == Qt::DisplayRole)
            return row.cell(index.column()).toString();
        if (role == Qt::TextAlignmentRole)
            return static_cast<int>(toQt(row.align[static_cast<size_t>(index.column())]));
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= FlexGrid::kCols)
            return {};
        if (role == Qt::DisplayRole)
            return header.cell(section).toString();
        if (role == Qt::TextAlignmentRole)
            return static_cast<int>(toQt(header.align[static_cast<size_t>(section)]));
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
};

FlexGrid::FlexGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new FlexGridModel(this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setRows(2);

    // Clicks and keys move the grid's current cell, as they would on the control.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (m_syncingCurrent || !current.isValid())
            return;
        m_row = current.row() + 1;
        m_col = current.column();
    });
}

FlexGrid::~FlexGrid() = default;

int FlexGrid::Rows() const
{
    return static_cast<int>(m_model->rows.size()) + 1;
}

void FlexGrid::setRows(int rows)
{
    m_model->rows.resize(static_cast<size_t>(std::max(rows, 1) - 1));
    m_row = std::min(m_row, Rows() - 1);
    scheduleRefresh();
}

void FlexGrid::setRow(int row)
{
    m_row = std::clamp(row, 0, Rows() - 1);
    scheduleRefresh();
}

void FlexGrid::setCol(int col)
{
    m_col = std::clamp(col, 0, kCols - 1);
    scheduleRefresh();
}

void FlexGrid::setText(const QString& text)
{
    m_model->at(m_row).setCell(m_col, text);
    scheduleRefresh();
}

void FlexGrid::setCellAlignment(int alignment)
{
    m_model->at(m_row).align[static_cast<size_t>(m_col)] = static_cast<quint8>(std::clamp(alignment, 0, 9));
    scheduleRefresh();
}

int FlexGrid::CellAlignment(int row, int col) const
{
    if (row < 0 || row >= Rows() || col < 0 || col >= kCols)
        return kAlignGeneral;
    return m_model->at(row).align[static_cast<size_t>(col)];
}

void FlexGrid::setColWidth(int col, int twips)
{
    if (col < 0 || col >= kCols)
        return;
    m_colWidthTwips[static_cast<size_t>(col)] = twips;
    horizontalHeader()->resizeSection(col, Twips::toPixels(twips));
}

QString FlexGrid::TextMatrix(int row, int col) const
{
    if (row < 0 || row >= Rows() || col < 0 || col >= kCols)
        return {};
    return m_model->at(row).cell(col).toString();
}

void FlexGrid::AddItem(const QString& item)
{
    GridRow row;
    const QStringView text(item);
    qsizetype from = 0;
    for (int c = 0; c < kCols; ++c) {
        const qsizetype tab = c + 1 < kCols ? text.indexOf(u'\t', from) : -1;
        const QStringView cell = tab < 0 ? text.mid(from) : text.mid(from, tab - from);
        row.setCell(c, cell);
        if (tab < 0) {
            from = text.size();
        } else {
            from = tab + 1;
        }
    }
    m_model->rows.push_back(std::move(row));
    scheduleRefresh();
}

void FlexGrid::removeFirstRows(int count)
{
    const auto n = static_cast<std::ptrdiff_t>(std::clamp(count, 0, Rows() - 1));
    m_model->rows.erase(m_model->rows.begin(), m_model->rows.begin() + n);
    m_row = std::min(m_row, Rows() - 1);
    scheduleRefresh();
}

void FlexGrid::setRowHeightMin(float points)
{
    const int minPixels = static_cast<int>(std::ceil(points * logicalDpiY() / 72.0));
    const int textPixels = QFontMetrics(font()).height() + 4;
    // Setting it walks every row, and the load sets it once per record.
    const int height = std::max(minPixels, textPixels);
    if (verticalHeader()->defaultSectionSize() != height)
        verticalHeader()->setDefaultSectionSize(height);
}

void FlexGrid::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QTimer::singleShot(0, this, &FlexGrid::refreshView);
}

void FlexGrid::refreshView()
{
    m_refreshPending = false;
    m_syncingCurrent = true;
    m_model->publish();
    if (m_row >= 1) {
        const QModelIndex current = m_model->index(m_row - 1, m_col);
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
        scrollTo(current);
    }
    m_syncingCurrent = false;
}
