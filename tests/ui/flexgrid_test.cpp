// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture.h"
#include "flexgrid.h"

#include <QHeaderView>

namespace {

// The alignment the view is asked to draw a cell with, from the models it uses.
Qt::Alignment drawnAlignment(const FlexGrid& grid, int row, int col)
{
    const QVariant value = row == 0
        ? grid.horizontalHeader()->model()->headerData(col, Qt::Horizontal, Qt::TextAlignmentRole)
        : grid.model()->index(row - 1, col).data(Qt::TextAlignmentRole);
    return Qt::Alignment(value.toInt());
}

} // namespace

class FlexGridTest : public QObject {
    Q_OBJECT
private slots:
    void alignmentReachesTheView_data();
    void alignmentReachesTheView();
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

QTEST_MAIN(FlexGridTest)
#include "flexgrid_test.moc"
