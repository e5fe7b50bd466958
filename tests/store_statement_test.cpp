/*
 * Tests a Database connection on either store, the SQLite file or a server when
 * TestSupport::onServer() is true, through the calls the program makes: ExecSQL1 and OpenSQL1 with
 * ? placeholders, recordset-style cursor movement, DbError texts, Statement objects prepared once
 * and run many times, and Transaction guards. One connection, db_, is opened once in initTestCase
 * and shared by every test. init empties the written tables before each test, so every count
 * starts from zero. Where the two stores answer differently, the expectation is picked with
 * TestSupport::onServer() or db_.isServer().
 */
#include "store/Database.h"
#include "store/DbError.h"
#include "store/Statement.h"
#include "store/StoreTime.h"
#include "store/Transaction.h"
#include "store/Values.h"
#include "support/TestSupport.h"

#include <QtTest>

// The statement operations of a connection: bound values, date-time matching, reading rows,
// errors, prepared statements run many times, and transactions.
class StoreStatementTest : public QObject {
    Q_OBJECT

    TestSupport::ProgramDir dir_;
    // Shared connection for all tests. Each OpenSQL1 or ExecSQL1 replaces whatever rowset it held
    // before, as rowsAreReadLikeARecordset checks.
    Database db_;

    // Stores one mb reading with fixed holelong, Xmm and Ymm. The time goes through
    // StoreTime::param, which throws DbError for text that is not a date-time, so callers must
    // pass valid time texts.
    void insertReading(const QString& no, const QString& time, const QVariant& deep) {
        db_.ExecSQL1("insert into mb(sensorno,meatime,holelong,deep,Xmm,Ymm) values(?,?,?,?,?,?)",
                     {no, StoreTime::param(time), "30", deep, "1.25", "-0.50"});
    }

private slots:
    // Runs once before all tests. The connection's errorText is shown if the open fails.
    void initTestCase() { QVERIFY2(db_.open(dir_.path()), qPrintable(db_.errorText())); }

    // Runs before every test function and every data row. The exact counts below, such as the
    // single ma row, rely on starting from empty tables.
    void init() {
        for (const char* t : {"mb", "mc", "md", "temp", "ma"})
            db_.ExecSQL1(QStringLiteral("delete from %1").arg(QLatin1String(t)));
    }

    // Values are data, whatever characters they hold.
    void valuesAreStoredAndFoundAsGiven_data() {
        // Quotes, placeholder-like characters, hash-marked dates and an injection text. Bound as
        // values, each must be stored and found exactly as written.
        QTest::addColumn<QString>("name");
        QTest::newRow("single quote") << "O'Brien孔";
        QTest::newRow("quote pair") << "a''b";
        QTest::newRow("colon") << "孔:name :b";
        QTest::newRow("question mark") << "孔?";
        QTest::newRow("hash marks") << "#2018-09-04#";
        QTest::newRow("sql") << "x'); drop table ma; --";
        QTest::newRow("blanks") << "  ";
    }
    void valuesAreStoredAndFoundAsGiven() {
        QFETCH(QString, name);
        db_.ExecSQL1("insert into ma(ma01,ma02) values(?,?)", {name, "101"});
        db_.OpenSQL1("select ma01, ma02 from ma where ma01=?", {name});
        // The lookup binds the same text, so exactly one row must match. The whole-table count of
        // 1 also shows the injection text added or dropped nothing.
        QCOMPARE(db_.recordCount(), 1);
        QCOMPARE(db_.field("ma01").toString(), name);
        db_.OpenSQL1("select count(*) as n from ma");
        QCOMPARE(db_.field("n").toInt(), 1);
    }

