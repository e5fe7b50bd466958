#pragma once
// What the store needs below Qt's SQL layer: the driver's SQLite handle, the store's own SQL
// functions and the text of a driver error.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

struct sqlite3;

namespace StoreSqlite {

// The SQLite handle under an open QSQLITE connection; nullptr for anything else.
sqlite3* handleOf(const QSqlDatabase& db);

// Registers isnumeric(x) and isdate(x) (see Values.h) on the connection. False with the
// reason in *error when that is impossible.
bool registerFunctions(const QSqlDatabase& db, QString* error);

// True while the connection is inside an explicit transaction. SQLite ends a transaction on
// its own after some failures (disk full, I/O error), so this is asked rather than tracked.
bool inTransaction(const QSqlDatabase& db);

// The database layer's own words for a failure: SQLite's message when there is one
// ("no such table: mx"), otherwise Qt's.
QString errorText(const QSqlError& error);

} // namespace StoreSqlite
