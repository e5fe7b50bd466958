#include "monitoring/MonitoringExport.h"

namespace Monitoring {

SheetExport monitoringExport(const Series& series, const Summary& summary,
                             const std::vector<double>& depths) {
    SheetExport e;
    e.title = QStringLiteral("测孔监测_") + series.hole;
    e.rowOffset = 2;
    e.headings = {{QStringLiteral("A1:D1"), QStringLiteral("测孔 %1 监测汇总（参考测量 %2）")
                                                .arg(series.hole, timeText(series.referenceTime))}};
    e.columnWidth[1] = 17;
    e.columnFormat[1] = kSheetTextFormat;

    e.rows << summaryTitles();
    for (const SummaryRow& row : summary.rows)
        e.rows << summaryCells(series, row);

    e.rows << QStringList() << QStringList{QStringLiteral("位移—时间序列")};
    QStringList titles{QStringLiteral("序号"), QStringLiteral("测量时间"),
                       QStringLiteral("距参考(天)")};
    for (double d : depths) {
        const QString at = QStringLiteral("@%1m").arg(depthText(d));
        titles << QStringLiteral("X(mm)") + at << QStringLiteral("Y(mm)") + at
               << QStringLiteral("合位移(mm)") + at;
    }
    e.rows << titles;
    for (size_t i = 0; i < series.surveys.size(); ++i) {
        const Survey& s = series.surveys[i];
        QStringList cells{QString::number(i + 1), timeText(s.time0),
                          summaryCells(series, summary.rows[i])[2]};
        for (double d : depths) {
            const int k = s.indexOf(d);
            if (k < 0) {
                cells << QString() << QString() << QString();
                continue;
            }
            for (Quantity q : kQuantities)
                cells << mmText(valueAt(s, q, size_t(k)));
        }
        e.rows << cells;
    }
    return e;
}

} // namespace Monitoring
