#pragma once
// What the monitoring charts share: a value axis with round steps, the colours of the lines,
// and drawing the frame, ticks and warning-level lines of a plot rectangle.
#include "monitoring/WarningLevels.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <vector>

class QPainter;

namespace Monitoring {

// The colour of line i: distinct neighbours, cycling after a dozen.
QColor lineColour(int index);
inline const QColor kWarningColour(230, 170, 0);
inline const QColor kAlarmColour(220, 0, 0);

// A value range widened to round steps: lo and hi are multiples of step, about five steps.
struct Axis {
    double lo = -1, hi = 1, step = 0.5;
    // Covers every value given, and zero; an empty or flat set gives -1..1.
    static Axis covering(const std::vector<double>& values);
    // Covers every value given, zero only when it lies among them; a flat set gets a step
    // either side.
    static Axis spanning(const std::vector<double>& values);
    double fraction(double v) const { return (v - lo) / (hi - lo); }
    std::vector<double> ticks() const;
};

// The type the charts write in: the Chinese face the report embeds when it is there.
QFont chartFont(int pixelSize, bool bold = false);

// A level line across (or down) the plot, with its name, for every level that lies inside
// the axis; both signs for signed quantities.
struct LevelLine {
    double value;
    Mark level;
};
std::vector<LevelLine> levelLines(const LevelPair& levels, bool signedValues, const Axis& axis);
QString levelLabel(const LevelLine& line);

// "0.00" without a minus sign on zero.
QString tickText(double v, double step);

} // namespace Monitoring
