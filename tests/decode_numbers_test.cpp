// Number and BCD texts shared by the decoders: rounding half away from zero on the
// decimal value (not on binary noise), shortest forms, and what reads as a number.
#include "common/NumberText.h"
#include "link/Bcd.h"

#include <QtTest>
#include <cmath>

class DecodeNumbersTest : public QObject {
    Q_OBJECT
private slots:
    void intoH_data() {
        QTest::addColumn<int>("byte");
        QTest::addColumn<QString>("text");
        QTest::newRow("25") << 0x25 << "25";
        // A nibble above 9 is left out, so 0x2A and 0xA2 both give "2" and 0xFF gives no digits.
        // The 0x00 row shows that a leading zero digit is kept.
        QTest::newRow("low nibble above 9") << 0x2A << "2";
        QTest::newRow("high nibble above 9") << 0xA2 << "2";
        QTest::newRow("both above 9") << 0xFF << "";
        QTest::newRow("00") << 0x00 << "00";
    }
    void intoH() {
        QFETCH(int, byte);
        // A byte holds at most two digits; intoH returns how many of the two slots it filled, and
        // only those are turned into text.
        char digits[2];
        const int n = Bcd::intoH(quint8(byte), digits);
        QTEST(QString::fromLatin1(digits, n), "text");
    }

