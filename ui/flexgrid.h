// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QString>
#include <QTableView>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

class FlexGridModel;

// A small grid of text cells, addressed as a table of records wants: a fixed
// header row 0, rows addressed by number, a current cell that writes go to.
// The record rows' texts are kept packed, a row's cells one after another in
// one buffer, and a cell's text is made only when the view or TextMatrix asks
// for it: a history of tens of thousands of rows takes little more memory
// than its file. A row added at the end and written cell by cell from column
// 0 on, as the load writes each record, goes straight into that buffer.
// Alignments are kept by column, with the cells that differ aside. Shown
// through a read-only QTableView; the view is told of changes once per turn
// of the event loop, so that filling thousands of rows one cell at a time
// stays cheap.
//
// The current cell is drawn with a focus frame only; cells are filled only
// for a selection of more than one.
class FlexGrid : public QTableView {
    Q_OBJECT
public:
    static constexpr int kCols = 8;
    // CellAlignment value: centred both ways.
    static constexpr int kAlignCenterCenter = 4;
    // CellAlignment value: left and centred, as a cell starts.
    static constexpr int kAlignGeneral = 9;

    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    // Rows, header included; setting drops or adds rows at the end.
    int Rows() const { return m_rows; }
    void setRows(int rows);

    // The current cell. (Inline, as the setters of each cell's text and
    // alignment: the load calls them a quarter of a million times.)
    int Row() const { return m_row; }
    int Col() const { return m_col; }
    void setRow(int row)
    {
        m_row = std::clamp(row, 0, m_rows - 1);
        requestRefresh();
    }
    void setCol(int col)
    {
        m_col = std::clamp(col, 0, kCols - 1);
        requestRefresh();
    }

    // Writes go to the current cell. (The common cases inline: the load
    // makes a quarter of a million of each.)
    void setText(QStringView text)
    {
        ++m_contentRevision;
        // The row being loaded asked for a refresh when it was added, and
        // still waits for it: the refresh ends the row.
        if (appendInOrder(text))
            return;
        writeText(text);
        requestRefresh();
    }
    void setCellAlignment(int alignment)
    {
        // The load centres each new row's cells as its column's rows above.
        AlignRun& run = m_alignRuns[static_cast<size_t>(m_col)];
        if (m_row == run.end && alignment == run.alignment && !m_alignExceptions)
            ++run.end;
        else
            writeAlignment(alignment);
        requestRefresh();
    }
    int CellAlignment(int row, int col) const;

    void setColWidth(int col, int twips);
    int ColWidth(int col) const { return m_colWidthTwips[static_cast<size_t>(col)]; }

    QString TextMatrix(int row, int col) const;

    // The font a cell `width` pixels wide draws `text` in: `font` itself, or
    // for a text wider than the cell less a pixel either side, the same with
    // its letters closer together. (A text too wide for the style's margins
    // is laid out across the whole cell.)
    static QFont fittedFont(const QFont& font, const QString& text, int width);

    // Appends a row; the text holds the cells from column 0 on, tab-separated.
    void AddItem(const QString& item);

    // Drops record rows 1..count (the header stays).
    void removeFirstRows(int count);

    // Goes up with every write of a text and every change of the rows, so
    // that a reader can tell the table is as it last saw it.
    quint64 contentRevision() const { return m_contentRevision; }

    // The least height of a row, in points; a row is never lower than its
    // text needs either. The window asks for 11, for its 9-point text.
    void setRowHeightMin(float points)
    {
        // The load sets it once per record: work it out only when it changes.
        if (points != m_rowHeightMin || m_rowHeightMinPixels < 0)
            applyRowHeightMin(points);
    }

    // Brings the view up to date now rather than at the next turn of the
    // loop, the current cell scrolled wholly into view.
    void refreshView();

    // Whether the selection covers more than one cell (then it is filled).
    bool selectsSeveralCells() const { return m_severalSelected; }

protected:
    void updateGeometries() override;
    void changeEvent(QEvent* event) override;

private:
    friend class RowStore;
    friend class FlexGridModel;

