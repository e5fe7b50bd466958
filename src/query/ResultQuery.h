#pragma once
// The statements of the inclinometer result query, kept apart from the widgets so that they
// can be run and measured on their own.
//
// Table md holds one row per depth of a processed survey pair. The rows a view shows are read
// once into the window's working copy (TempView), which the grid owns from then on: a reversal
// changes it in place and "保存修改" writes it back. A survey is the set of rows with one
// number0 and one time0.
//
// Every value is a bound parameter. Times are stored-form texts ("yyyy-mm-dd hh:mm:ss"), so
// a period of whole days is "time0>=? and time0<?" from the first day's midnight to the
// midnight after the last day.
#include "query/ProfileChart.h"
#include "store/ResultCatalog.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

class Database;
class SettingsFile;

namespace ResultQuery {

inline const QString kZeroSection = QStringLiteral("设置参考零点值");
inline const QString kHoleNamesSection = QStringLiteral("测孔名称");

// The text a grid cell shows for a stored value: null is empty, a number its shortest
// form (7, -3.25; NumberText::shortest), a text as it is.
QString cellText(const QVariant& value);

// The borehole names, span and a day's survey times of md.
using ResultCatalog::holeNames;
using ResultCatalog::span;
using ResultCatalog::Span;
using ResultCatalog::surveyTimesOfDay;

// A period in stored form: from start (included) to before (excluded).
struct Period {
    QString start;
    QString before;
};
// The whole days from first to last: the end date includes its whole day.
Period periodOf(const QDate& first, const QDate& last);

// One row of the working copy the results grid shows: an md row as read, or a row of the
// relative view, with what the grid does not show.
struct TempRow {
    QStringList cells; // holename, number0, time0, number180, time180, holedepth, depth,
                       // subx, suby, addx, addy
    QVariant sumx, sumy;
};
// A results or relative view: its rows in grid order (holename, number0, time0, depth) and
// its surveys in time order with their colours and curves.
struct TempView {
    std::vector<TempRow> rows;
    ProfileData chart;
};

// The hole's md rows of the period, read once in grid order, with the chart's surveys. Only
// reads data.db: it works while another program holds the write lock.
TempView readResults(Database& db, const QString& hole, const Period& period);

// The hole's rows of the period made relative to the zero survey at zeroTime (any date-time
// text the store reads; a text it does not read throws DbError): per depth the survey's
// half-differences minus those of the zero survey at the same depth (a depth the zero survey
// lacks keeps its own), summed from the deepest depth upwards, one running sum per survey.
// The four relative values are kept to two decimals, as the grid shows them.
enum class RelativeOutcome { NoZeroSurvey, NoRows, Filled };
struct RelativeResult {
    RelativeOutcome outcome = RelativeOutcome::NoZeroSurvey;
    TempView view;
};
RelativeResult readRelative(Database& db, const QString& hole, const Period& period,
                            const QString& zeroTime);

// The chart's surveys of rows in grid order (what is left of a view after deletions).
ProfileData chartOf(const std::vector<TempRow>& rows);

// A cumulative cell after a reversal: 0 minus its value, as the database would compute it
// (an empty cell stays empty, a text that is no number becomes 0).
QString reversedCell(const QString& cell);
// A cell as the chart reads it: a value that does not read as a number counts as 0.
float chartValue(const QString& cell);

// The stored zero survey of a hole: the date and the time of day as written, or nullopt when
// the setting has fewer than two parts.
struct ZeroSetting {
    QString date;
    QString time;
};
std::optional<ZeroSetting> zeroSetting(const SettingsFile& settings, const QString& hole);
// The value stored for a picked date and time of day; an empty time means midnight.
QString zeroSettingValue(const QDate& date, const QString& timeOfDay);

// Writes a results grid back to md in one transaction: the hole's rows of the period are
// removed and the rows inserted; a failure leaves md as it was. Rows whose cells are all
// blank (emptied by a deletion) are skipped.
void saveAmendments(Database& db, const QString& hole, const Period& period,
                    const std::vector<TempRow>& rows);

// Deletes the md row that a results grid row shows (cells as TempRow::cells); false when md
// had none.
bool deleteResultRow(Database& db, const QStringList& cells);

// The point numbers of a hole text: the keys of section "测孔名称" whose value is exactly the
// text, in file order; the text itself when none is.
QStringList pointNumbersOf(const SettingsFile& settings, const QString& hole);

// mb readings of the point numbers (every point number for an empty list) within the period,
// ordered by sensorno, meatime and deep, as raw-view rows (without the index column):
// borehole name of the point number, sensorno, meatime, holelong, deep, Xmm, Ymm.
std::vector<QStringList> rawReadings(Database& db, const SettingsFile& settings,
                                     const QStringList& numbers, const Period& period);

// Deletes the mb reading a raw-view row shows (point number, time and depth texts); false
// when there was none.
bool deleteReading(Database& db, const QString& sensorno, const QString& meatime,
                   const QString& deep);

} // namespace ResultQuery
