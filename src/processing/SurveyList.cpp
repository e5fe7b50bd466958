#include "processing/SurveyList.h"

#include "common/NumberText.h"
#include "processing/PairComputation.h"
#include "store/Database.h"
#include "store/RowReader.h"
#include "store/Statement.h"
#include "store/StoreTime.h"
#include "store/Values.h"

#include <QHash>
#include <algorithm>
#include <span>
#include <unordered_map>

namespace {

std::optional<SurveyList::Span> spanOf(const Statement& st) {
    const std::optional<QDateTime> first = StoreTime::parse(st.value(0).toString());
    const std::optional<QDateTime> last = StoreTime::parse(st.value(1).toString());
    if (st.value(0).isNull() || st.value(1).isNull() || !first || !last)
        return std::nullopt;
    return SurveyList::Span{first->date(), last->date()};
}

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

// The key a survey is found under: its point number without ASCII case, as the number
// columns compare, then its time as stored. Refills `key`, keeping its buffer.
void setSurveyKey(QByteArray& key, QByteArrayView number, QByteArrayView time) {
    key.resize(0);
    key.append(number);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    key.append('\x1f');
    key.append(time);
}

// What one survey's readings tell.
struct Gathered {
    QString number; // as the survey's first stored reading has it
    qint64 firstRow = 0;
    QString time;
    QByteArray timeBytes; // times order by their bytes
    QByteArray foldedNumber;
    std::vector<SqlValue> holeDepths; // distinct, in reading order
    bool anyUnmarked = false;
    SqlValue lo, hi;                   // of the unmarked readings' depths
    std::vector<double> countedDepths; // depth keys of the readings not marked deleted
    int countedWithoutDepth = 0;
    bool abnormal = false;
    QString remark;

    bool isAbnormal() {
        if (countedWithoutDepth >= 2)
            return true;
        std::sort(countedDepths.begin(), countedDepths.end());
        return std::adjacent_find(countedDepths.cbegin(), countedDepths.cend()) !=
               countedDepths.cend();
    }
};

// The remarks of surveys that results in md name; the first stored result row decides which
// of its two roles is shown. A statement per survey would cost a round trip each on a server,
// so the surveys go in chunks: one statement finds each one's first result row, one in each
// index on its own (asking for both at once reads and sorts every result row of the survey),
// and another reads those rows.
class ProcessedRemarks {
public:
    explicit ProcessedRemarks(Database& db) : firstRows_(db), rows_(db) {}

    // Sets remark of every survey named by a result; leaves the others' as they are.
    void fill(const std::vector<Gathered*>& surveys) {
        for (size_t from = 0; from < surveys.size(); from += kChunk)
            fillChunk(std::span(surveys).subspan(from, std::min(kChunk, surveys.size() - from)));
    }

private:
    // Keeps each statement's parameters well under both stores' limits.
    static constexpr size_t kChunk = 400;

    void fillChunk(std::span<Gathered* const> surveys) {
        // "citext" is the server's case-blind text, as the number columns are there; SQLite
        // reads the type name as plain text and compares with the column's own NOCASE.
        QString sql = QStringLiteral("with k(n,t) as (values ");
        QVariantList params;
        QHash<QByteArray, Gathered*> byKey;
        QByteArray key;
        for (Gathered* g : surveys) {
            if (!params.isEmpty())
                sql += u',';
            sql += QStringLiteral("(cast(? as citext),?)");
            params << g->number << g->time;
            setSurveyKey(key, g->foldedNumber, g->timeBytes);
            byKey.insert(key, g);
        }
        sql += QStringLiteral(") select k.n,k.t,"
                              "(select min(rowid) from md where number0=k.n and time0=k.t),"
                              "(select min(rowid) from md where number180=k.n and time180=k.t) "
                              "from k");
        std::unordered_multimap<qint64, Gathered*> named;
        QVariantList rowids;
        firstRows_.run(sql, params);
        while (firstRows_.next()) {
            setSurveyKey(key, firstRows_.utf8(0), firstRows_.utf8(1));
            Gathered* g = byKey.value(key);
            if (!g || (firstRows_.isNull(2) && firstRows_.isNull(3)))
                continue;
            const qint64 first = firstRows_.isNull(2) ? firstRows_.integer(3)
                                 : firstRows_.isNull(3)
                                     ? firstRows_.integer(2)
                                     : std::min(firstRows_.integer(2), firstRows_.integer(3));
            if (!named.contains(first))
                rowids << first;
            named.emplace(first, g);
        }
        firstRows_.finish();
        if (rowids.isEmpty())
            return;

        sql = QStringLiteral("select rowid,number0,time0,number180,time180,holename from md "
                             "where rowid in (?") +
              QStringLiteral(",?").repeated(rowids.size() - 1) + u')';
        rows_.run(sql, rowids);
        while (rows_.next()) {
            const auto [from, to] = named.equal_range(rows_.integer(0));
            for (auto it = from; it != to; ++it)
                it->second->remark = remarkOf(*it->second);
        }
        rows_.finish();
    }

