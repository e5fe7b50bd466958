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
// 2: the unique identity indexes of mb and mc; 3: the corrections table; 4: without mc's
// index on (sensorno, meatime), whose every use the identity index serves as well, while
// each saved reading paid for keeping both.
inline constexpr int kVersion = 4;

// Statements that bring an SQLite file of version `from` up to kVersion, run in one write
// transaction. Rows of mb and mc that were stored twice (an older save could, and empty
// fields were sometimes NULL and sometimes '') are settled before the unique indexes go on:
// NULL in an identity column becomes '', a row that repeats an earlier row in every column
// goes, and a row that shares only the identity with an earlier one moves to mb_duplicates
// or mc_duplicates, so no distinct reading is lost and the earlier row, the one every query
// already found first, stays the reading.
QStringList sqliteUpgrade(int from);

// Indexes that earlier versions made and this one no longer keeps, dropped on upgrade by
// either store.
QStringList redundantIndexes();

} // namespace StoreSchema
