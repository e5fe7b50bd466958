// The roles an administrator gives a team, granted as the README shows. A member who may only
// read: the queries work, including the result query's working table, and every write of the
// program (save, pair computation, review marks, amendments, deletions, corrections) is
// refused with the one message while the stored data stays as it was. A member who may write
// gets every one of those writes through. Server only; SQLite has no roles.
#include "app/GridSave.h"
#include "processing/PairComputation.h"
#include "processing/RawReadings.h"
#include "query/ResultQuery.h"
#include "sensorquery/SensorQuery.h"
#include "store/CorrectionStore.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/RowReader.h"
#include "store/StoreTime.h"
#include "support/SurveyFixture.h"
#include "support/TestSupport.h"
#include "ui/StringGrid.h"

#include <QtTest>

namespace {
// Tests only check that a refusal starts with this text, so whatever the store appends after it
// may vary.
const QString kRefused = QStringLiteral("没有写入数据库的权限：");
const QString kT0 = QStringLiteral("2021-05-01 08:00:00");
const QString kT180 = QStringLiteral("2021-05-01 08:10:00");
// One day that holds both survey times, so readResults over it finds the fixture's single result
// row for K1.
const ResultQuery::Period kMay1 = ResultQuery::periodOf(QDate(2021, 5, 1), QDate(2021, 5, 1));

// A bias shift of the survey of md's one row.
Correction shiftOf(double constant) {
    // Every call names the same survey and differs only in the constant: 0.1 in the fixture, 0.2
    // kept and 0.3 as the replacement. A successful write therefore always leaves a row that
    // stored() can tell apart.
    Correction c;
    c.holename = "K1";
    c.number0 = "P1";
    c.time0 = kT0;
    c.constant = constant;
    return c;
}
} // namespace

class StoreReadOnlyTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> dir_;
    // Opened on the program directory with full rights. It builds the data and the roles and takes
    // every snapshot, so what it sees never depends on the role under test.
    Database owner_;
    // Server connections that log in as the reader role and as the writer role that initTestCase
    // sets up.
    Database reader_;
    Database writer_;

    int count(const QString& table) {
        owner_.OpenSQL1(QStringLiteral("select count(*) from ") + table);
        return owner_.field(0).toInt();
    }
    // Every row of every table the program writes, as the owner sees them.
    QStringList stored() {
        QStringList out;
        for (const char* table : {"mb", "mc", "md", "ma", "corrections"}) {
            // Ordering makes two snapshots comparable row by row, so QCOMPARE on stored() catches
            // any changed, added or removed row.
            owner_.OpenSQL1(QStringLiteral("select * from %1 order by rowid").arg(table));
            for (; !owner_.eof(); owner_.next()) {
                QStringList row{table};
                for (int c = 0; c < owner_.fieldCount(); ++c)
                    row << owner_.field(c).toString();
                out << row.join('|');
            }
        }
        return out;
    }
    // Throws std::out_of_range when no correction is in force. That is not a DbError, so attempt
    // does not turn it into refusal text.
    static qint64 inForce(Database& db) { return CorrectionStore(db).inForce("K1").at(0).id; }
    // Runs the program's write named `write` on the connection; the text it was refused with,
    // or empty when it went through.
    QString attempt(Database& as, const QString& write) {
        // Every write except save reports a refusal by throwing DbError. GridSave returns its
        // failure in errorText instead, where empty means stored.
        try {
            if (write == "save") {
                StringGridModel grid;
                // A ten-column sensor grid holding one row for S2, a number the fixture never
                // stores, so a successful save must change the snapshot.
                grid.setColCount(10);
                grid.setDataRows({{"1", "S2", "2021-05-02 08:00:00", "VW-1", "应变计", "2.5", "με",
                                   "", "", ""}});
                return GridSave(as).store(grid, Decode::GridTable::Sensors).errorText;
            }
            if (write == "compute") {
                // Computes the same P1/P2 pair for K1 that the fixture stored.
                PairComputation::storeAll(as, {{"P1", kT0, "P2", kT180, "K1", 0.5f}},
                                          PairComputation::Mode::Vertical);
            } else if (write == "review marks") {
                // at(0) depends on the reading that SurveyFixture added for P1 at kT0.
                std::vector<RawReadings::Reading> readings = RawReadings::load(as, "P1", kT0);
                readings.at(0).marked = true;
                RawReadings::writeBack(as, readings);
            } else if (write == "amend") {
                ResultQuery::TempView view = ResultQuery::readResults(as, "K1", kMay1);
                // Changes one cell of the single result row and saves it back over the same hole
                // and period.
                view.rows.at(0).cells[7] = "9.99";
                ResultQuery::saveAmendments(as, "K1", kMay1, view.rows);
            } else if (write == "delete a result") {
                ResultQuery::deleteResultRow(
                    as, ResultQuery::readResults(as, "K1", kMay1).rows.at(0).cells);
            } else if (write == "delete a reading") {
                // Finds the S1 reading that initTestCase inserted into mc at 08:00 on May 1.
                const SensorQuery::Reading r =
                    SensorQuery::listReadings(
                        as, {"S1"}, StoreTime::dayPeriod(QDate(2021, 5, 1), QDate(2021, 5, 1)))
                        .at(0);
                SensorQuery::ReadingDeleter(as).remove(r.rowId, r.sensorno, r.meatime);
            } else if (write == "keep a correction") {
                CorrectionStore(as).keep(shiftOf(0.2));
            } else if (write == "switch a correction off") {
                CorrectionStore(as).switchOff(inForce(as), "li");
            } else if (write == "replace a correction") {
                CorrectionStore(as).replace(inForce(as), shiftOf(0.3));
            } else {
                // Aborts the whole run, so a misspelled row name cannot pass silently.
                qFatal("no write %s", qPrintable(write));
            }
        } catch (const DbError& e) {
            return e.text();
        }
        // An empty string means the write went through.
        return {};
    }

    static void writes() {
        // Both the refusal test and the writer test use these rows. The refused runs leave the
        // data unchanged, so the writer runs start from the fixture.
        QTest::addColumn<QString>("write");
        // In an order in which each write still finds what it changes.
        for (const char* write :
             {"save", "compute", "review marks", "amend", "delete a result", "delete a reading",
              "keep a correction", "replace a correction", "switch a correction off"})
            QTest::newRow(write) << QString(write);
    }

