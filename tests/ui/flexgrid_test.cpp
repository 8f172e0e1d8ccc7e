// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture.h"
#include "flexgrid.h"

#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QScrollBar>

#include <random>

namespace {

// The alignment the view is asked to draw a cell with, from the models it uses.
Qt::Alignment drawnAlignment(const FlexGrid& grid, int row, int col)
{
    const QVariant value = row == 0
        ? grid.horizontalHeader()->model()->headerData(col, Qt::Horizontal, Qt::TextAlignmentRole)
        : grid.model()->index(row - 1, col).data(Qt::TextAlignmentRole);
    return Qt::Alignment(value.toInt());
}

// The two records of the fixture again and again: `count` of them.
QByteArray records(int count)
{
    const QList<QByteArray> lines = testData(QStringLiteral("history/two-records.txt")).split('\n');
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += lines[i % 2] + '\n';
    return bytes;
}

// What a grid holds, cell by cell: texts and alignments, header included.
struct Table {
    QList<QStringList> texts;
    QList<QList<int>> alignments;
    bool operator==(const Table&) const = default;
};

Table tableOf(const FlexGrid& grid)
{
    Table table;
    for (int r = 0; r < grid.Rows(); ++r) {
        QStringList texts;
        QList<int> alignments;
        for (int c = 0; c < FlexGrid::kCols; ++c) {
            texts << grid.TextMatrix(r, c);
            alignments << grid.CellAlignment(r, c);
        }
        table.texts << texts;
        table.alignments << alignments;
    }
    return table;
}

char* tableText(const Table& table)
{
    QStringList lines;
    for (qsizetype r = 0; r < table.texts.size(); ++r) {
        QStringList cells;
        for (qsizetype c = 0; c < table.texts[r].size(); ++c)
            cells << QStringLiteral("%1/%2").arg(table.texts[r][c].left(12)).arg(table.alignments[r][c]);
        lines << cells.join(u'|');
    }
    return qstrdup(lines.join(u'\n').toUtf8().constData());
}

// The view's rectangle of a row, all its columns, scrolled as it is.
QRect rowRect(const FlexGrid& grid, int row)
{
    const QModelIndex first = grid.model()->index(row - 1, 0);
    const QModelIndex last = grid.model()->index(row - 1, FlexGrid::kCols - 1);
    return grid.visualRect(first).united(grid.visualRect(last));
}

char* toString(const Table& table)
{
    return tableText(table);
}

// A grid kept the plain way, one string a cell, to hold the real one against.
class PlainGrid {
public:
    PlainGrid() { setRows(2); }

    void setRows(int rows)
    {
        rows = std::max(rows, 1);
        m_table.texts.resize(rows, QStringList(FlexGrid::kCols, QString()));
        m_table.alignments.resize(rows, QList<int>(FlexGrid::kCols, 9));
        m_row = std::min(m_row, rows - 1);
    }
    void setRow(int row) { m_row = std::clamp(row, 0, int(m_table.texts.size()) - 1); }
    void setCol(int col) { m_col = std::clamp(col, 0, FlexGrid::kCols - 1); }
    void setText(const QString& text) { m_table.texts[m_row][m_col] = text; }
    void setCellAlignment(int alignment) { m_table.alignments[m_row][m_col] = std::clamp(alignment, 0, 9); }
    void AddItem(const QString& item)
    {
        QStringList cells = item.split(u'\t');
        while (cells.size() > FlexGrid::kCols)
            cells[FlexGrid::kCols - 1] += u'\t' + cells.takeAt(FlexGrid::kCols);
        cells.resize(FlexGrid::kCols);
        m_table.texts << cells;
        m_table.alignments << QList<int>(FlexGrid::kCols, 9);
    }
    void removeFirstRows(int count)
    {
        count = std::clamp(count, 0, int(m_table.texts.size()) - 1);
        m_table.texts.remove(1, count);
        m_table.alignments.remove(1, count);
        m_row = std::min(m_row, int(m_table.texts.size()) - 1);
    }
    const Table& table() const { return m_table; }

private:
    Table m_table;
    int m_row = 0;
    int m_col = 0;
};

} // namespace

