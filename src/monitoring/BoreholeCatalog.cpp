/*
 * Reads from md the borehole names, a hole's survey span and one day's survey times, and rounds a
 * date-time to a day for the default period. Times come back as stored text. spanOf parses them
 * through StoreTime and gives them no time zone.
 */
#include "monitoring/BoreholeCatalog.h"

#include "store/Database.h"
#include "store/Statement.h"
#include "store/StoreTime.h"

namespace Monitoring {

namespace {
// Keeps the date and clock fields as they are and labels them UTC, so no zone conversion moves
// them.
QDateTime naive(const QDateTime& t) {
    return QDateTime(t.date(), t.time(), Qt::UTC);
}
} // namespace

QStringList holeNames(Database& db) {
    QStringList out;
    Statement st(db);
    st.run(QStringLiteral("select distinct holename from md order by holename"));
    while (st.next())
        out << st.value(0).toString();
    return out;
}

std::optional<Span> spanOf(Database& db, const QString& hole) {
    Statement st(db);
    if (hole.isEmpty())
        st.run(QStringLiteral("select min(time0),max(time0) from md"));
    else
        st.run(QStringLiteral("select min(time0),max(time0) from md where holename=?"), {hole});
    // min and max over no rows still give one row, of nulls, which fail to parse below and give
    // nullopt.
    if (!st.next())
        return std::nullopt;
    const std::optional<QDateTime> first = StoreTime::parse(st.value(0).toString());
    const std::optional<QDateTime> last = StoreTime::parse(st.value(1).toString());
    if (!first || !last)
        return std::nullopt;
    return Span{naive(*first), naive(*last)};
}

QDateTime roundToDay(const QDateTime& dt) {
    // Noon itself goes to the even day number counted from 30 December 1899.
    static const QDate dayZero(1899, 12, 30);
    // An invalid time counts as midnight. 43200 s is noon, so 12:00:01 goes to the next day and
    // 11:59:59 stays.
    const int seconds = dt.time().isValid() ? dt.time().msecsSinceStartOfDay() / 1000 : 0;
    const bool next = seconds > 43200 || (seconds == 43200 && dayZero.daysTo(dt.date()) % 2 != 0);
    return QDateTime(next ? dt.date().addDays(1) : dt.date(), QTime(0, 0), Qt::UTC);
}

QStringList surveyTimesOfDay(Database& db, const QString& hole, const QDate& day) {
    QStringList out;
    Statement st(db);
    // Both bounds are strict, so a time whose text equals either formatted bound is left out.
    st.run(QStringLiteral("select distinct time0 from md where holename=? and time0>? and "
                          "time0<? order by time0"),
           {hole, StoreTime::format(day), StoreTime::format(day.addDays(1))});
    while (st.next()) {
        const QString t = st.value(0).toString();
        const qsizetype blank = t.indexOf(u' ');
        // Keeps the text after the first blank, the time part; a value with no blank adds nothing.
        if (blank >= 0)
            out << t.mid(blank + 1);
    }
    return out;
}

} // namespace Monitoring
