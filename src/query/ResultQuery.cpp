#include "query/ResultQuery.h"

#include "common/NumberText.h"
#include "common/SettingsFile.h"
#include "common/Text.h"
#include "query/SurveyColors.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/RowReader.h"
#include "store/Statement.h"
#include "store/StoreTime.h"
#include "store/Transaction.h"
#include "store/Values.h"

#include <QMultiHash>
#include <algorithm>

namespace ResultQuery {

namespace {

// A stored value read as a number the way the results are read: a value that does not read
// as a number counts as 0, so one bad cell cannot stop a view half-way.
float numberOr0(const QVariant& v) {
    return float(NumericValue(v).value_or(0.0));
}

// A time text bound into a statement; an empty text stays empty (null).
QVariant timeParam(const QString& text) {
    if (Text::isBlankText(text))
        return QVariant();
    return StoreTime::param(text);
}

// A number text bound into a comparison: its value when it reads as one, so that the
// comparison does not depend on how the number was written.
QVariant numberParam(const QString& text) {
    if (const std::optional<double> v = NumberText::parseNumber(text))
        return *v;
    return text;
}

// cellText() of a cell of a reader, without a QVariant.
QString cellTextOf(const RowReader& rows, int column) {
    if (rows.kind(column) == RowReader::Kind::Real)
        return NumberText::shortest(rows.number(column));
    return rows.text(column);
}

float numberOr0(const RowReader& rows, int column) {
    return float(rows.numeric(column).value_or(0.0));
}

} // namespace

QString cellText(const QVariant& value) {
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberText::shortest(value.toDouble());
    default:
        return value.toString();
    }
}

Period periodOf(const QDate& first, const QDate& last) {
    return {StoreTime::format(first), StoreTime::format(last.addDays(1))};
}

void usePrivateWorkingTable(Database& db) {
    // The working copy lives in memory: it is refilled by every query and never kept. A
    // server keeps its temporary tables its own way.
    if (!db.isServer())
        db.ExecSQL1(QStringLiteral("pragma temp_store=memory"));
    // Unqualified names look in the connection's temporary schema first.
    db.ExecSQL1(QStringLiteral(
        "create temp table if not exists temp (holename TEXT COLLATE NOCASE, number0 TEXT "
        "COLLATE NOCASE, time0 TEXT, number180 TEXT COLLATE NOCASE, time180 TEXT, holedepth REAL, "
        "depth REAL, subx REAL, suby REAL, addx REAL, addy REAL, sumx REAL, sumy REAL)"));
    // The grid reads temp in this order after every fill: kept by the index, not sorted anew.
    // A server puts an index beside its table and takes no schema in the index's name.
    db.ExecSQL1(db.isServer() ? QStringLiteral("create index if not exists temp_grid_order on "
                                               "temp (holename,number0,time0,depth)")
                              : QStringLiteral("create index if not exists temp.temp_grid_order "
                                               "on temp (holename,number0,time0,depth)"));
}

int fillResults(Database& db, const QString& hole, const Period& period) {
    // temp belongs to this connection: filling it needs no write lock on the file.
    Transaction tx(db, Transaction::Lock::Deferred);
    db.ExecSQL1(QStringLiteral("delete from temp"));
    // The columns named: a column some other program added to md cannot stop the query.
    db.ExecSQL1(QStringLiteral("insert into temp (holename,number0,time0,number180,time180,"
                               "holedepth,depth,subx,suby,addx,addy,sumx,sumy) "
                               "select holename,number0,time0,number180,time180,holedepth,depth,"
                               "subx,suby,addx,addy,sumx,sumy from md where holename=? and "
                               "time0>=? and time0<? order by holename,number0,time0,depth"),
                {hole, period.start, period.before});
    const int rows = db.rowsAffected();
    tx.commit();
    return rows;
}

