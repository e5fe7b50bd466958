#pragma once
// The five tables of the measurement database with their indexes, in SQLite's words; the
// server gets the same definitions through StorePostgres::dialect.
#include <QString>

namespace StoreSchema {

struct TableDef {
    const char* name;
    const char* create;
    const char* indexes[3]; // unused entries are null
};

// mb, mc, md, temp and ma.
const TableDef* tables();
int tableCount();

} // namespace StoreSchema
