#pragma once
// The statements behind the survey list of the processing window, kept apart from the widgets
// so that they can be tested and measured on their own.
//
// A survey is one distinct (point number, time, hole depth) of table mb; its readings are the
// mb rows with that point number and time. Times are carried as the stored text everywhere, so
// a survey taken at 10:05:22 is found again by every later statement.
//
// Every value is a bound parameter. Period bounds are stored-form texts and compare with the
// stored times as text, which orders exactly as the times do.
#include "store/StoreTime.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class Database;

namespace SurveyList {

inline const QString kNormal = QStringLiteral("数据正常");
inline const QString kAbnormal = QStringLiteral("数据异常,请检查");
inline const QString kProcessedPrefix = QStringLiteral("已处理: ");
inline const QString kDeletedMark = QStringLiteral("已删除");
// Settings section: point number = borehole name remembered for it.
inline const QString kHoleNamesSection = QStringLiteral("测孔名称");

// Exclusive bounds of a listing: the midnight that begins the day before the start date and
// the midnight that ends the end date, so the surveys of the day before the start date count.
using Period = StoreTime::DayPeriod;

// Dates of the earliest and latest survey.
struct Span {
    QDate first;
    QDate last;
};
// Of the whole table; nullopt when mb is empty.
std::optional<Span> span(Database& db);
// Of the point numbers of a borehole; nullopt when the name groups no point number or its
// points have no survey.
std::optional<Span> spanOfBorehole(Database& db, const QString& borehole);

// The borehole names of ma, as stored, each once, in the order the table gives them.
QStringList boreholeNames(Database& db);

// One listed survey, with the texts its row shows.
struct Survey {
    QString number;     // sensorno
    QString time;       // meatime as stored
    QString holeDepth;  // holelong as text
    QString depthRange; // "   {min}m~{max}m" over the unmarked readings
    QString remark;     // kNormal, kAbnormal or kProcessedPrefix ...
    bool abnormal = false;
};

// The surveys of the period, oldest first; of the borehole's point numbers when `borehole`
// is not blank (a name that groups no point number lists nothing). A survey is abnormal when
// two readings that are not marked deleted share a depth (to 0.001 m).
std::vector<Survey> list(Database& db, const QString& borehole, const Period& period);

// How a stored number reads in the list: its shortest decimal text; a text stays as it is,
// null is empty.
QString numberText(const QVariant& value);

} // namespace SurveyList
