/*
 * Condenses a borehole series into figures and texts. summarize finds each survey's largest X, Y
 * and resultant values, their change and rate against the previous survey, and the warning marks
 * they earn, gathering every mark into exceedances. statusText, exceedanceLines and summaryCells
 * turn that Summary into the status line, per-survey alert lines and table cells. summaryTitles,
 * displacementColumn and rateColumn fix the table's column order.
 */
#include "monitoring/SurveySummary.h"

#include "common/NumberText.h"
#include "corrections/CorrectionText.h"

#include <QtMath>
#include <cmath>
#include <set>

namespace Monitoring {

namespace {

constexpr double kSecondsPerDay = 86400.0;
// Surveys named one by one in the status line before the rest are only counted.
constexpr int kNamedSurveys = 5;

// Rounds to 0.01, so 2.346 becomes 2.35, and -0.004 rounds to a negative zero, which the
// comparison (true for -0.0) replaces with zero.
double hundredths(double v) {
    const double r = std::round(v * 100.0) / 100.0;
    return r == 0 ? 0.0 : r; // no "-0.00"
}

QString levelName(bool rate, Mark level) {
    if (rate)
        return level == Mark::Alarm ? QStringLiteral("位移速率报警值")
                                    : QStringLiteral("位移速率预警值");
    return level == Mark::Alarm ? QStringLiteral("累计位移报警值")
                                : QStringLiteral("累计位移预警值");
}

QString unitOf(bool rate) {
    return rate ? QStringLiteral("mm/d") : QStringLiteral("mm");
}

} // namespace

QString quantityName(Quantity q) {
    switch (q) {
    case Quantity::X:
        return QStringLiteral("X");
    case Quantity::Y:
        return QStringLiteral("Y");
    default:
        return QStringLiteral("合位移");
    }
}

// 3 and 4 give 5.00; unlike plain X and Y readings, the result comes back already rounded.
double resultantOf(double x, double y) {
    return hundredths(std::hypot(x, y));
}

// Degrees counter-clockwise from the X axis, in [0, 360): x 0 and y -1 give -90, shifted to 270.
// Adding 360 to a tiny negative angle can round to exactly 360, hence the second check.
std::optional<double> directionOf(double x, double y) {
    if (x == 0 && y == 0)
        return std::nullopt;
    double deg = qRadiansToDegrees(std::atan2(y, x));
    if (deg < 0)
        deg += 360.0;
    if (deg >= 360.0)
        deg -= 360.0;
    return deg;
}

double valueAt(const Survey& s, Quantity q, size_t i) {
    switch (q) {
    case Quantity::X:
        return s.x[i];
    case Quantity::Y:
        return s.y[i];
    default:
        return resultantOf(s.x[i], s.y[i]);
    }
}

QString depthText(double depth) {
    return NumberText::fixed(depth, 1);
}

QString mmText(double value) {
    return NumberText::fixed(value, 2);
}

// A 19-character time ending in ":00" loses its seconds; any other text is shown as stored.
QString timeText(const QString& time0) {
    if (time0.size() == 19 && time0.endsWith(QLatin1String(":00")))
        return time0.left(16);
    return time0;
}

Summary summarize(const Series& series, const WarningLevels& levels) {
    Summary out;
    out.rows.reserve(series.surveys.size());
    for (size_t i = 0; i < series.surveys.size(); ++i) {
        const Survey& s = series.surveys[i];
        SummaryRow row;
        row.survey = int(i);
        // Fractional days from the series reference to this survey; the value is negative when the
        // survey is earlier.
        row.days = double(series.reference.secsTo(s.time)) / kSecondsPerDay;
        for (Quantity q : kQuantities) {
            Extreme& e = row.extreme[int(q)];
            // The largest size; of equal sizes the shallowest.
            for (size_t k = 0; k < s.depths.size(); ++k) {
                const double v = valueAt(s, q, k);
                // The strict comparison keeps the first depth among equal sizes, and the value
                // keeps its sign.
                if (!e.valid || std::abs(v) > std::abs(e.value)) {
                    e.valid = true;
                    e.value = v;
                    e.depth = s.depths[k];
                }
            }
        }
        const Extreme& r = row.of(Quantity::Resultant);
        if (r.valid) {
            // The direction is taken at the resultant extreme's depth, which is found again by
            // that depth.
            const int k = s.indexOf(r.depth);
            row.direction = directionOf(s.x[size_t(k)], s.y[size_t(k)]);
        }
        if (i > 0) {
            const SummaryRow& prev = out.rows.back();
            const double days = double(series.surveys[i - 1].time.secsTo(s.time)) / kSecondsPerDay;
            for (Quantity q : kQuantities) {
                const Extreme& now = row.of(q);
                const Extreme& before = prev.of(q);
                // Changes compare extremes, which may sit at different depths. For example, 10.00
                // followed two days later by 12.50 gives a change of 2.50 and a rate of 1.25.
                if (!now.valid || !before.valid)
                    continue;
                const double change = hundredths(now.value - before.value);
                row.change[int(q)] = change;
                // A survey at the same time as the previous one, or earlier, gets a change but no
                // rate.
                if (days > 0)
                    row.rate[int(q)] = hundredths(change / days);
            }
        }
        for (Quantity q : kQuantities) {
            const Extreme& e = row.of(q);
            if (e.valid) {
                // Entries are appended per survey, then per quantity, displacement before rate, so
                // each survey's entries are contiguous, as exceedanceLines needs.
                row.displacementMark[int(q)] = levels.displacement.markOf(e.value);
                if (row.displacementMark[int(q)] != Mark::None)
                    out.exceedances.push_back(
                        {int(i), q, false, row.displacementMark[int(q)], e.value, e.depth});
            }
            if (const std::optional<double> rate = row.rate[int(q)]) {
                row.rateMark[int(q)] = levels.rate.markOf(*rate);
                if (row.rateMark[int(q)] != Mark::None)
                    out.exceedances.push_back(
                        {int(i), q, true, row.rateMark[int(q)], *rate, e.depth});
            }
        }
        out.rows.push_back(row);
    }
    return out;
}

QString statusText(const Series& series, const Summary& summary, const WarningLevels& levels) {
    if (series.empty())
        return QStringLiteral("测孔 %1 在此时段内没有测量。").arg(series.hole);
    QStringList parts;
    parts << QStringLiteral("测孔 %1：%2 次测量，参考测量 %3。")
                 .arg(series.hole)
                 .arg(series.surveys.size())
                 .arg(timeText(series.referenceTime));
    if (series.source == ReferenceSource::SettingNoData)
        parts << QStringLiteral("设定的参考零点 %1 没有数据，以本时段第一次测量为参考。")
                     .arg(series.rememberedReference);

    // Per level: the surveys whose highest mark of that kind is the level, and their depths.
    bool anyPassed = false;
    // Displacement levels come first, then rate, each with alarm before warning; a level with no
    // value set is skipped.
    for (bool rate : {false, true}) {
        const LevelPair& pair = rate ? levels.rate : levels.displacement;
        for (Mark level : {Mark::Alarm, Mark::Warning}) {
            const std::optional<double>& value = level == Mark::Alarm ? pair.alarm : pair.warning;
            if (!value)
                continue;
            std::set<int> surveys;
            std::set<double> depths;
            for (const SummaryRow& row : summary.rows) {
                Mark highest = Mark::None;
                for (Quantity q : kQuantities)
                    highest = std::max(highest,
                                       rate ? row.rateMark[int(q)] : row.displacementMark[int(q)]);
                if (highest != level)
                    continue;
                surveys.insert(row.survey);
                // The set lists each depth of this survey's matching exceedances once, in
                // ascending order.
                for (const Exceedance& e : summary.exceedances)
                    if (e.survey == row.survey && e.rate == rate && e.level == level)
                        depths.insert(e.depth);
            }
            if (surveys.empty())
                continue;
            anyPassed = true;
            QStringList depthTexts;
            for (double d : depths)
                depthTexts << depthText(d);
            parts << QStringLiteral("超过%1 %2 %3：%4 次测量，深度 %5 m。")
                         .arg(levelName(rate, level), NumberText::shortest(*value), unitOf(rate))
                         .arg(surveys.size())
                         .arg(depthTexts.join(QStringLiteral("、")));
        }
    }
    // With no level set, the line says so; otherwise it reports that none was passed when no level
    // added a sentence.
    if (!levels.displacement.any() && !levels.rate.any())
        parts << QStringLiteral("未设预警值。");
    else if (!anyPassed)
        parts << QStringLiteral("没有超过预警值的测量。");

    QStringList missing;
    int withGaps = 0;
    for (const Survey& s : series.surveys) {
        if (s.missingDepths.empty())
            continue;
        // Every survey with gaps is counted, but only the first five are named; with seven, five
        // are named and a total of 7 follows.
        if (++withGaps > kNamedSurveys)
            continue;
        QStringList depths;
        for (double d : s.missingDepths)
            depths << depthText(d);
        missing << QStringLiteral("%1 缺 %2 m").arg(timeText(s.time0), depths.join(u'、'));
    }
    if (withGaps > 0) {
        QString text =
            QStringLiteral("缺少深度（未计入该次测量）：") + missing.join(QStringLiteral("；"));
        if (withGaps > kNamedSurveys)
            text += QStringLiteral("；等共 %1 次测量").arg(withGaps);
        parts << text + u'。';
    }
    return parts.join(QString());
}

QStringList exceedanceLines(const Series& series, const Summary& summary) {
    // One line per survey, its values in summary order.
    QStringList out;
    // The inner loop advances i over one survey's run of entries; the outer loop has no step of
    // its own.
    for (size_t i = 0; i < summary.exceedances.size();) {
        const int survey = summary.exceedances[i].survey;
        QStringList items;
        for (; i < summary.exceedances.size() && summary.exceedances[i].survey == survey; ++i) {
            const Exceedance& e = summary.exceedances[i];
            items << QStringLiteral("%1%2 %3 %4（深度 %5 m）超过%6")
                         .arg(quantityName(e.quantity), e.rate ? QStringLiteral("速率") : QString(),
                              mmText(e.value), unitOf(e.rate), depthText(e.depth),
                              levelName(e.rate, e.level));
        }
        out << timeText(series.surveys[size_t(survey)].time0) + QStringLiteral("：") +
                   items.join(QStringLiteral("；"));
    }
    return out;
}

QStringList summaryTitles() {
    return {QStringLiteral("序号"),
            QStringLiteral("测量时间"),
            QStringLiteral("备注"),
            QStringLiteral("距参考(天)"),
            QStringLiteral("最大X(mm)"),
            QStringLiteral("X深度(m)"),
            QStringLiteral("最大Y(mm)"),
            QStringLiteral("Y深度(m)"),
            QStringLiteral("最大合位移(mm)"),
            QStringLiteral("合位移深度(m)"),
            QStringLiteral("方向(°)"),
            QStringLiteral("X变化(mm)"),
            QStringLiteral("X速率(mm/d)"),
            QStringLiteral("Y变化(mm)"),
            QStringLiteral("Y速率(mm/d)"),
            QStringLiteral("合位移变化(mm)"),
            QStringLiteral("合位移速率(mm/d)")};
}

// Column of a quantity's largest value in summaryTitles: 4, 6 and 8 when X, Y and the resultant
// are 0, 1 and 2. Each is followed by its depth column.
int displacementColumn(Quantity q) {
    return 4 + 2 * int(q);
}

// Column of a quantity's change, 12, 14 and 16 on the same values, each followed by its rate
// column.
int rateColumn(Quantity q) {
    return 12 + 2 * int(q);
}

// The corrected mark comes before the checksum note; with neither, the remark is empty.
QString remarkOf(const Survey& s) {
    QStringList parts;
    if (!s.applied.empty())
        parts << Corrections::kCorrectedMark;
    if (!s.checksumNote.isEmpty())
        parts << s.checksumNote;
    return parts.join(QStringLiteral("，"));
}

QStringList summaryCells(const Series& series, const SummaryRow& row) {
    const Survey& s = series.surveys[size_t(row.survey)];
    const auto opt = [](const std::optional<double>& v, int decimals) {
        return v ? NumberText::fixed(*v, decimals) : QString();
    };
    QStringList cells;
    cells.reserve(17);
    // Cells follow summaryTitles: four leading cells, a value and depth per quantity, the
    // direction, then change and rate per quantity. Missing figures are left empty.
    cells << QString::number(row.survey + 1) << timeText(s.time0) << remarkOf(s)
          << NumberText::fixed(row.days, 2);
    for (Quantity q : kQuantities) {
        const Extreme& e = row.of(q);
        cells << (e.valid ? mmText(e.value) : QString())
              << (e.valid ? depthText(e.depth) : QString());
    }
    cells << opt(row.direction, 1);
    for (Quantity q : kQuantities)
        cells << opt(row.change[int(q)], 2) << opt(row.rate[int(q)], 2);
    return cells;
}

} // namespace Monitoring
