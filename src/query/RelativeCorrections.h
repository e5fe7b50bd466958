#pragma once
// The relative view with the corrections in force taken off, as the result query window shows
// it when "应用修正" is ticked. It works on the rows and curves read for the view, after they
// were produced: temp and md keep the values as computed, so unticking shows them again.
//
// A bias-shift correction of c mm per reading interval takes c off every relative
// half-difference of its axis and c × (readings at and below a depth) off the cumulative value
// there. A survey reversed on that axis shows its cumulative values negated, so the correction
// is taken off before the negation: c × k is added back to the negated value.
#include "query/ResultQuery.h"
#include "store/Correction.h"

#include <functional>
#include <vector>

namespace RelativeCorrections {

// Whether the survey's cumulative values of an axis are shown reversed.
using ReversedAxis =
    std::function<bool(const QString& number0, const QString& time0, CorrectionAxis axis)>;

// Takes off the view each survey's corrections in force and marks the survey: every grid row
// gets a twelfth cell, Corrections::correctedCell() of its survey's corrections (empty for a
// survey without any), and each corrected curve is flagged for the legend; the chart's X scale
// follows the corrected values. Values changed are kept to hundredths, as the view's stored
// rows are, and written as the view writes the values it reads; the rest stay as read.
void apply(ResultQuery::TempView& view, const std::vector<Correction>& corrections,
           const ReversedAxis& reversed = {});

} // namespace RelativeCorrections
