// SPDX-License-Identifier: GPL-3.0-or-later
#include "flexgrid.h"

#include "twips.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <vector>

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
    default: return Qt::AlignLeft | Qt::AlignVCenter; // general (kAlignGeneral)
    }
}

// Ends a cell inside a stored row; UTF-8 never holds this byte.
constexpr char kCellEnd = '\xff';

// Writes `text` as UTF-8 at `out`, which has room for three bytes a UTF-16
// unit, and returns the end; a lone surrogate becomes U+FFFD. Tabs become
// cell ends while `tabsToSplit` lasts (AddItem's row text).
char* toUtf8(char* out, QStringView text, int* tabsToSplit = nullptr)
{
    const qsizetype n = text.size();
    const char16_t* s = text.utf16();
    qsizetype i = 0;
    if (!tabsToSplit) {
        // A cell's text is mostly ASCII: copied as it is, up to the first other character.
        while (i < n && s[i] < 0x80)
            *out++ = static_cast<char>(s[i++]);
    }
    for (; i < n; ++i) {
        const char32_t c = s[i];
        if (c < 0x80) {
            const bool split = c == u'\t' && tabsToSplit && *tabsToSplit > 0;
            if (split)
                --*tabsToSplit;
            *out++ = split ? kCellEnd : static_cast<char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<char>(0xc0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3f));
        } else if (c >= 0xd800 && c < 0xdc00 && i + 1 < n && s[i + 1] >= 0xdc00 && s[i + 1] < 0xe000) {
            const char32_t u = 0x10000 + ((c - 0xd800) << 10) + (s[i + 1] - 0xdc00);
            ++i;
            *out++ = static_cast<char>(0xf0 | (u >> 18));
            *out++ = static_cast<char>(0x80 | ((u >> 12) & 0x3f));
            *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3f));
            *out++ = static_cast<char>(0x80 | (u & 0x3f));
        } else {
            const char32_t u = c >= 0xd800 && c < 0xe000 ? char32_t(0xfffd) : c;
            *out++ = static_cast<char>(0xe0 | (u >> 12));
            *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3f));
            *out++ = static_cast<char>(0x80 | (u & 0x3f));
        }
    }
    return out;
}

} // namespace

// The record rows: each row's cells in UTF-8, one after another and ended by
// kCellEnd (the last cell has no end mark), in one buffer; a row of empty
// cells takes no bytes. A row just added at the end and written in column
// order (as the load writes each record) goes to the end of the buffer as it
// comes, through the grid's InOrderRow; any other row being written to keeps
// the texts it is given until another row is addressed, and is packed then.
class RowStore {
public:
    explicit RowStore(FlexGrid::InOrderRow& inOrder)
        : m_inOrder(inOrder)
    {
        static_assert(FlexGrid::kCellEnd == kCellEnd);
    }

    int count() const { return static_cast<int>(m_rows.size()); }

    void resize(int count)
    {
        closeInOrder();
        m_cursor = {};
        if (m_open.row >= count)
            closeOpenRow();
        if (count == 0) {
            // Nothing left: give the memory back.
            std::vector<Row>().swap(m_rows);
            m_bytes.reset();
            m_size = m_capacity = m_garbage = 0;
            return;
        }
        if (static_cast<size_t>(count) == m_rows.size() + 1) {
            // The load adds its rows one by one, and fills each in order.
            m_rows.emplace_back();
            openInOrder();
            return;
        }
        for (size_t i = static_cast<size_t>(count); i < m_rows.size(); ++i)
            m_garbage += m_rows[i].size;
        m_rows.resize(static_cast<size_t>(count));
        compactIfWasteful();
    }

    // Ends the in-order row and adds the next one in order after it.
    void appendInOrderRow()
    {
        closeInOrder();
        m_rows.emplace_back();
        openInOrder();
    }

    void removeFirst(int count)
    {
        commit();
        m_cursor = {};
        for (size_t i = 0; i < static_cast<size_t>(count); ++i)
            m_garbage += m_rows[i].size;
        m_rows.erase(m_rows.begin(), m_rows.begin() + count);
        compactIfWasteful();
    }

