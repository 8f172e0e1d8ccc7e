// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QString>
#include <QTableView>
#include <QUtf8StringView>

#include <algorithm>
#include <array>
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
        writeText(text);
        requestRefresh();
    }
    // The same for a text in UTF-8, which the grid keeps its texts in: the
    // load hands over the file's texts so.
    void setText(QUtf8StringView text)
    {
        ++m_contentRevision;
        // The row being loaded asked for a refresh when it was added, and
        // still waits for it: the refresh ends the row.
        if (appendInOrder(text))
            return;
        writeText(QString::fromUtf8(text.data(), text.size()));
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
        // kInOrderBytes from there.
        char* at = nullptr;
    };
    // The longest text (in UTF-8 bytes) that the inline path appends: every
    // text the game writes, and most a hand could put in date.txt; a longer
    // one goes the long way.
    static constexpr qsizetype kInOrderBytes = 96;
    static constexpr char kCellEnd = '\xff'; // UTF-8 never holds this byte

    // Appends a UTF-8 text that fits as the in-order row's next cell, as it
    // is, after a cell end unless it is the first.
    bool appendInOrder(QUtf8StringView text)
    {
        const qsizetype n = text.size();
        if (m_row * kCols + m_col != m_inOrder.nextCell || n > kInOrderBytes)
            return false;
        char* out = m_inOrder.at;
        *out = kCellEnd;
        out += m_col > 0 ? 1 : 0;
        copyShort(out, text.data(), n);
        m_inOrder.at = out + n;
        ++m_inOrder.nextCell;
        return true;
    }
    // n bytes, copied inline when they are a few words: a call to memcpy
    // for each of a quarter of a million cells costs more than the copy.
    static void copyShort(char* out, const char* in, qsizetype n)
    {
        if (n >= 8 && n <= 16)
            copyEnds<quint64>(out, in, n);
        else if (n >= 4 && n < 8)
            copyEnds<quint32>(out, in, n);
        else if (n > 16)
            std::memcpy(out, in, static_cast<size_t>(n));
        else
            for (qsizetype i = 0; i < n; ++i) // an empty view may have no data at all
                out[i] = in[i];
    }
    // The first and the last word of n bytes (from one to two words).
    template <typename Word>
    static void copyEnds(char* out, const char* in, qsizetype n)
    {
        Word head;
        Word tail;
        std::memcpy(&head, in, sizeof head);
        std::memcpy(&tail, in + n - qsizetype(sizeof tail), sizeof tail);
        std::memcpy(out, &head, sizeof head);
        std::memcpy(out + n - qsizetype(sizeof tail), &tail, sizeof tail);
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