    // A literal finds a stored time only when it carries it to the second.
    void dateTimeEquality_data() {
        // stored goes through StoreTime::param on insert and literal through param on lookup, so
        // both reach the store in canonical form. found is true exactly when the two canonical
        // forms are equal. For example, "2018-09-04 13:05" becomes "2018-09-04 13:05:00", so it
        // finds a row stored at 13:05:00 but not one stored at 13:05:22.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("literal");
        QTest::addColumn<bool>("found");
        QTest::newRow("to the second") << "2018-09-04 13:05:22"
                                       << "2018-09-04 13:05:22" << true;
        QTest::newRow("minute vs seconds") << "2018-09-04 13:05:22"
                                           << "2018-09-04 13:05" << false;
        QTest::newRow("minute vs :00") << "2018-09-04 13:05:00"
                                       << "2018-09-04 13:05" << true;
        QTest::newRow("date vs midnight") << "2018-09-04 00:00:00"
                                          << "2018-09-04" << true;
        QTest::newRow("date vs later") << "2018-09-04 00:00:01"
                                       << "2018-09-04" << false;
        QTest::newRow("single digits") << "2018-09-04 08:05:02"
                                       << "2018-9-4 8:5:2" << true;
        QTest::newRow("stored 1 digit") << "2018-9-4 8:05:02"
                                        << "2018-09-04 08:05:02" << true;
        QTest::newRow("slashes") << "2018-09-04 13:05:22"
                                 << "2018/09/04 13:05:22" << true;
        QTest::newRow("other second") << "2018-09-04 13:05:22"
                                      << "2018-09-04 13:05:23" << false;
    }
    void dateTimeEquality() {
        QFETCH(QString, stored);
        QFETCH(QString, literal);
        QFETCH(bool, found);
        // deep is bound as the double 12.5, while the lookups below bind it as text.
        insertReading("11", stored, 12.5);

        // The duplicate test of the save, with the grid's texts as they are.
        Statement dup(db_);
        dup.prepare("select sensorno From mb where sensorno=? and deep=? and meatime=?");
        // "12.5" and "12.50" both find the row stored as 12.5, so deep is matched by number and
        // not by text.
        QCOMPARE(dup.hasRow({"11", "12.5", StoreTime::param(literal)}), found);
        QCOMPARE(dup.hasRow({"11", "12.50", StoreTime::param(literal)}), found);
        // A different depth must never match, so the deep condition really filters.
        QVERIFY(!dup.hasRow({"11", "13", StoreTime::param(literal)}));

        // The time as the store returned it finds the row again.
        db_.OpenSQL1("select meatime from mb");
        // The store returns meatime in canonical form, whatever form the row was inserted with.
        const QString back = db_.field("meatime").toString();
        QCOMPARE(back, *StoreTime::canonical(stored));
        QVERIFY(dup.hasRow({"11", 12.5, StoreTime::param(back)}));
        // So does a QDateTime, bound in the stored form.
        QVERIFY(dup.hasRow({"11", 12.5, *StoreTime::parse(stored)}));
    }

    // Period bounds are exclusive midnights and compare in time order.
    void periodBounds() {
        // Rows one second before, at and after the lower midnight, one inside the period, one at
        // the upper midnight and one well after it.
        for (const char* t : {"2018-09-03 23:59:59", "2018-09-04 00:00:00", "2018-09-04 00:00:01",
                              "2018-09-10 08:00:00", "2018-09-11 00:00:00", "2018-10-01 00:00:00"})
            insertReading("11", QString::fromLatin1(t), 1.0);
        // The QDate and the text "2018-9-11" both bind as midnights. With > and <, neither
        // midnight itself is kept, nor anything outside the period, so of six rows only 2018-09-04
        // 00:00:01 and 2018-09-10 08:00:00 remain, in time order.
        db_.OpenSQL1("select distinct sensorno,meatime,holelong from mb where (meatime>? and "
                     "meatime<?) order by meatime ",
                     {QDate(2018, 9, 4), StoreTime::param("2018-9-11")});
        QStringList times;
        for (; !db_.eof(); db_.next())
            times << db_.field("meatime").toString();
        QCOMPARE(times, (QStringList{"2018-09-04 00:00:01", "2018-09-10 08:00:00"}));
    }