    // Appends a row whose cells are `text` split at its first kCols - 1 tabs.
    void append(QStringView text)
    {
        commit();
        int tabs = FlexGrid::kCols - 1;
        char* begin = roomFor(static_cast<size_t>(text.size()) * 3);
        const char* end = toUtf8(begin, text, &tabs);
        Row row;
        row.begin = static_cast<quint32>(m_size);
        row.size = static_cast<quint32>(end - begin);
        m_size += row.size;
        m_rows.push_back(row);
    }

    QString text(int row, int col) const
    {
        if (row == m_open.row && (m_open.written >> col & 1))
            return QString::fromUtf8(openCell(col));
        // The save and the view read a row's cells from left to right: go on
        // from the cell read last rather than from the row's start.
        const Row stored = rowAt(row);
        if (stored.size == 0)
            return {};
        const bool onward = m_cursor.row == row && m_cursor.col <= col;
        int c = onward ? m_cursor.col : 0;
        const char* p = m_bytes.get() + stored.begin + (onward ? m_cursor.at : 0);
        const char* const end = m_bytes.get() + stored.begin + stored.size;
        for (; c < col; ++p) {
            if (p == end)
                return {};
            c += *p == kCellEnd;
        }
        m_cursor = {row, col, static_cast<quint32>(p - (m_bytes.get() + stored.begin))};
        const char* cellEnd = p;
        while (cellEnd != end && *cellEnd != kCellEnd)
            ++cellEnd;
        return QString::fromUtf8(QByteArrayView(p, cellEnd - p));
    }

    void setText(int row, int col, QStringView text)
    {
        closeInOrder();
        // A cell written over and over again keeps every text it was given
        // until the row is packed.
        if (row != m_open.row || m_scratchSize > 64 * 1024) {
            commit();
            m_open.row = row;
        }
        // Each text goes in after a cell end, so that a row filled cell by
        // cell from column 0 on (as the load fills it) is already packed.
        m_open.inOrder = m_open.inOrder && m_open.written == (1u << col) - 1;
        const size_t needed = m_scratchSize + 1 + static_cast<size_t>(text.size()) * 3;
        if (needed > m_scratchCapacity) {
            m_scratchCapacity = std::max({needed, m_scratchCapacity * 2, size_t(256)});
            auto grown = std::make_unique_for_overwrite<char[]>(m_scratchCapacity);
            if (m_scratchSize > 0)
                std::memcpy(grown.get(), m_scratch.get(), m_scratchSize);
            m_scratch = std::move(grown);
        }
        m_scratch[m_scratchSize++] = kCellEnd;
        char* const begin = m_scratch.get() + m_scratchSize;
        const char* const end = toUtf8(begin, text);
        m_open.cells[static_cast<size_t>(col)] = {static_cast<quint32>(m_scratchSize), static_cast<quint32>(end - begin)};
        m_scratchSize += static_cast<size_t>(end - begin);
        m_open.written |= 1u << col;
    }

    // The in-order row's next cell, whatever its text: the grid itself
    // appends ASCII that fits the room.
    void appendInOrder(int col, QStringView text)
    {
        const size_t used = inOrderSize();
        char* out = roomFor(used + 1 + static_cast<size_t>(text.size()) * 3 + kInOrderRoom) + used;
        if (col > 0)
            *out++ = kCellEnd;
        m_inOrder.at = toUtf8(out, text);
        ++m_inOrder.nextCell;
    }

