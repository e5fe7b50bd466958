#pragma once
// Number texts of the download grid. Every fixed pattern ("0.0", "0.00", "0.000")
// rounds half away from zero, and decimals are written with a point whatever the
// locale.
//
// Two families: exact ones for values that are an integer scaled by a power of ten
// (what the instruments send), and ones for doubles, which first take the value to
// 15 significant digits so that binary noise such as 1.2344999999 does not decide
// a rounding that the decimal value 1.2345 decides the other way.
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

namespace NumberText {

// mantissa / 10^scale with `decimals` decimals; scale and decimals 0..18.
// A result that rounds to zero carries no minus sign.
QString scaledFixed(std::int64_t mantissa, int scale, int decimals);

// mantissa / 10^scale in its shortest decimal form: no trailing zeros after the
// point, no point for a whole number (120/10 gives "12", -41/10 gives "-4.1").
QString scaledShortest(std::int64_t mantissa, int scale);

// `value` with `decimals` decimals (0..9). Not-finite values give "INF", "-INF", "NAN".
QString fixed(double value, int decimals);

// `value` in its shortest decimal form to 15 significant digits ("23.5", "12",
// "-0.001"); very large or very small magnitudes in exponent form ("1.5E20", "1E-6").
QString shortest(double value);

// The program's one decimal-number grammar, used by the store's isnumeric(), the
// exporter and the windows alike: optional blanks, optional sign, digits with at most
// one point (at least one digit), optional exponent (e or E, optional sign, digits),
// optional blanks. Values beyond the range of a double are not numbers.
std::optional<double> parseNumber(QStringView text);
// The same on UTF-8 text, without building a QString (per row in SQL functions).
std::optional<double> parseNumber(QByteArrayView utf8);

// A decimal integer text: optional sign and ASCII digits only, within 32 bits.
std::optional<int> parseInteger(QStringView text);

} // namespace NumberText
