/*
 * Decides whether a variant reads as a number or as a date. Native numeric and date types are
 * judged by their own value or validity, while texts and byte arrays go to NumberText::parseNumber
 * or the StoreTime parsers; every other type is refused. IsNumeric is NumericValue with the value
 * dropped, and the StoreValues functions run the same parsers straight on UTF-8 text, so the SQL
 * functions and the checks in code agree.
 */
#include "store/Values.h"

#include "common/NumberText.h"
#include "store/StoreTime.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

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
    // Bool counts as a number here, true giving 1 and false 0.
    case QMetaType::Bool:
        return value.toDouble();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        // Infinity and NaN are refused, so a floating value counts only when it is finite.
        if (!std::isfinite(v))
            return std::nullopt;
        return v;
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        return NumberText::parseNumber(QStringView(text));
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return NumberText::parseNumber(QByteArrayView(bytes));
    }
    // Dates, date-times and every other type are never numbers here.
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
    return NumberText::parseNumber(utf8).has_value();
}

bool isDateText(QByteArrayView utf8) {
    return StoreTime::isDateTimeUtf8(utf8);
}

} // namespace StoreValues
