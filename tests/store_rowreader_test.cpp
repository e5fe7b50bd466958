/*
 * Checks that RowReader, a reader opened on a Database connection, yields each cell with the same
 * null-ness, text, number, QVariant value and type as Statement does for the same select. Most
 * cases insert into md, which init empties before each test function, and then read the one select
 * through both and compare them column by column. Further cases cover readers nested on one
 * connection, a failed read inside a Transaction, rerunning with new bound values, binding
 * matching Statement's binding, failures thrown as DbError, and finish releasing SQLite's lock.
 * TestSupport::onServer chooses between the SQLite and server cases.
 */
#include "store/Database.h"
#include "store/DbError.h"
#include "store/RowReader.h"
#include "store/Statement.h"
#include "store/Transaction.h"
#include "store/Values.h"
#include "support/TestSupport.h"

#include <QtTest>

// The raw row reader must read every cell as the statements through Qt's SQL layer do, so
// that code moved onto it shows the same texts and numbers.
class StoreRowReaderTest : public QObject {
    Q_OBJECT

    TestSupport::ProgramDir dir_;
    // Opened once in initTestCase and shared by every test.
    Database db_;

    // A marker for rows whose stored text differs between stores. Only equality between reader and
    // statement is checked for them.
    static QVariant storesOwnText() { return QStringLiteral("(as the store writes it)"); }

private slots:
    void initTestCase() { QVERIFY2(db_.open(dir_.path()), qPrintable(db_.errorText())); }

    // Runs before each test function, so each sees only its own md rows. readsNest clears ma
    // itself.
    void init() { db_.ExecSQL1(QStringLiteral("delete from md")); }

