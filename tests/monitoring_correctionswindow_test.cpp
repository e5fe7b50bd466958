// The corrections list of a borehole driven through its real widgets: what it shows, and
// switching a correction off, declined, refused for one already off, and done.
#include "corrections/CorrectionAuthor.h"
#include "monitoring/CorrectionsWindow.h"
#include "store/CorrectionStore.h"
#include "store/Database.h"
#include "support/TestSupport.h"
#include "ui/StringGrid.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

class MonitoringCorrectionsWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> dir;
    std::unique_ptr<Database> db;
    qint64 first = 0, second = 0, third = 0;

    static Correction shift(const QString& hole, CorrectionAxis axis, double constant) {
        Correction c;
        c.holename = hole;
        c.number0 = "P1";
        c.time0 = "2024-05-01 09:05:00";
        c.axis = axis;
        c.constant = constant;
        c.stableRange = {40, 50};
        c.madeBy = "wang";
        c.note = "底部稳定";
        return c;
    }
    int inForce() {
        db->OpenSQL1("select count(*) from corrections where in_force=1 and holename=?", {"K1"});
        return db->field(0).toInt();
    }

private slots:
    // K1 gets two X corrections for one survey and one Y correction; K2 gets one. The second X
    // keep switches the first off, leaving two in force for K1.
    void init() {
        dir = std::make_unique<TestSupport::ProgramDir>();
        db = std::make_unique<Database>();
        QVERIFY(db->open(dir->path()));
        CorrectionStore store(*db);
        first = store.keep(shift("K1", CorrectionAxis::X, 0.05));
        second = store.keep(shift("K1", CorrectionAxis::X, 0.048)); // follows the first
        third = store.keep(shift("K1", CorrectionAxis::Y, -0.012));
        store.keep(shift("K2", CorrectionAxis::X, 0.5));
    }
    void cleanup() {
        db.reset();
        dir.reset();
    }

    // The grid shows a header row plus K1's three records; K2's is left out. Cells are addressed
    // as (column, row).
    void listsTheHolesCorrectionsInForceOrNot() {
        CorrectionsWindow w(*db, "K1");
        auto* grid = w.findChild<StringGrid*>("CorrectionGrid");
        QVERIFY(grid);
        QCOMPARE(grid->gridRowCount(), 4);
        QCOMPARE(grid->cell(1, 0), QString("0测点编号"));
        const QStringList row2 = {"2",          "P1",       "2024-05-01 09:05:00",
                                  "X",          "偏差漂移", "0.0480",
                                  "40.0～50.0", "",         "wang",
                                  "底部稳定",   "生效",     "",
                                  "",           "1"};
        for (int c = 0; c < row2.size(); ++c)
            if (c != 7) // when it was made: the clock's now
                QCOMPARE(grid->cell(c, 2), row2[c]);
        QCOMPARE(grid->cell(10, 1), QString("已停用"));
        // Keeping the second correction switched the first off under the second's author.
        QCOMPARE(grid->cell(12, 1), QString("wang")); // switched off by keeping the second
        QVERIFY(!grid->cell(11, 1).isEmpty());
        QCOMPARE(grid->cell(3, 3), QString("Y"));
        QCOMPARE(grid->cell(5, 3), QString("-0.0120"));
        // The label counts all K1 records and those still in force.
        QCOMPARE(w.findChild<QLabel*>("CountLabel")->text(), QString("修正记录：3 条　生效：2 条"));
        QVERIFY(!w.findChild<QPushButton*>("SwitchOffButton")->autoDefault());
    }

    void switchingOff_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("inForceAfter");
        // Row 0 selects nothing, row 1 is the correction already off, and row 3 is the Y
        // correction still in force.
        QTest::newRow("no row chosen") << 0 << true << "请先选择一条修正！" << 2;
        QTest::newRow("already off") << 1 << true << "所选择的修正已经停用！" << 2;
        QTest::newRow("declined")
            << 3 << false << "确认要停用所选择的修正吗？停用后显示未修正的数值，修正记录仍然保留。"
            << 2;
        QTest::newRow("switched off")
            << 3 << true << "确认要停用所选择的修正吗？停用后显示未修正的数值，修正记录仍然保留。"
            << 1;
    }
    void switchingOff() {
        QFETCH(int, row);
        QFETCH(bool, confirm);
        QFETCH(QString, message);
        QFETCH(int, inForceAfter);
        ScriptedDialogs dialogs;
        // Only the answer to the single expected dialog is scripted.
        dialogs.answer(confirm ? Dialogs::Answer::Yes : Dialogs::Answer::No);
        CorrectionsWindow w(*db, "K1");
        QSignalSpy changed(&w, &CorrectionsWindow::correctionsChanged);
        auto* grid = w.findChild<StringGrid*>("CorrectionGrid");
        if (row > 0)
            grid->setCurrentGridRow(row);
        w.findChild<QPushButton*>("SwitchOffButton")->click();
        // Every path shows exactly one dialog: a refusal or a confirmation.
        QCOMPARE(dialogs.calls.size(), 1);
        QCOMPARE(dialogs.last().text, message);
        QCOMPARE(inForce(), inForceAfter);
        // The signal fires only when a correction is actually switched off.
        QCOMPARE(changed.count(), inForceAfter == 1 ? 1 : 0);
        QCOMPARE(grid->gridRowCount(), 4);
        if (row > 0)
            QCOMPARE(grid->cell(10, row),
                     QString(inForceAfter == 1 || row == 1 ? "已停用" : "生效"));
        QCOMPARE(grid->cell(10, 2), QString("生效"));
        if (inForceAfter == 1)
            QCOMPARE(grid->cell(12, row), Corrections::loginName());
    }
};

QTEST_MAIN(MonitoringCorrectionsWindowTest)
#include "monitoring_correctionswindow_test.moc"
