#pragma once
// The checksums of a borehole series: per survey its checksum statistics and what they say
// against the reference survey's, the limit kept in the settings file, the rows of the
// checksum table and the curves of the checksum view. The limit is one for all boreholes:
// the checksum is a property of the probe and its reading, not of the hole, and a multiple of
// the reference's own scatter already fits itself to each hole.
#include "monitoring/BoreholeSeries.h"
#include "monitoring/ChecksumStatistics.h"

#include <QList>
#include <QStringList>
#include <optional>
#include <vector>

class Database;
class SettingsFile;

namespace Monitoring {

inline const QString kChecksumSection = QStringLiteral("校验和");
inline const QString kChecksumSigmasKey = QStringLiteral("异常限倍数");

struct SeriesChecksums {
    std::optional<SurveyChecksum> reference; // none when md has no row of the reference
    std::vector<SurveyChecksum> surveys;     // parallel to Series::surveys
    std::vector<ChecksumVerdict> verdicts;   // parallel to Series::surveys
};

// The limit of the settings file; three reference standard deviations when none is kept.
ChecksumLimit readChecksumLimit(const SettingsFile& settings);
// Keeps the multiple of the reference's standard deviation; none keeps the default.
bool writeChecksumLimit(SettingsFile& settings, std::optional<double> sigmas, QString* error);

// Matches checksum surveys to the series' surveys (point number and time) and judges each.
SeriesChecksums judgeSeries(const Series& series, const std::vector<ChecksumSurvey>& surveys,
                            const std::optional<ChecksumSurvey>& reference,
                            const ChecksumLimit& limit);
// Judges the surveys again under another limit.
void rejudge(SeriesChecksums& checksums, const ChecksumLimit& limit);
// Reads the md rows of the series' period and reference and judges them.
SeriesChecksums loadChecksums(Database& db, const Series& series, const Period& period,
                              const ChecksumLimit& limit);

// Puts each verdict's text beside its survey (Survey::checksumNote).
void noteChecksums(Series& series, const SeriesChecksums& checksums);

// The checksum table: a row per survey, the reference first.
QStringList checksumTitles();
QList<QStringList> checksumRows(const Series& series, const SeriesChecksums& checksums);

// The checksum curves (2·sumx as X, 2·sumy as Y) of the reference and the chosen surveys, as
// a series the profile chart draws; depths without a checksum on both axes are left out.
Series checksumCurves(const Series& series, const SeriesChecksums& checksums,
                      const std::vector<int>& chosen);

} // namespace Monitoring
