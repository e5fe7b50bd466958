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
#include "store/SurveyLock.h"
#include "store/Transaction.h"
#include "store/Values.h"

#include <QMultiHash>
#include <algorithm>
#include <array>
#include <numeric>

namespace ResultQuery {

namespace {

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

// A stored value read as a number the way the results are read: a value that does not read
// as a number counts as 0, so one bad cell cannot stop a view half-way.
float numberOr0(const RowReader& rows, int column) {
    return float(rows.numeric(column).value_or(0.0));
}

// The cells of the identifier, time and hole-depth columns repeat from row to row (a survey's
// rows share them): the text of the row before is taken again instead of a new one.
class RepeatedCells {
public:
    // trimTexts: texts without their surrounding blanks.
    explicit RepeatedCells(bool trimTexts) : trimTexts_(trimTexts) {}

    QString text(const RowReader& rows, int column) {
        Cell& c = cells_.at(size_t(column));
        const RowReader::Kind kind = rows.kind(column);
        switch (kind) {
        case RowReader::Kind::Text: {
            const QByteArrayView bytes = rows.utf8(column);
            if (c.kind == kind && c.bytes == bytes)
                return c.text;
            c.bytes = bytes.toByteArray();
            c.text = trimTexts_ ? Text::trimmed(rows.text(column)) : rows.text(column);
            break;
        }
        case RowReader::Kind::Real: {
            const double number = rows.number(column);
            if (c.kind == kind && c.number == number)
                return c.text;
            c.number = number;
            c.text = NumberText::shortest(number);
            break;
        }
        default:
            c.text = cellTextOf(rows, column);
            break;
        }
        c.kind = kind;
        return c.text;
    }

private:
    struct Cell {
        RowReader::Kind kind = RowReader::Kind::Null;
        QByteArray bytes;
        double number = 0;
        QString text;
    };
    bool trimTexts_;
    std::array<Cell, 7> cells_;
};

// The texts of numbers read: the values of a view repeat (every survey has the same depths,
// displacements recur), so each value is written once and its text shared.
class NumberTexts {
public:
    QString of(double value) {
        auto it = texts_.constFind(value);
        if (it == texts_.cend())
            it = texts_.insert(value, NumberText::shortest(value));
        return *it;
    }
    // cellText() of a cell.
    QString cell(const RowReader& rows, int column) {
        return rows.kind(column) == RowReader::Kind::Real ? of(rows.number(column))
                                                          : cellTextOf(rows, column);
    }

private:
    QHash<double, QString> texts_;
};

// md rows in grid order: by point number (any case) and time, each survey's rows by depth.
// The database hands them over along its index on hole and time, unsorted otherwise; sorting
// whole rows there costs more than reading them, so the order is made here.
class GridOrder {
public:
    // A row read as number0, time0 and depth (a cell of the reader).
    void add(const QString& number0, const QString& time0, const RowReader& rows, int depth) {
        if (surveyOf_.empty() || number0 != lastNumber_ || time0 != lastTime_) {
            const QString key = Text::foldKey(number0) + QChar(0x1f) + time0;
            auto it = index_.constFind(key);
            if (it == index_.cend()) {
                it = index_.insert(key, int(surveys_.size()));
                surveys_.push_back({Text::foldKey(number0), time0});
            }
            current_ = *it;
            lastNumber_ = number0;
            lastTime_ = time0;
        }
        surveyOf_.push_back(current_);
        // Ascending, as the database orders a column: nulls first, then numbers, then texts.
        switch (rows.kind(depth)) {
        case RowReader::Kind::Null:
            depths_.push_back({0, 0.0});
            break;
        case RowReader::Kind::Integer:
        case RowReader::Kind::Real:
            depths_.push_back({1, rows.number(depth)});
            break;
        default:
            depths_.push_back({2, 0.0});
            break;
        }
    }

    // The survey of the row added at position i: one number per point number (any case) and
    // time.
    int surveyOf(size_t i) const { return surveyOf_[i]; }

