#include "store/Database.h"
#include "store/DbError.h"
#include "store/RowReader.h"
#include "store/Statement.h"
#include "store/Values.h"
#include "support/TestSupport.h"

#include <QtTest>

// The raw row reader must read every cell as the statements through Qt's SQL layer do, so
// that code moved onto it shows the same texts and numbers.
class StoreRowReaderTest : public QObject {
    Q_OBJECT

    TestSupport::ProgramDir dir_;
    Database db_;

private slots:
    void initTestCase() { QVERIFY2(db_.open(dir_.path()), qPrintable(db_.errorText())); }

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
        if (TestSupport::onServer())
            QSKIP("cells of every storage class exist only in SQLite's typeless columns");
        QFETCH(QVariant, stored);
        db_.ExecSQL1(QStringLiteral("insert into md(holename,depth) values(?,?)"),
                     {stored, stored});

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
            QCOMPARE(rows.text(c).isNull(), expected.toString().isNull());
            QCOMPARE(rows.numeric(c), NumericValue(expected));
            QCOMPARE(rows.value(c), expected);
            QCOMPARE(rows.value(c).typeId(), expected.typeId());
        }
        QVERIFY(!rows.next());
    }

    // Values go in as bound parameters, and running the same text again binds anew.
    void boundValuesAndReruns() {
        for (const QString& hole : {QStringLiteral("K1"), QStringLiteral("x'); drop table md; --")})
            db_.ExecSQL1(QStringLiteral("insert into md(holename,time0,depth) values(?,?,?)"),
                         {hole, QStringLiteral("2026-01-02 03:04:05"), 1.5});
        RowReader rows(db_);
        const QString sql = QStringLiteral("select count(*) from md where holename=? and time0=?");
        const QDateTime time(QDate(2026, 1, 2), QTime(3, 4, 5));
        for (const QString& hole : {QStringLiteral("k1"), QStringLiteral("x'); drop table md; --"),
                                    QStringLiteral("K2")}) {
            rows.run(sql, {hole, time});
            QVERIFY(rows.next());
            QCOMPARE(rows.integer(0), hole == QLatin1String("K2") ? 0 : 1);
        }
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
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)))
                                   << QVariant(QString("2026-01-02 03:04:05"));
        QTest::newRow("date") << QVariant(QDate(2026, 1, 2))
                              << QVariant(QString("2026-01-02 00:00:00"));
        QTest::newRow("invalid date-time") << QVariant(QDateTime()) << QVariant();
        QTest::newRow("invalid date") << QVariant(QDate()) << QVariant();
        QTest::newRow("null") << QVariant() << QVariant();
        QTest::newRow("text") << QVariant(QString("2026-1-2 3:04")) << QVariant("2026-1-2 3:04");
    }
    void valuesBindAsStatementBindsThem() {
        QFETCH(QVariant, bound);
        QFETCH(QVariant, stored);
        const QString insert = QStringLiteral("insert into md(holename,time0) values(?,?)");
        RowReader(db_).execute(insert, {QStringLiteral("reader"), bound});
        Statement(db_).run(insert, {QStringLiteral("statement"), bound});
        Statement st(db_);
        st.run(QStringLiteral("select holename,time0 from md order by holename"));
        for (const char* by : {"reader", "statement"}) {
            QVERIFY(st.next());
            QCOMPARE(st.value(0).toString(), QString(by));
            QCOMPARE(st.value(1).isNull(), stored.isNull());
            QCOMPARE(st.value(1).toString(), stored.toString());
        }
    }

    void failuresThrow_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::newRow("unknown table") << "select * from nosuch" << QVariantList{};
        QTest::newRow("too few values") << "select ?,?" << QVariantList{1};
        QTest::newRow("too many values") << "select ?" << QVariantList{1, 2};
    }
    void failuresThrow() {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        RowReader rows(db_);
        QVERIFY_THROWS_EXCEPTION(DbError, rows.run(sql, params));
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
        QVERIFY(rows.next());
        rows.finish();
        Database other;
        QVERIFY(other.openFile(db_.filePath()));
        other.setBusyTimeout(0);
        other.ExecSQL1(QStringLiteral("delete from md"));
        rows.run(QStringLiteral("select count(*) from md"));
        QVERIFY(rows.next());
        QCOMPARE(rows.integer(0), 0);
    }
};

QTEST_GUILESS_MAIN(StoreRowReaderTest)
#include "store_rowreader_test.moc"