    // Packs the row being written to into the buffer.
    void commit()
    {
        closeInOrder();
        if (m_open.row < 0)
            return;
        m_cursor = {};
        Row& row = m_rows[static_cast<size_t>(m_open.row)];
        if (m_open.inOrder && m_open.written == kAllColumns && row.size == 0) {
            const size_t size = m_scratchSize - 1;
            std::memcpy(roomFor(size), m_scratch.get() + 1, size);
            row.begin = static_cast<quint32>(m_size);
            row.size = static_cast<quint32>(size == FlexGrid::kCols - 1 ? 0 : size);
            m_size += row.size;
            closeOpenRow();
            return;
        }
        size_t bound = FlexGrid::kCols;
        for (int c = 0; c < FlexGrid::kCols; ++c)
            bound += static_cast<size_t>(((m_open.written >> c & 1) ? openCell(c) : stored(row, c)).size());
        char* const begin = roomFor(bound); // before the old row is read: it may move
        char* out = begin;
        for (int c = 0; c < FlexGrid::kCols; ++c) {
            if (c > 0)
                *out++ = kCellEnd;
            const QByteArrayView cell = (m_open.written >> c & 1) ? openCell(c) : stored(row, c);
            if (!cell.isEmpty()) {
                std::memcpy(out, cell.data(), static_cast<size_t>(cell.size()));
                out += cell.size();
            }
        }
        size_t size = static_cast<size_t>(out - begin);
        if (size == FlexGrid::kCols - 1)
            size = 0; // every cell empty
        if (size <= row.size) {
            // It fits where the row was (a renumbered row does).
            if (size > 0)
                std::memmove(m_bytes.get() + row.begin, begin, size);
            m_garbage += row.size - size;
        } else {
            m_garbage += row.size;
            row.begin = static_cast<quint32>(m_size);
            m_size += size;
        }
        row.size = static_cast<quint32>(size);
        closeOpenRow();
        compactIfWasteful();
    }

private:
    struct Row {
        quint32 begin = 0;
        quint32 size = 0; // 0: every cell empty
    };

    // The cells written to the open row, in UTF-8 in m_scratch.
    struct Open {
        int row = -1;
        quint32 written = 0; // one bit a column
        bool inOrder = true; // every cell written so far in column order, once
        struct Cell {
            quint32 at = 0;
            quint32 size = 0;
        };
        std::array<Cell, FlexGrid::kCols> cells;
    };

    static constexpr quint32 kAllColumns = (1u << FlexGrid::kCols) - 1;
    // What the in-order row may take without a check: every cell a short
    // text, in UTF-8 after its cell end.
    static constexpr size_t kInOrderRoom = FlexGrid::kCols * (1 + FlexGrid::kInOrderBytes);

    void openInOrder()
    {
        char* const at = roomFor(kInOrderRoom);
        m_inOrder = {count(), count() * FlexGrid::kCols, at};
    }

    // What the in-order row was given so far becomes its stored row.
    void closeInOrder()
    {
        if (m_inOrder.row < 0)
            return;
        Row& row = m_rows[static_cast<size_t>(m_inOrder.row - 1)];
        const size_t size = inOrderSize();
        const int written = m_inOrder.nextCell - m_inOrder.row * FlexGrid::kCols;
        const bool allEmpty = size == static_cast<size_t>(std::max(written - 1, 0)); // cell ends alone
        row.begin = static_cast<quint32>(m_size);
        row.size = allEmpty ? 0 : static_cast<quint32>(size);
        m_size += row.size;
        m_inOrder = {};
    }

    // The in-order row's bytes start at m_size.
    size_t inOrderSize() const { return static_cast<size_t>(m_inOrder.at - (m_bytes.get() + m_size)); }

    Row rowAt(int row) const
    {
        if (row == m_inOrder.row - 1)
            return {static_cast<quint32>(m_size), static_cast<quint32>(inOrderSize())};
        return m_rows[static_cast<size_t>(row)];
    }

    void closeOpenRow()
    {
        // The cells' places are read only where `written` says.
        m_open.row = -1;
        m_open.written = 0;
        m_open.inOrder = true;
        m_scratchSize = 0;
    }

    QByteArrayView openCell(int col) const
    {
        const Open::Cell cell = m_open.cells[static_cast<size_t>(col)];
        return QByteArrayView(m_scratch.get() + cell.at, cell.size);
    }

    QByteArrayView stored(const Row& row, int col) const
    {
        if (row.size == 0)
            return {};
        // Rows are short: a plain walk beats a call a cell.
        const char* p = m_bytes.get() + row.begin;
        const char* const end = p + row.size;
        for (int c = 0; c < col; ++p) {
            if (p == end)
                return {};
            c += *p == kCellEnd;
        }
        const char* cellEnd = p;
        while (cellEnd != end && *cellEnd != kCellEnd)
            ++cellEnd;
        return QByteArrayView(p, cellEnd - p);
    }

