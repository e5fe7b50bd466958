#pragma once
// The monitoring report of a borehole and period as a PDF file: A4, the Chinese type
// embedded, a page number on every page. Header (project, company, borehole, hole depth,
// instrument, reference survey, period, date of the report), the relative profile, the
// displacement–time chart, the incremental profile, the summary table with its marks, the
// list of level exceedances, the corrections taken off the values and the user's notes.
#include "monitoring/WarningLevels.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace Monitoring {

// The report header's project and company, kept in the settings file.
inline const QString kReportSection = QStringLiteral("监测报告");
inline const QString kProjectKey = QStringLiteral("工程名称");
inline const QString kCompanyKey = QStringLiteral("监测单位");

struct ReportContent {
    QString project;
    QString company;
    QString hole;
    QString holeDepth;
    QString instrument;
    QString reference;
    QString period;
    QDateTime date;
    QImage profile;
    QImage timeChart;
    QImage incremental;
    QStringList tableTitles;
    QList<QStringList> tableRows;
    QList<QList<Mark>> tableMarks; // per row and column; missing entries are unmarked
    QString levels;                // the levels in force, one line
    QStringList exceedances;
    // Whether the values are corrected ones, and then the corrections taken off, one a line.
    bool correctionsApplied = false;
    QStringList corrections;
    QString notes;
};

// Writes the report to path; false when the file cannot be written, with the system's reason
// in *error when it gives one.
bool writeReport(const ReportContent& content, const QString& path, QString* error);

// The caption of each page's number, e.g. "第 2 页 共 5 页".
QString pageNumberText(int page, int pages);

} // namespace Monitoring