    // Aggregates over an empty table still give one row, with null fields and not eof. Field
    // lookup ignores case, as "MinDate" shows.
    void maxAndMinOfAnEmptyTableGiveOneRowOfNulls() {
        db_.OpenSQL1("select max(meatime) as maxdate,min(meatime) as mindate from mb");
        QCOMPARE(db_.recordCount(), 1);
        QVERIFY(!db_.eof());
        QVERIFY(db_.field("maxdate").isNull());
        QVERIFY(db_.field("MinDate").isNull());

        insertReading("11", "2018-09-04 13:05:22", 1.0);
        insertReading("11", "2018-10-01 08:00:00", 1.0);
        db_.OpenSQL1("select max(meatime) as maxdate,min(meatime) as mindate from mb");
        // max and min come back in canonical text form.
        QCOMPARE(db_.field("maxdate").toString(), QString("2018-10-01 08:00:00"));
        QCOMPARE(db_.field("mindate").toString(), QString("2018-09-04 13:05:22"));
    }

    void deletingFromAnEmptyTableSucceeds() {
        db_.ExecSQL1("delete from temp");
        // Deleting nothing is not an error and affects 0 rows.
        QCOMPARE(db_.rowsAffected(), 0);
    }

    void rowsAreReadLikeARecordset() {
        // An empty result is at eof and bof together. Reading a field there throws DbError, and
        // next does not.
        db_.OpenSQL1("select * from mb");
        QCOMPARE(db_.recordCount(), 0);
        QVERIFY(db_.eof());
        QVERIFY(db_.bof());
        // A server's tables show the rowid that SQLite keeps hidden.
        QCOMPARE(db_.fieldCount(), TestSupport::onServer() ? 8 : 7);
        QVERIFY_THROWS_EXCEPTION(DbError, db_.field("sensorno"));
        db_.next(); // nothing to move to
        QVERIFY(db_.eof());

        // Rows with sensorno "1", "2" and "3" and deep 0.5, 1.0 and 1.5.
        for (int i = 1; i <= 3; ++i)
            insertReading(QString::number(i), "2018-09-04 13:05:22", i * 0.5);
        db_.OpenSQL1("select sensorno, deep as Depth from mb order by sensorno");
        QCOMPARE(db_.recordCount(), 3);
        QCOMPARE(db_.fieldCount(), 2);
        // A server folds unquoted names to lower case.
        QCOMPARE(db_.fieldName(1), QString(TestSupport::onServer() ? "depth" : "Depth"));
        QVERIFY(!db_.bof());
        QCOMPARE(db_.field("SENSORNO").toString(), QString("1"));
        QCOMPARE(db_.field("depth").toDouble(), 0.5);
        db_.next();
        db_.next();
        QCOMPARE(db_.field(0).toString(), QString("3"));
        // next past the last row reaches eof, where field throws again.
        db_.next();
        QVERIFY(db_.eof());
        QVERIFY_THROWS_EXCEPTION(DbError, db_.field("sensorno"));
        // prior from eof steps back onto the last row.
        db_.prior();
        QCOMPARE(db_.field("sensorno").toString(), QString("3"));
        db_.first();
        QCOMPARE(db_.field("sensorno").toString(), QString("1"));
        // prior from the first row reaches bof.
        db_.prior();
        QVERIFY(db_.bof());
        db_.last();
        QCOMPARE(db_.field("sensorno").toString(), QString("3"));

        try {
            db_.field("nosuch");
            QFAIL("an unknown column must fail");
        } catch (const DbError& e) {
            // The error for an unknown column names that column.
            QVERIFY(e.text().contains("nosuch"));
        }

        // The next statement of either kind ends the rows.
        db_.ExecSQL1("update mb set flag=? where sensorno=?", {"已删除", "2"});
        // ExecSQL1 leaves no rowset behind, so recordCount is 0 and eof is true after the update.
        QCOMPARE(db_.rowsAffected(), 1);
        QCOMPARE(db_.recordCount(), 0);
        QVERIFY(db_.eof());
        // The two rows the update skipped have a null or empty flag.
        db_.OpenSQL1("select count(*) as n from mb where (flag is null or flag='')");
        QCOMPARE(db_.field("n").toInt(), 2);
    }

