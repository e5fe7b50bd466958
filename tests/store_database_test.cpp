#include "store/Database.h"
#include "store/DbError.h"
#include "store/Schema.h"
#include "store/Statement.h"
#include "store/Transaction.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <chrono>
#include <future>
#include <sqlite3.h>
#include <thread>

// Opening the measurement database: creating it, finding it again, refusing files that are
// not databases without touching them, locks, and several connections to one file.
namespace {

// A missing or unreadable file reads as an empty array. Every data row writes non-empty content,
// so a file that was removed fails the comparison instead of passing it.
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// QVERIFY and QCOMPARE record a failure and return from this helper only; the calling test goes on
// to its next line.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Returns the table's column names in declaration order and, when types is given, appends each
// column's type at the same position. The server's double precision becomes REAL and every other
// type becomes TEXT, so the lists compare directly with SQLite's declared types.
QStringList columnsOf(Database& db, const QString& table, QStringList* types = nullptr) {
    QStringList names;
    if (db.isServer()) {
        // The server's rowid is a column of its own; the others match SQLite's.
        db.OpenSQL1(QStringLiteral("select column_name as name, case when data_type='double "
                                   "precision' then 'REAL' else 'TEXT' end as type from "
                                   "information_schema.columns where table_schema='public' "
                                   "and table_name=? and column_name<>'rowid' order by "
                                   "ordinal_position"),
                    {table});
        // Walks db's own result cursor, so any result set db had open before this call is
        // replaced.
        for (; !db.eof(); db.next()) {
            names << db.field("name").toString();
            if (types)
                *types << db.field("type").toString();
        }
        return names;
    }
    db.OpenSQL1(QStringLiteral("select name, type from pragma_table_info(?) order by cid"),
                {table});
    for (; !db.eof(); db.next()) {
        names << db.field("name").toString();
        if (types)
            *types << db.field("type").toString();
    }
    return names;
}

// Each index of a table as its comma-joined columns.
QStringList indexesOf(Database& db, const QString& table) {
    // Uses a Statement of its own rather than db's cursor. Unnesting indkey with ordinality keeps
    // each index's columns in key order, and the primary key is left out so the server's rowid key
    // does not appear.
    if (db.isServer()) {
        Statement idx(db);
        idx.run(QStringLiteral("select string_agg(a.attname, ',' order by k.n) from pg_index i "
                               "join pg_class c on c.oid=i.indrelid cross join lateral "
                               "unnest(i.indkey) with ordinality k(attnum, n) join pg_attribute "
                               "a on a.attrelid=i.indrelid and a.attnum=k.attnum where "
                               "c.relname=? and c.relnamespace='public'::regnamespace and not "
                               "i.indisprimary group by i.indexrelid"),
                {table});
        QStringList result;
        while (idx.next())
            result << idx.value(0).toString();
        // Sorting makes the result independent of the order in which the indexes were created; for
        // mb this gives "meatime" before "sensorno,meatime,deep".
        result.sort();
        return result;
    }
    Statement idx(db);
    idx.run(QStringLiteral("select name from pragma_index_list(?)"), {table});
    QStringList names;
    while (idx.next())
        names << idx.value(0).toString();
    QStringList result;
    for (const QString& name : names) {
        Statement cols(db);
        cols.run(QStringLiteral("select name from pragma_index_info(?) order by seqno"), {name});
        QStringList c;
        while (cols.next())
            c << cols.value(0).toString();
        // One entry per index, for example "holename,time0" for one of md's indexes.
        result << c.join(',');
    }
    result.sort();
    return result;
}

// Lists the store's tables sorted by name, leaving out the store_schema bookkeeping table so that
// the expected lists name only data tables.
QStringList tableNames(Database& db) {
    QStringList names;
    if (db.isServer())
        db.OpenSQL1("select table_name from information_schema.tables where table_schema="
                    "'public' and table_name<>'store_schema' order by table_name");
    else
        db.OpenSQL1("select name from sqlite_master where type='table' and name<>'store_schema' "
                    "order by name");
    // The column is read by position, because the two catalog queries name it differently.
    for (; !db.eof(); db.next())
        names << db.field(0).toString();
    return names;
}

// md's thirteen columns in order: five text identifiers followed by eight REAL values. temp is
// expected to have exactly the same layout.
const QStringList kMdColumns{"holename",  "number0", "time0", "number180", "time180",
                             "holedepth", "depth",   "subx",  "suby",      "addx",
                             "addy",      "sumx",    "sumy"};

} // namespace

