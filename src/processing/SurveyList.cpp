#include "processing/SurveyList.h"

#include "common/NumberText.h"
#include "store/Database.h"
#include "store/RowReader.h"
#include "store/Statement.h"
#include "store/StoreTime.h"
#include "store/Values.h"

namespace {

std::optional<SurveyList::Span> spanOf(const Statement& st) {
    const std::optional<QDateTime> first = StoreTime::parse(st.value(0).toString());
    const std::optional<QDateTime> last = StoreTime::parse(st.value(1).toString());
    if (st.value(0).isNull() || st.value(1).isNull() || !first || !last)
        return std::nullopt;
    return SurveyList::Span{first->date(), last->date()};
}

// The remark of a survey that results in md name; the first stored result row decides which
// of its two roles is shown.
class ProcessedRemark {
public:
    explicit ProcessedRemark(Database& db) : st_(db) {}
    // Empty when no result names the survey.
    QString of(const QString& number, const QString& time) {
        st_.run(
            QStringLiteral(
                "select number0,time0,number180,time180,holename from md where "
                "(number0=? and time0=?) or (number180=? and time180=?) order by rowid limit 1"),
            {number, time, number, time});
        QString remark;
        if (st_.next()) {
            const QString number0 = st_.text(0);
            const QString time0 = st_.text(1);
            const bool asFirst = number0.compare(number, Qt::CaseInsensitive) == 0 &&
                                 StoreTime::canonical(time0) == StoreTime::canonical(time);
            remark = SurveyList::kProcessedPrefix + (asFirst ? st_.text(2) : number0) + u' ' +
                     (asFirst ? st_.text(3) : time0) + QStringLiteral("   ") + st_.text(4);
        }
        st_.finish();
        return remark;
    }

private:
    RowReader st_;
};

// SurveyList::numberText() of a reader's cell.
QString numberTextOf(const RowReader& rows, int column) {
    switch (rows.kind(column)) {
    case RowReader::Kind::Null:
        return {};
    case RowReader::Kind::Integer:
    case RowReader::Kind::Real:
        return NumberText::shortest(rows.number(column));
    case RowReader::Kind::Text:
        break;
    }
    return rows.text(column);
}

} // namespace

namespace SurveyList {

std::optional<Span> span(Database& db) {
    Statement st(db);
    st.run(QStringLiteral("select min(meatime),max(meatime) from mb"));
    return st.next() ? spanOf(st) : std::nullopt;
}

std::optional<Span> spanOfBorehole(Database& db, const QString& borehole) {
    // Per point number, so that each bound is one seek in the (sensorno, meatime) index.
    Statement st(db);
    st.run(QStringLiteral("select min(t0),max(t1) from (select "
                          "(select min(meatime) from mb where sensorno=p.ma02) as t0,"
                          "(select max(meatime) from mb where sensorno=p.ma02) as t1 "
                          "from (select distinct ma02 from ma where ma01=?) p)"),
           {borehole});
    return st.next() ? spanOf(st) : std::nullopt;
}

QStringList boreholeNames(Database& db) {
    Statement st(db);
    st.run(QStringLiteral("select distinct ma01 from ma"));
    QStringList out;
    while (st.next())
        out << st.value(0).toString();
    return out;
}

QString numberText(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int ||
        value.typeId() == QMetaType::LongLong)
        return NumberText::shortest(value.toDouble());
    return value.toString();
}

std::vector<Survey> list(Database& db, const QString& borehole, const Period& period) {
    const bool ofBorehole = !borehole.trimmed().isEmpty();
    const QString where =
        QStringLiteral("meatime>? and meatime<?") +
        (ofBorehole ? QStringLiteral(" and sensorno in (select ma02 from ma where ma01=?)")
                    : QString());
    QVariantList whereParams{period.after, period.before};
    if (ofBorehole)
        whereParams << borehole;

    // One pass groups each survey's readings by depth (to 0.001 m): the unmarked depth range
    // and whether any depth holds two readings that are not marked deleted. A second pass
    // gives the distinct hole depths, which make the list's rows.
    const QString sql =
        QStringLiteral(
            "select s.sensorno,s.meatime,s.holelong,g.lo,g.hi,g.dup from "
            "(select distinct sensorno,meatime,holelong from mb where %1) s join "
            "(select sensorno,meatime,min(lo) as lo,max(hi) as hi,max(n)>=2 as dup from "
            "(select sensorno,meatime,"
            "min(case when flag is null or flag='' then deep end) as lo,"
            "max(case when flag is null or flag='' then deep end) as hi,"
            "sum(case when flag is null or flag<>? then 1 else 0 end) as n "
            "from mb where %1 group by sensorno,meatime,round(deep*1000)) "
            "group by sensorno,meatime) g on g.sensorno=s.sensorno and g.meatime=s.meatime "
            "order by s.meatime,s.sensorno,s.holelong")
            .arg(where);
    QVariantList params = whereParams;
    params << kDeletedMark;
    params += whereParams;

    RowReader st(db);
    st.run(sql, params);
    std::vector<Survey> out;
    while (st.next()) {
        Survey s;
        s.number = st.text(0);
        s.time = st.text(1);
        s.holeDepth = numberTextOf(st, 2);
        s.depthRange = QStringLiteral("   ") + numberTextOf(st, 3) + QStringLiteral("m~") +
                       numberTextOf(st, 4) + QStringLiteral("m");
        s.abnormal = st.integer(5) != 0;
        out.push_back(std::move(s));
    }
    st.finish();

    ProcessedRemark processed(db);
    for (Survey& s : out) {
        if (s.abnormal) {
            s.remark = kAbnormal;
            continue;
        }
        s.remark = processed.of(s.number, s.time);
        if (s.remark.isEmpty())
            s.remark = kNormal;
    }
    return out;
}

} // namespace SurveyList
