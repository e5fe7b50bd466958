#pragma once
// A benchmark's database, built once, on the store this run measures.
//
// With BENCH_STORE=postgresql the fixtures live on the PostgreSQL server that libpq's PGHOST,
// PGPORT and PGUSER name (scripts/bench starts a durable throw-away one with scripts/pg-cluster):
// each fixture is a database of its own, built once per server, and its program folder holds a
// settings file that chooses it, so windows reach it exactly as a user's copy would. Otherwise
// each fixture is a data.db kept under the temporary folder, so later runs start at once.
//
// Either way a fixture is built under another name and renamed into place when whole, so a run
// stopped half-way never leaves a half-built table behind.
#include "store/Database.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace BenchFixture {

// True when this run measures the server.
bool onServer();
// "SQLite" or "PostgreSQL", for the output.
QString storeName();

// The program folder of the fixture `build` fills inside one transaction; `name`, `version`
// and `size` key the cache. A server's tables are analysed after building, as its own
// maintenance would have done long before anyone queries years of readings.
QString cachedFolder(const QString& name, int version, int size,
                     const std::function<void(Database&)>& build);

// The program folder of a data.db fixture, whichever store this run measures: for the
// benchmarks whose source is a user's file.
QString fileFolder(const QString& name, int version, int size,
                   const std::function<void(Database&)>& build);

// The CPU seconds the server's process for this connection has used so far (the server runs
// on this machine: it is reached over its local socket). 0 on SQLite, whose work is this
// program's own CPU time.
double serverCpuSeconds(const Database& db);

// A fresh copy of a fixture to write into: a copy of the file, or on the server a new
// database made from the fixture's (dropped again with the copy). Nothing may be connected to
// the fixture itself while the copy is made, so a benchmark that both reads a fixture and
// writes copies of it keeps two fixtures.
class WorkCopy {
public:
    explicit WorkCopy(const QString& fixtureFolder);
    ~WorkCopy();
    WorkCopy(const WorkCopy&) = delete;
    WorkCopy& operator=(const WorkCopy&) = delete;

    // The copy's program folder.
    QString folder() const;

    Database db;

private:
    QTemporaryDir dir_;
    QString serverDatabase_;
};

// An empty store of the kind this run measures, for a benchmark that fills one: a new folder,
// or on the server a new database that the folder's settings choose (dropped again with it).
class EmptyStore {
public:
    EmptyStore();
    ~EmptyStore();
    EmptyStore(const EmptyStore&) = delete;
    EmptyStore& operator=(const EmptyStore&) = delete;

    QString folder() const;

private:
    QTemporaryDir dir_;
    QString serverDatabase_;
};

} // namespace BenchFixture