private slots:
    void initTestCase() {
        // A skip in initTestCase skips every test of the class.
        if (!TestSupport::onServer())
            QSKIP("roles are a server's");
        dir_ = std::make_unique<TestSupport::ProgramDir>();
        QVERIFY2(owner_.open(dir_->path()), qPrintable(owner_.errorText()));
        // The single reading that queriesWork and the reading deletion rely on.
        owner_.ExecSQL1("insert into mc(sensorno,meatime,data1) values(?,?,?)",
                        {"S1", "2021-05-01 08:00:00", "1.5"});
        // One result row for K1 plus readings for both points of its pair, which compute, review
        // marks and amend all read.
        SurveyFixture::addResult(owner_, "K1", "P1", kT0, "P2", kT180, 0.5);
        for (const auto& [number, time] : {std::pair{"P1", kT0}, std::pair{"P2", kT180}})
            SurveyFixture::addReading(owner_, number, time, 0.5, 0.5, 1.0, 2.0);
        // Makes one correction in force, so inForce finds an id.
        CorrectionStore(owner_).keep(shiftOf(0.1));
        // Roles belong to the cluster, where an earlier run may have left them.
        for (const char* role :
             {"store_engineers", "store_viewers", "store_writer", "store_reader"})
            owner_.ExecSQL1(QStringLiteral("do $$ begin if not exists (select from pg_roles where "
                                           "rolname='%1') then create role %1; end if; end $$")
                                .arg(role));
        // Only the connect grant contains %1. QString::arg leaves the other statements unchanged.
        const QString database = owner_.config().databaseName;
        // Grants on all tables cover only the tables that exist now, so they must follow
        // owner_.open. Writers also need usage on sequences to draw new ids when they insert.
        // Readers get select only.
        for (const char* sql :
             {"alter role store_writer login", "alter role store_reader login",
              "grant store_engineers to store_writer", "grant store_viewers to store_reader",
              "grant connect on database %1 to store_engineers, store_viewers",
              "grant usage on schema public to store_engineers, store_viewers",
              "grant select, insert, update, delete on all tables in schema public to "
              "store_engineers",
              "grant usage on all sequences in schema public to store_engineers",
              "grant select on all tables in schema public to store_viewers"})
            owner_.ExecSQL1(QString::fromUtf8(sql).arg(database));
        // Same settings as the owner except the login user.
        StoreConfig reader = owner_.config();
        reader.user = QStringLiteral("store_reader");
        QVERIFY2(reader_.openServer(reader), qPrintable(reader_.errorText()));
        StoreConfig writer = owner_.config();
        writer.user = QStringLiteral("store_writer");
        QVERIFY2(writer_.openServer(writer), qPrintable(writer_.errorText()));
    }

    void queriesWork() {
        QCOMPARE(SensorQuery::distinctNumbers(reader_), QStringList{"S1"});
        QCOMPARE(ResultQuery::readResults(reader_, "K1", kMay1).rows.size(), size_t(1));
    }

    void writesAreRefused_data() { writes(); }
    void writesAreRefused() {
        QFETCH(QString, write);
        // A refused write must leave every table row for row as it was, not just return the
        // refusal text.
        const QStringList before = stored();
        const QString refusal = attempt(reader_, write);
        QVERIFY2(refusal.startsWith(kRefused), qPrintable(refusal));
        QCOMPARE(stored(), before);
    }

    void rawStatementsAreRefused_data() {
        QTest::addColumn<bool>("throughRowReader");
        QTest::newRow("statement") << false;
        QTest::newRow("row reader") << true;
    }
    void rawStatementsAreRefused() {
        QFETCH(bool, throughRowReader);
        // Sent as raw SQL, so the refusal comes from the server's role check and not from any
        // program check.
        const QString sql = QStringLiteral("delete from md where holename=?");
        try {
            if (throughRowReader)
                RowReader(reader_).execute(sql, {"K1"});
            else
                reader_.ExecSQL1(sql, {"K1"});
            QFAIL("a reader must not delete");
        } catch (const DbError& e) {
            QVERIFY2(e.text().startsWith(kRefused), qPrintable(e.text()));
        }
        // md still holds the fixture's one result row.
        QCOMPARE(count("md"), 1);
    }

    void writersWrite_data() { writes(); }
    void writersWrite() {
        QFETCH(QString, write);
        const QStringList before = stored();
        // An empty text means no refusal. The snapshot must then differ, so a write that silently
        // does nothing fails the test.
        QCOMPARE(attempt(writer_, write), QString());
        QVERIFY(stored() != before);
    }
};

QTEST_MAIN(StoreReadOnlyTest)
#include "store_readonly_test.moc"