    void fixed_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // Ties round away from zero for both signs, so 0.125 and -0.125 go to 0.13 and -0.13.
        QTest::newRow("half up") << 0.125 << 2 << "0.13";
        QTest::newRow("half away, negative") << -0.125 << 2 << "-0.13";
        // 1.0005 is 1.000499999... in binary; its decimal value rounds up.
        QTest::newRow("binary noise below half") << 1.0005 << 3 << "1.001";
        // (735.5 - 500) / 10 is computed in doubles and must still round as the decimal 23.55
        // does, giving 23.6.
        QTest::newRow("binary noise, computed") << (735.5 - 500) / 10 << 1 << "23.6";
        // A negative value that rounds to zero prints with no minus sign, and so does -0.0.
        QTest::newRow("negative rounds to zero") << -0.0004 << 3 << "0.000";
        QTest::newRow("negative zero") << -0.0 << 1 << "0.0";
        QTest::newRow("whole") << 12.0 << 1 << "12.0";
        // Rounding 9.96 to one place carries into a new integer digit.
        QTest::newRow("carry") << 9.96 << 1 << "10.0";
        QTest::newRow("large") << 123456789012.5 << 1 << "123456789012.5";
        // Large values print every integer digit in fixed form, with no exponent.
        QTest::newRow("very large") << 1.5e20 << 2 << "150000000000000000000.00";
        QTest::newRow("tiny") << 4e-10 << 3 << "0.000";
        QTest::newRow("tiny half") << 5e-4 << 3 << "0.001";
        // Infinity prints as INF rather than as digits.
        QTest::newRow("infinite") << double(INFINITY) << 2 << "INF";
    }
    void fixed() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QTEST(NumberText::fixed(value, decimals), "text");
    }

    void scaled_data() {
        QTest::addColumn<qint64>("mantissa");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("fixedText");
        QTest::addColumn<QString>("shortestText");
        // The value is mantissa / 10^scale: 235 at scale 1 is 23.5. scaledFixed rounds it to the
        // given number of places; scaledShortest drops trailing zeros, so 120 at scale 1 is "12.0"
        // fixed and "12" shortest.
        QTest::newRow("tenths") << qint64(235) << 1 << 1 << "23.5"
                                << "23.5";
        QTest::newRow("whole tenths") << qint64(120) << 1 << 1 << "12.0"
                                      << "12";
        QTest::newRow("negative") << qint64(-41) << 1 << 2 << "-4.10"
                                  << "-4.1";
        // -12345 at scale 4 is -1.2345, which rounds away from zero to -1.235 at three places.
        QTest::newRow("half away") << qint64(-12345) << 4 << 3 << "-1.235"
                                   << "-1.2345";
        QTest::newRow("zero") << qint64(0) << 3 << 3 << "0.000"
                              << "0";
        // -0.0005 rounds away from zero to -0.001 and keeps its sign, unlike the fixed() values
        // that round to zero.
        QTest::newRow("below a unit") << qint64(-5) << 4 << 3 << "-0.001"
                                      << "-0.0005";
        // The smallest qint64 at scale 0 checks that its sign and all 19 digits come out in both
        // forms.
        QTest::newRow("extreme") << std::numeric_limits<qint64>::min() << 0 << 0
                                 << "-9223372036854775808"
                                 << "-9223372036854775808";
    }
    void scaled() {
        QFETCH(qint64, mantissa);
        QFETCH(int, scale);
        QFETCH(int, decimals);
        QTEST(NumberText::scaledFixed(mantissa, scale, decimals), "fixedText");
        QTEST(NumberText::scaledShortest(mantissa, scale), "shortestText");
    }

    void shortest_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // At most 15 significant digits are shown: a 16-digit input is rounded to 15, and 0.1 +
        // 0.2 prints as 0.3. Very small or very large values switch to an upper-case E form with
        // no plus sign or padding in the exponent, while 1000000 still prints in full.
        QTest::newRow("tenth") << 1020.3 << "1020.3";
        QTest::newRow("whole") << 12.0 << "12";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
        QTest::newRow("small") << 0.0002 << "0.0002";
        QTest::newRow("tiny") << 1.5e-6 << "1.5E-6";
        QTest::newRow("huge") << 1e20 << "1E20";
        QTest::newRow("whole with zeros") << 1000000.0 << "1000000";
        QTest::newRow("fifteen digits") << 1234567.89012345 << "1234567.89012345";
        QTest::newRow("sixteen digits") << 0.1234567890123456 << "0.123456789012346";
        QTest::newRow("negative fraction") << -3.25 << "-3.25";
    }
    void shortest() {
        QFETCH(double, value);
        QTEST(NumberText::shortest(value), "text");
    }

    void parseNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        // Accepted: an optional sign, digits with at most one point on either side, surrounding
        // blanks and an exponent. Rejected: empty text, a sign or point alone, inner blanks, hex,
        // inf, a comma decimal, full-width digits, and values that overflow a double.
        QTest::newRow("integer") << "12345" << true << 12345.0;
        QTest::newRow("signs and point") << "-12.5" << true << -12.5;
        QTest::newRow("plus") << "+3" << true << 3.0;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("trailing point") << "5." << true << 5.0;
        QTest::newRow("blanks") << "  7 " << true << 7.0;
        QTest::newRow("exponent") << "1E3" << true << 1000.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("failed field") << "--" << false << 0.0;
        QTest::newRow("sign only") << "-" << false << 0.0;
        QTest::newRow("point only") << "." << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
        QTest::newRow("inner blank") << "1 2" << false << 0.0;
        QTest::newRow("exponent without digits") << "1e" << false << 0.0;
        QTest::newRow("hex") << "0x10" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("overflow") << "1e999" << false << 0.0;
        QTest::newRow("comma") << "1,5" << false << 0.0;
        QTest::newRow("full-width digit") << "１" << false << 0.0;
    }
    void parseNumber() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        const auto v = NumberText::parseNumber(text);
        // The expected value is compared only when parsing succeeds; the 0.0 in failing rows is
        // never read.
        QCOMPARE(v.has_value(), ok);
        if (ok)
            QTEST(*v, "value");
    }

    void parseInteger_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        // Unlike parseNumber, blanks and a decimal point reject the text, and the value must fit
        // in an int: INT_MIN parses, but one more than INT_MAX does not.
        QTest::newRow("plain") << "47" << true << 47;
        QTest::newRow("leading zeros") << "0048" << true << 48;
        QTest::newRow("negative") << "-1" << true << -1;
        QTest::newRow("smallest") << "-2147483648" << true << INT_MIN;
        QTest::newRow("too large") << "2147483648" << false << 0;
        QTest::newRow("many digits") << "99999999999999999999999" << false << 0;
        QTest::newRow("blank") << " 4" << false << 0;
        QTest::newRow("decimal") << "4.0" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("sign only") << "+" << false << 0;
    }
    void parseInteger() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        const auto v = NumberText::parseInteger(text);
        QCOMPARE(v.has_value(), ok);
        if (ok)
            QTEST(*v, "value");
    }
};

QTEST_GUILESS_MAIN(DecodeNumbersTest)
#include "decode_numbers_test.moc"
