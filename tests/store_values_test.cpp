/*
 * Checks the stored date-time form "yyyy-MM-dd HH:mm:ss" and the rules for reading a value as a
 * number or as a date. Each case runs through every entry point that must agree: the QString and
 * UTF-8 forms of StoreTime::canonical, IsDate against StoreValues::isDateText, and parse, format
 * and param for accepted times; IsNumeric, NumericValue and StoreValues::isNumericText for
 * numbers. A rejected input must be rejected by every one of them.
 */
#include "store/DbError.h"
#include "store/StoreTime.h"
#include "store/Values.h"

#include <QtTest>

// The stored date-time form and the "reads as a number / as a date" rules.
class StoreValuesTest : public QObject {
    Q_OBJECT
private slots:
    void canonicalForm_data() {
        QTest::addColumn<QString>("input");
        // Accepted forms include single-digit fields, slashes, a T separator, surrounding blanks
        // and a missing time or missing seconds. Out-of-range fields, mixed separators, fractions,
        // hash marks and trailing text are rejected.
        QTest::addColumn<QString>("expected"); // empty: not a date-time
        QTest::newRow("second") << "2018-09-04 13:05:22"
                                << "2018-09-04 13:05:22";
        QTest::newRow("minute") << "2018-09-04 13:05"
                                << "2018-09-04 13:05:00";
        QTest::newRow("date") << "2018-09-04"
                              << "2018-09-04 00:00:00";
        QTest::newRow("single digits") << "2018-9-4 8:05:02"
                                       << "2018-09-04 08:05:02";
        QTest::newRow("slashes") << "2018/09/04 13:05:22"
                                 << "2018-09-04 13:05:22";
        QTest::newRow("slash date") << "2018/9/4"
                                    << "2018-09-04 00:00:00";
        QTest::newRow("blanks around") << "  2018-09-04   13:05:22 "
                                       << "2018-09-04 13:05:22";
        QTest::newRow("T separator") << "2018-09-04T13:05:22"
                                     << "2018-09-04 13:05:22";
        QTest::newRow("midnight hour 0") << "2018-09-04 0:00:00"
                                         << "2018-09-04 00:00:00";
        QTest::newRow("last second") << "2018-12-31 23:59:59"
                                     << "2018-12-31 23:59:59";
        QTest::newRow("leap day") << "2020-02-29 12:00"
                                  << "2020-02-29 12:00:00";

        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blank") << "   "
                               << "";
        QTest::newRow("words") << "yesterday"
                               << "";
        QTest::newRow("number") << "12.5"
                                << "";
        QTest::newRow("hour 24") << "2018-09-04 24:00:00"
                                 << "";
        QTest::newRow("minute 60") << "2018-09-04 13:60"
                                   << "";
        QTest::newRow("second 60") << "2018-09-04 13:05:60"
                                   << "";
        QTest::newRow("month 13") << "2018-13-04"
                                  << "";
        // 2019 is not a leap year, so February 29 does not exist.
        QTest::newRow("no leap day") << "2019-02-29"
                                     << "";
        QTest::newRow("day 0") << "2018-09-00"
                               << "";
        QTest::newRow("two-digit year") << "18-09-04"
                                        << "";
        QTest::newRow("mixed separators") << "2018-09/04"
                                          << "";
        QTest::newRow("hour only") << "2018-09-04 13"
                                   << "";
        QTest::newRow("trailing text") << "2018-09-04 13:05:22 x"
                                       << "";
        QTest::newRow("three-digit day") << "2018-09-004"
                                         << "";
        QTest::newRow("fraction") << "2018-09-04 13:05:22.5"
                                  << "";
        QTest::newRow("hash marks") << "#2018-09-04#"
                                    << "";
    }
    void canonicalForm() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const std::optional<QString> c = StoreTime::canonical(input);
        // value_or(QString()) turns a rejection into the empty expectation, so one column covers
        // both outcomes.
        QCOMPARE(c.value_or(QString()), expected);
        QCOMPARE(StoreTime::canonicalUtf8(input.toUtf8()).value_or(QString()), expected);
        QCOMPARE(IsDate(input), !expected.isEmpty());
        QCOMPARE(StoreValues::isDateText(input.toUtf8()), !expected.isEmpty());
        if (c) {
            // The stored form reads back as itself, and as the same moment.
            QCOMPARE(StoreTime::canonical(*c), c);
            QCOMPARE(StoreTime::format(*StoreTime::parse(input)), *c);
            QCOMPARE(StoreTime::param(input), *c);
        } else {
            QVERIFY(!StoreTime::parse(input));
            // param throws DbError for a rejected text rather than binding it.
            QVERIFY_THROWS_EXCEPTION(DbError, StoreTime::param(input));
        }
    }

    void formatting() {
        QCOMPARE(StoreTime::format(QDateTime(QDate(2018, 9, 4), QTime(8, 5, 2))),
                 QString("2018-09-04 08:05:02"));
        QCOMPARE(StoreTime::format(QDate(2018, 9, 4)), QString("2018-09-04 00:00:00"));
        // Invalid QDateTime and QDate values format as empty text.
        QVERIFY(StoreTime::format(QDateTime()).isEmpty());
        QVERIFY(StoreTime::format(QDate()).isEmpty());
    }

    void readsAsNumber_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("numeric");
        // number is compared only for rows where numeric is true.
        QTest::addColumn<double>("number");
        QTest::newRow("decimal") << QVariant("12.345") << true << 12.345;
        QTest::newRow("negative") << QVariant("-0.30") << true << -0.3;
        QTest::newRow("plus") << QVariant("+5") << true << 5.0;
        QTest::newRow("blanks") << QVariant("  7.5 ") << true << 7.5;
        QTest::newRow("leading point") << QVariant(".5") << true << 0.5;
        QTest::newRow("trailing point") << QVariant("5.") << true << 5.0;
        QTest::newRow("exponent") << QVariant("1.5e3") << true << 1500.0;
        QTest::newRow("negative exponent") << QVariant("25E-1") << true << 2.5;
        QTest::newRow("int") << QVariant(42) << true << 42.0;
        QTest::newRow("double") << QVariant(-1.25) << true << -1.25;
        QTest::newRow("bytes") << QVariant(QByteArray("3.5")) << true << 3.5;

        QTest::newRow("null") << QVariant() << false << 0.0;
        QTest::newRow("empty") << QVariant("") << false << 0.0;
        QTest::newRow("blank") << QVariant("  ") << false << 0.0;
        QTest::newRow("sign only") << QVariant("-") << false << 0.0;
        QTest::newRow("point only") << QVariant(".") << false << 0.0;
        QTest::newRow("comma decimal") << QVariant("12,5") << false << 0.0;
        QTest::newRow("two points") << QVariant("1.2.3") << false << 0.0;
        QTest::newRow("unit") << QVariant("12.5mm") << false << 0.0;
        QTest::newRow("bare exponent") << QVariant("1e") << false << 0.0;
        // Text that overflows a double, nan, inf, hex and an infinite double are all rejected.
        // Plain ints, doubles and byte arrays holding a number are accepted.
        QTest::newRow("overflow") << QVariant("1e999") << false << 0.0;
        QTest::newRow("nan") << QVariant("nan") << false << 0.0;
        QTest::newRow("inf") << QVariant("inf") << false << 0.0;
        QTest::newRow("hex") << QVariant("0x1F") << false << 0.0;
        QTest::newRow("date") << QVariant("2018-09-04") << false << 0.0;
        QTest::newRow("infinite double") << QVariant(qInf()) << false << 0.0;
        QTest::newRow("date value") << QVariant(QDate(2018, 9, 4)) << false << 0.0;
    }
    void readsAsNumber() {
        QFETCH(QVariant, value);
        QFETCH(bool, numeric);
        QFETCH(double, number);
        QCOMPARE(IsNumeric(value), numeric);
        const std::optional<double> v = NumericValue(value);
        QCOMPARE(v.has_value(), numeric);
        // QCOMPARE on doubles allows for rounding, so 12.345 parsed from text matches the literal.
        if (v)
            QCOMPARE(*v, number);
        // The UTF-8 checker takes text, so it is compared only for string values.
        if (value.typeId() == QMetaType::QString)
            QCOMPARE(StoreValues::isNumericText(value.toString().toUtf8()), numeric);
    }

    void readsAsDate_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("date");
        QTest::newRow("text") << QVariant("2018-09-04 13:05:22") << true;
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2018, 9, 4), QTime(1, 2))) << true;
        QTest::newRow("date") << QVariant(QDate(2018, 9, 4)) << true;
        QTest::newRow("null") << QVariant() << false;
        QTest::newRow("invalid date-time") << QVariant(QDateTime()) << false;
        // An integer is never a date, even one written like 20180904, and February 30 is rejected.
        QTest::newRow("number") << QVariant(20180904) << false;
        QTest::newRow("bad text") << QVariant("2018-02-30") << false;
    }
    void readsAsDate() {
        QFETCH(QVariant, value);
        QFETCH(bool, date);
        QCOMPARE(IsDate(value), date);
    }
};

QTEST_GUILESS_MAIN(StoreValuesTest)
#include "store_values_test.moc"
