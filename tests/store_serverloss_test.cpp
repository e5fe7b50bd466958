// The server goes away in the middle of a save (here: the server ends the saving copy's
// connection, as a restart or a lost network does): the save fails, nothing of it is stored,
// the grid is untouched, and once connected again the same save stores everything.
// Server only; a file does not go away between two statements.
#include "app/GridSave.h"
#include "store/Database.h"
#include "support/TestSupport.h"
#include "ui/StringGrid.h"

#include <QtTest>

class StoreServerLossTest : public QObject {
    Q_OBJECT
private slots:
    void saveCutByALostConnectionLeavesNothing() {
        if (!TestSupport::onServer())
            QSKIP("about a server connection");
        TestSupport::ProgramDir dir;
        Database watcher;
        QVERIFY2(watcher.open(dir.path()), qPrintable(watcher.errorText()));
        Database saving;
        QVERIFY(saving.open(dir.path()));
        saving.OpenSQL1("select pg_backend_pid() as pid");
        const int pid = saving.field("pid").toInt();

        StringGridModel grid;
        grid.setColCount(10);
        QList<QStringList> rows;
        for (int i = 0; i < 1000; ++i)
            rows << QStringList{QString::number(i + 1),
                                QStringLiteral("S%1").arg(i % 10),
                                QDateTime(QDate(2021, 5, 1), QTime(0, 0))
                                    .addSecs(i * 60)
                                    .toString("yyyy-MM-dd HH:mm:ss"),
                                "VW-1",
                                "应变计",
                                "1.5",
                                "με",
                                "",
                                "",
                                ""};
        grid.setDataRows(rows);
        const QList<QStringList> before = grid.allRows();

        GridSave::Hooks hooks;
        hooks.progressEvery = 500; // after the first statements went in
        bool cut = false;
        hooks.progress = [&](int, int) {
            if (cut)
                return;
            cut = true;
            watcher.ExecSQL1("select pg_terminate_backend(?)", {pid});
        };
        const GridSave::Outcome out =
            GridSave(saving, hooks).store(grid, Decode::GridTable::Sensors);
        QVERIFY(cut);
        QCOMPARE(out.result, GridSave::Outcome::Result::Failed);
        QVERIFY(!out.errorText.isEmpty());
        watcher.OpenSQL1("select count(*) as n from mc");
        QCOMPARE(watcher.field("n").toInt(), 0);
        QCOMPARE(grid.allRows(), before);

        // The connection counts as closed, so the next save connects again.
        QVERIFY(!saving.isOpen());
        QVERIFY2(saving.open(dir.path()), qPrintable(saving.errorText()));
        const GridSave::Outcome again = GridSave(saving).store(grid, Decode::GridTable::Sensors);
        QCOMPARE(again.result, GridSave::Outcome::Result::Saved);
        QCOMPARE(again.stored, 1000);
    }
};

QTEST_MAIN(StoreServerLossTest)
#include "store_serverloss_test.moc"
