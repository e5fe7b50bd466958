#pragma once
// Date-times as the database and the pickers hold them: date and time fields only, with no
// time zone rule that could shift a time the local clock skips or repeats. They are kept as
// UTC date-times so that Qt compares and adds them as plain fields.
#include <QDate>
#include <QDateTime>
#include <QTime>

namespace NaiveTime {

inline QDateTime of(const QDate& date, const QTime& time = QTime(0, 0)) {
    return QDateTime(date, time, Qt::UTC);
}
inline QDateTime of(const QDateTime& dt) {
    return of(dt.date(), dt.time());
}

} // namespace NaiveTime
