#include "monitoring/CorrectedSeries.h"

#include "common/NumberText.h"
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
        for (size_t i = 0; i < s.depths.size(); ++i) {
            s.x[i] = hundredths(c.profile.depths[i].x);
            s.y[i] = hundredths(c.profile.depths[i].y);
        }
        for (const Correction& applied : c.applied) {
            std::vector<double>& change = applied.axis == CorrectionAxis::X ? s.dx : s.dy;
            for (double& v : change)
                v = hundredths(v - applied.constant);
        }
        s.applied = std::move(c.applied);
    }
    return out;
}

QString correctionText(const Correction& c) {
    QString detail = QStringLiteral("稳定段 %1～%2 m")
                         .arg(NumberText::fixed(c.stableRange.top, 1),
                              NumberText::fixed(c.stableRange.bottom, 1));
    if (!c.madeBy.isEmpty())
        detail += QStringLiteral("，") + c.madeBy;
    if (!c.note.isEmpty())
        detail += QStringLiteral("，") + c.note;
    return QStringLiteral("%1 %2 %3 mm/测段（%4）")
        .arg(axisText(c.axis), c.kind, NumberText::fixed(c.constant, 4), detail);
}

} // namespace Monitoring
