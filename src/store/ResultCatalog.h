#pragma once
// What the inclinometer result windows list from md before any query: the borehole names,
// the time span of a hole's surveys and the survey times of one day (to pick a reference
// survey from). Both the result query and the monitoring window read them here, so that
// their lists and default periods agree.
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <optional>

class Database;

namespace ResultCatalog {

// The borehole names of md, in the order they were first stored.
QStringList holeNames(Database& db);

// Earliest and latest time0 as date-times (no time zone); nullopt when there are none.
// An empty hole spans every borehole.
struct Span {
    QDateTime first;
    QDateTime last;
};
std::optional<Span> span(Database& db, const QString& hole = QString());

// The times of day ("hh:mm:ss") of the hole's surveys within the day, after its midnight and
// before the next one, in time order.
QStringList surveyTimesOfDay(Database& db, const QString& hole, const QDate& day);

} // namespace ResultCatalog