class StoreDatabaseTest : public QObject {
    Q_OBJECT
private slots:
    // A fresh folder gets six data tables, their columns and types, and the indexes of mb, mc and
    // md.
    void createsTheFiveTablesWhenAbsent() {
        TestSupport::ProgramDir dir;
        Database db;
        QVERIFY2(db.open(dir.path()), qPrintable(db.errorText()));
        QVERIFY(db.isOpen());
        QCOMPARE(Database::fileName(), QString("data.db"));
        QCOMPARE(db.filePath(), QFileInfo(dir.file("data.db")).absoluteFilePath());
        // On a server no file is written to the folder, yet filePath still reports where data.db
        // would be.
        QCOMPARE(QFile::exists(dir.file("data.db")), !db.isServer());

        QCOMPARE(tableNames(db), (QStringList{"corrections", "ma", "mb", "mc", "md", "temp"}));

        QStringList types;
        // The server folds unquoted identifiers to lower case, so SQLite's Xmm and Ymm come back
        // as xmm and ymm there.
        QCOMPARE(columnsOf(db, "mb", &types), (QStringList{"sensorno", "meatime", "holelong",
                                                           "deep", db.isServer() ? "xmm" : "Xmm",
                                                           db.isServer() ? "ymm" : "Ymm", "flag"}));
        QCOMPARE(types, (QStringList{"TEXT", "TEXT", "REAL", "REAL", "REAL", "REAL", "TEXT"}));
        types.clear();
        QCOMPARE(columnsOf(db, "mc", &types),
                 (QStringList{"sensorno", "meatime", "sensortype", "sensorname", "data1", "unit1",
                              "data2", "unit2", "temper"}));
        // All nine mc columns are TEXT; readings such as data1 are stored as text.
        QCOMPARE(types, QStringList(9, "TEXT"));
        types.clear();
        QCOMPARE(columnsOf(db, "md", &types), kMdColumns);
        QCOMPARE(types, QStringList(5, "TEXT") + QStringList(8, "REAL"));
        QStringList tempTypes;
        QCOMPARE(columnsOf(db, "temp", &tempTypes), kMdColumns);
        // temp must match md type for type as well as name for name;
        // tempTakesMdRowsColumnForColumn relies on this.
        QCOMPARE(tempTypes, types);
        QCOMPARE(columnsOf(db, "ma"), (QStringList{"ma01", "ma02"}));

        // Each of mb, mc and md has its identity index. mb also has an index on meatime alone, and
        // md has two more on its survey numbers and times.
        QCOMPARE(indexesOf(db, "mb"), (QStringList{"meatime", "sensorno,meatime,deep"}));
        QCOMPARE(indexesOf(db, "mc"), QStringList{"sensorno,meatime,data1"});
        QCOMPARE(indexesOf(db, "md"),
                 (QStringList{"holename,time0", "number0,time0", "number180,time180"}));
    }

    // An earlier version kept a second index on mc beside the identity index, which every
    // saved reading paid for; opening such a store drops it and keeps the readings.
    void openingDropsTheIndexTheIdentityMadeRedundant() {
        // Builds a store as an older version would have left it: the extra mc index, one reading,
        // and the schema version lowered to 3.
        TestSupport::ProgramDir dir;
        {
            Database db;
            QVERIFY2(db.open(dir.path()), qPrintable(db.errorText()));
            db.ExecSQL1("create index mc_sensorno_meatime on mc (sensorno, meatime)");
            db.ExecSQL1("insert into mc(sensorno,meatime,data1) values(?,?,?)",
                        {"S1", "2020-01-01 00:00:00", "1.0"});
            // With the recorded version below StoreSchema::kVersion, the next open takes the
            // upgrade path.
            db.ExecSQL1("update store_schema set version=3");
        }
        Database db;
        QVERIFY2(db.open(dir.path()), qPrintable(db.errorText()));
        // Only the identity index remains, the single reading is still there, and the recorded
        // version has been raised to the current one.
        QCOMPARE(indexesOf(db, "mc"), QStringList{"sensorno,meatime,data1"});
        db.OpenSQL1("select count(*) from mc");
        QCOMPARE(db.field(0).toInt(), 1);
        db.OpenSQL1("select max(version) from store_schema");
        QCOMPARE(db.field(0).toInt(), StoreSchema::kVersion);
    }

