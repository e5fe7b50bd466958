/*
 * Drives a StringGrid widget through its cell API and checks what its item model and header views
 * report back. Cells are set and read as cell/setCell(column, row), while the model sees grid row
 * r as model row r - 1 and grid row 0 as horizontal header data, so most checks compare the two
 * sides. Five tests keep a QAbstractItemModelTester on g.model() for their whole run. The three
 * that show the widget skip the tester and check visible behaviour instead: fixed row heights for
 * a large fill, interactive column widths, and tooltips on cut cells.
 */
#include "ui/StringGrid.h"

#include "support/TestSupport.h"
#include <QAbstractItemModelTester>

#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QtTest>

// The grid is addressed by (column, row) with row 0 as titles; the model behind
// it must keep that mapping through resizes, bulk fills and clearing. A model
// tester watches every grid below, so a signal the views would trip over (a
// change outside the model, rows appearing without a reset) fails the test.
class StringGridTest : public QObject {
    Q_OBJECT
private slots:
    void cellsMapToTitleRowAndModelRows() {
        StringGrid g;
        QAbstractItemModelTester tester(g.model());
        g.setLayout({"序号", "时间"}, {40, 140});
        g.setGridRowCount(3);
        g.setCell(1, 2, "2018-09-04");
        // setGridRowCount(3) is the title row plus two data rows, so the model has two rows, and
        // grid cell (1, 2) is read back at model index (row 1, column 1).
        QCOMPARE(g.model()->rowCount(), 2);
        QCOMPARE(g.model()->headerData(1, Qt::Horizontal).toString(), QString("时间"));
        QCOMPARE(g.model()->index(1, 1).data().toString(), QString("2018-09-04"));
        QCOMPARE(g.colWidth(1), 140);
        // Out-of-range reads are empty and writes are ignored, never a crash.
        QCOMPARE(g.cell(5, 9), QString());
        // Nothing is read back after this write; the test only requires that it returns without
        // crashing and without the tester reporting a bad signal.
        g.setCell(5, 9, "x");
    }

    void resizeKeepsCellsThatStillFit() {
        StringGrid g;
        QAbstractItemModelTester tester(g.model());
        g.setColCount(3);
        g.setGridRowCount(3);
        g.setCell(2, 2, "c");
        g.setCell(0, 1, "a");
        // Shrinking to two columns drops column 2 with its contents, so growing back to three
        // leaves that cell empty while (0, 1) survives.
        g.setColCount(2);
        QCOMPARE(g.cell(0, 1), QString("a"));
        g.setColCount(3);
        QCOMPARE(g.cell(2, 2), QString()); // dropped with the column
        // Growing the row count keeps existing cells, and gridRowCount includes the title row.
        g.setGridRowCount(65);
        QCOMPARE(g.cell(0, 1), QString("a"));
        QCOMPARE(g.gridRowCount(), 65);
        // Down to the title row alone: no model rows, titles kept.
        g.setGridRowCount(0);
        // A request for 0 rows still reports 1, because the title row cannot be removed.
        QCOMPARE(g.gridRowCount(), 1);
        QCOMPARE(g.model()->rowCount(), 0);
    }

    void bulkFillAndClear() {
        StringGrid g;
        QAbstractItemModelTester tester(g.model());
        g.setLayout({"a", "b"}, {});
        // setDataRows fills rows from 1 on and keeps the titles: three rows give gridRowCount 4,
        // and the short row {"3"} is padded with an empty second cell.
        g.grid().setDataRows({{"1", "x"}, {"2", "y"}, {"3"}});
        QCOMPARE(g.gridRowCount(), 4);
        QCOMPARE(g.cell(0, 0), QString("a"));
        QCOMPARE(g.cell(1, 3), QString());
        QCOMPARE(g.grid().rowTexts(3), (QStringList{"3", ""}));
        // clearDataRows empties the data cells but keeps both the titles and the row count of 4.
        g.grid().clearDataRows();
        QCOMPARE(g.cell(0, 1), QString());
        QCOMPARE(g.cell(1, 0), QString("b"));
        QCOMPARE(g.gridRowCount(), 4);
        g.grid().setRowTexts(2, {"2", "z"});
        QCOMPARE(g.cell(1, 2), QString("z"));
        // setRowTexts on row 0 rewrites the titles, which the model then reports as header data.
        g.grid().setRowTexts(0, {"c", "d"});
        QCOMPARE(g.model()->headerData(1, Qt::Horizontal).toString(), QString("d"));
        // An empty list leaves only the title row, so the model has no rows at all.
        g.grid().setDataRows({});
        QCOMPARE(g.model()->rowCount(), 0);
    }

    void selectedRowRange() {
        StringGrid g;
        QAbstractItemModelTester tester(g.model());
        g.setColCount(3);
        g.setGridRowCount(10);
        // selectedRows hands back the same first and last grid rows that were selected, and the
        // current row moves to the first of them.
        g.selectRows(3, 6);
        QCOMPARE(g.selectedRows(), (QPair<int, int>(3, 6)));
        QCOMPARE(g.currentGridRow(), 3);
    }

