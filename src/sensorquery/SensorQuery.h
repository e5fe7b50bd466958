#pragma once
// The statements of the sensor query window and the lookup of sensor names, kept apart
// from the widgets so that they can be run and measured on their own.
//
// Readings live in table mc, one row per sensor number and time. A sensor may have a name,
// the value stored under its number in the settings section "传感器名称". The window shows
// names wherever they exist and works with numbers in its statements: each item of its
// check list keeps the number it was made from, since several numbers may share a name.
//
// Every value is a bound parameter. Period bounds are stored-form texts: a reading's time
// compares with them as text, which orders exactly as the times do.
#include "store/Statement.h"

#include "store/StoreTime.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class Database;
class SettingsFile;

namespace SensorQuery {

inline const QString kNamesSection = QStringLiteral("传感器名称");

// The section "传感器名称" as read once for one action: lookups by number fold the key
// as the settings file does (trimmed, ASCII case ignored).
class SensorNames {
public:
    SensorNames() = default;
    explicit SensorNames(const SettingsFile& settings);

    // The name stored under the number, empty when there is none.
    QString nameOf(const QString& number) const;
    // The name when there is one, else the number as it stands.
    QString displayOf(const QString& number) const;

private:
    QHash<QString, QString> byFoldedNumber_;
};

// The distinct sensor numbers of mc in ascending order. Walks the (sensorno, meatime) index
// one number at a time, so the cost follows the number of sensors, not of readings.
QStringList distinctNumbers(Database& db);

// The earliest and latest reading times (stored form) of the numbers, or of the whole table
// for an empty list; nullopt when there is no reading.
struct Span {
    QString minTime;
    QString maxTime;
};
std::optional<Span> span(Database& db, const QStringList& numbers);

// The units of the first reading of the first number that has one (of the whole table for
// an empty list); empty texts when there is none.
struct Units {
    QString unit1;
    QString unit2;
};
Units firstUnits(Database& db, const QStringList& numbers);

// A period chosen with the two date pickers: the exclusive bounds are the midnight of the
// day before the start date and the midnight after the end date, so the readings of the
// day before the start date count as well.
using Period = StoreTime::DayPeriod;

// One listed reading, with the row's identity so that a deletion removes exactly it.
struct Reading {
    qint64 rowId = 0;
    QString sensorno, meatime, sensortype, sensorname, data1, unit1, data2, unit2, temper;
};

// The readings of the numbers within the period, ordered by sensorname (NULL first, then
// as SQL orders texts), sensorno and meatime. An empty list of numbers gives no readings.
std::vector<Reading> listReadings(Database& db, const QStringList& numbers, const Period& period);

// Deletes readings by row identity, number and time, with one prepared statement
// for a whole selection of rows.
class ReadingDeleter {
public:
    explicit ReadingDeleter(Database& db);
    // False when the reading was already gone.
    bool remove(qint64 rowId, const QString& number, const QString& time);

private:
    Statement statement_;
};

// The quantity a curve shows.
enum class Quantity { Data1, Data2, Temperature };
// "data1", "data2", "temper".
QString columnOf(Quantity q);

// One sensor's plottable readings within the period in time order: only values that read
// as numbers and times that read as dates. Times in seconds on the naive time line of
// ChartTime (CurveChart.h).
struct Curve {
    std::vector<float> values;
    std::vector<qint64> times;
};
// The curve of each of the sensors, in their order.
std::vector<Curve> curveReadings(Database& db, const QStringList& numbers, Quantity q,
                                 const Period& period);

} // namespace SensorQuery
