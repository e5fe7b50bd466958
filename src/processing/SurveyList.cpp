#include "processing/SurveyList.h"

#include "common/NumberText.h"
#include "store/Database.h"
#include "store/RowReader.h"
#include "store/Statement.h"
#include "store/StoreTime.h"
#include "store/Values.h"

#include <QHash>
#include <algorithm>

namespace {

std::optional<SurveyList::Span> spanOf(const Statement& st) {
    const std::optional<QDateTime> first = StoreTime::parse(st.value(0).toString());
    const std::optional<QDateTime> last = StoreTime::parse(st.value(1).toString());
    if (st.value(0).isNull() || st.value(1).isNull() || !first || !last)
        return std::nullopt;
    return SurveyList::Span{first->date(), last->date()};
}

// The remark of a survey that results in md name; the first stored result row decides which
// of its two roles is shown. That row is sought in each index on its own: asking for both
// at once reads and sorts every result row of the survey.
class ProcessedRemark {
public:
    explicit ProcessedRemark(Database& db) : st_(db) {}
    // Empty when no result names the survey.
    QString of(const QString& number, const QString& time) {
        st_.run(
            QStringLiteral("select number0,time0,number180,time180,holename from md where rowid=("
                           "select min(r) from (select min(rowid) as r from md where number0=? and "
                           "time0=? union all select min(rowid) from md where number180=? and "
                           "time180=?) f)"),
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

// A stored value in the order of SQLite's BINARY collation: null, then numbers by value,
// then texts by their bytes.
struct SqlValue {
    RowReader::Kind kind = RowReader::Kind::Null;
    double number = 0;
    QByteArray bytes;

    static SqlValue of(const RowReader& rows, int column) {
        SqlValue v;
        v.kind = rows.kind(column);
        if (v.kind == RowReader::Kind::Integer || v.kind == RowReader::Kind::Real)
            v.number = rows.number(column);
        else if (v.kind == RowReader::Kind::Text)
            v.bytes = rows.utf8(column).toByteArray();
        return v;
    }
    int rank() const {
        switch (kind) {
        case RowReader::Kind::Null:
            return 0;
        case RowReader::Kind::Integer:
        case RowReader::Kind::Real:
            return 1;
        case RowReader::Kind::Text:
            break;
        }
        return 2;
    }
    int compare(const SqlValue& o) const {
        if (rank() != o.rank())
            return rank() < o.rank() ? -1 : 1;
        if (rank() == 1)
            return number < o.number ? -1 : (o.number < number ? 1 : 0);
        if (rank() == 2)
            return bytes.compare(o.bytes) < 0 ? -1 : (bytes == o.bytes ? 0 : 1);
        return 0;
    }
    // As SurveyList::numberText() shows it.
    QString text() const {
        switch (kind) {
        case RowReader::Kind::Null:
            return {};
        case RowReader::Kind::Integer:
        case RowReader::Kind::Real:
            return NumberText::shortest(number);
        case RowReader::Kind::Text:
            break;
        }
        return QString::fromUtf8(bytes);
    }
};

// What one survey's readings tell.
struct Gathered {
    QString number; // as first read
    QString time;
    QByteArray timeBytes; // times order by their bytes
    QByteArray foldedNumber;
    std::vector<SqlValue> holeDepths; // distinct, in reading order
    bool anyUnmarked = false;
    SqlValue lo, hi;                   // of the unmarked readings' depths
    std::vector<double> countedDepths; // depth keys of the readings not marked deleted
    int countedWithoutDepth = 0;

    bool abnormal() {
        if (countedWithoutDepth >= 2)
            return true;
        std::sort(countedDepths.begin(), countedDepths.end());
        return std::adjacent_find(countedDepths.cbegin(), countedDepths.cend()) !=
               countedDepths.cend();
    }
};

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
                          "from (select distinct ma02 from ma where ma01=?) p) b"),
           {borehole});
    return st.next() ? spanOf(st) : std::nullopt;
}

QStringList boreholeNames(Database& db) {
    Statement st(db);
    st.run(QStringLiteral("select ma01 from ma group by ma01 order by min(rowid)"));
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
    // The readings of the period in time order, which the time index gives without sorting;
    // they are grouped into surveys here, in one pass, rather than by two grouping passes of
    // the database. Depth keys (to 0.001 m) and flag tests stay in SQL so that they read
    // the stored values exactly as a statement does.
    const QString sql =
        QStringLiteral("select sensorno,meatime,holelong,deep,round(deep*1000),"
                       "flag is null or flag='',flag is null or flag<>? from mb "
                       "where meatime>? and meatime<?") +
        (ofBorehole ? QStringLiteral(" and sensorno in (select ma02 from ma where ma01=?)")
                    : QString()) +
        QStringLiteral(" order by meatime");
    QVariantList params{kDeletedMark, period.after, period.before};
    if (ofBorehole)
        params << borehole;

    std::vector<Gathered> gathered;
    QHash<QByteArray, qsizetype> indexOf;
    QByteArray key, lastKey;
    qsizetype last = -1;
    RowReader st(db);
    st.run(sql, params);
    while (st.next()) {
        // A reading without a point number belongs to no survey.
        if (st.isNull(0))
            continue;
        // Point numbers compare without ASCII case, as the column does.
        key.resize(0); // keeps its buffer
        key.append(st.utf8(0));
        for (char& c : key)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        key.append('\x1f');
        key.append(st.utf8(1));
        if (last < 0 || key != lastKey) {
            auto it = indexOf.constFind(key);
            if (it == indexOf.cend()) {
                it = indexOf.insert(key, qsizetype(gathered.size()));
                Gathered g;
                g.number = st.text(0);
                g.time = st.text(1);
                g.timeBytes = st.utf8(1).toByteArray();
                g.foldedNumber = key.left(key.indexOf('\x1f'));
                gathered.push_back(std::move(g));
            }
            last = *it;
            lastKey.swap(key);
        }
        Gathered& g = gathered[size_t(last)];
        const SqlValue holeDepth = SqlValue::of(st, 2);
        if (std::none_of(g.holeDepths.cbegin(), g.holeDepths.cend(),
                         [&](const SqlValue& v) { return v.compare(holeDepth) == 0; }))
            g.holeDepths.push_back(holeDepth);
        if (st.integer(5) != 0 && !st.isNull(3)) {
            const SqlValue deep = SqlValue::of(st, 3);
            if (!g.anyUnmarked || deep.compare(g.lo) < 0)
                g.lo = deep;
            if (!g.anyUnmarked || deep.compare(g.hi) > 0)
                g.hi = deep;
            g.anyUnmarked = true;
        }
        if (st.integer(6) != 0) {
            if (st.isNull(4))
                ++g.countedWithoutDepth;
            else
                g.countedDepths.push_back(st.number(4));
        }
    }
    st.finish();

    // One row per hole depth, ordered by time, point number and hole depth.
    struct Row {
        Gathered* survey;
        const SqlValue* holeDepth;
    };
    std::vector<Row> rows;
    rows.reserve(gathered.size());
    for (Gathered& g : gathered)
        for (const SqlValue& h : g.holeDepths)
            rows.push_back({&g, &h});
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.survey->timeBytes != b.survey->timeBytes)
            return a.survey->timeBytes < b.survey->timeBytes;
        if (a.survey->foldedNumber != b.survey->foldedNumber)
            return a.survey->foldedNumber < b.survey->foldedNumber;
        return a.holeDepth->compare(*b.holeDepth) < 0;
    });

    std::vector<Survey> out;
    out.reserve(rows.size());
    for (const Row& row : rows) {
        Gathered& g = *row.survey;
        Survey s;
        s.number = g.number;
        s.time = g.time;
        s.holeDepth = row.holeDepth->text();
        s.depthRange = QStringLiteral("   ") + (g.anyUnmarked ? g.lo.text() : QString()) +
                       QStringLiteral("m~") + (g.anyUnmarked ? g.hi.text() : QString()) +
                       QStringLiteral("m");
        s.abnormal = g.abnormal();
        out.push_back(std::move(s));
    }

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
