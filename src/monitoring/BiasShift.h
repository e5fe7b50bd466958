#pragma once
// The bias-shift estimate. When the probe's zero offset differs between the 0° and the 180°
// pass, every half-difference carries the same small error c, and the cumulative value at a
// depth, summed from the deepest reading upwards, carries c times the number of readings at
// and below it: the profile leans as a straight line that grows towards the top. A zone known
// to be stable shows that line alone, so its slope gives c.
//
// The line is fitted against the number of readings from the bottom, which is depth counted
// in reading intervals: for evenly spaced readings it is the straight line through depth, and
// with an uneven spacing it is still the line that removing c per reading makes flat.
#include "corrections/CorrectionProfile.h"

#include <optional>
#include <vector>

namespace BiasShift {

// The bottom fifth of the hole: from four fifths of the hole depth down to the hole depth. A
// profile without a hole depth, or whose readings go deeper, uses its deepest reading.
StableRange defaultStableRange(const RelativeProfile& profile);

struct Estimate {
    CorrectionAxis axis = CorrectionAxis::X;
    StableRange range;
    int readings = 0; // of the profile within the range
    // mm per reading interval: what each half-difference carries too much. Removing it takes
    // constant × (readings at and below a depth) off that depth's cumulative value.
    double constant = 0;
    // Largest minus smallest cumulative value within the range, before and after removing it.
    double spreadBefore = 0;
    double spreadAfter = 0;
};

// Least-squares estimate for one axis over the readings within the range; nullopt when fewer
// than two readings lie in it (no line to fit).
std::optional<Estimate> estimate(const RelativeProfile& profile, CorrectionAxis axis,
                                 StableRange range);

// One axis of the profile before and after removing the constant, per depth in ascending
// depth, for showing both side by side before anything is kept.
struct ComparedDepth {
    double depth = 0;
    double uncorrected = 0;
    double corrected = 0;
};
std::vector<ComparedDepth> compare(const RelativeProfile& profile, CorrectionAxis axis,
                                   double constant);

} // namespace BiasShift
