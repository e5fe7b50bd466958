/*
 * Turns a hole's md rows into checksum statistics per survey and compares a survey with a
 * reference survey. readSurveys and readSurvey query md, and readRows groups the ordered rows into
 * surveys. of() builds each axis with axisOf, doubling every stored sum, and judge() compares axis
 * means against a ChecksumLimit.
 */
#include "monitoring/ChecksumStatistics.h"

#include "common/Text.h"
#include "store/Statement.h"
#include "store/StoreTime.h"
#include "store/Values.h"

#include <cmath>

namespace {

// Means further apart than the limit by less than this are taken as equal to it, so that a
// difference met exactly is not flagged for the rounding of its sums.
constexpr double kTolerance = 1e-9;

// The member pointer lets one loop serve sumx and sumy. Depths whose sum is nullopt add no point,
// so a survey without sums gives an empty axis that present() reports as absent, not as a checksum
// of zero.
AxisChecksum axisOf(const std::vector<ChecksumRow>& rows, std::optional<double> ChecksumRow::*sum) {
    AxisChecksum a;
    for (const ChecksumRow& r : rows)
        if (const std::optional<double>& v = r.*sum)
            a.points.push_back({r.depth, 2.0 * *v});
    if (a.points.empty())
        return a;
    double total = 0;
    for (const ChecksumPoint& p : a.points)
        total += p.value;
    a.mean = total / double(a.points.size());
    // This is a sample deviation, dividing by n-1: checksums 10, 12 and 14 give mean 12, squares
    // 8, 8/2 = 4, deviation 2. A single depth keeps 0.
    if (a.points.size() > 1) {
        double squares = 0;
        for (const ChecksumPoint& p : a.points)
            squares += (p.value - a.mean) * (p.value - a.mean);
        a.standardDeviation = std::sqrt(squares / double(a.points.size() - 1));
    }
    return a;
}

// Compares one axis; nullopt when either side lacks it.
std::optional<double> difference(const AxisChecksum& survey, const AxisChecksum& reference) {
    if (!survey.present() || !reference.present())
        return std::nullopt;
    return survey.mean - reference.mean;
}

// A new survey starts whenever a row's folded number0 or time0 differs from the previous row's, so
// this relies on the query ordering each survey's rows together. The 0x1f separator keeps the two
// parts of the key from running together.
std::vector<ChecksumSurvey> readRows(Statement& st) {
    std::vector<ChecksumSurvey> out;
    QString key;
    while (st.next()) {
        const QString number0 = st.value(0).toString();
        const QString time0 = st.value(1).toString();
        const QString rowKey = Text::foldKey(number0) + QChar(0x1f) + time0;
        if (out.empty() || rowKey != key) {
            key = rowKey;
            out.push_back({number0, time0, {}});
        }
        ChecksumRow row;
        row.depth = NumericValue(st.value(2)).value_or(0.0);
        row.sumx = NumericValue(st.value(3));
        row.sumy = NumericValue(st.value(4));
        out.back().rows.push_back(row);
    }
    return out;
}

} // namespace

// A set millimetres value wins over sigmas; otherwise 3 sigmas against a reference deviation of
// 0.4 give a limit of 1.2 mm.
double ChecksumLimit::forReference(const AxisChecksum& reference) const {
    return millimetres ? *millimetres : sigmas * reference.standardDeviation;
}

QString ChecksumVerdict::text() const {
    switch (state) {
    case ChecksumState::Abnormal:
        return ChecksumStatistics::kAbnormalText;
    case ChecksumState::NoChecksum:
        return ChecksumStatistics::kNoChecksumText;
    case ChecksumState::Normal:
    case ChecksumState::NoReference:
        break;
    }
    return QString();
}

namespace ChecksumStatistics {

SurveyChecksum of(const ChecksumSurvey& survey) {
    return {survey.number0, survey.time0, axisOf(survey.rows, &ChecksumRow::sumx),
            axisOf(survey.rows, &ChecksumRow::sumy)};
}

ChecksumVerdict judge(const SurveyChecksum& survey, const SurveyChecksum& reference,
                      const ChecksumLimit& limit) {
    ChecksumVerdict v;
    // This is checked before the reference, so a survey without checksums reads NoChecksum even
    // when the reference has none either.
    if (!survey.present()) {
        v.state = ChecksumState::NoChecksum;
        return v;
    }
    if (!reference.present()) {
        v.state = ChecksumState::NoReference;
        return v;
    }
    v.xDifference = difference(survey.x, reference.x);
    v.yDifference = difference(survey.y, reference.y);
    // An axis missing on either side has no difference and is never abnormal. With a limit of 1.2,
    // a difference of exactly 1.2 stays normal through kTolerance, while 1.21 is flagged.
    v.xAbnormal =
        v.xDifference && std::abs(*v.xDifference) > limit.forReference(reference.x) + kTolerance;
    v.yAbnormal =
        v.yDifference && std::abs(*v.yDifference) > limit.forReference(reference.y) + kTolerance;
    v.state = v.xAbnormal || v.yAbnormal ? ChecksumState::Abnormal : ChecksumState::Normal;
    return v;
}

std::vector<ChecksumSurvey> readSurveys(Database& db, const QString& hole, const QString& start,
                                        const QString& end) {
    Statement st(db);
    st.run(QStringLiteral("select number0,time0,depth,sumx,sumy from md where holename=? and "
                          "time0>=? and time0<=? order by time0,number0,depth"),
           {hole, start, end});
    return readRows(st);
}

std::optional<ChecksumSurvey> readSurvey(Database& db, const QString& hole, const QString& time0) {
    Statement st(db);
    st.run(QStringLiteral("select number0,time0,depth,sumx,sumy from md where holename=? and "
                          "time0=? order by number0,depth"),
           {hole, StoreTime::param(time0)});
    std::vector<ChecksumSurvey> surveys = readRows(st);
    if (surveys.empty())
        return std::nullopt;
    return std::move(surveys.front());
}

} // namespace ChecksumStatistics
