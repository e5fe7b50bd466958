/*
 * Takes the corrections in force off a view already read. apply groups them by survey once;
 * correctRows edits each survey's grid rows and appends a mark cell, and correctCurves does the
 * same arithmetic on the chart's float values. correctCurves then rebuilds the ProfileData so that
 * its scales follow the corrected values. Both weight the cumulative shift by
 * Corrections::readingsFromBottom of the survey's depths.
 */
#include "query/RelativeCorrections.h"

#include "common/NumberText.h"
#include "common/Text.h"
#include "corrections/CorrectionProfile.h"
#include "corrections/CorrectionText.h"

#include <QHash>

namespace {

// Columns of TempRow::cells.
constexpr int kNumber0 = 1, kTime0 = 2, kDepth = 6, kSubx = 7, kSuby = 8, kAddx = 9, kAddy = 10;

// Blank or unreadable text counts as 0.
double numberOf(const QString& text) {
    return NumberText::parseNumber(QStringView(text).trimmed()).value_or(0.0);
}

// A corrected value as the view shows the values it read: kept to hundredths, as the
// relative rows are stored, and written in its shortest form ("0.2", "-1.05", "0").
QString shownText(double v) {
    // Rounded through its two-decimal text: -0.001 gives "-0.00", which reads back as zero and is
    // then written as a plain "0".
    const double stored = NumberText::parseNumber(NumberText::fixed(v, 2)).value_or(0.0);
    return NumberText::shortest(stored == 0 ? 0.0 : stored);
}

int halfDifferenceColumn(CorrectionAxis axis) {
    return axis == CorrectionAxis::X ? kSubx : kSuby;
}
int cumulativeColumn(CorrectionAxis axis) {
    return axis == CorrectionAxis::X ? kAddx : kAddy;
}

// +1, or -1 when the axis is shown reversed: what multiplies the shift taken off.
double signOf(const RelativeCorrections::ReversedAxis& reversed, const QString& number0,
              const QString& time0, CorrectionAxis axis) {
    // Without a callback, every axis counts as not reversed.
    return reversed && reversed(number0, time0, axis) ? -1.0 : 1.0;
}

using BySurvey = QHash<QString, std::vector<Correction>>;

const std::vector<Correction>& correctionsOf(const BySurvey& corrections, const QString& number0,
                                             const QString& time0) {
    // A static empty list, so that a reference can be returned for a survey without corrections.
    static const std::vector<Correction> none;
    const auto it = corrections.constFind(Correction::surveyKey(number0, time0));
    return it == corrections.cend() ? none : *it;
}

void correctRows(std::vector<ResultQuery::TempRow>& rows, const BySurvey& corrections,
                 const RelativeCorrections::ReversedAxis& reversed) {
    // The rows come in survey order (number0, time0, depth): one run of rows per survey.
    size_t first = 0;
    while (first < rows.size()) {
        const QStringList& head = rows[first].cells;
        // A run is the consecutive rows whose number0 and time0 texts match exactly.
        size_t end = first + 1;
        while (end < rows.size() && rows[end].cells.value(kNumber0) == head.value(kNumber0) &&
               rows[end].cells.value(kTime0) == head.value(kTime0))
            ++end;
        const QString number0 = head.value(kNumber0), time0 = head.value(kTime0);
        const std::vector<Correction>& applied = correctionsOf(corrections, number0, time0);
        if (!applied.empty()) {
            std::vector<double> depths;
            for (size_t i = first; i < end; ++i)
                depths.push_back(numberOf(rows[i].cells.value(kDepth)));
            const std::vector<int> count = Corrections::readingsFromBottom(depths);
            for (const Correction& c : applied) {
                const double sign = signOf(reversed, number0, time0, c.axis);
                for (size_t i = first; i < end; ++i) {
                    QStringList& cells = rows[i].cells;
                    // Indexing with [] needs every row to have at least 11 cells.
                    QString& half = cells[halfDifferenceColumn(c.axis)];
                    half = shownText(numberOf(half) - c.constant);
                    QString& sum = cells[cumulativeColumn(c.axis)];
                    // Example: c = 0.5 with 3 readings from the bottom turns a sum of 10 into 8.5,
                    // or, on a reversed axis, a shown -10 into -8.5. Several corrections are taken
                    // off one after another, each result rounded to hundredths.
                    sum = shownText(numberOf(sum) - sign * c.constant * count[i - first]);
                }
            }
        }
        // Appended to every row of the run, corrected or not, so all rows keep the same number of
        // cells.
        const QString mark = Corrections::correctedCell(applied);
        for (size_t i = first; i < end; ++i)
            rows[i].cells << mark;
        first = end;
    }
}

void correctCurves(ProfileData& chart, const BySurvey& corrections,
                   const RelativeCorrections::ReversedAxis& reversed) {
    // A fresh ProfileData, with its scales at -999, is filled through add, so scaleX and
    // scaleDepth are recomputed from the corrected values.
    ProfileData out;
    out.hole = chart.hole;
    for (ProfileSurvey& s : chart.surveys) {
        const std::vector<Correction>& applied = correctionsOf(corrections, s.number0, s.time0);
        if (!applied.empty()) {
            const std::vector<int> count = Corrections::readingsFromBottom(
                std::vector<double>(s.depths.begin(), s.depths.end()));
            for (const Correction& c : applied) {
                const double sign = signOf(reversed, s.number0, s.time0, c.axis);
                std::vector<float>& values = c.axis == CorrectionAxis::X ? s.xs : s.ys;
                // Bounded by both lengths, so a count list shorter than the values leaves the rest
                // as read.
                for (size_t j = 0; j < values.size() && j < count.size(); ++j)
                    values[j] = float(values[j] - sign * c.constant * count[j]);
            }
            s.corrected = true;
        }
        out.add(std::move(s));
    }
    chart = std::move(out);
}

} // namespace

namespace RelativeCorrections {

void apply(ResultQuery::TempView& view, const std::vector<Correction>& corrections,
           const ReversedAxis& reversed) {
    const BySurvey bySurvey = Corrections::bySurvey(corrections);
    correctRows(view.rows, bySurvey, reversed);
    correctCurves(view.chart, bySurvey, reversed);
}

} // namespace RelativeCorrections
