#pragma once
// Checksum statistics of inclinometer surveys. The checksum at a depth is the sum of the 0°
// and the 180° reading, 2·sumx and 2·sumy of md. For a sound probe it stays about constant
// down the hole and from survey to survey; a survey whose mean checksum moves away from the
// reference survey's points at a changed probe bias, and so at a false lean in its profile.
//
// Rows rewritten by 保存修改 carry no sumx and sumy: their depths have no checksum, and a
// survey with none at all has no statistics, never a checksum of zero.
#include <QString>
#include <optional>
#include <vector>

class Database;

// md values of one survey, as stored: a missing or non-numeric sumx/sumy is nullopt.
struct ChecksumRow {
    double depth = 0;
    std::optional<double> sumx;
    std::optional<double> sumy;
};
struct ChecksumSurvey {
    QString number0;
    QString time0;                 // stored form
    std::vector<ChecksumRow> rows; // ascending depth
};

struct ChecksumPoint {
    double depth = 0;
    double value = 0; // mm
};
// One axis of one survey: the checksums of the depths that have one, their mean and their
// sample standard deviation (0 for a single depth).
struct AxisChecksum {
    std::vector<ChecksumPoint> points;
    double mean = 0;
    double standardDeviation = 0;
    bool present() const { return !points.empty(); }
};
struct SurveyChecksum {
    QString number0;
    QString time0;
    AxisChecksum x;
    AxisChecksum y;
    bool present() const { return x.present() || y.present(); }
};

// How far a mean may lie from the reference's mean: a fixed number of millimetres when set,
// else a multiple of the reference's standard deviation of that axis.
struct ChecksumLimit {
    double sigmas = 3.0;
    std::optional<double> millimetres;

    double forReference(const AxisChecksum& reference) const;
};

enum class ChecksumState {
    Normal,
    Abnormal,    // a mean lies further from the reference's than the limit
    NoChecksum,  // the survey has no checksum at all
    NoReference, // the reference survey has none, so nothing can be compared
};
struct ChecksumVerdict {
    ChecksumState state = ChecksumState::Normal;
    bool xAbnormal = false;
    bool yAbnormal = false;
    // Survey mean minus reference mean, per axis; nullopt where either side has none.
    std::optional<double> xDifference;
    std::optional<double> yDifference;
    // "校验和异常", "无校验和", or empty.
    QString text() const;
};

namespace ChecksumStatistics {

inline const QString kAbnormalText = QStringLiteral("校验和异常");
inline const QString kNoChecksumText = QStringLiteral("无校验和");

SurveyChecksum of(const ChecksumSurvey& survey);

// The survey against the reference survey. Only axes present on both sides are compared; a
// difference equal to the limit is still normal.
ChecksumVerdict judge(const SurveyChecksum& survey, const SurveyChecksum& reference,
                      const ChecksumLimit& limit = {});

// The md rows of a hole's surveys with time0 in [start, end] (stored-form texts, both ends
// included), one entry per survey (number0 and time0) in time order.
std::vector<ChecksumSurvey> readSurveys(Database& db, const QString& hole, const QString& start,
                                        const QString& end);
// The hole's survey at time0 (any date-time text the store reads), or nullopt when md has no
// row of it; the reference survey is found this way.
std::optional<ChecksumSurvey> readSurvey(Database& db, const QString& hole, const QString& time0);

} // namespace ChecksumStatistics
