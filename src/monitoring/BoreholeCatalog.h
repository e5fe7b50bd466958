#pragma once
// What the monitoring window lists from md: the borehole names, the time span of a hole's
// surveys, and the survey times of one day (to pick a reference survey from).
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <optional>

class Database;

namespace Monitoring {

QStringList holeNames(Database& db);

struct Span {
    QDateTime first, last; // no time zone
};
// Of one hole, or of every hole for an empty name; nullopt when there are no results.
std::optional<Span> spanOf(Database& db, const QString& hole);

// A date-time rounded to the nearest midnight (from noon on the next one), as the result
// query rounds its default period.
QDateTime roundToDay(const QDateTime& dt);

// The times of day ("hh:mm:ss") of the hole's surveys after the day's midnight and before
// the next one, in time order.
QStringList surveyTimesOfDay(Database& db, const QString& hole, const QDate& day);

} // namespace Monitoring
