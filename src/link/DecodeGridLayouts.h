#pragma once
// Column layouts of the download grid, as data the main window applies.
#include <QList>
#include <QString>
#include <QStringList>

namespace Decode {

inline constexpr char16_t kSlidingProbe[] = u"滑动综合探头";
inline constexpr char16_t kEmbeddedRuler[] = u"埋入式水平尺";

// The table a grid of decoded rows is stored in.
enum class GridTable { Sensors, Surveys };

// Where the decoders put each value of a sensor reading, and where the save takes it.
namespace SensorColumn {
enum : int {
    Index,
    Number,
    Time,
    Model,
    KindName,
    Value1,
    Unit1,
    Value2,
    Unit2,
    Temperature,
    Count
};
}
// The same for a survey reading; Displacement only in the embedded ruler's layout.
namespace SurveyColumn {
enum : int { Index, HoleName, Number, Time, HoleDepth, Depth, X, Y, Displacement };
}

struct GridLayout {
    QList<int> widths;  // pixels, per column
    QStringList titles; // row 0, leading blanks included
    GridTable table = GridTable::Sensors;
    int columnCount() const { return int(titles.size()); }
};

// The layout the grid has at start-up, before any download.
const GridLayout& startupGridLayout();
// Sensor readings (download kinds 2, 3, 4): 10 columns.
const GridLayout& sensorGridLayout();
// Inclinometer surveys (kind 1): 9 columns for the embedded horizontal ruler (the
// probe text exactly "埋入式水平尺"), 8 for the sliding probe and any other text.
const GridLayout& surveyGridLayout(const QString& probe);
// The layout of a download kind; kinds other than 1..4 keep the start-up layout.
const GridLayout& gridLayoutFor(int downloadKind, const QString& probe);

// True when the probe text selects the 9-column survey with displacements.
bool isEmbeddedRuler(const QString& probe);

} // namespace Decode