    void editableOnlyWhenAsked() {
        StringGrid g;
        QAbstractItemModelTester tester(g.model());
        g.setColCount(3);
        g.setGridRowCount(3);
        // Model row 0, column 1 is grid cell (1, 1).
        const QModelIndex cell = g.model()->index(0, 1);
        QVERIFY(!(g.model()->flags(cell) & Qt::ItemIsEditable));
        g.setEditable(true);
        QVERIFY(g.model()->flags(cell) & Qt::ItemIsEditable);
        // Column 0 stays read-only even with editing turned on.
        QVERIFY(!(g.model()->flags(g.model()->index(0, 0)) & Qt::ItemIsEditable));
        // An edit made through the model shows up through cell() at the grid row one higher.
        QVERIFY(g.model()->setData(cell, "12", Qt::EditRole));
        QCOMPARE(g.cell(1, 1), QString("12"));
    }

    void sixtyThousandRowsShowWithoutMeasuringEveryRow() {
        StringGrid g;
        g.setColCount(10);
        QList<QStringList> rows;
        for (int i = 0; i < 60000; ++i)
            rows << QStringList{QString::number(i + 1), "S1", "2018-09-04 13:05:22"};
        g.grid().setDataRows(rows);
        g.resize(800, 600);
        g.show();
        g.scrollToBottom();
        // Section 0 must be Fixed so that showing and scrolling 60000 rows does not size each row
        // to its contents. The last row is grid row 60000 because row 0 holds the titles.
        QCOMPARE(g.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(g.cell(0, 60000), QString("60000"));
    }

    // The given widths are where columns start; the user widens one by dragging its
    // border in the title row, and the program may set it too.
    void columnsWidenByApiAndByDrag() {
        StringGrid g;
        g.setLayout({"序号", "时间", "值"}, {40, 70, 60});
        g.resize(400, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QHeaderView* header = g.horizontalHeader();
        QCOMPARE(g.colWidth(1), 70);
        QCOMPARE(header->sectionResizeMode(1), QHeaderView::Interactive);

        g.setColWidth(2, 90);
        QCOMPARE(g.colWidth(2), 90);

        // The press point is one pixel inside the right edge of column 1 in header viewport
        // coordinates, where the header starts a resize drag.
        const QPoint border(header->sectionViewportPosition(1) + header->sectionSize(1) - 1,
                            header->height() / 2);
        const QPoint to = border + QPoint(60, 0);
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, border);
        // The move event is built by hand so that its buttons include Qt::LeftButton, which makes
        // the header treat it as part of the drag.
        QMouseEvent move(QEvent::MouseMove, to, header->viewport()->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &move);
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, to);
        // The 60-pixel drag widens column 1 from 70 to 130. Its neighbours stay as they were,
        // including column 2, whose width was set through setColWidth.
        QCOMPARE(g.colWidth(1), 130);
        QCOMPARE(g.colWidth(0), 40);
        QCOMPARE(g.colWidth(2), 90);
    }

    // A cut cell shows its full text as its tooltip; a cell that fits shows none.
    void cutCellsShowTheirTextAsTooltip_data() {
        // Each row gives the cell text, the width of column 1, and whether the text is expected
        // not to fit.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("tooltip");
        QTest::newRow("time cut at 70 px") << "2025-04-01 12:30:00" << 70 << true;
        QTest::newRow("time widened to fit") << "2025-04-01 12:30:00" << 300 << false;
        QTest::newRow("short number") << "12" << 70 << false;
        QTest::newRow("empty cell") << "" << 20 << false;
    }
    void cutCellsShowTheirTextAsTooltip() {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(bool, tooltip);
        StringGrid g;
        g.setLayout({"序号", "时间"}, {40, width});
        g.setGridRowCount(3);
        g.setCell(1, 1, text);
        g.resize(500, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // Any tooltip left over from an earlier data row is hidden and waited out first, so
        // isVisible below reflects only this help event.
        QToolTip::hideText();
        QVERIFY(TestSupport::waitFor([] { return !QToolTip::isVisible(); }));

        QCOMPARE(g.isCut(1, 1), tooltip);
        // The help event is aimed at the centre of model index (0, 1), which is grid cell (1, 1).
        const QPoint at = g.visualRect(g.model()->index(0, 1)).center();
        QHelpEvent help(QEvent::ToolTip, at, g.viewport()->mapToGlobal(at));
        QApplication::sendEvent(g.viewport(), &help);
        QCOMPARE(QToolTip::isVisible(), tooltip);
        if (tooltip)
            QCOMPARE(QToolTip::text(), text);
    }
};

QTEST_MAIN(StringGridTest)
#include "app_stringgrid_test.moc"