RelativeResult fillRelative(Database& db, const QString& hole, const Period& period,
                            const QString& zeroTime) {
    RelativeResult result;
    // The zero survey's half-differences by depth; a depth may occur more than once.
    QMultiHash<double, std::pair<float, float>> zero;
    {
        RowReader st(db);
        st.run(QStringLiteral("select depth,subx,suby from md where holename=? and time0=? "
                              "order by depth"),
               {hole, StoreTime::param(zeroTime)});
        bool any = false;
        while (st.next()) {
            any = true;
            if (const std::optional<double> d = st.numeric(0))
                zero.insert(*d, {numberOr0(st, 1), numberOr0(st, 2)});
        }
        if (!any)
            return result;
    }

    // One transaction: either temp holds the whole relative view or, after a failure, what
    // it held before. It only reads data.db.
    Transaction tx(db, Transaction::Lock::Deferred);
    db.ExecSQL1(QStringLiteral("delete from temp"));
    RowReader rows(db);
    rows.run(QStringLiteral("select holename,number0,time0,number180,time180,holedepth,depth,"
                            "subx,suby from md where holename=? and time0>=? and time0<? "
                            "order by holename,number0,time0,depth desc"),
             {hole, period.start, period.before});
    RowReader insert(db);
    const QString insertSql = QStringLiteral(
        "insert into temp (holename,number0,time0,number180,time180,holedepth,depth,subx,suby,"
        "addx,addy) values (?,?,?,?,?,?,?,?,?,?,?)");

    // The running sums restart with every survey, told apart by point number and time
    // together: two surveys of one time never share a sum.
    QString survey;
    bool started = false;
    float sumx = 0, sumy = 0;
    while (rows.next()) {
        float rx = numberOr0(rows, 7);
        float ry = numberOr0(rows, 8);
        if (const std::optional<double> d = rows.numeric(6)) {
            for (auto it = zero.constFind(*d); it != zero.cend() && it.key() == *d; ++it) {
                rx = rx - it->first;
                ry = ry - it->second;
            }
        }
        const QString time0 = rows.text(2);
        const QString key = Text::foldKey(rows.text(1)) + QChar(0x1f) + time0;
        if (!started || key != survey) {
            started = true;
            survey = key;
            sumx = rx;
            sumy = ry;
        } else {
            sumx = sumx + rx;
            sumy = sumy + ry;
        }
        // Identifiers, times and depths go over as stored (texts trimmed): the times are in
        // stored form already and a number keeps its exact value.
        QVariantList values;
        values.reserve(11);
        for (int c = 0; c < 7; ++c)
            values << (rows.kind(c) == RowReader::Kind::Text ? QVariant(Text::trimmed(rows.text(c)))
                                                             : rows.value(c));
        values << NumberText::fixed(rx, 2) << NumberText::fixed(ry, 2) << NumberText::fixed(sumx, 2)
               << NumberText::fixed(sumy, 2);
        insert.execute(insertSql, values);
        ++result.rows;
    }
    rows.finish();
    tx.commit();
    result.outcome = result.rows > 0 ? RelativeOutcome::Filled : RelativeOutcome::NoRows;
    return result;
}

TempView readTemp(Database& db) {
    TempView view;
    RowReader st(db);
    st.run(QStringLiteral("select holename,number0,time0,number180,time180,holedepth,depth,subx,"
                          "suby,addx,addy,sumx,sumy,rowid from temp "
                          "order by holename,number0,time0,depth"));
    QHash<QString, int> surveyIndex;
    std::vector<ProfileSurvey> surveys;
    while (st.next()) {
        TempRow row;
        row.cells.reserve(11);
        for (int c = 0; c < 11; ++c)
            row.cells << cellTextOf(st, c);
        row.sumx = st.value(11);
        row.sumy = st.value(12);
        row.rowId = st.integer(13);

        const QString key = Text::foldKey(row.cells[1]) + QChar(0x1f) + row.cells[2];
        auto it = surveyIndex.constFind(key);
        if (it == surveyIndex.cend()) {
            it = surveyIndex.insert(key, int(surveys.size()));
            ProfileSurvey s;
            s.number0 = row.cells[1];
            s.time0 = row.cells[2];
            s.holedepth = numberOr0(st, 5);
            surveys.push_back(std::move(s));
        }
        ProfileSurvey& s = surveys[size_t(*it)];
        s.holedepth = std::max(s.holedepth, numberOr0(st, 5));
        s.xs.push_back(numberOr0(st, 9));
        s.ys.push_back(numberOr0(st, 10));
        s.depths.push_back(numberOr0(st, 6));
        view.rows.push_back(std::move(row));
    }
    // Time order; surveys of one time stay in point-number order.
    std::stable_sort(
        surveys.begin(), surveys.end(),
        [](const ProfileSurvey& a, const ProfileSurvey& b) { return a.time0 < b.time0; });
    for (size_t i = 0; i < surveys.size(); ++i) {
        surveys[i].colour = SurveyColors::of(int(i));
        view.chart.add(std::move(surveys[i]));
    }
    return view;
}

void reverse(Database& db, const QString& number0, const QString& time0, ProfileChart::Axis axis) {
    const QString sql =
        axis == ProfileChart::Axis::X
            ? QStringLiteral("update temp set addx=0-addx where number0=? and time0=?")
            : QStringLiteral("update temp set addy=0-addy where number0=? and time0=?");
    db.ExecSQL1(sql, {number0, timeParam(time0)});
}

std::vector<SurveyRow> surveyRows(Database& db, const QString& number0, const QString& time0) {
    std::vector<SurveyRow> out;
    Statement st(db);
    st.run(QStringLiteral("select rowid,addx,addy,depth from temp where number0=? and time0=? "
                          "order by holename,number0,time0,depth"),
           {number0, timeParam(time0)});
    while (st.next())
        out.push_back({st.value(0).toLongLong(), st.value(1), st.value(2), numberOr0(st.value(3))});
    return out;
}

