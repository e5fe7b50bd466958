#pragma once
// Date-times are kept as text in one form, "yyyy-mm-dd hh:mm:ss", so that the database
// compares them as plain text: ordering works, and an equality test matches only when the
// other side carries the stored value to the second (a literal given to the minute means
// second 00 and so does not match a reading stored at 13:05:22).
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace StoreTime {

// QDateTime::toString pattern of the stored form.
inline constexpr const char* kPattern = "yyyy-MM-dd HH:mm:ss";

// The stored form of a date-time text, or nullopt when the text is not a date-time.
// Accepted: "yyyy-mm-dd hh:mm:ss", "yyyy-mm-dd hh:mm" (second 00), "yyyy-mm-dd" (its
// midnight) and therefore every text the store returns. Month, day, hour, minute and second
// may have one digit, "/" may separate the date ("2018/9/4 8:05:02"), a "T" may stand for the
// blank, and surrounding blanks are ignored. Hours run 0 to 23; the date must exist.
std::optional<QString> canonical(const QString& text);
std::optional<QString> canonicalUtf8(QByteArrayView utf8);
// Whether canonicalUtf8 would accept the text, without building the result.
bool isDateTimeUtf8(QByteArrayView utf8);

// The same reading as a local QDateTime.
std::optional<QDateTime> parse(const QString& text);

// The stored form of a date-time, or an empty text when it is invalid.
QString format(const QDateTime& dateTime);
// The stored form of a date's midnight, or an empty text when it is invalid.
QString format(const QDate& date);

// The stored form of a time text that is about to be bound into a statement. A text that is
// not a date-time throws DbError, as the statement would have failed with it.
QString param(const QString& text);

// A value as it is bound into a statement: a QDateTime or QDate in the stored form (SQL null
// when invalid), anything else as it is. Every statement of the store binds through it, so a
// date-time compares alike whichever way it is read.
QVariant bound(const QVariant& value);

// The listing period of two picked dates: stored times later than the day before the
// start and earlier than the day after the end.
struct DayPeriod {
    QString after;
    QString before;
};
DayPeriod dayPeriod(const QDate& start, const QDate& end);

} // namespace StoreTime
