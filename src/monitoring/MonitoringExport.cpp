/*
 * Builds the spreadsheet export for a queried borehole. It starts with a heading naming the hole,
 * the reference time and whether corrections were applied. Next comes the per-survey summary with
 * an extra column listing each survey's applied corrections, then a blank row. Last is a
 * time-series block with X, Y and resultant columns for every chosen depth. Rows of summary are
 * looked up by survey index and surveys by row.survey, so summary must come from the same series,
 * one row per survey in order.
 */
#include "monitoring/MonitoringExport.h"

#include "corrections/CorrectionText.h"
#include "monitoring/CorrectedSeries.h"

namespace Monitoring {

SheetExport monitoringExport(const Series& series, const Summary& summary,
                             const std::vector<double>& depths, bool correctionsApplied) {
    SheetExport e;
    e.title = QStringLiteral("测孔监测_") + series.hole;
    e.rowOffset = 2;
    e.headings = {{QStringLiteral("A1:D1"),
                   QStringLiteral("测孔 %1 监测汇总（参考测量 %2%3）")
                       .arg(series.hole, timeText(series.referenceTime),
                            correctionsApplied ? QStringLiteral("，已应用修正") : QString())}};
    e.columnWidth[1] = 17;
    e.columnFormat[1] = kSheetTextFormat;

    // A corrected survey names its corrections beside its values.
    e.rows << summaryTitles() + QStringList{QStringLiteral("修正内容")};
    // row.survey indexes series.surveys. A survey with several corrections gets them joined in one
    // cell by a full-width semicolon.
    for (const SummaryRow& row : summary.rows) {
        QStringList corrections;
        for (const Correction& c : series.surveys[size_t(row.survey)].applied)
            corrections << Corrections::correctionText(c);
        e.rows << summaryCells(series, row) + QStringList{corrections.join(QStringLiteral("；"))};
    }

    e.rows << QStringList() << QStringList{QStringLiteral("位移—时间序列")};
    QStringList titles{QStringLiteral("序号"), QStringLiteral("测量时间"),
                       QStringLiteral("距参考(天)")};
    // Three columns per depth, each title suffixed with the depth, so the columns of different
    // depths can be told apart.
    for (double d : depths) {
        const QString at = QStringLiteral("@%1m").arg(depthText(d));
        titles << QStringLiteral("X(mm)") + at << QStringLiteral("Y(mm)") + at
               << QStringLiteral("合位移(mm)") + at;
    }
    titles << QStringLiteral("备注");
    e.rows << titles;
    for (size_t i = 0; i < series.surveys.size(); ++i) {
        const Survey& s = series.surveys[i];
        // The days-since-reference cell is the fourth cell of the summary row, taken from
        // summary.rows[i] by position.
        QStringList cells{QString::number(i + 1), timeText(s.time0),
                          summaryCells(series, summary.rows[i])[3]};
        for (double d : depths) {
            const int k = s.indexOf(d);
            // A survey without the depth still gets three empty cells, so the later depths stay
            // under their titles.
            if (k < 0) {
                cells << QString() << QString() << QString();
                continue;
            }
            // The values follow kQuantities order, which the X, Y and resultant titles above
            // assume.
            for (Quantity q : kQuantities)
                cells << mmText(valueAt(s, q, size_t(k)));
        }
        cells << (s.applied.empty() ? QString() : Corrections::kCorrectedMark);
        e.rows << cells;
    }
    return e;
}

} // namespace Monitoring
