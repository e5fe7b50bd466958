#pragma once
// The stored readings of one survey, for review: all of them, marked or not, in depth order,
// and the write-back of their deletion marks.
//
// The write-back keeps every stored value exactly as it is (the values are bound as read, not
// as the texts of a grid) and runs in one transaction, so a failure leaves the survey as it
// was. Afterwards each reading carries "已删除" or the empty text in flag.
#include <QString>
#include <QVariant>
#include <vector>

class Database;

namespace RawReadings {

struct Reading {
    qint64 rowId = 0;
    QVariant sensorno, meatime, holelong, deep, xmm, ymm;
    bool marked = false; // flag "已删除"
};

// Every reading with the survey's point number and time, ascending depth.
std::vector<Reading> load(Database& db, const QString& number, const QString& time);

// Stores the marks of the readings `load` gave.
void writeBack(Database& db, const std::vector<Reading>& readings);

} // namespace RawReadings
