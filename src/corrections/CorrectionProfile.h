#pragma once
// One survey's relative cumulative displacements and the arithmetic that takes kept
// corrections off them: per depth the X and Y displacement relative to the reference survey,
// summed from the deepest reading upwards. The windows compute the values; the estimate and
// the applied corrections only read them, so they stay free of the database and the widgets.
#include "store/Correction.h"

#include <QHash>
#include <QString>
#include <vector>

struct RelativeDepth {
    double depth = 0; // metres
    double x = 0;     // mm
    double y = 0;     // mm

    double value(CorrectionAxis axis) const { return axis == CorrectionAxis::X ? x : y; }
    double& value(CorrectionAxis axis) { return axis == CorrectionAxis::X ? x : y; }
};

struct RelativeProfile {
    QString number0;
    QString time0;        // stored form "yyyy-mm-dd hh:mm:ss"
    double holedepth = 0; // metres; 0 when unknown
    // In ascending depth, one entry per reading of the survey.
    std::vector<RelativeDepth> depths;
};

struct CorrectedProfile {
    RelativeProfile profile;
    std::vector<Correction> applied; // in the order given
    bool corrected() const { return !applied.empty(); }
};

namespace Corrections {

// For each entry, the number of readings at and below it: the deepest counts 1. Readings of
// one depth keep their order, as the running sums of the relative view do. A bias shift of c
// per reading puts c times this count into the cumulative value at the entry.
std::vector<int> readingsFromBottom(const std::vector<double>& depths);
std::vector<int> readingsFromBottom(const RelativeProfile& profile);

// The profile with constant × (readings at and below each depth) taken off one axis; the other
// axis is left as it is. Works on a profile in any depth order.
void removeShift(RelativeProfile& profile, CorrectionAxis axis, double constant);

// The corrections that apply to a survey (Correction::applies and isFor), in the order given.
std::vector<Correction> forSurvey(const std::vector<Correction>& corrections,
                                  const QString& number0, const QString& time0);

// The corrections that apply (Correction::applies), by Correction::surveyKey, each survey's
// in the order given: for the views that look up many surveys.
QHash<QString, std::vector<Correction>> bySurvey(const std::vector<Correction>& corrections);

// The profile with every correction in force for its survey taken off (corrections of other
// surveys, switched off ones, and kinds or axes this program does not know are passed over).
CorrectedProfile apply(const RelativeProfile& profile, const std::vector<Correction>& corrections);

} // namespace Corrections