    // The positions of the rows added, in grid order; deepestFirst turns each survey round.
    std::vector<size_t> order(bool deepestFirst) const {
        std::vector<size_t> bySurvey(surveys_.size());
        std::iota(bySurvey.begin(), bySurvey.end(), size_t(0));
        std::stable_sort(bySurvey.begin(), bySurvey.end(), [this](size_t a, size_t b) {
            const Survey& x = surveys_[a];
            const Survey& y = surveys_[b];
            return x.number != y.number ? x.number < y.number : x.time < y.time;
        });
        std::vector<int> rank(surveys_.size());
        for (size_t i = 0; i < bySurvey.size(); ++i)
            rank[bySurvey[i]] = int(i);
        std::vector<size_t> out(surveyOf_.size());
        std::iota(out.begin(), out.end(), size_t(0));
        std::stable_sort(out.begin(), out.end(), [&](size_t a, size_t b) {
            const int ra = rank[size_t(surveyOf_[a])];
            const int rb = rank[size_t(surveyOf_[b])];
            if (ra != rb)
                return ra < rb;
            const Depth& da = depths_[deepestFirst ? b : a];
            const Depth& db = depths_[deepestFirst ? a : b];
            return da.order != db.order ? da.order < db.order : da.value < db.value;
        });
        return out;
    }

private:
    struct Survey {
        QString number; // folded
        QString time;
    };
    struct Depth {
        int order;
        double value;
    };
    std::vector<Survey> surveys_;
    QHash<QString, int> index_;
    std::vector<int> surveyOf_;
    std::vector<Depth> depths_;
    int current_ = 0;
    QString lastNumber_, lastTime_;
};

// Gathers rows in grid order into the chart's surveys: one per point number (any case) and
// time, its points in the order of its rows (ascending depth); the surveys in time order,
// surveys of one time in point-number order, coloured by position.
class SurveyGatherer {
public:
    void add(const QString& number0, const QString& time0, float holedepth, float depth, float x,
             float y) {
        // Rows of one survey follow each other: the key is looked up when the survey changes.
        if (!current_ || number0 != lastNumber_ || time0 != lastTime_) {
            const QString key = Text::foldKey(number0) + QChar(0x1f) + time0;
            auto it = index_.constFind(key);
            if (it == index_.cend()) {
                it = index_.insert(key, surveys_.size());
                ProfileSurvey s;
                s.number0 = number0;
                s.time0 = time0;
                s.holedepth = holedepth;
                surveys_.push_back(std::move(s));
            }
            current_ = &surveys_[*it];
            lastNumber_ = number0;
            lastTime_ = time0;
        }
        current_->holedepth = std::max(current_->holedepth, holedepth);
        current_->xs.push_back(x);
        current_->ys.push_back(y);
        current_->depths.push_back(depth);
    }