    // One stored value of each kind, in a text column and in a real column.
    void cellsReadAsStatementReadsThem_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("null") << QVariant();
        QTest::newRow("empty text") << QVariant(QString(""));
        QTest::newRow("blank text") << QVariant(QString("  "));
        QTest::newRow("chinese text") << QVariant(QString("南坡二号孔"));
        QTest::newRow("integer") << QVariant(qlonglong(42));
        QTest::newRow("negative real") << QVariant(-3.25);
        QTest::newRow("long real") << QVariant(0.1 + 0.2);
        QTest::newRow("tiny real") << QVariant(1.5e-6);
        QTest::newRow("number text") << QVariant(QString(" 12.5 "));
        QTest::newRow("not a number") << QVariant(QString("abc"));
    }
    void cellsReadAsStatementReadsThem() {
        // Server columns have one type each, so mixed values like these cannot be stored there.
        if (TestSupport::onServer())
            QSKIP("cells of every storage class exist only in SQLite's typeless columns");
        QFETCH(QVariant, stored);
        // The same value goes into both the text column holename and the real column depth.
        db_.ExecSQL1(QStringLiteral("insert into md(holename,depth) values(?,?)"),
                     {stored, stored});

        // Statement and RowReader stay open on the same select on one connection at once.
        Statement st(db_);
        st.run(QStringLiteral("select holename,depth from md"));
        QVERIFY(st.next());
        RowReader rows(db_);
        rows.run(QStringLiteral("select holename,depth from md"));
        QVERIFY(rows.next());
        QCOMPARE(rows.columnCount(), 2);
        for (int c = 0; c < 2; ++c) {
            const QVariant expected = st.value(c);
            QCOMPARE(rows.isNull(c), expected.isNull());
            QCOMPARE(rows.text(c), expected.toString());
            // Separates a null text from an empty one, which compare equal as QStrings.
            QCOMPARE(rows.text(c).isNull(), expected.toString().isNull());
            QCOMPARE(rows.numeric(c), NumericValue(expected));
            QCOMPARE(rows.value(c), expected);
            // Equal values are not enough: the variant's type must match too, such as an integer
            // against a double.
            QCOMPARE(rows.value(c).typeId(), expected.typeId());
        }
        // Exactly one row was inserted, so a second next must fail.
        QVERIFY(!rows.next());
    }

    // The store's own column types (on a server each column has one), and what a statement
    // makes of them: the reader's cells are what Qt gives, except that a null is a null text
    // where Qt's server driver would print a null real as "0".
    void typedCellsReadAsStatementReadsThem_data() {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QVariant>("hole");
        QTest::addColumn<QVariant>("depth");
        QTest::addColumn<int>("kind");
        // What a server selects instead, where the stores differ.
        QTest::addColumn<QString>("onServer");
        // onServer defaults to select when the stores agree.
        const auto row = [](const char* name, const char* select, const QVariant& hole,
                            const QVariant& depth, RowReader::Kind kind,
                            const char* onServer = nullptr) {
            QTest::newRow(name) << QString(select) << hole << depth << int(kind)
                                << QString(onServer ? onServer : select);
        };
        const QVariant none;
        using K = RowReader::Kind;
        row("chinese text", "holename", QString("南坡二号孔"), 1.0, K::Text);
        row("empty text", "holename", QString(""), 1.0, K::Text);
        row("number text", "holename", QString(" 12.5 "), 1.0, K::Text);
        row("null text", "holename", none, 1.0, K::Null);
        row("negative real", "depth", QString("K1"), -3.25, K::Real);
        row("long real", "depth", QString("K1"), 0.1 + 0.2, K::Real);
        row("tiny real", "depth", QString("K1"), 1.5e-6, K::Real);
        // The lowest finite double, so its text must carry full precision and its exponent.
        row("huge real", "depth", QString("K1"), -1.7976931348623157e308, K::Real);
        row("whole real", "depth", QString("K1"), 40.0, K::Real);
        row("null real", "depth", QString("K1"), none, K::Null);
        // count(*) over the one row gives 1, kind Integer.
        row("count", "count(*)", QString("K1"), 1.0, K::Integer);
        row("sum of reals", "sum(depth)", QString("K1"), 0.5, K::Real);
        row("test of a text", "isnumeric(holename)", QString("12"), 1.0, K::Integer);
        row("length", "length(holename)", QString("南坡"), 1.0, K::Integer);
        // 0.1*3 is not exactly 0.3 in binary floating point, so the reader must print every digit
        // the way Statement prints them.
        row("product", "depth*3", QString("K1"), 0.1, K::Real);
        // A decimal literal is numeric on PostgreSQL, so this product is numeric there, yet the
        // reader must still report it as Real.
        row("decimal", "count(*)*123456789.123456789", QString("K1"), 1.0, K::Real);
        row("negative decimal", "count(*)*-0.0001", QString("K1"), 1.0, K::Real);
        // A type the reader does not decode itself: the rows come as the server prints them.
        row("array", "'{1,2}'", QString("K1"), 1.0, K::Text, "array[1,2]");
    }
    void typedCellsReadAsStatementReadsThem() {
        QFETCH(QString, select);
        QFETCH(QVariant, hole);
        QFETCH(QVariant, depth);
        QFETCH(int, kind);
        QFETCH(QString, onServer);
        if (TestSupport::onServer())
            select = onServer;
        db_.ExecSQL1(QStringLiteral("insert into md(holename,depth) values(?,?)"), {hole, depth});
        const QString sql = QStringLiteral("select %1 from md").arg(select);
        Statement st(db_);
        st.run(sql);
        QVERIFY(st.next());
        const QVariant expected = st.value(0);
        RowReader rows(db_);
        rows.run(sql);
        QVERIFY(rows.next());
        QCOMPARE(rows.columnCount(), 1);
        QCOMPARE(int(rows.kind(0)), kind);
        // A null variant expects a null QString; anything else expects its toString.
        const QString text = expected.isNull() ? QString() : expected.toString();
        QCOMPARE(rows.text(0), text);
        QCOMPARE(rows.text(0).isNull(), text.isNull());
        // utf8 is checked only for text cells, and number and integer only for numeric kinds.
        if (kind == int(RowReader::Kind::Text))
            QCOMPARE(rows.utf8(0), text.toUtf8());
        QCOMPARE(rows.numeric(0), NumericValue(expected));
        if (kind == int(RowReader::Kind::Integer) || kind == int(RowReader::Kind::Real))
            QCOMPARE(rows.number(0), expected.toDouble());
        if (kind == int(RowReader::Kind::Integer))
            QCOMPARE(rows.integer(0), expected.toLongLong());
        QCOMPARE(rows.value(0), expected);
        QCOMPARE(rows.value(0).typeId(), expected.typeId());
        QCOMPARE(rows.value(0).isNull(), expected.isNull());
        QVERIFY(!rows.next());
    }

    // The windows run statements while they read the rows of another, on the same connection:
    // an inner reader per row, run again with new values, and a write in between.
    void readsNest() {
        // Rows K1 to K3 with depths 1 to 3.
        for (int i = 1; i <= 3; ++i)
            db_.ExecSQL1(QStringLiteral("insert into md(holename,depth) values(?,?)"),
                         {QStringLiteral("K%1").arg(i), double(i)});
        RowReader outer(db_);
        outer.run(QStringLiteral("select holename,depth from md order by depth"));
        // One inner reader is rerun per outer row; each run replaces its previous result.
        RowReader inner(db_);
        QStringList seen;
        while (outer.next()) {
            // The count of depths at or below the current one gives 1, 2 and 3, in the order of
            // depth.
            inner.run(QStringLiteral("select count(*) from md where depth<=?"), {outer.number(1)});
            QVERIFY(inner.next());
            // A write on the same connection while outer is still open must not disturb outer's
            // next rows.
            db_.ExecSQL1(QStringLiteral("insert into ma(ma01,ma02) values(?,?)"),
                         {outer.text(0), QString::number(inner.integer(0))});
            seen << outer.text(0) + QLatin1Char('=') + QString::number(inner.integer(0));
        }
        QCOMPARE(seen, (QStringList{"K1=1", "K2=2", "K3=3"}));
        // init empties only md, so ma is cleared here.
        db_.ExecSQL1(QStringLiteral("delete from ma"));
    }

    // A statement of the reader that fails inside a transaction: the server throws the whole
    // transaction away, and its commit says why instead of succeeding.
    void failureInsideATransactionIsReportedAtCommit() {
        Transaction tx(db_);
        db_.ExecSQL1(QStringLiteral("insert into md(holename) values('kept?')"));
        QString failure;
        try {
            // A failed statement in a PostgreSQL transaction aborts that transaction.
            RowReader(db_).run(QStringLiteral("select nosuchcolumn from md"));
        } catch (const DbError& e) {
            failure = e.text();
        }
        QVERIFY(!failure.isEmpty());
        // SQLite keeps the transaction usable, so the commit succeeds. The next init removes the
        // row.
        if (!TestSupport::onServer()) {
            tx.commit();
            return;
        }
        try {
            tx.commit();
            QFAIL("the server rolled the transaction back");
        } catch (const DbError& e) {
            // The commit reports the same text as the statement that failed.
            QCOMPARE(e.text(), failure);
        }
        db_.OpenSQL1(QStringLiteral("select count(*) from md"));
        // The rollback removed the insert made before the failure.
        QCOMPARE(db_.field(0).toInt(), 0);
    }

    // Values go in as bound parameters, and running the same text again binds anew.
    void boundValuesAndReruns() {
        // The second hole holds quote and SQL text. Bound as a value, it is stored as text and
        // never run.
        for (const QString& hole : {QStringLiteral("K1"), QStringLiteral("x'); drop table md; --")})
            db_.ExecSQL1(QStringLiteral("insert into md(holename,time0,depth) values(?,?,?)"),
                         {hole, QStringLiteral("2026-01-02 03:04:05"), 1.5});
        RowReader rows(db_);
        const QString sql = QStringLiteral("select count(*) from md where holename=? and time0=?");
        const QDateTime time(QDate(2026, 1, 2), QTime(3, 4, 5));
        // The test expects lowercase k1 to count the K1 row and K2 to count none. The time is
        // bound as a QDateTime against stored text.
        for (const QString& hole : {QStringLiteral("k1"), QStringLiteral("x'); drop table md; --"),
                                    QStringLiteral("K2")}) {
            rows.run(sql, {hole, time});
            QVERIFY(rows.next());
            QCOMPARE(rows.integer(0), hole == QLatin1String("K2") ? 0 : 1);
        }
        // execute runs a statement that returns no rows; it deletes both rows inserted with depth
        // 1.5.
        rows.execute(QStringLiteral("delete from md where depth=?"), {1.5});
        rows.run(QStringLiteral("select count(*) from md"));
        QVERIFY(rows.next());
        QCOMPARE(rows.integer(0), 0);
    }

    // A value bound by the reader is stored as a statement stores it, so that a time written
    // by one is found by the other.
    void valuesBindAsStatementBindsThem_data() {
        QTest::addColumn<QVariant>("bound");
        QTest::addColumn<QVariant>("stored");
        // A date-time is stored as its text, and a date as that day at midnight.
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)))
                                   << QVariant(QString("2026-01-02 03:04:05"));
        QTest::newRow("date") << QVariant(QDate(2026, 1, 2))
                              << QVariant(QString("2026-01-02 00:00:00"));
        // Invalid dates and times are stored as null, not as empty text.
        QTest::newRow("invalid date-time") << QVariant(QDateTime()) << QVariant();
        QTest::newRow("invalid date") << QVariant(QDate()) << QVariant();
        QTest::newRow("null") << QVariant() << QVariant();
        QTest::newRow("text") << QVariant(QString("2026-1-2 3:04")) << QVariant("2026-1-2 3:04");
        // Numbers and truth values in a text column: each store writes its own text for them.
        QTest::newRow("long real") << QVariant(0.1 + 0.2) << storesOwnText();
        QTest::newRow("tiny real") << QVariant(1.5e-6) << storesOwnText();
        QTest::newRow("large real") << QVariant(-1.25e21) << storesOwnText();
        QTest::newRow("integer") << QVariant(qlonglong(-42)) << storesOwnText();
        QTest::newRow("truth") << QVariant(true) << storesOwnText();
    }
    void valuesBindAsStatementBindsThem() {
        QFETCH(QVariant, bound);
        QFETCH(QVariant, stored);
        const QString insert = QStringLiteral("insert into md(holename,time0) values(?,?)");
        // One row per path. Ordering by holename puts the reader's row first.
        RowReader(db_).execute(insert, {QStringLiteral("reader"), bound});
        Statement(db_).run(insert, {QStringLiteral("statement"), bound});
        Statement st(db_);
        st.run(QStringLiteral("select time0 from md order by holename"));
        QVERIFY(st.next());
        const QVariant byReader = st.value(0);
        QVERIFY(st.next());
        // Both paths must have stored the same value, whatever the store's own text for it.
        QCOMPARE(byReader, st.value(0));
        if (stored == storesOwnText())
            return;
        QCOMPARE(byReader.isNull(), stored.isNull());
        QCOMPARE(byReader.toString(), stored.toString());
    }

    void failuresThrow_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::newRow("unknown table") << "select * from nosuch" << QVariantList{};
        // Parameter counts that do not match must throw rather than bind partly.
        QTest::newRow("too few values") << "select ?,?" << QVariantList{1};
        QTest::newRow("too many values") << "select ?" << QVariantList{1, 2};
    }
    void failuresThrow() {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        RowReader rows(db_);
        QVERIFY_THROWS_EXCEPTION(DbError, rows.run(sql, params));
        // After a failed run, the reader has no row, and reading a cell throws too.
        QVERIFY(!rows.next());
        QVERIFY_THROWS_EXCEPTION(DbError, rows.value(0));
    }

    // A finished reader holds no read lock: another connection can write.
    void finishReleasesTheFile() {
        if (TestSupport::onServer())
            QSKIP("a server has no file to release");
        db_.ExecSQL1(QStringLiteral("insert into md(holename) values('a'),('b')"));
        RowReader rows(db_);
        rows.run(QStringLiteral("select holename from md"));
        // Reads one of the two rows and stops early. Only finish, not reaching the end, must drop
        // SQLite's read lock.
        QVERIFY(rows.next());
        rows.finish();
        Database other;
        QVERIFY(other.openFile(db_.filePath()));
        // With no busy timeout, the delete fails at once if a lock were still held, instead of
        // waiting.
        other.setBusyTimeout(0);
        other.ExecSQL1(QStringLiteral("delete from md"));
        // Rerunning after finish sees the other connection's delete.
        rows.run(QStringLiteral("select count(*) from md"));
        QVERIFY(rows.next());
        QCOMPARE(rows.integer(0), 0);
    }
};

QTEST_GUILESS_MAIN(StoreRowReaderTest)
#include "store_rowreader_test.moc"