    // Room for `more` bytes at the end, growing the buffer geometrically;
    // returns where they go.
    char* roomFor(size_t more)
    {
        const size_t needed = m_size + more;
        if (needed > m_capacity) {
            const size_t capacity = std::max({needed, m_capacity * 2, size_t(4096)});
            // realloc: a large buffer grows by remapping its pages, neither
            // copied nor touched again.
            char* const grown = static_cast<char*>(std::realloc(m_bytes.get(), capacity));
            if (!grown)
                throw std::bad_alloc();
            (void)m_bytes.release();
            m_bytes.reset(grown);
            m_capacity = capacity;
        }
        return m_bytes.get() + m_size;
    }

    // Rewritten and dropped rows leave their old bytes behind: once they are
    // most of the buffer, pack the live rows again.
    void compactIfWasteful()
    {
        if (m_garbage < 64 * 1024 || m_garbage * 2 < m_size)
            return;
        const size_t live = m_size - m_garbage;
        Bytes packed(static_cast<char*>(std::malloc(std::max(live, size_t(1)))));
        if (!packed)
            throw std::bad_alloc();
        size_t at = 0;
        for (Row& row : m_rows) {
            if (row.size > 0)
                std::memcpy(packed.get() + at, m_bytes.get() + row.begin, row.size);
            row.begin = static_cast<quint32>(at);
            at += row.size;
        }
        m_bytes = std::move(packed);
        m_size = m_capacity = live;
        m_garbage = 0;
    }

    // Where the last cell read starts, for text().
    struct Cursor {
        int row = -1;
        int col = 0;
        quint32 at = 0;
    };

    struct Free {
        void operator()(char* p) const { std::free(p); }
    };
    using Bytes = std::unique_ptr<char, Free>;

    FlexGrid::InOrderRow& m_inOrder;
    std::vector<Row> m_rows; // m_rows[0] is grid row 1
    mutable Cursor m_cursor;
    Bytes m_bytes;
    size_t m_size = 0;     // bytes used, live or not
    size_t m_capacity = 0;
    size_t m_garbage = 0;  // bytes no row uses any more
    Open m_open;
    std::unique_ptr<char[]> m_scratch;
    size_t m_scratchSize = 0;
    size_t m_scratchCapacity = 0;
};

class FlexGridModel : public QAbstractTableModel {
public:
    explicit FlexGridModel(FlexGrid* grid)
        : QAbstractTableModel(grid)
        , grid(grid)
        , rows(grid->m_inOrder)
    {
        headerAlign.fill(FlexGrid::kAlignGeneral);
    }

    const FlexGrid* grid;
    std::array<QString, FlexGrid::kCols> headerText;
    std::array<quint8, FlexGrid::kCols> headerAlign;
    RowStore rows; // grid row r is rows' row r - 1
    // By column, the record rows (grid rows) whose alignment is not the one
    // their column's AlignRun gives them.
    std::array<std::map<int, quint8>, FlexGrid::kCols> alignExceptions;

    // The rows the view has been told of; data() never reads beyond the store.
    int viewRows = 0;

    void publish()
    {
        beginResetModel();
        viewRows = rows.count();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : viewRows; }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : FlexGrid::kCols;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rows.count())
            return {};
        if (role == Qt::DisplayRole)
            return rows.text(index.row(), index.column());
        if (role == Qt::TextAlignmentRole)
            return static_cast<int>(toQt(grid->CellAlignment(index.row() + 1, index.column())));
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= FlexGrid::kCols)
            return {};
        if (role == Qt::DisplayRole)
            return headerText[static_cast<size_t>(section)];
        if (role == Qt::TextAlignmentRole)
            return static_cast<int>(toQt(headerAlign[static_cast<size_t>(section)]));
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
};