class FlexGridTest : public QObject {
    Q_OBJECT
private slots:
    void alignmentReachesTheView_data();
    void alignmentReachesTheView();
    void cellsKeepTheirTexts_data();
    void cellsKeepTheirTexts();
    void anyMixOfOperations();
    void currentCellIsFramedNotFilled();
    void newestRowIsInView_data();
    void newestRowIsInView();
};

void FlexGridTest::alignmentReachesTheView_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("drawn");
    QTest::newRow("0 left top") << 0 << int(Qt::AlignLeft | Qt::AlignTop);
    QTest::newRow("1 left centre") << 1 << int(Qt::AlignLeft | Qt::AlignVCenter);
    QTest::newRow("2 left bottom") << 2 << int(Qt::AlignLeft | Qt::AlignBottom);
    QTest::newRow("3 centre top") << 3 << int(Qt::AlignHCenter | Qt::AlignTop);
    QTest::newRow("4 centre centre") << 4 << int(Qt::AlignHCenter | Qt::AlignVCenter);
    QTest::newRow("5 centre bottom") << 5 << int(Qt::AlignHCenter | Qt::AlignBottom);
    QTest::newRow("6 right top") << 6 << int(Qt::AlignRight | Qt::AlignTop);
    QTest::newRow("7 right centre") << 7 << int(Qt::AlignRight | Qt::AlignVCenter);
    QTest::newRow("8 right bottom") << 8 << int(Qt::AlignRight | Qt::AlignBottom);
}

// What the view draws follows the stored value, in the header and in a record row.
void FlexGridTest::alignmentReachesTheView()
{
    QFETCH(int, alignment);
    QFETCH(int, drawn);
    FlexGrid grid;
    grid.setRows(3);
    for (int row : {0, 2}) {
        grid.setRow(row);
        grid.setCol(5);
        grid.setText(QStringLiteral("x"));
        grid.setCellAlignment(alignment);
    }
    grid.refreshView();
    for (int row : {0, 2}) {
        QCOMPARE(grid.CellAlignment(row, 5), alignment);
        QCOMPARE(drawnAlignment(grid, row, 5), Qt::Alignment(drawn));
        // Its neighbours keep theirs.
        QCOMPARE(drawnAlignment(grid, row, 4), drawnAlignment(grid, 1, 4));
    }
}

void FlexGridTest::cellsKeepTheirTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("ascii") << QStringLiteral("0:35:07");
    QTest::newRow("japanese") << QStringLiteral("1.25秒 ○ ～①髙﨑");
    QTest::newRow("beyond the BMP") << QStringLiteral("𠮷野家 😀");
    QTest::newRow("latin-1 ÿ") << QStringLiteral("ÿþ\u00a5");
    QTest::newRow("tab and line ends") << QStringLiteral("a\tb\r\nc");
    QTest::newRow("control characters") << QString::fromUtf16(u"\u0001\u0000x");
    QTest::newRow("a long one") << QString(70000, u'秒');
}

// Whatever text a cell is given comes back from TextMatrix and the view, as
// written, its neighbours untouched; also written over a longer and a
// shorter text, and over a row that is no longer the one being filled.
void FlexGridTest::cellsKeepTheirTexts()
{
    QFETCH(QString, text);
    FlexGrid grid;
    PlainGrid plain;
    grid.setRows(5);
    plain.setRows(5);
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < FlexGrid::kCols; ++c) {
            grid.setRow(r);
            plain.setRow(r);
            grid.setCol(c);
            plain.setCol(c);
            grid.setText(QStringLiteral("r%1c%2").arg(r).arg(c));
            plain.setText(QStringLiteral("r%1c%2").arg(r).arg(c));
        }
    }
    for (const QString& value : {QStringLiteral("a much longer text than the one before it"), QStringLiteral("x"), text}) {
        for (int row : {0, 2, 4}) {
            grid.setRow(row);
            plain.setRow(row);
            grid.setCol(3);
            plain.setCol(3);
            grid.setText(value);
            plain.setText(value);
        }
        QCOMPARE(tableOf(grid), plain.table());
    }
    grid.setRow(1); // another row is addressed: the last one written is packed
    QCOMPARE(tableOf(grid), plain.table());
    grid.refreshView();
    QCOMPARE(tableOf(grid), plain.table());
    QCOMPARE(grid.model()->index(1, 3).data().toString(), text);
    QCOMPARE(grid.model()->headerData(3, Qt::Horizontal).toString(), text);
}

