#include "sensorquery/SensorQuery.h"

#include "common/SettingsFile.h"
#include "common/Text.h"
#include "sensorquery/CurveChart.h"
#include "store/Database.h"
#include "store/RowReader.h"
#include "store/Statement.h"
#include "store/StoreTime.h"
#include "store/Values.h"

#include <algorithm>
#include <cmath>

namespace {

QString text(const Statement& st, int column) {
    return st.value(column).toString();
}

// "?,?,?" for n values.
QString placeholders(qsizetype n) {
    QString out;
    out.reserve(n * 2);
    for (qsizetype i = 0; i < n; ++i)
        out += i ? QStringLiteral(",?") : QStringLiteral("?");
    return out;
}

// The order of "order by" on a text column: NULL first, then by the UTF-8 bytes, which is
// the order of the code points. UTF-16 units order alike except that a surrogate (half of a
// code point above U+FFFF) comes after every other unit.
bool sqlTextLess(const QString& a, const QString& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        const bool highX = QChar::isSurrogate(x), highY = QChar::isSurrogate(y);
        if (highX != highY)
            return highY;
        return x < y;
    }
    return a.size() < b.size();
}

} // namespace

namespace SensorQuery {

SensorNames::SensorNames(const SettingsFile& settings) {
    for (const QString& entry : settings.readSection(kNamesSection)) {
        const qsizetype eq = entry.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString number = entry.left(eq);
        const QString name = entry.mid(eq + 1);
        // Of keys that differ only in ASCII case the first one counts, as in readString().
        const QString folded = Text::foldKey(number);
        if (!byFoldedNumber_.contains(folded))
            byFoldedNumber_.insert(folded, name);
    }
}

QString SensorNames::nameOf(const QString& number) const {
    return byFoldedNumber_.value(Text::foldKey(number));
}

QString SensorNames::displayOf(const QString& number) const {
    const QString name = nameOf(number);
    return name.isEmpty() ? number : name;
}

QStringList distinctNumbers(Database& db) {
    // A loose index scan: each step seeks the next larger number in the index instead of
    // reading every reading as "select distinct" would.
    Statement st(db);
    st.run(QStringLiteral(
        "with recursive s(no) as (select min(sensorno) from mc union all "
        "select (select min(sensorno) from mc where sensorno>s.no) from s where s.no is not null) "
        "select no from s where no is not null"));
    QStringList out;
    while (st.next())
        out << text(st, 0);
    return out;
}

std::optional<Span> span(Database& db, const QStringList& numbers) {
    QString lo, hi;
    auto take = [&](const QVariant& a, const QVariant& b) {
        if (!a.isNull() && (lo.isNull() || a.toString() < lo))
            lo = a.toString();
        if (!b.isNull() && (hi.isNull() || b.toString() > hi))
            hi = b.toString();
    };
    Statement st(db);
    if (numbers.isEmpty()) {
        // The whole table, one index seek per sensor (and one for readings without a
        // number), rather than reading a million times.
        st.run(QStringLiteral(
            "with recursive s(no) as (select min(sensorno) from mc union all "
            "select (select min(sensorno) from mc where sensorno>s.no) from s "
            "where s.no is not null) "
            "select min(t0),max(t1) from ("
            "select (select min(meatime) from mc where sensorno=s.no) as t0,"
            "(select max(meatime) from mc where sensorno=s.no) as t1 from s "
            "where s.no is not null "
            "union all select min(meatime),max(meatime) from mc where sensorno is null) u"));
        if (st.next())
            take(st.value(0), st.value(1));
    } else {
        st.prepare(QStringLiteral("select (select min(meatime) from mc where sensorno=?),"
                                  "(select max(meatime) from mc where sensorno=?)"));
        for (const QString& number : numbers) {
            st.exec({number, number});
            if (st.next())
                take(st.value(0), st.value(1));
            st.finish();
        }
    }
    if (lo.isNull() || hi.isNull())
        return std::nullopt;
    return Span{lo, hi};
}

Units firstUnits(Database& db, const QStringList& numbers) {
    Statement st(db);
    if (numbers.isEmpty()) {
        st.run(QStringLiteral("select unit1,unit2 from mc limit 1"));
        if (st.next())
            return {text(st, 0), text(st, 1)};
        return {};
    }
    st.prepare(QStringLiteral("select unit1,unit2 from mc where sensorno=? limit 1"));
    for (const QString& number : numbers) {
        st.exec({number});
        if (st.next())
            return {text(st, 0), text(st, 1)};
        st.finish();
    }
    return {};
}

std::vector<Reading> listReadings(Database& db, const QStringList& numbers, const Period& period) {
    std::vector<Reading> out;
    if (numbers.isEmpty())
        return out;
    // In the order of the (sensorno, meatime) index, which costs no sorting; the order by
    // sensorname comes after, and only when the kind names are not in order already (one
    // sensor's readings nearly always share one).
    QVariantList params{period.after, period.before};
    for (const QString& number : numbers)
        params << number;
    RowReader st(db);
    st.run(QStringLiteral("select rowid,sensorno,meatime,sensortype,sensorname,data1,unit1,"
                          "data2,unit2,temper from mc where meatime>? and meatime<? and "
                          "sensorno in (%1) order by sensorno,meatime")
               .arg(placeholders(numbers.size())),
           params);
    while (st.next()) {
        Reading r;
        r.rowId = st.integer(0);
        r.sensorno = st.text(1);
        r.meatime = st.text(2);
        r.sensortype = st.text(3);
        r.sensorname = st.text(4);
        r.data1 = st.text(5);
        r.unit1 = st.text(6);
        r.data2 = st.text(7);
        r.unit2 = st.text(8);
        r.temper = st.text(9);
        out.push_back(std::move(r));
    }
    const auto byKindName = [](const Reading& a, const Reading& b) {
        return sqlTextLess(a.sensorname, b.sensorname);
    };
    if (!std::is_sorted(out.begin(), out.end(), byKindName))
        std::stable_sort(out.begin(), out.end(), byKindName);
    return out;
}

ReadingDeleter::ReadingDeleter(Database& db) : statement_(db) {
    statement_.prepare(QStringLiteral("delete from mc where rowid=? and sensorno=? and meatime=?"));
}

bool ReadingDeleter::remove(qint64 rowId, const QString& number, const QString& time) {
    statement_.exec({rowId, number, time});
    return statement_.rowsAffected() > 0;
}

QString columnOf(Quantity q) {
    switch (q) {
    case Quantity::Data1:
        return QStringLiteral("data1");
    case Quantity::Data2:
        return QStringLiteral("data2");
    case Quantity::Temperature:
        break;
    }
    return QStringLiteral("temper");
}

std::vector<Curve> curveReadings(Database& db, const QStringList& numbers, Quantity q,
                                 const Period& period) {
    // The column is one of three fixed names, never user text. Readings whose value is not a
    // number or whose time is not a date are left out below, by the same rules as the SQL
    // functions isnumeric() and isdate(); asking the statement as well would read and test
    // every value twice. One statement serves every sensor: on a server each preparation
    // is a round trip or two.
    const QString sql = QStringLiteral("select meatime,%1 from mc where meatime>? and "
                                       "meatime<? and sensorno=? order by meatime")
                            .arg(columnOf(q));
    RowReader st(db);
    std::vector<Curve> curves;
    curves.reserve(size_t(numbers.size()));
    for (const QString& number : numbers) {
        st.run(sql, {period.after, period.before, number});
        Curve& c = curves.emplace_back();
        while (st.next()) {
            const std::optional<qint64> t = ChartTime::fromText(st.text(0));
            const std::optional<double> v = st.numeric(1);
            // A reading beyond float range would make the scale infinite and put every
            // other curve on the axis.
            if (!t || !v || !std::isfinite(float(*v)))
                continue;
            c.times.push_back(*t);
            c.values.push_back(float(*v));
        }
    }
    return curves;
}

} // namespace SensorQuery
