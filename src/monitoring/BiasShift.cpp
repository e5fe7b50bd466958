/*
 * Fits the bias-shift constant of one axis by ordinary least squares of cumulative value against
 * readings counted from the bottom, over the readings inside a stable depth range, and previews
 * the profile with that constant taken off. Both estimate and compare take their counts from
 * Corrections::readingsFromBottom, indexed like profile.depths, so count[i] belongs to depths[i].
 * compare subtracts exactly what estimate subtracts to measure spreadAfter.
 */
#include "monitoring/BiasShift.h"

#include "corrections/CorrectionProfile.h"

#include <algorithm>
#include <numeric>

namespace BiasShift {

namespace {

// An empty set has no spread and gives 0.
double spread(const std::vector<double>& values) {
    if (values.empty())
        return 0;
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    return *hi - *lo;
}

} // namespace

StableRange defaultStableRange(const RelativeProfile& profile) {
    // A hole depth of zero or less counts as none; for example a hole depth of 30 with a deepest
    // reading at 31.5 gives 25.2 to 31.5.
    double bottom = profile.holedepth > 0 ? profile.holedepth : 0;
    for (const RelativeDepth& d : profile.depths)
        bottom = std::max(bottom, d.depth);
    return {bottom * 0.8, bottom};
}

std::optional<Estimate> estimate(const RelativeProfile& profile, CorrectionAxis axis,
                                 StableRange range) {
    range = range.ordered();
    const std::vector<int> count = Corrections::readingsFromBottom(profile);
    std::vector<double> ks, vs;
    for (size_t i = 0; i < profile.depths.size(); ++i) {
        if (!range.contains(profile.depths[i].depth))
            continue;
        ks.push_back(count[i]);
        vs.push_back(profile.depths[i].value(axis));
    }
    // One reading alone, or none, leaves no slope to fit.
    if (ks.size() < 2)
        return std::nullopt;

    const double m = double(ks.size());
    const double meanK = std::accumulate(ks.begin(), ks.end(), 0.0) / m;
    const double meanV = std::accumulate(vs.begin(), vs.end(), 0.0) / m;
    double sxy = 0, sxx = 0;
    for (size_t i = 0; i < ks.size(); ++i) {
        sxy += (ks[i] - meanK) * (vs[i] - meanV);
        sxx += (ks[i] - meanK) * (ks[i] - meanK);
    }
    Estimate e;
    e.axis = axis;
    e.range = range;
    e.readings = int(ks.size());
    // The least-squares slope. Counts 1, 2, 3 with values 0.1, 0.2, 0.3 have means 2 and 0.2, sxy
    // 0.2 and sxx 2, so the constant is 0.1 and spreadAfter is 0. When every count is equal, sxx
    // is 0 and the constant stays 0.
    e.constant = sxx > 0 ? sxy / sxx : 0;
    e.spreadBefore = spread(vs);
    for (size_t i = 0; i < ks.size(); ++i)
        vs[i] -= e.constant * ks[i];
    e.spreadAfter = spread(vs);
    return e;
}

std::vector<ComparedDepth> compare(const RelativeProfile& profile, CorrectionAxis axis,
                                   double constant) {
    const std::vector<int> count = Corrections::readingsFromBottom(profile);
    std::vector<ComparedDepth> out;
    out.reserve(profile.depths.size());
    for (size_t i = 0; i < profile.depths.size(); ++i) {
        const double v = profile.depths[i].value(axis);
        out.push_back({profile.depths[i].depth, v, v - constant * count[i]});
    }
    // A stable sort keeps readings of equal depth in profile order.
    std::stable_sort(out.begin(), out.end(), [](const ComparedDepth& a, const ComparedDepth& b) {
        return a.depth < b.depth;
    });
    return out;
}

} // namespace BiasShift
