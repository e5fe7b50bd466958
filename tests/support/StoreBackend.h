#pragma once
// The store the tests run against. With STORE_TEST_BACKEND=postgresql (and libpq's PGHOST,
// PGPORT, PGUSER naming a throw-away server, see scripts/pg-cluster) every program folder of
// the test process gets a fresh database of its own on that server, so the same tests check
// both stores; otherwise each folder keeps its data.db.
#include <QString>

namespace TestSupport {
// True when the tests of this process run against a server.
bool onServer();
// A fresh, empty server database for a folder (created when first asked); empty when the
// tests run on SQLite.
QString serverDatabaseOf(const QString& programFolder);
} // namespace TestSupport

class Database;

namespace TestSupport {
// Makes the database refuse a change with message: a trigger named name on table for
// event ("insert" or "update"), firing when condition (in terms of "new") holds. Stands
// for a full disk or a refused write; written for whichever store the test runs on.
void failWhen(Database& db, const QString& name, const QString& event, const QString& table,
              const QString& condition, const QString& message);
} // namespace TestSupport
