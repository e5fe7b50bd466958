#pragma once
// The workbook of the monitoring window: the summary per survey, then the time series at
// the chosen depths (X, Y and resultant per depth, one row per survey; a survey without the
// depth leaves its cells empty). Corrected values carry the corrections beside them.
#include "monitoring/BoreholeSeries.h"
#include "monitoring/SurveySummary.h"
#include "ui/SheetExport.h"

#include <vector>

namespace Monitoring {

SheetExport monitoringExport(const Series& series, const Summary& summary,
                             const std::vector<double>& depths, bool correctionsApplied = false);

} // namespace Monitoring