    void failuresCarryTheDatabaseText_data() {
        // Expected texts for SQLite and for the server. A wrong number of bound values gives the
        // same text on both stores.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("serverText");
        QTest::newRow("no table") << "select * from mx" << QVariantList{} << "no such table: mx"
                                  << "relation \"mx\" does not exist";
        QTest::newRow("no column")
            << "select nosuch from mb" << QVariantList{} << "no such column: nosuch"
            << "column \"nosuch\" does not exist";
        QTest::newRow("syntax") << "selec * from mb" << QVariantList{}
                                << "near \"selec\": syntax error"
                                << "syntax error at or near \"selec\"";
        QTest::newRow("unfinished")
            << "insert into ma values('a" << QVariantList{} << "unrecognized token: \"'a\""
            << "unterminated quoted string at or near \"'a\"";
        QTest::newRow("too few values")
            << "insert into ma values(?,?)" << QVariantList{"a"} << "Parameter count mismatch"
            << "Parameter count mismatch";
        QTest::newRow("too many values")
            << "insert into ma values(?,?)" << QVariantList{"a", "b", "c"}
            << "Parameter count mismatch"
            << "Parameter count mismatch";
    }
    void failuresCarryTheDatabaseText() {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        QFETCH(QString, text);
        QFETCH(QString, serverText);
        if (TestSupport::onServer())
            text = serverText;
        // Each statement is tried through both OpenSQL1 and ExecSQL1. After either one fails, the
        // connection is at eof, so no earlier rows stay readable.
        for (bool open : {true, false}) {
            try {
                if (open)
                    db_.OpenSQL1(sql, params);
                else
                    db_.ExecSQL1(sql, params);
                QFAIL("the statement must fail");
            } catch (const DbError& e) {
                QCOMPARE(e.text(), text);
            }
            QVERIFY(db_.eof());
        }
        // None of the failing inserts stored a row.
        db_.OpenSQL1("select count(*) as n from ma");
        QCOMPARE(db_.field("n").toInt(), 0);
    }

    // One prepared statement, executed again and again with new values.
    void preparedStatementRunsManyTimes() {
        // Both statements are prepared once, outside the loops, and rebound on each call.
        Statement dup(db_);
        dup.prepare("select sensorno from mc where sensorno=? and meatime=? and data1=?");
        Statement ins(db_);
        ins.prepare("insert into mc(sensorno,meatime,sensortype,sensorname,data1,unit1,data2,"
                    "unit2,temper) values(?,?,?,?,?,?,?,?,?)");
        int stored = 0;
        double expectedSum = 0;
        // Two rounds over the same 500 rows, each round in its own transaction. In the second
        // round dup finds every row, so nothing more is inserted and stored stays 500.
        for (int round = 0; round < 2; ++round) {
            Transaction tx(db_);
            for (int i = 0; i < 500; ++i) {
                // Times 61 seconds apart stay distinct and on one day: the last is 499*61 = 30439
                // seconds after midnight.
                const QString time =
                    StoreTime::format(QDateTime(QDate(2018, 9, 4), QTime(0, 0)).addSecs(i * 61));
                // The expression is (i % 7) * 0.125 with three decimals, so i = 3 gives "0.375".
                // Multiples of 0.125 are exact in binary, so the sums compared below match
                // exactly.
                const QString data1 = QString::number(i % 7 * 0.125, 'f', 3);
                if (dup.hasRow({"S1", time, data1}))
                    continue;
                ins.exec({"S1", time, "VW", "应变计", data1, "με", "", "", "21.5"});
                QCOMPARE(ins.rowsAffected(), 1);
                ++stored;
                expectedSum += data1.toDouble();
            }
            tx.commit();
        }
        QCOMPARE(stored, 500); // the second round finds every row stored

        // Fewer values than placeholders throws DbError instead of matching.
        QVERIFY_THROWS_EXCEPTION(DbError, dup.hasRow({"S1", "2018-09-04 00:00:00"}));
        // The row for i = 0: midnight and "0.000".
        QVERIFY(dup.hasRow({"S1", "2018-09-04 00:00:00", "0.000"}));

        // Forward-only reading of the whole table.
        Statement all(db_);
        // run reads forward only. indexOf ignores case, and columnName gives the stored lower-case
        // name.
        all.run("select * from mc order by meatime");
        const int data1 = all.indexOf("DATA1");
        QCOMPARE(all.columnName(data1), QString("data1"));
        int rows = 0;
        double sum = 0;
        while (all.next()) {
            sum += all.value(data1).toDouble();
            ++rows;
        }
        QCOMPARE(rows, 500);
        QCOMPARE(sum, expectedSum);
        // After the last row the statement is off a row, so reading by index or by an unknown name
        // throws.
        QVERIFY(!all.onRow());
        QVERIFY_THROWS_EXCEPTION(DbError, all.value(0));
        QVERIFY_THROWS_EXCEPTION(DbError, all.value("nosuch"));
    }

