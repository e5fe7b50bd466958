#pragma once
// How the views name the corrections they applied.
#include "store/Correction.h"

#include <QString>
#include <vector>

namespace Corrections {

// Shown beside a survey whose values a view corrected.
inline const QString kCorrectedMark = QStringLiteral("已修正");

// A correction as the workbooks and the report name it, e.g.
// "X 偏差漂移 -0.0500 mm/测段（稳定段 40.0～50.0 m，wang，底部稳定）".
QString correctionText(const Correction& c);

// The mark and the corrections of one survey, for a cell beside its values:
// "已修正：X 偏差漂移 …；Y 偏差漂移 …"; empty when none was applied.
QString correctedCell(const std::vector<Correction>& applied);

} // namespace Corrections