    // The row added last while it is written cell by cell from column 0 on:
    // its cells go straight to the end of the row store's buffer, each but
    // the first after a cell end.
    struct InOrderRow {
        int row = -1; // grid row; -1: none
        // row * kCols + column of the next write that goes on in order; -1:
        // none. Past the last column it is a cell of the row below, which
        // does not exist. (One number, compared with one made of m_row and
        // m_col just stored: comparing the pairs would load each pair as one
        // wider word, which stalls.)
        int nextCell = -1;
        // Where the next cell goes; the buffer has room for kCols cells of
        // kInOrderUnits from there.
        char* at = nullptr;
    };
    // The longest text (in UTF-16 units) that the inline path appends.
    static constexpr qsizetype kInOrderUnits = 32;
    static constexpr char kCellEnd = '\xff'; // UTF-8 never holds this byte

    // Appends a text that fits as the in-order row's next cell, in UTF-8;
    // false for a surrogate, left to writeText.
    bool appendInOrder(QStringView text)
    {
        const qsizetype n = text.size();
        if (m_row * kCols + m_col != m_inOrder.nextCell || n > kInOrderUnits)
            return false;
        // Written as char8_t, which unlike char can't be one of the members
        // here: they stay in registers across the text's bytes.
        char8_t* out = reinterpret_cast<char8_t*>(m_inOrder.at);
        // A cell end before every cell but the first (whose text, if any,
        // writes over it).
        *out = static_cast<char8_t>(kCellEnd);
        out += m_col > 0 ? 1 : 0;
        const char16_t* s = text.utf16();
        // ASCII four units at a time while it lasts, then unit by unit.
        qsizetype i = 0;
        if constexpr (std::endian::native == std::endian::little) {
            for (; i + 4 <= n && copyAsciiFour(s + i, out + i); i += 4) {
            }
            // An ASCII text of four units or more ends with four that overlap
            // those copied, rather than unit by unit.
            if (i < n && i >= 4 && i + 4 > n && copyAsciiFour(s + n - 4, out + n - 4))
                i = n;
            out += i;
        }
        for (; i < n; ++i) {
            const char16_t c = s[i];
            if (c < 0x80) {
                *out++ = static_cast<char8_t>(c);
            } else if (c < 0x800) {
                out[0] = static_cast<char8_t>(0xc0 | (c >> 6));
                out[1] = static_cast<char8_t>(0x80 | (c & 0x3f));
                out += 2;
            } else if (c < 0xd800 || c >= 0xe000) {
                out[0] = static_cast<char8_t>(0xe0 | (c >> 12));
                out[1] = static_cast<char8_t>(0x80 | ((c >> 6) & 0x3f));
                out[2] = static_cast<char8_t>(0x80 | (c & 0x3f));
                out += 3;
            } else {
                return false;
            }
        }
        m_inOrder.at = reinterpret_cast<char*>(out);
        ++m_inOrder.nextCell;
        return true;
    }
    // Four UTF-16 units as bytes, if all are ASCII.
    static bool copyAsciiFour(const char16_t* s, char8_t* out)
    {
        quint64 units;
        std::memcpy(&units, s, sizeof units);
        if (units & 0xff80'ff80'ff80'ff80ull)
            return false;
        // Each unit's low byte, next to each other.
        units = (units | units >> 8) & 0x0000'ffff'0000'ffffull;
        const auto bytes = static_cast<quint32>(units | units >> 16);
        std::memcpy(out, &bytes, sizeof bytes);
        return true;
    }
    void writeText(QStringView text);
    void writeAlignment(int alignment);
    void alignExceptionsChanged();
    void applyRowHeightMin(float points);

    // A column's record rows 1 to end - 1 have `alignment`, the rest the
    // general one; the model keeps the cells that differ.
    struct AlignRun {
        int end = 1;
        int alignment = kAlignGeneral;
    };

    void requestRefresh()
    {
        if (!m_refreshPending)
            scheduleRefresh();
    }
    void scheduleRefresh();
    void rowsChanged();
    void scrollToCurrent();

    FlexGridModel* m_model;
    int m_rows = 1; // Rows(), kept here for the inline setters
    quint64 m_contentRevision = 0;
    int m_row = 0;
    int m_col = 0;
    float m_rowHeightMin = 0;
    int m_rowHeightMinPixels = -1; // what m_rowHeightMin came to, for the current font
    std::array<int, kCols> m_colWidthTwips{};
    InOrderRow m_inOrder;
    std::array<AlignRun, kCols> m_alignRuns{};
    bool m_alignExceptions = false; // whether the model keeps any
    bool m_refreshPending = false;
    bool m_syncingCurrent = false;
    bool m_severalSelected = false;
    // Set by a refresh: the current cell is brought into view again once the
    // view's geometry (scroll bars included) has settled.
    bool m_keepCurrentInView = false;
};
