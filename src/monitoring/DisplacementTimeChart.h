#pragma once
// Displacement against time at chosen depths: one line per depth in its own colour, on a
// real time axis (uneven gaps between surveys stay uneven), with a legend of the depths and
// the warning levels as lines. Drawn into an image; no widgets here.
#include "monitoring/BoreholeSeries.h"
#include "monitoring/ChartFrame.h"
#include "monitoring/SurveySummary.h"

#include <QDateTime>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

namespace Monitoring {

struct TimeLine {
    double depth = 0;
    QColor colour;
    // Surveys that have the depth, in time order; a survey without it has no point (the line
    // passes from the survey before to the one after).
    std::vector<std::pair<QDateTime, double>> points;
};

struct TimeChartData {
    QString hole;
    Quantity quantity = Quantity::Resultant;
    std::vector<TimeLine> lines;
    LevelPair levels; // of the cumulative displacement
    QDateTime first, last;
    Axis axis;
};

class DisplacementTimeChart {
public:
    static TimeChartData build(const Series& series, const std::vector<double>& depths,
                               Quantity quantity, const LevelPair& levels);
    // The default depths: the top depth and the depth of the largest resultant of the last
    // survey (one depth when they are the same).
    static std::vector<double> defaultDepths(const Series& series, const Summary& summary);

    static QRect plotRect(QSize size);
    // Ticks of the time axis: midnights every few days over a period of three days or more
    // (labelled with the date), else seven evenly spaced times (labelled with date and time).
    static std::vector<std::pair<QDateTime, bool>> timeTicks(const TimeChartData& data);
    static QImage draw(const TimeChartData& data, QSize size);
    // Time and value under the pointer, nullopt outside the plot.
    static std::optional<QString> readout(const TimeChartData& data, QSize size, QPoint pointer);
    static QString title(const TimeChartData& data);
    // Position of a point in the plot.
    static QPoint pointOf(const TimeChartData& data, QSize size, const QDateTime& t, double v);
};

} // namespace Monitoring
