/*
 * Reads lists from the md table through Statement: the hole names, the earliest and latest time0
 * of one hole or of all holes as date-times, and the time parts of one day's surveys. Times are
 * stored as text and are parsed or formatted through StoreTime.
 */
#include "store/ResultCatalog.h"

#include "common/NaiveTime.h"
#include "store/Statement.h"
#include "store/StoreTime.h"

namespace ResultCatalog {

QStringList holeNames(Database& db) {
    QStringList out;
    Statement st(db);
    // Grouping keeps each name once, and min(rowid) orders the names by their first stored row.
    st.run(QStringLiteral("select holename from md group by holename order by min(rowid)"));
    while (st.next())
        out << st.value(0).toString();
    return out;
}

std::optional<Span> span(Database& db, const QString& hole) {
    Statement st(db);
    if (hole.isEmpty())
        st.run(QStringLiteral("select min(time0) as mindate,max(time0) as maxdate from md"));
    else
        st.run(QStringLiteral("select min(time0) as mindate,max(time0) as maxdate from md "
                              "where holename=?"),
               {hole});
    if (!st.next())
        return std::nullopt;
    const std::optional<QDateTime> first = StoreTime::parse(st.value(0).toString());
    const std::optional<QDateTime> last = StoreTime::parse(st.value(1).toString());
    // nullopt when either bound does not parse as a time.
    if (!first || !last)
        return std::nullopt;
    return Span{NaiveTime::of(*first), NaiveTime::of(*last)};
}

QStringList surveyTimesOfDay(Database& db, const QString& hole, const QDate& day) {
    QStringList out;
    Statement st(db);
    st.run(QStringLiteral("select distinct time0 from md where holename=? and time0>? and "
                          "time0<? order by time0"),
           {hole, StoreTime::format(day), StoreTime::format(day.addDays(1))});
    while (st.next()) {
        const QString t = st.value(0).toString();
        // The time of day is the text after the first blank; a time0 without a blank is skipped.
        const qsizetype blank = t.indexOf(u' ');
        if (blank >= 0)
            out << t.mid(blank + 1);
    }
    return out;
}

} // namespace ResultCatalog