    // temp is filled with "insert into temp select * from md": the columns must line up.
    void tempTakesMdRowsColumnForColumn() {
        TestSupport::ProgramDir dir;
        Database db;
        QVERIFY(db.open(dir.path()));
        // Thirteen placeholders, one for each entry of kMdColumns, bound in column order.
        db.ExecSQL1("insert into md values(?,?,?,?,?,?,?,?,?,?,?,?,?)",
                    {"孔1", "11", "2018-09-04 13:05:22", "12", "2018-09-04 13:20:00", 30.0, 0.5,
                     1.25, -1.5, 2.0, -2.5, 3.0, -3.5});
        // "insert ... select *" matches columns by position, not by name, so this works only when
        // temp's column order equals md's.
        db.ExecSQL1("insert into temp select * from md where holename=?", {"孔1"});
        QCOMPARE(db.rowsAffected(), 1);
        db.OpenSQL1("select * from temp");
        QCOMPARE(db.recordCount(), 1);
        // On the server, select * also returns the rowid column, hence the one extra field.
        QCOMPARE(db.fieldCount(), kMdColumns.size() + (db.isServer() ? 1 : 0));
        // Checking columns near the end of the row confirms that no value moved over by one place.
        QCOMPARE(db.field("number180").toString(), QString("12"));
        QCOMPARE(db.field("time180").toString(), QString("2018-09-04 13:20:00"));
        QCOMPARE(db.field("suby").toDouble(), -1.5);
        QCOMPARE(db.field("sumy").toDouble(), -3.5);
    }

    void reopeningKeepsTheData() {
        TestSupport::ProgramDir dir;
        {
            Database db;
            QVERIFY(db.open(dir.path()));
            // The first Database is destroyed at the end of this block, so the row must be read
            // back through a new connection.
            db.ExecSQL1("insert into ma(ma01,ma02) values(?,?)", {"北孔", "101"});
        }
        Database db;
        QVERIFY(db.open(dir.path()));
        db.OpenSQL1("select ma01, ma02 from ma");
        QCOMPARE(db.recordCount(), 1);
        QCOMPARE(db.field("ma01").toString(), QString("北孔"));
        // Two indexes on mb, not four, shows that reopening did not create them a second time.
        QCOMPARE(indexesOf(db, "mb").size(), 2); // not created twice
    }