    void sqlFunctionsFilterRows() {
        // Only the first two rows have both a numeric data1 and a valid meatime. The others have
        // non-numeric, empty or null data1, or a non-time or null meatime.
        const QVariantList rows[] = {
            {"S1", "2018-09-04 13:05:22", "12.5"},
            {"S1", "2018-09-04 13:06:00", "-0.25"},
            {"S1", "2018-09-04 13:07:00", "---"},
            {"S1", "2018-09-04 13:08:00", ""},
            {"S1", "not a time", "3.0"},
            {"S1", QVariant(), "4.0"},
            {"S1", "2018-09-04 13:09:00", QVariant()},
        };
        for (const QVariantList& r : rows)
            db_.ExecSQL1("insert into mc(sensorno,meatime,data1) values(?,?,?)", r);
        db_.OpenSQL1("select data1 from mc where sensorno=? and isnumeric(data1) and "
                     "isdate(meatime) order by meatime",
                     {"S1"});
        QStringList kept;
        for (; !db_.eof(); db_.next())
            kept << db_.field("data1").toString();
        QCOMPARE(kept, (QStringList{"12.5", "-0.25"}));
        // Bound doubles and ints count as numeric. The int 20180904 is not a date, and null is not
        // numeric. The function names are case-insensitive.
        db_.OpenSQL1("select IsNumeric(?) as a, IsNumeric(?) as b, isdate(?) as c, isnumeric(?) "
                     "as d",
                     {1.5, 7, 20180904, QVariant()});
        QCOMPARE(db_.field("a").toInt(), 1);
        QCOMPARE(db_.field("b").toInt(), 1);
        QCOMPARE(db_.field("c").toInt(), 0);
        QCOMPARE(db_.field("d").toInt(), 0);
    }

    // The statement's functions and the program's checks take the same texts, on either
    // store (a server has them as functions of its own).
    void sqlFunctionsAgreeWithTheProgram_data() {
        // Texts at the edges of both rules: signs, bare points, exponents and overflow, blanks,
        // invalid leap days and out-of-range fields. The expected answers come from the program's
        // IsNumeric and IsDate, so any disagreement with the store's functions fails.
        QTest::addColumn<QString>("text");
        for (const char* t : {"12.5",
                              " -0.3 ",
                              ".5",
                              "5.",
                              "+7",
                              "1e3",
                              "1E-3",
                              "-",
                              ".",
                              "1e",
                              "1e+",
                              "abc",
                              "1,5",
                              "0x10",
                              "1e400",
                              "1e-400",
                              "0e99999",
                              "\t2\n",
                              "",
                              "2018-09-04 13:05:22",
                              "2018/9/4 8:05:02",
                              "2018-09-04T13:05",
                              "2018-09-04 T13:05",
                              "2018-09-04",
                              " 2018-9-4 ",
                              "2018-02-29",
                              "2020-02-29",
                              "1900-02-29",
                              "2000-02-29",
                              "2018-09-04 24:00",
                              "2018-09-04 13:60",
                              "2018-09-04 13:05:60",
                              "2018-9/4",
                              "0000-01-01",
                              "2018-13-01",
                              "2018-04-31",
                              "2018-09-04 13",
                              "18-09-04"})
            QTest::newRow(t) << QString::fromUtf8(t);
    }
    void sqlFunctionsAgreeWithTheProgram() {
        QFETCH(QString, text);
        // The same text is bound to both placeholders.
        db_.OpenSQL1("select isnumeric(?) as n, isdate(?) as d", {text, text});
        QCOMPARE(db_.field("n").toBool(), IsNumeric(text));
        QCOMPARE(db_.field("d").toBool(), IsDate(text));
    }