float chartValue(const QVariant& v) {
    return numberOr0(v);
}

std::optional<ZeroSetting> zeroSetting(const SettingsFile& settings, const QString& hole) {
    const QStringList parts =
        settings.readString(kZeroSection, Text::trimmed(hole)).split(u' ', Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return std::nullopt;
    return ZeroSetting{parts[0], parts[1]};
}

QString zeroSettingValue(const QDate& date, const QString& timeOfDay) {
    const QString time = Text::isBlankText(timeOfDay) ? QStringLiteral("00:00:00") : timeOfDay;
    return date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time;
}

void saveAmendments(Database& db, const QString& hole, const Period& period,
                    const std::vector<TempRow>& rows) {
    Transaction tx(db);
    db.ExecSQL1(QStringLiteral("delete from md where holename=? and time0>=? and time0<?"),
                {hole, period.start, period.before});
    Statement insert(db);
    insert.prepare(QStringLiteral(
        "insert into md (holename,number0,time0,number180,time180,holedepth,depth,subx,suby,addx,"
        "addy,sumx,sumy) values (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (const TempRow& row : rows) {
        if (std::all_of(row.cells.cbegin(), row.cells.cend(),
                        [](const QString& c) { return Text::isBlankText(c); }))
            continue;
        QVariantList values;
        values.reserve(13);
        for (int c = 0; c < 11; ++c)
            values << (c < row.cells.size() ? row.cells[c] : QString());
        values[2] = timeParam(values[2].toString());
        values[4] = timeParam(values[4].toString());
        values << row.sumx << row.sumy;
        insert.exec(values);
    }
    tx.commit();
}

bool deleteResultRow(Database& db, const QStringList& cells) {
    if (cells.size() < 7)
        return false;
    const QVariantList params = {cells[0],
                                 cells[1],
                                 timeParam(cells[2]),
                                 cells[3],
                                 timeParam(cells[4]),
                                 numberParam(cells[6])};
    db.ExecSQL1(QStringLiteral("delete from md where holename=? and number0=? and time0=? and "
                               "number180=? and time180=? and depth=?"),
                params);
    const bool deleted = db.rowsAffected() > 0;
    // The working copy loses the row too, so a later redraw (a reversal) cannot bring it back
    // into the grid and a save cannot write it into md again.
    db.ExecSQL1(QStringLiteral("delete from temp where holename=? and number0=? and time0=? and "
                               "number180=? and time180=? and depth=?"),
                params);
    return deleted;
}

QStringList pointNumbersOf(const SettingsFile& settings, const QString& hole) {
    QStringList out;
    for (const QString& entry : settings.readSection(kHoleNamesSection)) {
        const qsizetype eq = entry.indexOf(u'=');
        if (eq < 0)
            continue;
        if (Text::trimmed(QStringView(entry).mid(eq + 1)) == hole)
            out << Text::trimmed(QStringView(entry).left(eq));
    }
    if (out.isEmpty())
        out << hole;
    return out;
}

std::vector<QStringList> rawReadings(Database& db, const SettingsFile& settings,
                                     const QStringList& numbers, const Period& period) {
    QString where;
    QVariantList params;
    if (!numbers.isEmpty()) {
        QStringList marks;
        for (const QString& n : numbers) {
            marks << QStringLiteral("?");
            params << n;
        }
        where = QStringLiteral("sensorno in (") + marks.join(u',') + QStringLiteral(") and ");
    }
    params << period.start << period.before;
    RowReader st(db);
    st.run(QStringLiteral("select sensorno,meatime,holelong,deep,Xmm,Ymm from mb where ") + where +
               QStringLiteral("meatime>=? and meatime<? order by sensorno,meatime,deep"),
           params);
    const QHash<QString, QString> holes = settings.sectionMapFolded(kHoleNamesSection);
    std::vector<QStringList> out;
    while (st.next()) {
        const QString sensorno = cellTextOf(st, 0);
        QStringList row;
        row.reserve(7);
        row << holes.value(Text::foldKey(sensorno)) << sensorno;
        for (int c = 1; c < 6; ++c)
            row << cellTextOf(st, c);
        out.push_back(std::move(row));
    }
    return out;
}

bool deleteReading(Database& db, const QString& sensorno, const QString& meatime,
                   const QString& deep) {
    db.ExecSQL1(QStringLiteral("delete from mb where sensorno=? and meatime=? and deep=?"),
                {sensorno, timeParam(meatime), numberParam(deep)});
    return db.rowsAffected() > 0;
}

} // namespace ResultQuery