namespace {

// The control's look: the current cell keeps its colours and gets a dotted
// frame, whatever has the focus; a selection fills its cells only when it
// holds more than one, and never the current cell.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(FlexGrid* grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell = option;
        const bool current = index == m_grid->currentIndex();
        cell.state &= ~QStyle::State_HasFocus; // the frame is drawn below, not by the style
        if ((cell.state & QStyle::State_Selected) && (current || !m_grid->selectsSeveralCells())) {
            cell.state &= ~QStyle::State_Selected;
            // The view has filled the cell already, as it does a selected one.
            painter->fillRect(option.rect, option.palette.brush(QPalette::Base));
        }
        initStyleOption(&cell, index);
        QStyle* const style = m_grid->style();
        // The style keeps a margin either side of the text. A text that the
        // margins would cut, as five digits in the narrow column of row
        // numbers, is laid out across the whole cell instead, still centred.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1;
        const bool widened = !cell.text.isEmpty()
            && QFontMetrics(cell.font).horizontalAdvance(cell.text) > option.rect.width() - 2 * margin;
        if (widened) {
            painter->save();
            painter->setClipRect(option.rect, Qt::IntersectClip);
            cell.rect.adjust(-margin, 0, margin, 0);
            cell.font = FlexGrid::fittedFont(cell.font, cell.text, option.rect.width());
        }
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, m_grid);
        if (widened)
            painter->restore();
        if (!current)
            return;
        painter->save();
        QPen pen(option.palette.color(QPalette::Text));
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }

private:
    FlexGrid* m_grid;
};

} // namespace

FlexGrid::FlexGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new FlexGridModel(this))
{
    setModel(m_model);
    setItemDelegate(new CellDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A block of cells, as a drag or shift and the arrows make on the control.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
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
        m_keepCurrentInView = false;
    });
    // Once the player scrolls, the view stays where they put it.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(bar, &QAbstractSlider::actionTriggered, this, [this] { m_keepCurrentInView = false; });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        qint64 cells = 0;
        for (const QItemSelectionRange& range : selectionModel()->selection())
            cells += qint64(range.width()) * range.height();
        const bool several = cells > 1;
        if (several != m_severalSelected) {
            m_severalSelected = several;
            viewport()->update();
        }
    });
}

FlexGrid::~FlexGrid() = default;

void FlexGrid::setRows(int rows)
{
    if (rows == m_rows + 1 && m_inOrder.row > 0) {
        // The load's next record, after the row filled last.
        m_model->rows.appendInOrderRow();
        ++m_contentRevision;
        ++m_rows;
        requestRefresh();
        return;
    }
    const int count = std::max(rows, 1) - 1;
    if (count < m_rows - 1) {
        // The rows dropped take their alignments along; rows added later start general.
        for (int c = 0; c < kCols; ++c) {
            AlignRun& run = m_alignRuns[static_cast<size_t>(c)];
            run.end = std::min(run.end, count + 1);
            auto& exceptions = m_model->alignExceptions[static_cast<size_t>(c)];
            exceptions.erase(exceptions.upper_bound(count), exceptions.end());
        }
        alignExceptionsChanged();
    }
    m_model->rows.resize(count);
    rowsChanged();
}

void FlexGrid::alignExceptionsChanged()
{
    m_alignExceptions = std::any_of(m_model->alignExceptions.begin(), m_model->alignExceptions.end(),
                                    [](const auto& exceptions) { return !exceptions.empty(); });
}

// After rows came or went: the current row stays within them.
void FlexGrid::rowsChanged()
{
    ++m_contentRevision;
    m_rows = m_model->rows.count() + 1;
    m_row = std::min(m_row, m_rows - 1);
    requestRefresh();
}

void FlexGrid::writeText(QStringView text)
{
    if (m_row == 0)
        m_model->headerText[static_cast<size_t>(m_col)] = text.toString();
    else if (m_row * kCols + m_col == m_inOrder.nextCell)
        m_model->rows.appendInOrder(m_col, text);
    else
        m_model->rows.setText(m_row - 1, m_col, text);
}

void FlexGrid::writeAlignment(int alignment)
{
    const int value = std::clamp(alignment, 0, kAlignGeneral);
    const size_t col = static_cast<size_t>(m_col);
    if (m_row == 0) {
        m_model->headerAlign[col] = static_cast<quint8>(value);
        return;
    }
    AlignRun& run = m_alignRuns[col];
    auto& exceptions = m_model->alignExceptions[col];
    if (m_row == run.end && (value == run.alignment || run.end == 1)) {
        // The run goes on: a column's first row starts one.
        run.alignment = value;
        ++run.end;
        exceptions.erase(m_row);
    } else if (value == (m_row < run.end ? run.alignment : kAlignGeneral)) {
        exceptions.erase(m_row);
    } else {
        exceptions[m_row] = static_cast<quint8>(value);
    }
    alignExceptionsChanged();
}

