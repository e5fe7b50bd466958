#pragma once
// Profiles against depth for chosen surveys, X in a left panel and Y in a right one, depth
// growing downwards, one colour per survey with a legend of survey times: either the
// cumulative displacement relative to the reference (with the warning levels as lines) or
// the change of each depth interval relative to the reference, where a shear zone stands out
// as a spike. Drawn into an image; no widgets here.
#include "monitoring/BoreholeSeries.h"
#include "monitoring/ChartFrame.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <vector>

namespace Monitoring {

class DepthProfileChart {
public:
    // Checksum: the X and Y values of the surveys are checksums, which lie far from zero.
    enum class Kind { Cumulative, Incremental, Checksum };

    struct Data {
        QString hole;
        Kind kind = Kind::Cumulative;
        std::vector<const Survey*> surveys;
        std::vector<QColor> colours;
        LevelPair levels; // drawn on the cumulative profile
        Axis axis;        // shared by both panels
        double depthScale = 1;
        QString caption; // after the hole in the title, instead of the kind's
    };

    static Data build(const Series& series, const std::vector<int>& surveys, Kind kind,
                      const LevelPair& levels);
    // The default surveys: every one up to eight, else eight spread evenly from the first to
    // the last.
    static std::vector<int> defaultSurveys(const Series& series);

    // Plot rectangle of panel 0 (X) or 1 (Y); the legend below takes a row for every few
    // surveys.
    static QRect panel(QSize size, int index, int surveys);
    static int legendColumns(QSize size);
    static QImage draw(const Data& data, QSize size);
    static QString title(const Data& data);
};

} // namespace Monitoring