    ProfileData take() {
        current_ = nullptr;
        std::stable_sort(
            surveys_.begin(), surveys_.end(),
            [](const ProfileSurvey& a, const ProfileSurvey& b) { return a.time0 < b.time0; });
        ProfileData chart;
        for (size_t i = 0; i < surveys_.size(); ++i) {
            surveys_[i].colour = SurveyColors::of(int(i));
            chart.add(std::move(surveys_[i]));
        }
        surveys_.clear();
        index_.clear();
        return chart;
    }

private:
    std::vector<ProfileSurvey> surveys_;
    QHash<QString, size_t> index_;
    ProfileSurvey* current_ = nullptr;
    QString lastNumber_, lastTime_;
};

// What the chart takes of a row.
struct ChartPoint {
    float holedepth, depth, x, y;
};

// A relative value as the view keeps it: to two decimals, the grid's text and the chart's
// value of that. A rounded zero is a plain zero, never "-0".
struct Hundredths {
    QString cell;
    float chart = 0;
};
Hundredths hundredthsOf(float value) {
    const QString text = NumberText::fixed(value, 2);
    const std::optional<double> kept = NumberText::parseNumber(text);
    if (!kept)
        return {text, 0.0f};
    return {NumberText::shortest(*kept + 0.0), float(*kept)};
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

TempView readResults(Database& db, const QString& hole, const Period& period) {
    RowReader st(db);
    st.run(QStringLiteral("select holename,number0,time0,number180,time180,holedepth,depth,subx,"
                          "suby,addx,addy,sumx,sumy from md where holename=? and time0>=? and "
                          "time0<? order by time0"),
           {hole, period.start, period.before});
    std::vector<TempRow> rows;
    std::vector<ChartPoint> points;
    RepeatedCells repeated(false);
    NumberTexts numbers;
    GridOrder order;
    while (st.next()) {
        TempRow row;
        row.cells.reserve(11);
        for (int c = 0; c < 5; ++c)
            row.cells << repeated.text(st, c);
        for (int c = 5; c < 11; ++c)
            row.cells << numbers.cell(st, c);
        row.sumx = st.value(11);
        row.sumy = st.value(12);
        order.add(row.cells[1], row.cells[2], st, 6);
        points.push_back({numberOr0(st, 5), numberOr0(st, 6), numberOr0(st, 9), numberOr0(st, 10)});
        rows.push_back(std::move(row));
    }
    TempView view;
    view.rows.reserve(rows.size());
    SurveyGatherer surveys;
    for (const size_t i : order.order(false)) {
        const ChartPoint& p = points[i];
        surveys.add(rows[i].cells[1], rows[i].cells[2], p.holedepth, p.depth, p.x, p.y);
        view.rows.push_back(std::move(rows[i]));
    }
    view.chart = surveys.take();
    return view;
}

RelativeResult readRelative(Database& db, const QString& hole, const Period& period,
                            const QString& zeroTime) {
    RelativeResult result;
    // The zero survey's half-differences by depth; a depth may occur more than once.
    QMultiHash<double, std::pair<float, float>> zero;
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

    st.run(QStringLiteral("select holename,number0,time0,number180,time180,holedepth,depth,"
                          "subx,suby from md where holename=? and time0>=? and time0<? "
                          "order by time0"),
           {hole, period.start, period.before});
    // A row as read: its first seven cells, and the numbers the view and the chart take.
    struct Read {
        QStringList cells;
        std::optional<double> depth;
        float holedepth, depthValue, subx, suby;
    };
    std::vector<Read> read;
    RepeatedCells repeated(true);
    NumberTexts numbers;
    GridOrder order;
    while (st.next()) {
        Read r;
        r.cells.reserve(11);
        // Identifiers, times and depths as stored, texts trimmed.
        for (int c = 0; c < 7; ++c)
            r.cells << (st.kind(c) == RowReader::Kind::Real ? numbers.of(st.number(c))
                                                            : repeated.text(st, c));
        r.depth = st.numeric(6);
        r.holedepth = numberOr0(st, 5);
        r.depthValue = numberOr0(st, 6);
        r.subx = numberOr0(st, 7);
        r.suby = numberOr0(st, 8);
        order.add(r.cells[1], r.cells[2], st, 6);
        read.push_back(std::move(r));
    }

    // Each survey is walked from its deepest reading upwards, the way its sums run; its rows
    // are turned round afterwards into the grid's ascending depth.
    std::vector<TempRow>& rows = result.view.rows;
    rows.reserve(read.size());
    std::vector<ChartPoint> points;
    points.reserve(read.size());
    // The running sums restart with every survey, told apart by point number and time
    // together: two surveys of one time never share a sum.
    int survey = -1;
    size_t surveyStart = 0;
    const auto turnSurveyRound = [&] {
        std::reverse(rows.begin() + std::ptrdiff_t(surveyStart), rows.end());
        std::reverse(points.begin() + std::ptrdiff_t(surveyStart), points.end());
        surveyStart = rows.size();
    };
    float sumx = 0, sumy = 0;
    QHash<float, Hundredths> hundredths;
    const auto kept = [&hundredths](float v) -> const Hundredths& {
        auto it = hundredths.constFind(v);
        if (it == hundredths.cend())
            it = hundredths.insert(v, hundredthsOf(v));
        return *it;
    };
    for (const size_t i : order.order(true)) {
        Read& r = read[i];
        float rx = r.subx;
        float ry = r.suby;
        if (r.depth) {
            for (auto it = zero.constFind(*r.depth); it != zero.cend() && it.key() == *r.depth;
                 ++it) {
                rx = rx - it->first;
                ry = ry - it->second;
            }
        }
        TempRow row;
        row.cells = std::move(r.cells);
        if (order.surveyOf(i) != survey) {
            turnSurveyRound();
            survey = order.surveyOf(i);
            sumx = rx;
            sumy = ry;
        } else {
            sumx = sumx + rx;
            sumy = sumy + ry;
        }
        ChartPoint p{r.holedepth, r.depthValue, 0, 0};
        row.cells << kept(rx).cell << kept(ry).cell;
        const Hundredths& x = kept(sumx);
        row.cells << x.cell;
        p.x = x.chart;
        const Hundredths& y = kept(sumy);
        row.cells << y.cell;
        p.y = y.chart;
        rows.push_back(std::move(row));
        points.push_back(p);
    }
    turnSurveyRound();

    SurveyGatherer surveys;
    for (size_t i = 0; i < rows.size(); ++i)
        surveys.add(rows[i].cells[1], rows[i].cells[2], points[i].holedepth, points[i].depth,
                    points[i].x, points[i].y);
    result.view.chart = surveys.take();
    result.outcome = rows.empty() ? RelativeOutcome::NoRows : RelativeOutcome::Filled;
    return result;
}

ProfileData chartOf(const std::vector<TempRow>& rows) {
    SurveyGatherer surveys;
    for (const TempRow& row : rows) {
        if (row.cells.size() < 11)
            continue;
        surveys.add(row.cells[1], row.cells[2], chartValue(row.cells[5]), chartValue(row.cells[6]),
                    chartValue(row.cells[9]), chartValue(row.cells[10]));
    }
    return surveys.take();
}

QString reversedCell(const QString& cell) {
    if (cell.isEmpty())
        return cell;
    // 0 - v rather than -v: a zero stays "0", never "-0".
    return NumberText::shortest(0.0 - NumberText::parseNumber(cell).value_or(0.0));
}

float chartValue(const QString& cell) {
    return float(NumberText::parseNumber(cell).value_or(0.0));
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
    // A copy computing one of these surveys meanwhile would otherwise add its results beside
    // the amended ones on a server; with the surveys held it finishes first and its rows are
    // cleared with the rest of the period.
    std::vector<SurveyLock::Survey> surveys;
    {
        Statement held(db);
        held.run(QStringLiteral("select distinct number0,time0,number180,time180 from md where "
                                "holename=? and time0>=? and time0<?"),
                 {hole, period.start, period.before});
        while (held.next()) {
            surveys.push_back({held.value(0).toString(), held.value(1).toString()});
            surveys.push_back({held.value(2).toString(), held.value(3).toString()});
        }
    }
    SurveyLock::hold(db, surveys);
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
    return db.rowsAffected() > 0;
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