int FlexGrid::CellAlignment(int row, int col) const
{
    if (row < 0 || row >= Rows() || col < 0 || col >= kCols)
        return kAlignGeneral;
    if (row == 0)
        return m_model->headerAlign[static_cast<size_t>(col)];
    if (m_alignExceptions) {
        const auto& exceptions = m_model->alignExceptions[static_cast<size_t>(col)];
        if (const auto found = exceptions.find(row); found != exceptions.end())
            return found->second;
    }
    const AlignRun& run = m_alignRuns[static_cast<size_t>(col)];
    return row < run.end ? run.alignment : kAlignGeneral;
}

QFont FlexGrid::fittedFont(const QFont& font, const QString& text, int width)
{
    const int room = width - 2;
    const qreal advance = QFontMetricsF(font).horizontalAdvance(text);
    if (advance <= room || text.isEmpty())
        return font;
    // The letters closer together by what is too much, shared among them
    // (the spacing follows every letter, the last one too). Fonts keep the
    // spacing in 64ths of a pixel: rounded down to one, lest the text come
    // out a hair too wide.
    const qreal spacing = font.letterSpacingType() == QFont::AbsoluteSpacing ? font.letterSpacing() : 0;
    QFont fitted = font;
    fitted.setLetterSpacing(QFont::AbsoluteSpacing,
                            std::floor((spacing - (advance - room) / text.size()) * 64) / 64);
    return fitted;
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
    return row == 0 ? m_model->headerText[static_cast<size_t>(col)] : m_model->rows.text(row - 1, col);
}

void FlexGrid::AddItem(const QString& item)
{
    m_model->rows.append(item);
    rowsChanged();
}

void FlexGrid::removeFirstRows(int count)
{
    count = std::clamp(count, 0, Rows() - 1);
    for (int c = 0; c < kCols; ++c) {
        AlignRun& run = m_alignRuns[static_cast<size_t>(c)];
        run.end = std::max(run.end - count, 1);
        auto& exceptions = m_model->alignExceptions[static_cast<size_t>(c)];
        std::map<int, quint8> moved;
        for (auto at = exceptions.upper_bound(count); at != exceptions.end(); ++at)
            moved.emplace_hint(moved.end(), at->first - count, at->second);
        exceptions = std::move(moved);
    }
    alignExceptionsChanged();
    m_model->rows.removeFirst(count);
    rowsChanged();
}

void FlexGrid::applyRowHeightMin(float points)
{
    m_rowHeightMin = points;
    const int minPixels = static_cast<int>(std::ceil(points * logicalDpiY() / 72.0));
    const int textPixels = QFontMetrics(font()).height() + 4;
    m_rowHeightMinPixels = std::max(minPixels, textPixels);
    // Setting it walks every row.
    if (verticalHeader()->defaultSectionSize() != m_rowHeightMinPixels)
        verticalHeader()->setDefaultSectionSize(m_rowHeightMinPixels);
}

void FlexGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange && m_rowHeightMinPixels >= 0) {
        m_rowHeightMinPixels = -1;
        setRowHeightMin(m_rowHeightMin);
    }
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
    m_model->rows.commit();
    m_syncingCurrent = true;
    m_model->publish();
    if (m_row >= 1) {
        const QModelIndex current = m_model->index(m_row - 1, m_col);
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::Clear);
        m_keepCurrentInView = true;
        // The scroll bars follow the new rows now, not at the next layout, so
        // the cell is scrolled into what is left of the view.
        updateGeometries();
        scrollToCurrent();
    }
    m_syncingCurrent = false;
}

void FlexGrid::scrollToCurrent()
{
    const QModelIndex current = currentIndex();
    if (current.isValid())
        scrollTo(current);
}

void FlexGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // A scroll bar that comes or goes changes the view's size after the
    // refresh scrolled: bring the current cell back into view once more.
    if (m_keepCurrentInView)
        scrollToCurrent();
}
