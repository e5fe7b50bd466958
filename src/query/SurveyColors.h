#pragma once
// The colour of each survey of a results view: the grid rows of a survey and its curves on
// the profile chart share it, so the user can tell which rows belong to which curve.
#include <QColor>

namespace SurveyColors {

// Colour of the survey at this position (0-based) in time order. The first is pure red; the
// others step through the colour cube by 44 per component, so neighbours differ clearly and
// the sequence never runs out.
QColor of(int index);

} // namespace SurveyColors
