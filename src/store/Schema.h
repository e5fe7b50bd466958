#pragma once
// The tables of the measurement database with their indexes, in SQLite's words; the
// server gets the same definitions through StorePostgres::dialect.
#include <QString>
#include <QStringList>

namespace StoreSchema {

struct TableDef {
    const char* name;
    const char* create;
    const char* indexes[3]; // unused entries are null
};

// mb, mc, md, temp, ma and corrections.
const TableDef* tables();
int tableCount();

// Version of the tables and indexes; kept in the table store_schema of either store.
// 2: the unique identity indexes of mb and mc; 3: the corrections table.
inline constexpr int kVersion = 3;

// Statements that bring an SQLite file of an earlier version up to kVersion, run in one
// write transaction. Rows of mb and mc that were stored twice (an older save could, and
// empty fields were sometimes NULL and sometimes '') are settled before the unique indexes
// go on: NULL in an identity column becomes '', a row that repeats an earlier row in every
// column goes, and a row that shares only the identity with an earlier one moves to
// mb_duplicates or mc_duplicates, so no distinct reading is lost and the earlier row, the
// one every query already found first, stays the reading.
QStringList sqliteUpgrade();

} // namespace StoreSchema
