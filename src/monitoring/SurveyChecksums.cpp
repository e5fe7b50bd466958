/*
 * Turns a borehole series' checksum readings into per-survey statistics and verdicts, and into the
 * table rows and curves shown for them. loadChecksums reads the period's and the reference's
 * readings and hands them to judgeSeries, which matches each series survey to a reading by point
 * number and time. rejudge later redoes only the verdicts after a limit change. The surveys and
 * verdicts vectors stay parallel to the series' surveys, which is how noteChecksums, checksumRows
 * and checksumCurves index them.
 */
#include "monitoring/SurveyChecksums.h"

#include "common/NumberText.h"
#include "common/SettingsFile.h"
#include "common/Text.h"
#include "monitoring/SurveySummary.h"
#include "monitoring/WarningLevels.h"
#include "store/StoreTime.h"

#include <QHash>

namespace Monitoring {

namespace {

// Both sides of the match get the same trimming, folding and time canonicalisation; a time
// StoreTime cannot canonicalise is used as written. The 0x1f separator keeps number and time from
// running into each other.
QString keyOf(const QString& number0, const QString& time0) {
    return Text::foldKey(Text::trimmed(number0)) + QChar(0x1f) +
           StoreTime::canonical(time0).value_or(time0);
}

QString statText(const AxisChecksum& a, bool mean) {
    if (!a.present())
        return QString();
    return NumberText::fixed(mean ? a.mean : a.standardDeviation, 2);
}

// Cells in checksumTitles order: number, time, verdict, then mean and standard deviation for X and
// for Y.
QStringList rowOf(const QString& number, const QString& time0, const SurveyChecksum& c,
                  const QString& state) {
    return {number,
            timeText(time0),
            state,
            statText(c.x, true),
            statText(c.x, false),
            statText(c.y, true),
            statText(c.y, false)};
}

} // namespace

// Only a kept, parsable, non-blank value replaces the default ChecksumLimit holds.
ChecksumLimit readChecksumLimit(const SettingsFile& settings) {
    ChecksumLimit limit;
    const auto kept = parseLevel(settings.readString(kChecksumSection, kChecksumSigmasKey));
    if (kept && *kept)
        limit.sigmas = **kept;
    return limit;
}

bool writeChecksumLimit(SettingsFile& settings, std::optional<double> sigmas, QString* error) {
    if (settings.writeString(kChecksumSection, kChecksumSigmasKey, levelText(sigmas)))
        return true;
    if (error)
        *error = settings.lastError();
    return false;
}

SeriesChecksums judgeSeries(const Series& series, const std::vector<ChecksumSurvey>& surveys,
                            const std::optional<ChecksumSurvey>& reference,
                            const ChecksumLimit& limit) {
    SeriesChecksums out;
    if (reference)
        out.reference = ChecksumStatistics::of(*reference);
    // QHash::insert replaces, so of two readings with one key the later in surveys wins; the
    // pointers are used only within this call.
    QHash<QString, const ChecksumSurvey*> byKey;
    for (const ChecksumSurvey& s : surveys)
        byKey.insert(keyOf(s.number0, s.time0), &s);
    const SurveyChecksum none;
    out.surveys.reserve(series.surveys.size());
    out.verdicts.reserve(series.surveys.size());
    for (const Survey& s : series.surveys) {
        const ChecksumSurvey* found = byKey.value(keyOf(s.number0, s.time0));
        // A survey with no reading gets an empty checksum but is still judged and keeps its own
        // number and time; with no reference, every survey is judged against an empty checksum.
        SurveyChecksum c = found ? ChecksumStatistics::of(*found) : none;
        c.number0 = s.number0;
        c.time0 = s.time0;
        out.verdicts.push_back(ChecksumStatistics::judge(c, out.reference.value_or(none), limit));
        out.surveys.push_back(std::move(c));
    }
    return out;
}

void rejudge(SeriesChecksums& checksums, const ChecksumLimit& limit) {
    const SurveyChecksum none;
    // Indexes verdicts alongside surveys, so both vectors must be the same size, as judgeSeries
    // leaves them.
    for (size_t i = 0; i < checksums.surveys.size(); ++i)
        checksums.verdicts[i] = ChecksumStatistics::judge(
            checksums.surveys[i], checksums.reference.value_or(none), limit);
}

SeriesChecksums loadChecksums(Database& db, const Series& series, const Period& period,
                              const ChecksumLimit& limit) {
    // An empty series needs no database read.
    if (series.empty())
        return {};
    return judgeSeries(
        series, ChecksumStatistics::readSurveys(db, series.hole, period.start, period.end),
        ChecksumStatistics::readSurvey(db, series.hole, series.referenceTime), limit);
}

void noteChecksums(Series& series, const SeriesChecksums& checksums) {
    for (size_t i = 0; i < series.surveys.size(); ++i)
        series.surveys[i].checksumNote =
            i < checksums.verdicts.size() ? checksums.verdicts[i].text() : QString();
}

QStringList checksumTitles() {
    return {QStringLiteral("序号"),    QStringLiteral("测量时间"),
            QStringLiteral("校验"),    QStringLiteral("X校验和均值"),
            QStringLiteral("X标准差"), QStringLiteral("Y校验和均值"),
            QStringLiteral("Y标准差")};
}

QList<QStringList> checksumRows(const Series& series, const SeriesChecksums& checksums) {
    QList<QStringList> rows;
    if (checksums.reference)
        rows << rowOf(QStringLiteral("参考"), series.referenceTime, *checksums.reference,
                      checksums.reference->present() ? QString()
                                                     : ChecksumStatistics::kNoChecksumText);
    for (size_t i = 0; i < checksums.surveys.size() && i < series.surveys.size(); ++i)
        rows << rowOf(QString::number(i + 1), series.surveys[i].time0, checksums.surveys[i],
                      checksums.verdicts[i].text());
    return rows;
}

Series checksumCurves(const Series& series, const SeriesChecksums& checksums,
                      const std::vector<int>& chosen) {
    Series out;
    out.hole = series.hole;
    const auto curve = [](const SurveyChecksum& c, const QString& label, double holedepth) {
        Survey s;
        s.time0 = label;
        s.holedepth = holedepth;
        // X and Y points are paired by exactly equal depth through a hash on the double. The curve
        // keeps X's order and drops depths found on only one axis; a repeated Y depth keeps its
        // last value.
        QHash<double, double> y;
        for (const ChecksumPoint& p : c.y.points)
            y.insert(p.depth, p.value);
        for (const ChecksumPoint& p : c.x.points) {
            const auto it = y.constFind(p.depth);
            if (it == y.cend())
                continue;
            s.depths.push_back(p.depth);
            s.x.push_back(p.value);
            s.y.push_back(*it);
        }
        s.dx.assign(s.depths.size(), 0);
        s.dy.assign(s.depths.size(), 0);
        return s;
    };
    const double holedepth = series.holeDepth();
    if (checksums.reference)
        out.surveys.push_back(curve(*checksums.reference,
                                    QStringLiteral("参考 ") + timeText(series.referenceTime),
                                    holedepth));
    // Out-of-range indices are skipped; each index also picks the series survey for the label, the
    // two lists being parallel.
    for (int i : chosen)
        if (i >= 0 && size_t(i) < checksums.surveys.size())
            out.surveys.push_back(curve(checksums.surveys[size_t(i)],
                                        timeText(series.surveys[size_t(i)].time0), holedepth));
    return out;
}

} // namespace Monitoring