    QString remarkOf(const Gathered& g) const {
        const QString number0 = rows_.text(1);
        const QString time0 = rows_.text(2);
        const bool asFirst = number0.compare(g.number, Qt::CaseInsensitive) == 0 &&
                             StoreTime::canonical(time0) == StoreTime::canonical(g.time);
        return SurveyList::kProcessedPrefix + (asFirst ? rows_.text(3) : number0) + u' ' +
               (asFirst ? rows_.text(4) : time0) + QStringLiteral("   ") + rows_.text(5);
    }

    RowReader firstRows_;
    RowReader rows_;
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
    // The readings of the period, grouped into surveys here in one pass rather than by two
    // grouping passes of the database. They come in no particular order: a survey's readings
    // share one time, and its first stored reading (the least rowid) names it, so nothing
    // depends on the order and a server need not sort them. Flag tests, and the depth key (to
    // 0.001 m) of a text among the numbers, stay in SQL so that they read the stored values
    // exactly as a statement does.
    const QString sql =
        QStringLiteral("select sensorno,meatime,holelong,deep,round(deep*1000),"
                       "flag is null or flag='',flag is null or flag<>?,rowid from mb "
                       "where meatime>? and meatime<?") +
        (ofBorehole ? QStringLiteral(" and sensorno in (select ma02 from ma where ma01=?)")
                    : QString());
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
        setSurveyKey(key, st.utf8(0), st.utf8(1));
        if (last < 0 || key != lastKey) {
            auto it = indexOf.constFind(key);
            if (it == indexOf.cend()) {
                it = indexOf.insert(key, qsizetype(gathered.size()));
                Gathered g;
                g.number = st.text(0);
                g.firstRow = st.integer(7);
                g.time = st.text(1);
                g.timeBytes = st.utf8(1).toByteArray();
                g.foldedNumber = key.left(key.indexOf('\x1f'));
                gathered.push_back(std::move(g));
            }
            last = *it;
            lastKey.swap(key);
        }
        Gathered& g = gathered[size_t(last)];
        if (const qint64 row = st.integer(7); row < g.firstRow) {
            g.number = st.text(0);
            g.firstRow = row;
        }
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
            // A stored number's key is rounded here as the pair computation rounds it, half a
            // millimetre away from zero: the server's round() of a double rounds halves to
            // even. SQL's key stands only for a text among the numbers, which only SQLite holds.
            const RowReader::Kind deep = st.kind(3);
            if (deep == RowReader::Kind::Integer || deep == RowReader::Kind::Real)
                g.countedDepths.push_back(double(PairComputation::depthKey(st.number(3))));
            else if (st.isNull(4))
                ++g.countedWithoutDepth;
            else
                g.countedDepths.push_back(st.number(4));
        }
    }
    st.finish();

    std::vector<Gathered*> normal;
    for (Gathered& g : gathered) {
        g.abnormal = g.isAbnormal();
        g.remark = g.abnormal ? kAbnormal : kNormal;
        if (!g.abnormal)
            normal.push_back(&g);
    }
    ProcessedRemarks(db).fill(normal);

    // One row per hole depth, ordered by time, point number and hole depth.
    struct Row {
        const Gathered* survey;
        const SqlValue* holeDepth;
    };
    std::vector<Row> rows;
    rows.reserve(gathered.size());
    for (const Gathered& g : gathered)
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
        const Gathered& g = *row.survey;
        Survey s;
        s.number = g.number;
        s.time = g.time;
        s.holeDepth = row.holeDepth->text();
        s.depthRange = QStringLiteral("   ") + (g.anyUnmarked ? g.lo.text() : QString()) +
                       QStringLiteral("m~") + (g.anyUnmarked ? g.hi.text() : QString()) +
                       QStringLiteral("m");
        s.abnormal = g.abnormal;
        s.remark = g.remark;
        out.push_back(std::move(s));
    }
    return out;
}

} // namespace SurveyList