// Rows added, dropped, appended and rewritten in any order hold what a plain
// table of strings would.
void FlexGridTest::anyMixOfOperations()
{
    std::mt19937 rng(15);
    auto pick = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    const QStringList pieces{QString(), QStringLiteral("1"), QStringLiteral("2026/12/22"), QStringLiteral("○"),
                             QStringLiteral("0.73秒"), QStringLiteral("\t"), QStringLiteral("😀"),
                             QString(3000, u'x')};
    auto someText = [&] {
        QString text;
        for (int n = pick(0, 3); n > 0; --n)
            text += pieces[pick(0, int(pieces.size()) - 1)];
        return text;
    };
    FlexGrid grid;
    PlainGrid plain;
    for (int step = 0; step < 20000; ++step) {
        const int rows = grid.Rows();
        switch (pick(0, 9)) {
        case 0: {
            const int to = pick(0, 3) == 0 ? pick(0, 3) : rows + pick(-3, 4);
            grid.setRows(to);
            plain.setRows(to);
            break;
        }
        case 1: {
            const QString item = someText() + u'\t' + someText() + u'\t' + someText();
            grid.AddItem(item);
            plain.AddItem(item);
            break;
        }
        case 2: {
            const int count = pick(0, 2) == 0 ? rows : pick(0, 2);
            grid.removeFirstRows(count);
            plain.removeFirstRows(count);
            break;
        }
        case 3:
            grid.refreshView();
            break;
        case 4: {
            const int alignment = pick(0, 10);
            grid.setCellAlignment(alignment);
            plain.setCellAlignment(alignment);
            break;
        }
        default: {
            const int row = pick(-1, rows);
            const int col = pick(-1, FlexGrid::kCols);
            const QString text = someText();
            grid.setRow(row);
            plain.setRow(row);
            grid.setCol(col);
            plain.setCol(col);
            grid.setText(text);
            plain.setText(text);
            break;
        }
        }
        QCOMPARE(grid.Rows(), int(plain.table().texts.size()));
        // Cells read one by one, in any order, and whole tables now and then.
        for (int i = 0; i < 3; ++i) {
            const int row = pick(0, grid.Rows() - 1);
            const int col = pick(0, FlexGrid::kCols - 1);
            QCOMPARE(grid.TextMatrix(row, col), plain.table().texts[row][col]);
        }
        if (step % 20 == 0)
            QCOMPARE(tableOf(grid), plain.table());
    }
    QCOMPARE(tableOf(grid), plain.table());
}

