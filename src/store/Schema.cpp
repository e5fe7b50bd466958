#include "store/Schema.h"

#include <QStringList>
#include <iterator>

namespace StoreSchema {
namespace {

// Dates and times are TEXT in the form of StoreTime; quantities are REAL. The unique indexes
// are a reading's identity, the duplicate rule of the save, which the store itself enforces
// so that two copies saving at once cannot both store a reading. The indexes also serve the survey
// and period listings, and the lookups of the pair results by borehole and by each of their two
// surveys. Identifiers (sensor and point numbers, borehole names) compare without regard to ASCII
// case, as the settings file's keys do and as the original database's text comparisons did; the
// indexes inherit the collation.
const TableDef kTables[] = {
    {"mb",
     "create table mb (sensorno TEXT COLLATE NOCASE, meatime TEXT, holelong REAL, deep REAL, Xmm "
     "REAL, "
     "Ymm REAL, flag TEXT)",
     {"create unique index mb_sensorno_meatime_deep on mb (sensorno, meatime, deep)",
      "create index mb_meatime on mb (meatime)"}},
    {"mc",
     "create table mc (sensorno TEXT COLLATE NOCASE, meatime TEXT, sensortype TEXT, sensorname "
     "TEXT, "
     "data1 TEXT, unit1 TEXT, data2 TEXT, unit2 TEXT, temper TEXT)",
     {"create unique index mc_sensorno_meatime_data1 on mc (sensorno, meatime, data1)"}},
    {"md",
     "create table md (holename TEXT COLLATE NOCASE, number0 TEXT COLLATE NOCASE, time0 TEXT, "
     "number180 TEXT COLLATE NOCASE, time180 TEXT, "
     "holedepth REAL, depth REAL, subx REAL, suby REAL, addx REAL, addy REAL, sumx REAL, "
     "sumy REAL)",
     {"create index md_holename_time0 on md (holename, time0)",
      "create index md_number0_time0 on md (number0, time0)",
      "create index md_number180_time180 on md (number180, time180)"}},
    // The delivered file's working table for md rows: the same columns in the same order. The
    // result query keeps its working rows in the window and leaves this table alone.
    {"temp",
     "create table temp (holename TEXT COLLATE NOCASE, number0 TEXT COLLATE NOCASE, time0 TEXT, "
     "number180 TEXT COLLATE NOCASE, time180 TEXT, holedepth REAL, depth REAL, subx REAL, suby "
     "REAL, addx REAL, addy REAL, "
     "sumx REAL, sumy REAL)",
     {}},
    {"ma", "create table ma (ma01 TEXT COLLATE NOCASE, ma02 TEXT COLLATE NOCASE)", {}},
    // Corrections kept for surveys of md; rows are switched off, never deleted. The id is
    // given by the program (one more than the largest) so that no engine's own counter is
    // needed.
    {"corrections",
     "create table corrections (id INTEGER NOT NULL, holename TEXT COLLATE NOCASE, number0 TEXT "
     "COLLATE NOCASE, time0 TEXT, axis TEXT, kind TEXT, constant_mm REAL, stable_top REAL, "
     "stable_bottom REAL, made_at TEXT, made_by TEXT, note TEXT, in_force INTEGER, replaces "
     "INTEGER, off_at TEXT, off_by TEXT)",
     {"create unique index corrections_id on corrections (id)",
      "create index corrections_holename on corrections (holename, number0, time0)"}},
};

} // namespace

const TableDef* tables() {
    return kTables;
}

int tableCount() {
    return int(std::size(kTables));
}

namespace {

struct Identity {
    const char* table;
    QStringList key;
    QStringList others;
};

QStringList settle(const Identity& t) {
    const QString table = QLatin1String(t.table);
    QStringList same;
    for (const QString& k : t.key)
        same << QStringLiteral("f.%1=m.%1").arg(k);
    QStringList exact;
    for (const QString& k : t.key)
        exact << QStringLiteral("f.%1=m.%1 collate binary").arg(k);
    for (const QString& c : t.others)
        exact << QStringLiteral("f.%1 is m.%1").arg(c);
    QStringList out;
    for (const QString& k : t.key)
        out << QStringLiteral("update %1 set %2='' where %2 is null").arg(table, k);
    out << QStringLiteral("delete from store_repeats")
        << QStringLiteral("insert into store_repeats select m.rowid from %1 m where exists "
                          "(select 1 from %1 f where %2 and f.rowid<m.rowid)")
               .arg(table, same.join(QStringLiteral(" and ")))
        << QStringLiteral("delete from %1 where rowid in (select r.id from store_repeats r "
                          "join %1 m on m.rowid=r.id where exists (select 1 from %1 f where "
                          "%2 and f.rowid<m.rowid))")
               .arg(table, exact.join(QStringLiteral(" and ")))
        << QStringLiteral("create table if not exists %1_duplicates as select * from %1 where 0")
               .arg(table)
        << QStringLiteral("insert into %1_duplicates select * from %1 where rowid in (select id "
                          "from store_repeats)")
               .arg(table)
        << QStringLiteral("delete from %1 where rowid in (select id from store_repeats)")
               .arg(table);
    return out;
}

} // namespace

QStringList sqliteUpgrade(int from) {
    QStringList out{QStringLiteral("create table if not exists store_schema (version integer)")};
    if (from < 2) {
        out << QStringLiteral("create temp table if not exists store_repeats (id integer "
                              "primary key)");
        out << settle({"mb", {"sensorno", "meatime", "deep"}, {"holelong", "Xmm", "Ymm", "flag"}});
        out << settle({"mc",
                       {"sensorno", "meatime", "data1"},
                       {"sensortype", "sensorname", "unit1", "data2", "unit2", "temper"}});
        out << QStringLiteral("drop table store_repeats")
            << QStringLiteral("drop index if exists mb_sensorno_meatime_deep")
            << QStringLiteral(
                   "create unique index mb_sensorno_meatime_deep on mb (sensorno, meatime, deep)")
            << QStringLiteral("create unique index if not exists mc_sensorno_meatime_data1 on mc "
                              "(sensorno, meatime, data1)");
    }
    out << redundantIndexes();
    out << QStringLiteral("delete from store_schema")
        << QStringLiteral("insert into store_schema values (%1)").arg(kVersion);
    return out;
}

QStringList redundantIndexes() {
    return {QStringLiteral("drop index if exists mc_sensorno_meatime")};
}

} // namespace StoreSchema