    void transactionCommitsOrRollsBack() {
        // A second connection to the same store sees only committed rows.
        Database other;
        QVERIFY(other.openLike(db_));
        auto countOther = [&] {
            other.OpenSQL1("select count(*) as n from ma");
            return other.field("n").toInt();
        };
        {
            Transaction tx(db_);
            QVERIFY(db_.inTransaction());
            db_.ExecSQL1("insert into ma values(?,?)", {"A", "1"});
        } // rolled back
        QVERIFY(!db_.inTransaction());
        QCOMPARE(countOther(), 0);
        {
            Transaction tx(db_);
            db_.ExecSQL1("insert into ma values(?,?)", {"A", "1"});
            tx.commit();
            QVERIFY(!tx.isActive());
            // A transaction that is no longer active cannot commit again.
            QVERIFY_THROWS_EXCEPTION(DbError, tx.commit());
        }
        QCOMPARE(countOther(), 1);
        {
            Transaction tx(db_);
            db_.ExecSQL1("insert into ma values(?,?)", {"B", "2"});
            tx.rollback();
            QVERIFY(!db_.inTransaction());
        }
        QCOMPARE(countOther(), 1);

        // A failure half-way keeps the rows stored before it when the caller commits.
        QString reported;
        // The inner handler commits after the failure and then rethrows. On SQLite this keeps C
        // and D, and F never runs. On the server the failed statement spoils the transaction, so
        // the commit stores nothing, and the text reported is the failing statement's.
        try {
            Transaction tx(db_);
            try {
                db_.ExecSQL1("insert into ma values(?,?)", {"C", "3"});
                db_.ExecSQL1("insert into ma values(?,?)", {"D", "4"});
                db_.ExecSQL1("insert into mx values(?,?)", {"E", "5"});
                db_.ExecSQL1("insert into ma values(?,?)", {"F", "6"});
            } catch (const DbError&) {
                tx.commit();
                throw;
            }
            tx.commit();
        } catch (const DbError& e) {
            reported = e.text();
        }
        // A server keeps nothing of a transaction in which a statement failed, and says why.
        const bool server = db_.isServer();
        QCOMPARE(reported,
                 QString(server ? "relation \"mx\" does not exist" : "no such table: mx"));
        other.OpenSQL1("select ma01 from ma order by ma01");
        QStringList names;
        for (; !other.eof(); other.next())
            names << other.field("ma01").toString();
        QCOMPARE(names, server ? QStringList{"A"} : (QStringList{"A", "C", "D"}));

        // One transaction at a time on a connection.
        Transaction outer(db_);
        // While outer is active, starting a second transaction on the same connection throws.
        QVERIFY_THROWS_EXCEPTION(DbError, Transaction{db_});
        outer.rollback();
    }

    // A transaction leaves the rows of the last OpenSQL1 readable.
    void transactionKeepsTheOpenRows() {
        // Beginning and committing a transaction does not discard the rowset that OpenSQL1 left.
        insertReading("11", "2018-09-04 13:05:22", 1.0);
        db_.OpenSQL1("select sensorno from mb");
        Transaction tx(db_);
        tx.commit();
        QCOMPARE(db_.recordCount(), 1);
        QCOMPARE(db_.field("sensorno").toString(), QString("11"));
    }
};

// The tests need no GUI, only the event loop.
QTEST_GUILESS_MAIN(StoreStatementTest)
#include "store_statement_test.moc"
