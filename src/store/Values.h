#pragma once
// Whether a stored value "reads as a number" or "reads as a date". The same rules back the
// SQL functions isnumeric(x) and isdate(x) that every connection of the store registers, so
// a filter in a statement and a check in code agree.
#include <QByteArrayView>
#include <QVariant>
#include <optional>

// True for numbers, and for texts that are a decimal number with "." as decimal point,
// optional sign and exponent, and surrounding blanks ("12.5", " -0.3 ", ".5", "1e3").
// Null, empty and anything else: false.
bool IsNumeric(const QVariant& value);

// True for valid dates and date-times, and for texts that StoreTime::canonical accepts.
bool IsDate(const QVariant& value);

// The value of something IsNumeric accepts; nullopt otherwise.
std::optional<double> NumericValue(const QVariant& value);

namespace StoreValues {
// The same tests on UTF-8 text, without building a QString (used per row by the SQL
// functions).
bool isNumericText(QByteArrayView utf8);
bool isDateText(QByteArrayView utf8);
} // namespace StoreValues