    // Files that are not usable databases are reported and never written to.
    void unusableFileIsReportedAndLeftAlone_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short text") << QByteArray("not a database\n") << "file is not a database";
        // 8192 bytes produced by a formula. The first byte is zero, so the file cannot start with
        // the database header's magic text.
        QByteArray block(8192, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char((i * 7919) % 251);
        QTest::newRow("binary") << block << "file is not a database";
        // A database header whose fields past the magic text are damaged.
        QByteArray damaged = QByteArray("SQLite format 3", 16) + QByteArray(4080, '\xA5');
        QTest::newRow("damaged header") << damaged << "file is not a database";
    }
    void unusableFileIsReportedAndLeftAlone() {
        if (TestSupport::onServer())
            QSKIP("about the SQLite file");
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        TestSupport::ProgramDir dir;
        const QString path = dir.file("data.db");
        writeFile(path, content);
        // The listing includes hidden entries, so any file created beside data.db, such as a
        // journal, would change it.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden);

        Database db;
        // The failed open leaves the Database closed, with SQLite's reason in errorText().
        QVERIFY(!db.open(dir.path()));
        QVERIFY(!db.isOpen());
        QCOMPARE(db.errorText(), expected);
        QCOMPARE(readAll(path), content);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden), before);

        // The program goes on without a database: statements fail with the reason.
        try {
            // After the failed open, statements throw DbError, and its text carries the open
            // error.
            db.OpenSQL1("select * from mb");
            QFAIL("a statement without a database must fail");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(expected), qPrintable(e.text()));
        }
        // Constructing a Transaction on the unopened Database throws as well.
        QVERIFY_THROWS_EXCEPTION(DbError, Transaction{db});
        QCOMPARE(readAll(path), content);
    }

    void fileThatCannotBeOpenedIsReported() {
        if (TestSupport::onServer())
            QSKIP("about the SQLite file");
        TestSupport::ProgramDir dir;
        // A directory named data.db cannot be opened as a database; the check below shows it is
        // left in place.
        QVERIFY(QDir(dir.path()).mkdir("data.db"));
        Database db;
        QVERIFY(!db.open(dir.path()));
        QCOMPARE(db.errorText(), QString("unable to open database file"));
        QVERIFY(QFileInfo(dir.file("data.db")).isDir());
    }

    // SQLite's own rule: a file of no bytes is an empty database, so it gets the tables.
    void emptyFileBecomesTheDatabase() {
        if (TestSupport::onServer())
            QSKIP("about the SQLite file");
        TestSupport::ProgramDir dir;
        // Writes a file of zero bytes.
        writeFile(dir.file("data.db"), {});
        Database db;
        QVERIFY2(db.open(dir.path()), qPrintable(db.errorText()));
        // Six tables, the same set a fresh folder gets.
        QCOMPARE(tableNames(db).size(), 6);
    }

    void databaseLackingTablesGetsThemAndKeepsItsOwn() {
        if (TestSupport::onServer())
            QSKIP("about the SQLite file");
        TestSupport::ProgramDir dir;
        {
            Database db;
            QVERIFY(db.open(dir.path()));
            // A reading is stored before md and ma are dropped and a table the store does not know
            // is added.
            db.ExecSQL1("insert into mb(sensorno,meatime,deep) values(?,?,?)",
                        {"7", "2020-01-02 03:04:05", 1.5});
            db.ExecSQL1("drop table md");
            db.ExecSQL1("drop table ma");
            db.ExecSQL1("create table notes (t TEXT)");
        }
        Database db;
        QVERIFY2(db.open(dir.path()), qPrintable(db.errorText()));
        // The dropped tables come back, notes is kept, md gets its three indexes again, and the mb
        // reading survives.
        QCOMPARE(tableNames(db),
                 (QStringList{"corrections", "ma", "mb", "mc", "md", "notes", "temp"}));
        QCOMPARE(columnsOf(db, "md"), kMdColumns);
        QCOMPARE(indexesOf(db, "md").size(), 3);
        db.OpenSQL1("select count(*) as n from mb");
        QCOMPARE(db.field("n").toInt(), 1);
    }

    void lockedFileIsReported() {
        if (TestSupport::onServer())
            QSKIP("about the SQLite file");
        TestSupport::ProgramDir dir;
        // holder keeps an exclusive transaction open, so any other connection is locked out until
        // the commit.
        Database holder;
        QVERIFY(holder.open(dir.path()));
        holder.ExecSQL1("begin exclusive");

        Database other;
        // A 100 ms busy timeout makes the open give up quickly instead of waiting.
        other.setBusyTimeout(100);
        QVERIFY(!other.open(dir.path()));
        QCOMPARE(other.errorText(), QString("database is locked"));

        holder.ExecSQL1("commit");
        // The same Database object that failed to open can open once the lock is released.
        QVERIFY2(other.open(dir.path()), qPrintable(other.errorText()));
    }

    // A lock held for a moment by another program is waited for, not reported.
    void briefLockIsWaitedFor() {
        if (TestSupport::onServer())
            QSKIP("about the SQLite file");
        TestSupport::ProgramDir dir;
        // The other program is simulated with the raw SQLite API on a thread, bypassing Database;
        // the store is created first so that the table ma exists.
        const QByteArray path = QFile::encodeName(dir.file("data.db"));
        {
            Database db;
            QVERIFY(db.open(dir.path()));
        }
        // The promise makes the main thread open only after the exclusive lock is held and the row
        // has been inserted.
        std::promise<void> locked;
        std::thread other([&] {
            sqlite3* h = nullptr;
            sqlite3_open(path.constData(), &h);
            sqlite3_exec(h, "begin exclusive", nullptr, nullptr, nullptr);
            sqlite3_exec(h, "insert into ma values('a','1')", nullptr, nullptr, nullptr);
            locked.set_value();
            // The lock is held for 300 ms. The open below sets no busy timeout, so it succeeds
            // only if Database's default wait outlasts this hold.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            sqlite3_exec(h, "commit", nullptr, nullptr, nullptr);
            sqlite3_close(h);
        });
        locked.get_future().wait();
        Database db;
        const bool opened = db.open(dir.path());
        bool sawRow = false;
        if (opened) {
            db.OpenSQL1("select ma01 from ma");
            // Seeing the other thread's row shows that the open waited for the commit rather than
            // reading past the lock.
            sawRow = db.recordCount() == 1;
        }
        // The thread is joined before any check. A failing QVERIFY returns early, and destroying a
        // still-joinable std::thread calls std::terminate.
        other.join();
        QVERIFY2(opened, qPrintable(db.errorText()));
        QVERIFY(sawRow);
    }

    // A file from before the identity indexes, holding what an older save could leave:
    // readings stored twice, and NULL beside '' in an empty field. Opening settles them
    // without losing a distinct reading, and from then on the store refuses a second copy.
    void olderFileGetsTheIdentityOfAReading() {
        if (TestSupport::onServer())
            QSKIP("about the SQLite file");
        TestSupport::ProgramDir dir;
        const QByteArray path = QFile::encodeName(dir.file("data.db"));
        sqlite3* h = nullptr;
        QCOMPARE(sqlite3_open(path.constData(), &h), SQLITE_OK);
        // The older schema is written directly through SQLite: mc and mb have no unique identity,
        // and sensorno compares without regard to letter case.
        const char* setup =
            "create table mb (sensorno TEXT COLLATE NOCASE, meatime TEXT, holelong REAL, deep "
            "REAL, Xmm REAL, Ymm REAL, flag TEXT);"
            "create index mb_sensorno_meatime_deep on mb (sensorno, meatime, deep);"
            "create table mc (sensorno TEXT COLLATE NOCASE, meatime TEXT, sensortype TEXT, "
            "sensorname TEXT, data1 TEXT, unit1 TEXT, data2 TEXT, unit2 TEXT, temper TEXT);"
            "create index mc_sensorno_meatime on mc (sensorno, meatime);"
            "insert into mc(sensorno,meatime,data1,temper) values "
            "('S1','2020-01-01 00:00:00','1.0','20')," // the reading
            "('S1','2020-01-01 00:00:00','1.0','20')," // stored again: goes
            "('S1','2020-01-01 00:00:00','1.0','21')," // same reading, other temperature
            "('s1','2020-01-01 00:00:00','1.0','20')," // same reading, other letter case
            "('S2','2020-01-01 00:00:00',NULL,'20'),"  // empty first value as NULL ...
            "('S2','2020-01-01 00:00:00','','20'),"    // ... and as '': one reading
            "('S3','2020-01-01 00:00:00','2.0','20');" // another reading
            "insert into mb values ('P1','2020-01-01 00:00:00',30,0.5,1,1,NULL),"
            "('P1','2020-01-01 00:00:00',30,0.5,1,1,NULL),"
            "('P1','2020-01-01 00:00:00',30,0.5,1,1,'已删除'),"
            "('P1','2020-01-01 00:00:00',30,1.0,1,1,NULL);";
        QCOMPARE(sqlite3_exec(h, setup, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);

        Database db;
        QVERIFY2(db.open(dir.path()), qPrintable(db.errorText()));
        // Prints NULL as the word NULL, so a NULL field can be told apart from an empty string;
        // fields are joined with '|'.
        auto rows = [&](const QString& sql) {
            QStringList out;
            for (db.OpenSQL1(sql); !db.eof(); db.next()) {
                QStringList fields;
                for (int c = 0; c < db.fieldCount(); ++c)
                    fields << (db.field(c).isNull() ? "NULL" : db.field(c).toString());
                out << fields.join('|');
            }
            return out;
        };
        // One row is kept per identity. The exact repeat is gone, and S2's NULL and '' have become
        // a single reading stored as '', not NULL.
        QCOMPARE(rows("select sensorno,data1,temper from mc order by rowid"),
                 (QStringList{"S1|1.0|20", "S2||20", "S3|2.0|20"}));
        // Rows that share the identity with a kept reading but differ elsewhere, here in
        // temperature or letter case, move to mc_duplicates rather than being lost.
        QCOMPARE(rows("select sensorno,data1,temper from mc_duplicates"),
                 (QStringList{"S1|1.0|21", "s1|1.0|20"}));
        // In mb, the repeat flagged 已删除 goes to mb_duplicates. The reading at depth 1.0 is a
        // separate reading and stays.
        QCOMPARE(rows("select deep,flag from mb order by rowid"),
                 (QStringList{"0.5|NULL", "1|NULL"}));
        QCOMPARE(rows("select deep,flag from mb_duplicates"), QStringList{"0.5|已删除"});

        // This conflicts with the kept S2 reading, so nothing is inserted. That shows both the new
        // unique identity and that an empty first value is now stored as ''.
        db.ExecSQL1("insert into mc(sensorno,meatime,data1) values('S2','2020-01-01 00:00:00','') "
                    "on conflict do nothing");
        QCOMPARE(db.rowsAffected(), 0);
        db.close();
        // On a second open the settling does not run again: mc_duplicates still holds exactly two
        // rows.
        QVERIFY(db.open(dir.path())); // once settled, opening changes nothing
        QCOMPARE(rows("select count(*) from mc_duplicates"), QStringList{"2"});
    }

    void connectionsToOneFileWorkSideBySide() {
        TestSupport::ProgramDir dir;
        // openLike opens another connection to main's file under a connection name of its own.
        Database main;
        QVERIFY(main.open(dir.path()));
        Database window;
        // The window waits up to 200 ms for a lock while main still has a result set open.
        window.setBusyTimeout(200);
        QVERIFY(window.openLike(main));
        QVERIFY(main.connectionName() != window.connectionName());
        QCOMPARE(window.filePath(), main.filePath());

        main.ExecSQL1("insert into mc(sensorno,meatime,data1) values(?,?,?)",
                      {"S1", "2018-09-04 13:05:22", "1.5"});
        window.OpenSQL1("select sensorno from mc");
        QCOMPARE(window.recordCount(), 1);

        // The rows the window is looking at do not keep the other connection from writing.
        main.OpenSQL1("select * from mc");
        QVERIFY(!main.eof());
        window.ExecSQL1("insert into mc(sensorno,meatime,data1) values(?,?,?)",
                        {"S2", "2018-09-04 13:06:00", "2.5"});
        {
            Transaction tx(window);
            window.ExecSQL1("delete from mc where sensorno=?", {"S1"});
            tx.commit();
        }
        // main's open result still shows the row that has since been deleted. Only a new query
        // sees S2 alone.
        QCOMPARE(main.field("sensorno").toString(), QString("S1"));
        main.OpenSQL1("select sensorno from mc");
        QCOMPARE(main.recordCount(), 1);
        QCOMPARE(main.field("sensorno").toString(), QString("S2"));

        // Closing one leaves the other working; each has the store's SQL functions.
        window.close();
        QVERIFY(!window.isOpen());
        Database third;
        QVERIFY(third.openLike(main));
        third.OpenSQL1("select isnumeric(data1) as n, isdate(meatime) as d from mc");
        // The remaining row is S2 with data1 "2.5" and meatime "2018-09-04 13:06:00", so both
        // functions return 1.
        QCOMPARE(third.field("n").toInt(), 1);
        QCOMPARE(third.field("d").toInt(), 1);
        main.OpenSQL1("select count(*) as n from mc");
        QCOMPARE(main.field("n").toInt(), 1);
    }
};

// Runs the test class without creating a GUI application object.
QTEST_GUILESS_MAIN(StoreDatabaseTest)
#include "store_database_test.moc"
