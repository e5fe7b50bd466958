#pragma once
// The summary of a borehole series, one row per survey: the largest X, Y and resultant
// displacement with their depths, the direction of that resultant, the change of each since
// the previous survey and its rate over the real elapsed time; which values are at or past
// the warning levels; and the status line that says so.
#include "monitoring/BoreholeSeries.h"
#include "monitoring/WarningLevels.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace Monitoring {

// The quantities of a summary row that levels apply to.
enum class Quantity { X, Y, Resultant };
inline constexpr Quantity kQuantities[] = {Quantity::X, Quantity::Y, Quantity::Resultant};
QString quantityName(Quantity q); // "X", "Y", "合位移"

// √(x² + y²), to hundredths.
double resultantOf(double x, double y);
// Degrees from +X toward +Y, 0 up to (not including) 360; nullopt at the origin, which has
// no direction.
std::optional<double> directionOf(double x, double y);

struct Extreme {
    bool valid = false; // false for a survey without depths
    double value = 0;   // signed for X and Y
    double depth = 0;
};

struct SummaryRow {
    int survey = 0;                  // index in Series::surveys
    double days = 0;                 // since the reference survey, fractional
    Extreme extreme[3];              // by Quantity
    std::optional<double> direction; // of the largest resultant
    std::optional<double> change[3]; // since the previous survey, none for the first
    std::optional<double> rate[3];   // mm/d; none for the first and for no elapsed time
    Mark displacementMark[3] = {Mark::None, Mark::None, Mark::None};
    Mark rateMark[3] = {Mark::None, Mark::None, Mark::None};

    const Extreme& of(Quantity q) const { return extreme[int(q)]; }
};

// One value at or past a level.
struct Exceedance {
    int survey = 0;
    Quantity quantity = Quantity::Resultant;
    bool rate = false; // the rate level, else the displacement level
    Mark level = Mark::Warning;
    double value = 0;
    double depth = 0;
};

struct Summary {
    std::vector<SummaryRow> rows;
    std::vector<Exceedance> exceedances; // in survey order
};

// The value of quantity q at position i of a survey (resultant from X and Y).
double valueAt(const Survey& s, Quantity q, size_t i);

Summary summarize(const Series& series, const WarningLevels& levels);

// The window's status line: surveys and reference, the levels passed (how many surveys, at
// which depths), the depths surveys lack.
QString statusText(const Series& series, const Summary& summary, const WarningLevels& levels);

// One line per survey with values past a level, for the report.
QStringList exceedanceLines(const Series& series, const Summary& summary);

// Texts of the summary grid: titles, then one row per survey.
QStringList summaryTitles();
QStringList summaryCells(const Series& series, const SummaryRow& row);
// The summary's remark of a survey: "已修正" when corrections were taken off its values,
// and what its checksum says.
QString remarkOf(const Survey& s);
// Grid column of each quantity's value and rate cell (for marks).
int displacementColumn(Quantity q);
int rateColumn(Quantity q);

// A depth as the windows write it ("4.5"), a displacement ("0.00"), a time to the minute
// (seconds only when not zero).
QString depthText(double depth);
QString mmText(double value);
QString timeText(const QString& time0);

} // namespace Monitoring
