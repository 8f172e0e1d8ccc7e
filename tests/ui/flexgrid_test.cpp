// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture.h"
#include "flexgrid.h"
#include "twips.h"

#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>

#include <random>

namespace {

// What a CellAlignment value asks the view for.
int drawnAlignment(int alignment)
{
    static constexpr std::array<int, 10> kDrawn{
        Qt::AlignLeft | Qt::AlignTop,     Qt::AlignLeft | Qt::AlignVCenter,  Qt::AlignLeft | Qt::AlignBottom,
        Qt::AlignHCenter | Qt::AlignTop,  Qt::AlignCenter,                   Qt::AlignHCenter | Qt::AlignBottom,
        Qt::AlignRight | Qt::AlignTop,    Qt::AlignRight | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignBottom,
        Qt::AlignLeft | Qt::AlignVCenter, // general
    };
    return kDrawn[static_cast<size_t>(alignment)];
}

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

// The same as the view is given it, record rows only (the header is the
// header view's).
Table viewTableOf(const FlexGrid& grid)
{
    Table table;
    for (int r = 0; r < grid.model()->rowCount(); ++r) {
        QStringList texts;
        QList<int> alignments;
        for (int c = 0; c < FlexGrid::kCols; ++c) {
            texts << grid.model()->index(r, c).data().toString();
            alignments << grid.model()->index(r, c).data(Qt::TextAlignmentRole).toInt();
        }
        table.texts << texts;
        table.alignments << alignments;
    }
    return table;
}

// What the view should be given for a plain table.
Table viewTableOf(const Table& plain)
{
    Table table;
    table.texts = plain.texts.mid(1);
    for (const QList<int>& row : plain.alignments.mid(1)) {
        QList<int> drawn;
        for (int alignment : row)
            drawn << drawnAlignment(alignment);
        table.alignments << drawn;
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

// The text as UTF-8 can hold it: a surrogate without its pair becomes U+FFFD.
QString storable(QString text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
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
    void setText(const QString& text) { m_table.texts[m_row][m_col] = storable(text); }
    void setCellAlignment(int alignment) { m_table.alignments[m_row][m_col] = std::clamp(alignment, 0, 9); }
    void AddItem(const QString& item)
    {
        QStringList cells = storable(item).split(u'\t');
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

// A text named in a script step, or the step's text itself.
QString scriptText(const QString& word)
{
    if (word == QStringLiteral("<empty>"))
        return {};
    if (word == QStringLiteral("<long>"))
        return QStringLiteral("a text longer than the grid appends without a check");
    if (word == QStringLiteral("<surrogates>"))
        return QStringLiteral("𠮷野家😀");
    if (word == QStringLiteral("<lone>"))
        return QString(QChar(0xd800)) + u'x';
    if (word == QStringLiteral("<wide>")) // the longest UTF-8 the grid appends inline
        return QString(32, u'秒');
    if (word == QStringLiteral("<wider>"))
        return QString(33, u'秒');
    return word;
}

// A new last row on both, its cells 0 to `last` given someText(), and each
// the alignment(), unless that is -1.
template <typename SomeText, typename Alignment>
void fillInOrder(FlexGrid& grid, PlainGrid& plain, int last, SomeText someText, Alignment alignment)
{
    const int row = grid.Rows();
    grid.setRows(row + 1);
    plain.setRows(row + 1);
    grid.setRow(row);
    plain.setRow(row);
    for (int c = 0; c <= last; ++c) {
        grid.setCol(c);
        plain.setCol(c);
        const QString text = someText();
        // In UTF-8 as the load writes, or not, in turn.
        if (c % 2 == 0)
            grid.setText(text);
        else
            grid.setText(QUtf8StringView(storable(text).toUtf8()));
        plain.setText(text);
        if (const int value = alignment(); value >= 0) {
            grid.setCellAlignment(value);
            plain.setCellAlignment(value);
        }
    }
}

// Steps run on a grid and on a plain table, the two compared where a step
// says and at the end, the view's cells included once it has caught up:
//   record T0|..|T7  the load's writes: a row added, its cells written and centred in order
//   grow             Rows one more          rows N | rows same   Rows set
//   row N | row last, col N, text T, align N   the current cell and writes to it
//   add T0|T1..      AddItem                drop N   removeFirstRows
//   refresh          the view brought up to date (the grid only)
//   read R C         one cell compared      check    the whole table compared
struct Script {
    FlexGrid grid;
    PlainGrid plain;

    // The same call on both.
    template <typename Call>
    void both(Call call)
    {
        call(grid);
        call(plain);
    }

    void compareAll()
    {
        QCOMPARE(tableOf(grid), plain.table());
        if (grid.model()->rowCount() == grid.Rows() - 1)
            QCOMPARE(viewTableOf(grid), viewTableOf(plain.table()));
    }

    void record(const QStringList& texts)
    {
        const int row = grid.Rows();
        both([row](auto& g) { g.setRows(row + 1); });
        grid.setRowHeightMin(11);
        both([row](auto& g) { g.setRow(row); });
        for (int c = 0; c < FlexGrid::kCols; ++c) {
            const QString text = scriptText(texts.value(c));
            // The grid is given UTF-8, as the load gives it.
            const QByteArray utf8 = storable(text).toUtf8();
            grid.setCol(c);
            grid.setText(QUtf8StringView(utf8));
            grid.setCellAlignment(FlexGrid::kAlignCenterCenter);
            plain.setCol(c);
            plain.setText(text);
            plain.setCellAlignment(FlexGrid::kAlignCenterCenter);
        }
    }

    void step(const QString& verb, const QString& arg)
    {
        const int number = arg == QStringLiteral("last") ? grid.Rows() - 1 : arg.toInt();
        if (verb == QStringLiteral("record"))
            record(arg.split(u'|'));
        else if (verb == QStringLiteral("grow"))
            both([rows = grid.Rows() + 1](auto& g) { g.setRows(rows); });
        else if (verb == QStringLiteral("rows"))
            both([rows = arg == QStringLiteral("same") ? grid.Rows() : number](auto& g) { g.setRows(rows); });
        else if (verb == QStringLiteral("row"))
            both([number](auto& g) { g.setRow(number); });
        else if (verb == QStringLiteral("col"))
            both([number](auto& g) { g.setCol(number); });
        else if (verb == QStringLiteral("text"))
            both([text = scriptText(arg)](auto& g) { g.setText(text); });
        else if (verb == QStringLiteral("align"))
            both([number](auto& g) { g.setCellAlignment(number); });
        else if (verb == QStringLiteral("add"))
            both([item = arg.split(u'|').join(u'\t')](auto& g) { g.AddItem(item); });
        else if (verb == QStringLiteral("drop"))
            both([number](auto& g) { g.removeFirstRows(number); });
        else if (verb == QStringLiteral("refresh"))
            grid.refreshView();
        else if (verb == QStringLiteral("read"))
            read(arg.section(u' ', 0, 0), arg.section(u' ', 1, 1).toInt());
        else if (verb == QStringLiteral("check"))
            compareAll();
        else
            QFAIL(qPrintable(QStringLiteral("unknown step: ") + verb));
    }

    void read(const QString& rowWord, int col)
    {
        const int row = rowWord == QStringLiteral("last") ? grid.Rows() - 1 : rowWord.toInt();
        QCOMPARE(grid.TextMatrix(row, col), plain.table().texts.value(row).value(col));
        QCOMPARE(grid.CellAlignment(row, col), plain.table().alignments.value(row).value(col));
    }

    void run(const QStringList& steps)
    {
        for (const QString& step : steps) {
            this->step(step.section(u' ', 0, 0), step.section(u' ', 1));
            if (!QTest::currentTestFailed())
                QCOMPARE(grid.Rows(), int(plain.table().texts.size()));
            if (QTest::currentTestFailed()) {
                qWarning("at step \"%s\"", qPrintable(step));
                return;
            }
        }
        compareAll();
        grid.refreshView();
        compareAll();
    }
};

} // namespace

class FlexGridTest : public QObject {
    Q_OBJECT
private slots:
    void alignmentReachesTheView_data();
    void alignmentReachesTheView();
    void cellsKeepTheirTexts_data();
    void cellsKeepTheirTexts();
    void rowsWrittenInOrderOrNot_data();
    void rowsWrittenInOrderOrNot();
    void anyMixOfOperations_data();
    void anyMixOfOperations();
    void currentCellIsFramedNotFilled();
    void newestRowIsInView_data();
    void newestRowIsInView();
    void cellTextShowsWhole_data();
    void cellTextShowsWhole();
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

void FlexGridTest::rowsWrittenInOrderOrNot_data()
{
    QTest::addColumn<QStringList>("steps");
    const QString record = QStringLiteral("record 12|2026/12/22|23:59:59|3|1:05:07|1.25秒|○|");
    auto steps = [](const QString& text) { return text.split(u';'); };
    // The texts, as the load writes them.
    QTest::newRow("records in order") << QStringList{record, record, record, QStringLiteral("check")};
    QTest::newRow("texts of every kind in order")
        << QStringList{QStringLiteral("record <empty>|ÿ|<long>|<surrogates>|\t|a\rb|秒○|x"), record};
    QTest::newRow("texts of four units and more in order")
        << QStringList{QStringLiteral("record 1234|12345|123456|1234567|2026/12/22|abc秒|1.25秒|a秒bcdefghi"), record};
    QTest::newRow("texts of every length in order")
        << QStringList{QStringLiteral("record 1|12|123|1234567|12345678|123456789012345|1234567890123456|12345678901234567"),
                       QStringLiteral("record <wide>|<wider>|<wide>|<wider>"), record};
    QTest::newRow("a lone surrogate in order") << QStringList{QStringLiteral("record 1|<lone>|y|<lone>")};
    QTest::newRow("a row of empty cells in order")
        << QStringList{QStringLiteral("record <empty>|<empty>|<empty>|<empty>|<empty>|<empty>|<empty>|<empty>"), record};
    QTest::newRow("a row half written, then the next")
        << steps(QStringLiteral("grow;row last;col 0;text a;col 1;text b;grow;row last;col 0;text c;check"));
    // Writes out of order: the long way from the first one on.
    QTest::newRow("a column skipped")
        << steps(QStringLiteral("grow;row last;col 0;text a;col 2;text c;col 3;text d;col 1;text b"));
    QTest::newRow("columns backwards")
        << steps(QStringLiteral("grow;row last;col 7;text h;col 6;text g;col 0;text a;col 1;text b"));
    QTest::newRow("a column written out of order, then in order again")
        << steps(QStringLiteral("grow;row last;col 0;text a;col 2;text x;col 1;text b;col 2;text y;read last 2;col 3;text c"));
    QTest::newRow("a column written twice")
        << steps(QStringLiteral("grow;row last;col 0;text a;col 1;text b;col 1;text <long>;col 2;text c"));
    QTest::newRow("a row written before the last")
        << steps(QStringLiteral("grow;grow;row 1;col 0;text a;row last;col 0;text b;col 1;text c;row 1;col 1;text d"));
    QTest::newRow("the header between two cells")
        << steps(QStringLiteral("grow;row last;col 0;text a;row 0;col 1;text H;row last;col 1;text b;col 2;text c"));
    // Reads of the row being written.
    QTest::newRow("cells read while the row is written")
        << steps(QStringLiteral("grow;row last;col 0;text a;read last 0;read last 1;col 1;text <empty>;read last 1;"
                                "read last 7;col 2;text <long>;read last 2;read last 0;col 3;text 秒;read last 3;check"));
    QTest::newRow("cells read after a record") << QStringList{record, QStringLiteral("read last 5"), QStringLiteral("read last 7"), record};
    // The rows changed in the middle of a row.
    QTest::newRow("rows grown mid-row")
        << steps(QStringLiteral("grow;row last;col 0;text a;col 1;text b;grow;col 2;text c;row last;col 0;text x;col 1;text y"));
    QTest::newRow("rows dropped mid-row")
        << QStringList{record, record, record} + steps(QStringLiteral("grow;row last;col 0;text a;col 1;text b;rows 3;check;"
                                                                      "grow;row last;col 0;text z;read last 1"));
    QTest::newRow("every row dropped mid-row")
        << steps(QStringLiteral("grow;row last;col 0;text a;rows 1;grow;row last;col 0;text b;col 1;text c"));
    QTest::newRow("rows set as they are mid-row")
        << steps(QStringLiteral("grow;row last;col 0;text a;rows same;col 1;text b;col 2;text c"));
    QTest::newRow("a row appended mid-row")
        << steps(QStringLiteral("grow;row last;col 0;text a;col 1;text b;add x|y|z;col 2;text c;row last;col 3;text q"));
    QTest::newRow("the oldest rows dropped mid-row")
        << QStringList{record, record, record} + steps(QStringLiteral("grow;row last;col 0;text a;drop 2;col 1;text b;check"));
    QTest::newRow("the view brought up to date mid-row")
        << steps(QStringLiteral("grow;row last;col 0;text a;refresh;col 1;text b;check;refresh;col 2;text c"));
    // Alignments: by column, and the cells that differ.
    QTest::newRow("a cell's alignment changed in the rows centred")
        << QStringList{record, record, record} + steps(QStringLiteral("row 2;col 3;align 7;check;align 4;check;align 9;check"));
    QTest::newRow("a cell aligned ahead of its column")
        << steps(QStringLiteral("grow;grow;grow;row 3;col 1;align 4;row 1;align 4;check;row 2;align 4;check;row 3;align 6;check"));
    QTest::newRow("a column's rows centred up to a cell aligned otherwise")
        << steps(QStringLiteral("grow;grow;grow;row 3;col 1;align 7;row 1;align 4;row 2;align 4;check;row 3;align 4;check;"
                                "grow;row last;align 4;check"));
    QTest::newRow("a column's first row not centred")
        << QStringList{QStringLiteral("grow"), QStringLiteral("row 1"), QStringLiteral("col 0"), QStringLiteral("align 6"), record, record};
    QTest::newRow("alignments out of order")
        << steps(QStringLiteral("grow;row last;col 3;align 4;col 0;align 4;col 1;align 2;grow;row last;col 1;align 2;col 0;align 4"));
    QTest::newRow("alignments out of range") << steps(QStringLiteral("grow;row last;col 0;align -1;col 1;align 12;grow;row last;col 1;align 9"));
    QTest::newRow("rows dropped from the centred ones")
        << QStringList{record, record, record, record, QStringLiteral("rows 3"), QStringLiteral("grow"), QStringLiteral("check"), record};
    QTest::newRow("the oldest dropped from the centred ones")
        << QStringList{record, record, record, record, QStringLiteral("row 3"), QStringLiteral("col 2"), QStringLiteral("align 1"),
                       QStringLiteral("drop 2"), QStringLiteral("check"), record, QStringLiteral("drop 9"), record};
    QTest::newRow("the header's alignments")
        << QStringList{QStringLiteral("row 0"), QStringLiteral("col 2"), QStringLiteral("align 6"), record, QStringLiteral("read 0 2")};
    QTest::newRow("rows appended after the centred ones")
        << QStringList{record, record} + steps(QStringLiteral("add a|b;check;row last;col 0;align 4;col 1;align 4;check"));
}

// Cells and alignments written in whatever order, mixed with the changes of
// the rows, reads and updates of the view, hold what a plain table would:
// the buffered row the load fills and the alignments kept by column hold
// nothing the plain way would not.
void FlexGridTest::rowsWrittenInOrderOrNot()
{
    QFETCH(QStringList, steps);
    Script script;
    script.both([](auto& g) { g.setRows(1); });
    script.run(steps);
}

void FlexGridTest::anyMixOfOperations_data()
{
    QTest::addColumn<bool>("fillsRowsInOrder");
    QTest::newRow("any cells") << false;
    QTest::newRow("rows also filled in order, as the load fills them") << true;
}

// Rows added, dropped, appended and rewritten in any order hold what a plain
// table of strings would.
void FlexGridTest::anyMixOfOperations()
{
    QFETCH(bool, fillsRowsInOrder);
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
        switch (pick(0, fillsRowsInOrder ? 11 : 9)) {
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
        case 10:
        case 11: {
            // A new row, some of its cells written from column 0 on, each
            // perhaps aligned.
            fillInOrder(grid, plain, pick(0, FlexGrid::kCols - 1), someText, [&] {
                return pick(0, 1) == 0 ? -1 : pick(0, 2) == 0 ? pick(0, 10) : FlexGrid::kAlignCenterCenter;
            });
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

void FlexGridTest::cellTextShowsWhole_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    for (const char* number : {"9", "999", "1000", "9999", "10000", "32766"})
        QTest::addRow("number %s", number) << 0 << QString::fromLatin1(number);
    // The other columns' longest texts.
    QTest::newRow("date") << 1 << QStringLiteral("2026/12/22");
    QTest::newRow("time") << 2 << QStringLiteral("15:41:24");
    QTest::newRow("misses") << 3 << QStringLiteral("999");
    QTest::newRow("play time") << 4 << QStringLiteral("10:00:00");
    QTest::newRow("per correct") << 5 << QStringLiteral("999.99秒");
    QTest::newRow("hint") << 6 << QStringLiteral("○");
    QTest::newRow("erase") << 7 << QStringLiteral("○");
}

// A cell of the window's table shows its text whole at the column's width,
// centred, clear of the cell's edges: every row number up to the most the
// table holds fits its narrow column.
void FlexGridTest::cellTextShowsWhole()
{
    QFETCH(int, col);
    QFETCH(QString, text);
    WindowFolder folder;
    folder.write(::records(2));
    Form1 w;
    const WindowDriver drive(w);
    FlexGrid& grid = *drive.mfg_Grid();
    grid.setRow(1);
    grid.setCol(col);
    grid.setText(text);
    // The current cell, framed, elsewhere.
    grid.setRow(2);
    grid.setCol(col == 0 ? 1 : 0);
    grid.refreshView();
    w.show();
    QVERIFY(WindowWait::exposed(&w));

    const QRect cell = grid.visualRect(grid.model()->index(0, col));
    QCOMPARE(cell.width() + 1, Twips::toPixels(grid.ColWidth(col))); // the width as set, less the grid line
    // A pixel clear of either edge at least, its letters closer together
    // only where they must be.
    const QFont font = FlexGrid::fittedFont(grid.font(), text, cell.width());
    const int advance = QFontMetrics(font).horizontalAdvance(text);
    const int plain = QFontMetrics(grid.font()).horizontalAdvance(text);
    const QString figures = QStringLiteral("%1 in %2: %3 px, %4 px as fitted, in a cell of %5 px")
                                .arg(text, QFontInfo(font).family())
                                .arg(plain)
                                .arg(advance)
                                .arg(cell.width());
    QVERIFY2(advance + 2 <= cell.width(), qPrintable(figures));
    if (plain + 2 <= cell.width())
        QCOMPARE(font, grid.font());

    // The ink the cell shows against the text's whole ink drawn alone: as
    // wide, so nothing is cut or elided, clear of both edges and centred.
    const QImage image = grid.viewport()->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const QRect pixels((QPointF(cell.topLeft()) * ratio).toPoint(), (QSizeF(cell.size()) * ratio).toSize());
    const QColor base = grid.palette().color(QPalette::Base);
    const auto inkColumns = [&base](const QImage& picture, const QRect& area) {
        int first = -1;
        int last = -1;
        for (int x = area.left(); x <= area.right(); ++x) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                if (picture.pixelColor(x, y) != base) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
            }
        }
        return std::pair(first - area.left(), last - area.left());
    };
    const auto [left, right] = inkColumns(image, pixels);

    QImage alone((QSizeF(advance + 40, cell.height()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    alone.setDevicePixelRatio(ratio);
    alone.fill(base);
    {
        QPainter painter(&alone);
        painter.setFont(font);
        painter.setPen(grid.palette().color(QPalette::Text));
        painter.drawText(QRectF(0, 0, advance + 40, cell.height()), Qt::AlignCenter, text);
    }
    const auto [aloneLeft, aloneRight] = inkColumns(alone, alone.rect());
    const QString ink = QStringLiteral("%1; ink %2..%3 of %4 device pixels, %5 wide alone")
                            .arg(figures)
                            .arg(left)
                            .arg(right)
                            .arg(pixels.width())
                            .arg(aloneRight - aloneLeft + 1);
    QVERIFY2(left > 0 && right < pixels.width() - 1, qPrintable(ink));
    // (The two may sit differently on the pixels.)
    QVERIFY2(std::abs((right - left) - (aloneRight - aloneLeft)) <= 1, qPrintable(ink));
    QVERIFY2(std::abs(left - (pixels.width() - 1 - right)) <= 2 * ratio, qPrintable(ink));
}

QTEST_MAIN(FlexGridTest)
#include "flexgrid_test.moc"
