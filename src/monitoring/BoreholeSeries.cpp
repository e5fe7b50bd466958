/*
 * Groups md rows into surveys by time and case-folded point number, and takes off the reference
 * survey's half-differences depth by depth. It then sums the rest from the deepest reading upwards
 * into rounded arrays ordered by ascending depth. load reads the rows with one query and hands
 * them to compute, which needs nothing but MdRow values. While grouping, compute holds pointers
 * into rows; none of them outlive the call.
 */
#include "monitoring/BoreholeSeries.h"

#include "common/SettingsFile.h"
#include "common/Text.h"
#include "store/Database.h"
#include "store/Statement.h"
#include "store/StoreTime.h"
#include "store/Values.h"

#include <QHash>
#include <QMultiHash>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace Monitoring {

namespace {

// Hundredths, half away from zero, as the relative view writes them.
double hundredths(float v) {
    // Example: -0.125 becomes -12.5, which rounds to -13, giving -0.13.
    return std::round(double(v) * 100.0) / 100.0;
}

} // namespace

QDateTime timeOf(const QString& stored) {
    const std::optional<QDateTime> t = StoreTime::parse(stored);
    if (!t)
        return {};
    // A text that does not parse gives an invalid QDateTime.
    return QDateTime(t->date(), t->time(), Qt::UTC);
}

int Survey::indexOf(double depth) const {
    // Needs depths ascending, as compute builds them, and matches a depth only when it is exactly
    // equal.
    const auto it = std::lower_bound(depths.cbegin(), depths.cend(), depth);
    if (it == depths.cend() || *it != depth)
        return -1;
    return int(it - depths.cbegin());
}

double Series::holeDepth() const {
    double d = 0;
    // The deepest hole depth of any survey; 0 when there are no surveys.
    for (const Survey& s : surveys)
        d = std::max(d, s.holedepth);
    return d;
}

std::optional<QString> rememberedReference(const SettingsFile& settings, const QString& hole,
                                           QString* rawValue) {
    // The hole name is trimmed before it is used as the key.
    const QString value = settings.readString(kZeroSection, Text::trimmed(hole));
    if (rawValue)
        *rawValue = value;
    // The first two blank-separated parts, date and time, make the reference; later parts are
    // ignored, and canonical can still reject the pair.
    const QStringList parts = value.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return std::nullopt;
    return StoreTime::canonical(parts[0] + u' ' + parts[1]);
}

