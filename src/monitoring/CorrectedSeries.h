#pragma once
// A borehole series with the corrections in force taken off, as the monitoring views show it
// when corrections are applied. The series read from md stays as it was: the corrected one is
// a copy, so switching corrections off shows the measured values again without a query.
#include "corrections/CorrectionProfile.h"
#include "monitoring/BoreholeSeries.h"

#include <vector>

namespace Monitoring {

// One survey's relative cumulative displacements as the correction work takes them.
RelativeProfile profileOf(const Survey& survey);

// The series with each survey's corrections in force taken off its cumulative values and, a
// constant per reading being what a bias shift adds to each interval, off its interval
// changes; values rounded to hundredths as the series keeps them. Each corrected survey
// lists the corrections taken off in Survey::applied.
Series corrected(const Series& series, const std::vector<Correction>& corrections);

} // namespace Monitoring
