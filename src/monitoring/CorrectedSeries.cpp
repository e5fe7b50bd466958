/*
 * Builds a corrected copy of a monitoring series. Each survey becomes a RelativeProfile and passes
 * through Corrections::apply, and the corrected values are written back into the copy, leaving the
 * input series as it was.
 */
#include "monitoring/CorrectedSeries.h"

#include "monitoring/SurveySummary.h"

#include <cmath>

namespace Monitoring {

namespace {

double hundredths(double v) {
    return std::round(v * 100.0) / 100.0;
}

} // namespace

RelativeProfile profileOf(const Survey& survey) {
    RelativeProfile p;
    p.number0 = survey.number0;
    p.time0 = survey.time0;
    p.holedepth = survey.holedepth;
    p.depths.reserve(survey.depths.size());
    // x and y are indexed alongside depths, so they must hold one value per depth.
    for (size_t i = 0; i < survey.depths.size(); ++i)
        p.depths.push_back({survey.depths[i], survey.x[i], survey.y[i]});
    return p;
}

Series corrected(const Series& series, const std::vector<Correction>& corrections) {
    Series out = series;
    if (corrections.empty())
        return out;
    for (Survey& s : out.surveys) {
        CorrectedProfile c = Corrections::apply(profileOf(s), corrections);
        if (!c.corrected())
            continue;
        // Only surveys with at least one applied correction reach this point; each value is
        // rounded to hundredths, so 1.237 becomes 1.24.
        for (size_t i = 0; i < s.depths.size(); ++i) {
            s.x[i] = hundredths(c.profile.depths[i].x);
            s.y[i] = hundredths(c.profile.depths[i].y);
        }
        // Each applied constant comes off every interval change of its own axis.
        for (const Correction& applied : c.applied) {
            std::vector<double>& change = applied.axis == CorrectionAxis::X ? s.dx : s.dy;
            for (double& v : change)
                v = hundredths(v - applied.constant);
        }
        s.applied = std::move(c.applied);
    }
    return out;
}

} // namespace Monitoring