Series compute(const QString& hole, const std::vector<MdRow>& rows, const Period& period,
               const QString& referenceTime) {
    Series series;
    series.hole = hole;
    series.rememberedReference = referenceTime;

    // The surveys of the period, each with its rows; a row belongs to the survey of its
    // point number (letter case ignored, as the store compares them) and time.
    struct Group {
        std::vector<const MdRow*> rows;
    };
    std::map<std::pair<QString, QString>, Group> groups; // (time0, folded number0)
    QString first;
    // The rows of a survey mostly come one after another: look its group up once.
    Group* last = nullptr;
    const MdRow* lastRow = nullptr;
    for (const MdRow& r : rows) {
        // The stored form has fixed widths, so comparing text compares times. Rows skipped here
        // still count when the reference is looked up below.
        if (r.time0 < period.start || r.time0 > period.end)
            continue;
        // A row whose raw number and time match the previous row reuses its group. Any other row
        // looks its group up by folded key, so numbers that differ only in case still meet.
        // Pointers into a std::map stay valid as it grows.
        if (!last || r.time0 != lastRow->time0 || r.number0 != lastRow->number0)
            last = &groups[{r.time0, Text::foldKey(r.number0)}];
        last->rows.push_back(&r);
        lastRow = &r;
        // first ends up as the earliest time within the period.
        if (first.isEmpty() || r.time0 < first)
            first = r.time0;
    }
    if (groups.empty())
        return series;

    // The reference: every row of its time, whatever its point number, as the relative view
    // looks it up.
    QString zero = referenceTime;
    series.source = ReferenceSource::Setting;
    // Searches every row, including rows outside the period, since load fetches the reference's
    // rows whatever its time.
    const auto hasTime = [&](const QString& t) {
        return std::any_of(rows.cbegin(), rows.cend(),
                           [&](const MdRow& r) { return r.time0 == t; });
    };
    if (zero.isEmpty()) {
        series.source = ReferenceSource::FirstSurvey;
        zero = first;
    } else if (!hasTime(zero)) {
        series.source = ReferenceSource::SettingNoData;
        zero = first;
    }
    series.referenceTime = zero;
    series.reference = timeOf(zero);
    // A multi-hash, so every reference row at a depth, whatever its point number, is taken off.
    // Reference rows without a numeric depth are not used.
    QMultiHash<double, std::pair<float, float>> reference;
    for (const MdRow& r : rows)
        if (r.time0 == zero && r.depth)
            reference.insert(*r.depth, {r.subx, r.suby});

    std::set<double> allDepths;
    series.surveys.reserve(groups.size());
    for (auto& [key, group] : groups) {
        // From the deepest depth upwards; rows of equal depth keep their order.
        std::stable_sort(group.rows.begin(), group.rows.end(), [](const MdRow* a, const MdRow* b) {
            // Deepest first; a depth that is not a number sorts as 0.
            return a->depth.value_or(0) > b->depth.value_or(0);
        });
        Survey s;
        s.number0 = Text::trimmed(group.rows.front()->number0);
        s.time0 = key.first;
        s.time = timeOf(key.first);
        const size_t n = group.rows.size();
        s.depths.resize(n);
        s.x.resize(n);
        s.y.resize(n);
        s.dx.resize(n);
        s.dy.resize(n);
        float sumx = 0, sumy = 0;
        for (size_t k = 0; k < n; ++k) {
            const MdRow& r = *group.rows[k];
            s.holedepth = std::max(s.holedepth, r.holedepth);
            float rx = r.subx, ry = r.suby;
            const double depth = r.depth.value_or(0);
            if (r.depth) {
                // With no reference row at this depth, the survey's own value stays.
                for (auto it = reference.constFind(depth);
                     it != reference.cend() && it.key() == depth; ++it) {
                    rx = rx - it->first;
                    ry = ry - it->second;
                }
            }
            // The running sum from the deepest row upwards: deepest rx 0.3 and next 0.2 give x 0.3
            // and then 0.5. The sum stays unrounded, so only the stored values carry rounding and
            // the error does not build up.
            sumx = k == 0 ? rx : sumx + rx;
            sumy = k == 0 ? ry : sumy + ry;
            // Row k of the deepest-first order lands at n-1-k, which gives the arrays in ascending
            // depth.
            const size_t at = n - 1 - k; // ascending depth
            s.depths[at] = depth;
            s.dx[at] = hundredths(rx);
            s.dy[at] = hundredths(ry);
            s.x[at] = hundredths(sumx);
            s.y[at] = hundredths(sumy);
            allDepths.insert(depth);
        }
        series.surveys.push_back(std::move(s));
    }
    series.depths.assign(allDepths.cbegin(), allDepths.cend());
    for (Survey& s : series.surveys) {
        // A survey with as many depths as the series is taken to lack none.
        if (s.depths.size() == series.depths.size())
            continue;
        // set_difference needs both ranges ascending, which both are by construction.
        std::set_difference(series.depths.cbegin(), series.depths.cend(), s.depths.cbegin(),
                            s.depths.cend(), std::back_inserter(s.missingDepths));
    }
    return series;
}

Series load(Database& db, const QString& hole, const Period& period, const QString& referenceTime) {
    std::vector<MdRow> rows;
    Statement st(db);
    // Without a remembered reference the period's start stands in: it adds no rows.
    st.run(
        QStringLiteral("select number0,time0,holedepth,depth,subx,suby from md where "
                       "holename=? and ((time0>=? and time0<=?) or time0=?)"),
        {hole, period.start, period.end, referenceTime.isEmpty() ? period.start : referenceTime});
    // Rows of one survey share their time text: put it in stored form once.
    QString rawTime, storedTime;
    while (st.next()) {
        MdRow r;
        r.number0 = st.value(0).toString();
        const QString time = st.value(1).toString();
        // Consecutive rows usually share a time, so canonical runs only when the text changes. A
        // time it rejects is kept as read.
        if (time != rawTime) {
            rawTime = time;
            storedTime = StoreTime::canonical(time).value_or(time);
        }
        r.time0 = storedTime;
        // A value that is not numeric counts as 0. Only depth keeps the nullopt.
        r.holedepth = NumericValue(st.value(2)).value_or(0);
        r.depth = NumericValue(st.value(3));
        r.subx = float(NumericValue(st.value(4)).value_or(0));
        r.suby = float(NumericValue(st.value(5)).value_or(0));
        rows.push_back(std::move(r));
    }
    return compute(hole, rows, period, referenceTime);
}

} // namespace Monitoring
