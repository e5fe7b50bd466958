#pragma once
// A simulator seed whose inclinometer answer holds two surveys a user can pair: distinct
// point numbers, the same depth range and no depth read twice. Both tests that download from
// the simulator and pair in the processing window choose their answer this way, so a change
// to the generator moves them together.
#include "common/NumberText.h"
#include "processing/PairComputation.h"
#include "store/StoreTime.h"
#include "support/SimGenQt.h"

#include <QString>
#include <cstdint>
#include <map>
#include <vector>

namespace SimSurveyPair {

// One survey of a generated answer, as the download grid shows it.
struct GridSurvey {
    QString number, time;                                  // time as stored
    std::map<long long, std::pair<float, float>> readings; // depth key -> X, Y
    QString range;
};

inline std::vector<GridSurvey> surveysOf(std::uint64_t seed, int surveys) {
    const auto rows =
        SimGenQt::rowsOf(simgen::surveyAnswer(seed, surveys, simgen::Probe::Sliding, 2, 2026).rows);
    std::vector<GridSurvey> out;
    for (const QStringList& row : rows) {
        const auto time = StoreTime::canonical(row[3]);
        const auto depth = NumberText::parseNumber(row[5]);
        if (!time || !depth)
            return {};
        if (out.empty() || out.back().number != row[2] || out.back().time != *time)
            out.push_back({row[2], *time, {}, {}});
        auto& readings = out.back().readings;
        if (!readings
                 .emplace(PairComputation::depthKey(*depth),
                          std::pair{row[6].toFloat(), row[7].toFloat()})
                 .second)
            return {}; // two readings at one depth: not a survey to pair
        out.back().range = NumberText::shortest(readings.begin()->first / 1000.0) + "~" +
                           NumberText::shortest(readings.rbegin()->first / 1000.0);
    }
    return out;
}

// The first seed whose answer of `surveys` surveys (sliding probe) holds such a pair, the
// earlier survey first; seed 0 when none does.
struct Choice {
    std::uint64_t seed = 0;
    GridSurvey first, second;
};
inline Choice choose(int surveys) {
    for (std::uint64_t seed = 1; seed < 20000; ++seed) {
        const auto all = surveysOf(seed, surveys);
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = 0; j < all.size(); ++j) {
                const GridSurvey &a = all[i], &b = all[j];
                if (a.time < b.time && a.range == b.range && a.readings.size() >= 3 &&
                    a.number != b.number)
                    return {seed, a, b};
            }
    }
    return {};
}

} // namespace SimSurveyPair
