#include "store/Values.h"

#include "store/StoreTime.h"

#include <QDate>
#include <QDateTime>
#include <charconv>
#include <cmath>
#include <string>

namespace {

template <typename Ch> bool isBlank(Ch c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

template <typename Ch> bool isDigit(Ch c) {
    return c >= '0' && c <= '9';
}

// Finds the number inside surrounding blanks: [begin, end) holds
// [sign] digits [. digits] [e [sign] digits] with at least one digit before the exponent.
template <typename Ch> bool numberSpan(const Ch* p, qsizetype n, qsizetype& begin, qsizetype& end) {
    qsizetype i = 0;
    while (i < n && isBlank(p[i]))
        ++i;
    begin = i;
    if (i < n && (p[i] == '+' || p[i] == '-'))
        ++i;
    int mantissaDigits = 0;
    while (i < n && isDigit(p[i])) {
        ++i;
        ++mantissaDigits;
    }
    if (i < n && p[i] == '.') {
        ++i;
        while (i < n && isDigit(p[i])) {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        ++i;
        if (i < n && (p[i] == '+' || p[i] == '-'))
            ++i;
        int exponentDigits = 0;
        while (i < n && isDigit(p[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    end = i;
    while (i < n && isBlank(p[i]))
        ++i;
    return i == n;
}

// The span has passed the grammar, so it is plain ASCII. A number too large for a double
// ("1e999") does not read as a number.
template <typename Ch>
std::optional<double> spanValue(const Ch* p, qsizetype begin, qsizetype end) {
    if (p[begin] == '+') // from_chars takes no plus sign
        ++begin;
    std::string buffer(std::size_t(end - begin), '\0');
    for (qsizetype i = begin; i < end; ++i)
        buffer[std::size_t(i - begin)] = char(p[i]);
    double v = 0;
    const auto [ptr, ec] = std::from_chars(buffer.data(), buffer.data() + buffer.size(), v);
    if (ec != std::errc() || ptr != buffer.data() + buffer.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

template <typename Ch> std::optional<double> textValue(const Ch* p, qsizetype n) {
    qsizetype b = 0, e = 0;
    if (!numberSpan(p, n, b, e))
        return std::nullopt;
    return spanValue(p, b, e);
}

} // namespace

std::optional<double> NumericValue(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return value.toDouble();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        if (!std::isfinite(v))
            return std::nullopt;
        return v;
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        return textValue(text.utf16(), text.size());
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return textValue(bytes.constData(), bytes.size());
    }
    default:
        return std::nullopt;
    }
}

bool IsNumeric(const QVariant& value) {
    return NumericValue(value).has_value();
}

bool IsDate(const QVariant& value) {
    if (value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().isValid();
    case QMetaType::QDate:
        return value.toDate().isValid();
    case QMetaType::QString:
        return StoreTime::canonical(value.toString()).has_value();
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return StoreTime::canonicalUtf8(bytes).has_value();
    }
    default:
        return false;
    }
}

namespace StoreValues {

bool isNumericText(QByteArrayView utf8) {
    return textValue(utf8.data(), utf8.size()).has_value();
}

bool isDateText(QByteArrayView utf8) {
    return StoreTime::isDateTimeUtf8(utf8);
}

} // namespace StoreValues
