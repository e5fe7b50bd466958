#pragma once
// One survey's relative cumulative displacements, the values the checksum-free parts of the
// correction work take in: per depth the X and Y displacement relative to the reference
// survey, summed from the deepest reading upwards. The monitoring views compute them; the
// estimate and the applied corrections only read them, so they stay free of the database.
#include <QString>
#include <vector>

enum class CorrectionAxis { X, Y };

// "X" or "Y", as the corrections table keeps an axis.
QString axisText(CorrectionAxis axis);
// The axis of a stored text ("x" reads as X); false for anything else.
bool axisFromText(const QString& text, CorrectionAxis* axis);

struct RelativeDepth {
    double depth = 0; // metres
    double x = 0;     // mm
    double y = 0;     // mm

    double value(CorrectionAxis axis) const { return axis == CorrectionAxis::X ? x : y; }
    double& value(CorrectionAxis axis) { return axis == CorrectionAxis::X ? x : y; }
};

// A depth range, metres, both ends included; top is the shallower end.
struct StableRange {
    double top = 0;
    double bottom = 0;

    bool contains(double depth) const { return top <= depth && depth <= bottom; }
    // The same range with its ends in order.
    StableRange ordered() const { return top <= bottom ? *this : StableRange{bottom, top}; }
};

struct RelativeProfile {
    QString number0;
    QString time0;        // stored form "yyyy-mm-dd hh:mm:ss"
    double holedepth = 0; // metres; 0 when unknown
    // In ascending depth, one entry per reading of the survey.
    std::vector<RelativeDepth> depths;
};
