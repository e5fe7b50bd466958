/*
 * Takes kept bias corrections off one survey's relative cumulative profile. readingsFromBottom
 * counts, for each entry, the readings at or below it. removeShift subtracts constant times that
 * count on one axis. forSurvey and bySurvey pick the corrections that apply, and apply removes
 * each one picked, in turn, from a copy.
 */
#include "corrections/CorrectionProfile.h"

#include <algorithm>
#include <numeric>

namespace Corrections {

std::vector<int> readingsFromBottom(const std::vector<double>& depths) {
    const size_t n = depths.size();
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    const auto shallower = [&](size_t a, size_t b) { return depths[a] < depths[b]; };
    // The sort is skipped when the depths already ascend. stable_sort keeps equal depths in their
    // given order, so the later of two same-depth entries gets the lower count.
    if (!std::is_sorted(order.begin(), order.end(), shallower))
        std::stable_sort(order.begin(), order.end(), shallower);
    std::vector<int> count(n);
    for (size_t k = 0; k < n; ++k)
        count[order[k]] = int(n - k);
    return count;
}

std::vector<int> readingsFromBottom(const RelativeProfile& profile) {
    std::vector<double> depths;
    depths.reserve(profile.depths.size());
    for (const RelativeDepth& d : profile.depths)
        depths.push_back(d.depth);
    return readingsFromBottom(depths);
}

void removeShift(RelativeProfile& profile, CorrectionAxis axis, double constant) {
    const std::vector<int> count = readingsFromBottom(profile);
    for (size_t i = 0; i < profile.depths.size(); ++i)
        profile.depths[i].value(axis) -= constant * count[i];
}

std::vector<Correction> forSurvey(const std::vector<Correction>& corrections,
                                  const QString& number0, const QString& time0) {
    std::vector<Correction> out;
    for (const Correction& c : corrections)
        if (c.applies() && c.isFor(number0, time0))
            out.push_back(c);
    return out;
}

QHash<QString, std::vector<Correction>> bySurvey(const std::vector<Correction>& corrections) {
    QHash<QString, std::vector<Correction>> out;
    for (const Correction& c : corrections)
        if (c.applies())
            out[Correction::surveyKey(c.number0, c.time0)].push_back(c);
    return out;
}

CorrectedProfile apply(const RelativeProfile& profile, const std::vector<Correction>& corrections) {
    CorrectedProfile out{profile, forSurvey(corrections, profile.number0, profile.time0)};
    // Each correction's constant times the count is subtracted in turn. A constant of -0.05 with a
    // count of 3 adds 0.15.
    for (const Correction& c : out.applied)
        removeShift(out.profile, c.axis, c.constant);
    return out;
}

} // namespace Corrections
