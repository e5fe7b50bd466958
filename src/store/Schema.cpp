#include "store/Schema.h"

#include <iterator>

namespace StoreSchema {
namespace {

// Dates and times are TEXT in the form of StoreTime; quantities are REAL. The indexes serve
// the duplicate tests of the save, the survey and period listings, and the lookups of the
// pair results by borehole and by each of their two surveys.
// Identifiers (sensor and point numbers, borehole names) compare without regard to
// ASCII case, as the settings file's keys do and as the original database's text
// comparisons did; the indexes inherit the collation.
const TableDef kTables[] = {
    {"mb",
     "create table mb (sensorno TEXT COLLATE NOCASE, meatime TEXT, holelong REAL, deep REAL, Xmm "
     "REAL, "
     "Ymm REAL, flag TEXT)",
     {"create index mb_sensorno_meatime_deep on mb (sensorno, meatime, deep)",
      "create index mb_meatime on mb (meatime)"}},
    {"mc",
     "create table mc (sensorno TEXT COLLATE NOCASE, meatime TEXT, sensortype TEXT, sensorname "
     "TEXT, "
     "data1 TEXT, unit1 TEXT, data2 TEXT, unit2 TEXT, temper TEXT)",
     {"create index mc_sensorno_meatime on mc (sensorno, meatime)"}},
    {"md",
     "create table md (holename TEXT COLLATE NOCASE, number0 TEXT COLLATE NOCASE, time0 TEXT, "
     "number180 TEXT COLLATE NOCASE, time180 TEXT, "
     "holedepth REAL, depth REAL, subx REAL, suby REAL, addx REAL, addy REAL, sumx REAL, "
     "sumy REAL)",
     {"create index md_holename_time0 on md (holename, time0)",
      "create index md_number0_time0 on md (number0, time0)",
      "create index md_number180_time180 on md (number180, time180)"}},
    // The working copy of md rows: the same columns in the same order, because it is filled
    // with "insert into temp select * from md".
    {"temp",
     "create table temp (holename TEXT COLLATE NOCASE, number0 TEXT COLLATE NOCASE, time0 TEXT, "
     "number180 TEXT COLLATE NOCASE, time180 TEXT, holedepth REAL, depth REAL, subx REAL, suby "
     "REAL, addx REAL, addy REAL, "
     "sumx REAL, sumy REAL)",
     {}},
    {"ma", "create table ma (ma01 TEXT COLLATE NOCASE, ma02 TEXT COLLATE NOCASE)", {}},
};

} // namespace

const TableDef* tables() {
    return kTables;
}

int tableCount() {
    return int(std::size(kTables));
}

} // namespace StoreSchema
