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
#include <array>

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
    TempView view;
    RowReader st(db);
    st.run(QStringLiteral("select holename,number0,time0,number180,time180,holedepth,depth,subx,"
                          "suby,addx,addy,sumx,sumy from md where holename=? and time0>=? and "
                          "time0<? order by holename,number0,time0,depth"),
           {hole, period.start, period.before});
    RepeatedCells repeated(false);
    SurveyGatherer surveys;
    while (st.next()) {
        TempRow row;
        row.cells.reserve(11);
        for (int c = 0; c < 6; ++c)
            row.cells << repeated.text(st, c);
        for (int c = 6; c < 11; ++c)
            row.cells << cellTextOf(st, c);
        row.sumx = st.value(11);
        row.sumy = st.value(12);
        surveys.add(row.cells[1], row.cells[2], numberOr0(st, 5), numberOr0(st, 6),
                    numberOr0(st, 9), numberOr0(st, 10));
        view.rows.push_back(std::move(row));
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

    // Each survey is walked from its deepest reading upwards, the way its sums run; its rows
    // are turned round afterwards into the grid's ascending depth.
    st.run(QStringLiteral("select holename,number0,time0,number180,time180,holedepth,depth,"
                          "subx,suby from md where holename=? and time0>=? and time0<? "
                          "order by holename,number0,time0,depth desc"),
           {hole, period.start, period.before});
    std::vector<TempRow>& rows = result.view.rows;
    // What the chart takes of each row.
    struct Point {
        float holedepth, depth, x, y;
    };
    std::vector<Point> points;
    // The running sums restart with every survey, told apart by point number and time
    // together: two surveys of one time never share a sum.
    QString survey;
    bool started = false;
    size_t surveyStart = 0;
    const auto turnSurveyRound = [&] {
        std::reverse(rows.begin() + std::ptrdiff_t(surveyStart), rows.end());
        std::reverse(points.begin() + std::ptrdiff_t(surveyStart), points.end());
        surveyStart = rows.size();
    };
    float sumx = 0, sumy = 0;
    RepeatedCells repeated(true);
    while (st.next()) {
        float rx = numberOr0(st, 7);
        float ry = numberOr0(st, 8);
        if (const std::optional<double> d = st.numeric(6)) {
            for (auto it = zero.constFind(*d); it != zero.cend() && it.key() == *d; ++it) {
                rx = rx - it->first;
                ry = ry - it->second;
            }
        }
        TempRow row;
        row.cells.reserve(11);
        // Identifiers, times and depths as stored, texts trimmed.
        for (int c = 0; c < 7; ++c)
            row.cells << repeated.text(st, c);
        const QString key = Text::foldKey(row.cells[1]) + QChar(0x1f) + row.cells[2];
        if (!started || key != survey) {
            turnSurveyRound();
            started = true;
            survey = key;
            sumx = rx;
            sumy = ry;
        } else {
            sumx = sumx + rx;
            sumy = sumy + ry;
        }
        Point p{numberOr0(st, 5), numberOr0(st, 6), 0, 0};
        for (const float v : {rx, ry})
            row.cells << hundredthsOf(v).cell;
        const Hundredths x = hundredthsOf(sumx);
        const Hundredths y = hundredthsOf(sumy);
        row.cells << x.cell << y.cell;
        p.x = x.chart;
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