// The current cell keeps its colours and is framed, with or without the
// focus; a selection of several cells fills all but the current one.
void FlexGridTest::currentCellIsFramedNotFilled()
{
    FlexGrid grid;
    grid.resize(529, 113);
    for (int c = 0; c < FlexGrid::kCols; ++c)
        grid.setColWidth(c, 975);
    grid.setRows(4);
    grid.setRow(1);
    grid.setCol(0);
    grid.setText(QStringLiteral("1"));
    grid.setRow(2);
    grid.setCol(2);
    grid.refreshView();
    grid.show();
    QVERIFY(WindowWait::exposed(&grid));
    const QModelIndex current = grid.model()->index(1, 2);
    const QModelIndex left = grid.model()->index(1, 1);
    QCOMPARE(grid.currentIndex(), current);

    const QColor base = grid.palette().color(QPalette::Base);
    auto colourAt = [&grid](const QImage& image, QPoint point) {
        return image.pixelColor(point * image.devicePixelRatio());
    };
    // Pixels of the cell's edge in the text colour: a dotted frame has many.
    auto framePixels = [&](const QImage& image, const QRect& cell) {
        int dark = 0;
        for (int x = cell.left(); x < cell.right(); ++x)
            dark += colourAt(image, QPoint(x, cell.top())).lightness() < 128;
        return dark;
    };

    for (const bool focused : {false, true}) {
        if (focused) {
            grid.activateWindow();
            grid.setFocus();
        }
        const QImage image = grid.viewport()->grab().toImage();
        const QRect cell = grid.visualRect(current);
        QCOMPARE(colourAt(image, cell.center()), base);
        QVERIFY2(framePixels(image, cell) >= cell.width() / 4, qPrintable(QString::number(framePixels(image, cell))));
        QCOMPARE(colourAt(image, grid.visualRect(left).center()), base);
    }

    // Two cells: the other one is filled, the current one still only framed.
    grid.selectionModel()->select(QItemSelection(left, current), QItemSelectionModel::ClearAndSelect);
    QVERIFY(grid.selectsSeveralCells());
    QImage image = grid.viewport()->grab().toImage();
    // Filled as the style fills a selection, in whatever colour it takes.
    QVERIFY(colourAt(image, grid.visualRect(left).center()) != base);
    QCOMPARE(colourAt(image, grid.visualRect(current).center()), base);

    // A click makes one cell current and selected alone: framed, not filled.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(left).center());
    QCOMPARE(grid.Row(), 2);
    QCOMPARE(grid.Col(), 1);
    QVERIFY(!grid.selectsSeveralCells());
    image = grid.viewport()->grab().toImage();
    QCOMPARE(colourAt(image, grid.visualRect(left).center()), base);
    QCOMPARE(colourAt(image, grid.visualRect(current).center()), base);
    QVERIFY(framePixels(image, grid.visualRect(left)) >= grid.visualRect(left).width() / 4);
}

void FlexGridTest::newestRowIsInView_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("allClear");
    QTest::newRow("load of 40") << 40 << false;
    QTest::newRow("all clear after 40") << 40 << true;
    QTest::newRow("load of 3") << 3 << false;
    QTest::newRow("all clear after 3") << 3 << true;
    QTest::newRow("load of 1000") << 1000 << false;
}

// After the load and after an all clear the newest row is wholly in view, in
// front of the horizontal scroll bar that the columns' widths bring, and the
// current cell (its last column) too.
void FlexGridTest::newestRowIsInView()
{
    QFETCH(int, records);
    QFETCH(bool, allClear);
    WindowFolder folder;
    folder.write(::records(records));
    Form1 w;
    const WindowDriver drive(w);
    const FlexGrid& grid = *drive.mfg_Grid();
    // The view catches up with the table at the next turn of the event loop.
    const auto viewCaughtUp = [&grid] { return grid.model()->rowCount() == grid.Rows() - 1; };
    w.show();
    QVERIFY(WindowWait::exposed(&w));
    QVERIFY(QTest::qWaitFor(viewCaughtUp));
    if (allClear) {
        drive.lbl_s()->setText(QStringLiteral("0:30:00"));
        drive.Grid_Add_Item();
        QVERIFY(QTest::qWaitFor(viewCaughtUp));
    }
    const int newest = grid.Rows() - 1;
    QCOMPARE(newest, records + (allClear ? 1 : 0));
    QCOMPARE(grid.Row(), newest);
    QCOMPARE(grid.Col(), FlexGrid::kCols - 1);
    const QRect view = grid.viewport()->rect();
    const QRect row = rowRect(grid, newest);
    QVERIFY2(row.top() >= view.top() && row.bottom() <= view.bottom(),
             qPrintable(QStringLiteral("row %1..%2 in a view of %3..%4").arg(row.top()).arg(row.bottom()).arg(view.top()).arg(view.bottom())));
    QVERIFY(view.contains(grid.visualRect(grid.currentIndex())));
    QCOMPARE(grid.currentIndex(), grid.model()->index(newest - 1, FlexGrid::kCols - 1));
}

QTEST_MAIN(FlexGridTest)
#include "flexgrid_test.moc"
