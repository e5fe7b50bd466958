// A team member whose server role may only read: the queries work, including the result
// query's working table, and every write is refused with the one message while the stored
// data stays as it was. Server only; SQLite has no roles.
#include "app/GridSave.h"
#include "query/ResultQuery.h"
#include "sensorquery/SensorQuery.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "support/SurveyFixture.h"
#include "support/TestSupport.h"
#include "ui/StringGrid.h"

#include <QtTest>

class StoreReadOnlyTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> dir_;
    Database owner_;
    Database reader_;

    int count(const QString& table) {
        owner_.OpenSQL1(QStringLiteral("select count(*) from ") + table);
        return owner_.field(0).toInt();
    }

private slots:
    void initTestCase() {
        if (!TestSupport::onServer())
            QSKIP("roles are a server's");
        dir_ = std::make_unique<TestSupport::ProgramDir>();
        QVERIFY2(owner_.open(dir_->path()), qPrintable(owner_.errorText()));
        owner_.ExecSQL1("insert into mc(sensorno,meatime,data1) values(?,?,?)",
                        {"S1", "2021-05-01 08:00:00", "1.5"});
        SurveyFixture::addResult(owner_, "K1", "P1", "2021-05-01 08:00:00", "P2",
                                 "2021-05-01 08:10:00", 0.5);
        owner_.ExecSQL1("do $$ begin if not exists (select from pg_roles where "
                        "rolname='store_reader') then create role store_reader login; end if; "
                        "end $$");
        const QString database = owner_.config().databaseName;
        owner_.ExecSQL1(
            QStringLiteral("grant connect on database %1 to store_reader").arg(database));
        owner_.ExecSQL1("grant usage on schema public to store_reader");
        owner_.ExecSQL1("grant select on all tables in schema public to store_reader");
        StoreConfig reader = owner_.config();
        reader.user = QStringLiteral("store_reader");
        QVERIFY2(reader_.openServer(reader), qPrintable(reader_.errorText()));
    }

    void queriesWork() {
        QCOMPARE(SensorQuery::distinctNumbers(reader_), QStringList{"S1"});
        QCOMPARE(
            ResultQuery::readResults(reader_, "K1", {"2021-05-01 00:00:00", "2021-05-02 00:00:00"})
                .rows.size(),
            size_t(1));
    }

    void writesAreRefused() {
        StringGridModel grid;
        grid.setColCount(10);
        grid.setDataRows(
            {{"1", "S2", "2021-05-02 08:00:00", "VW-1", "应变计", "2.5", "με", "", "", ""}});
        const GridSave::Outcome out = GridSave(reader_).store(grid, Decode::GridTable::Sensors);
        QCOMPARE(out.result, GridSave::Outcome::Result::Failed);
        QVERIFY2(out.errorText.startsWith("没有写入数据库的权限："), qPrintable(out.errorText));
        QCOMPARE(count("mc"), 1);

        try {
            reader_.ExecSQL1("delete from md where holename=?", {"K1"});
            QFAIL("a reader must not delete");
        } catch (const DbError& e) {
            QVERIFY(e.text().startsWith("没有写入数据库的权限："));
        }
        QCOMPARE(count("md"), 1);
    }
};

QTEST_MAIN(StoreReadOnlyTest)
#include "store_readonly_test.moc"
