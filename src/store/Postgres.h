#pragma once
// What the store needs to use a PostgreSQL server in place of the SQLite file: the tables,
// indexes and functions created when a server database lacks them, the few words of a
// table definition that differ, the connection's transaction state, and a user's words
// for why a connection failed.
#include <QByteArrayView>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

struct pg_conn;
struct pg_result;

namespace StorePostgres {

// libpq's connection under an open QPSQL connection; nullptr for anything else.
pg_conn* connectionOf(const QSqlDatabase& db);

// Creates the tables, indexes and the functions isnumeric(x) and isdate(x) (see Values.h)
// when the database lacks them. Several copies of the program may connect at once: the
// first one creates everything in one transaction under an advisory lock, the others wait
// for it and then find the schema complete. False with the server's text in *error.
bool ensureSchema(const QSqlDatabase& db, QString* error);

// The statement as the server wants it. Only table definitions differ: SQLite's "TEXT
// COLLATE NOCASE" (identifiers compared ignoring ASCII case) becomes citext under the "C"
// collation, which folds ASCII letters only and orders by code point exactly like NOCASE;
// other TEXT gets the "C" collation so that ordering never depends on the server's locale;
// REAL, single precision on a server, becomes double precision; and every table gets the
// "rowid" column that SQLite gives each table implicitly. Other statements are unchanged.
QString dialect(const QString& sql);

enum class TxState { None, Active, Failed };
// Failed: a statement of the open transaction failed, so the server discards the
// transaction whatever comes next.
TxState transactionState(const QSqlDatabase& db);

// True when the connection to the server is gone (server stopped, network lost).
bool connectionLost(const QSqlDatabase& db);

// Why a connection attempt failed, from libpq's message.
enum class ConnectFailure {
    HostUnreachable,
    WrongPassword,
    NoPassword,
    NoDatabase,
    NoRole,
    NoRights,
    Other
};
ConnectFailure classify(const QString& message);
// The failure in the user's words (Chinese), naming the server.
QString describe(ConnectFailure failure, const QString& serverText);
// describe(classify(message), serverText).
QString describeFailure(const QString& message, const QString& serverText);

// Sends rows to a table through COPY: `rows` in COPY's text format (tab between values, a
// line per row, \N for null), for the columns named. Far quicker than inserts for many rows.
// False with the server's text in *error.
bool copyIn(const QSqlDatabase& db, const QString& table, const QStringList& columns,
            const QByteArray& rows, QString* error);
// A value in COPY's text format, added to `out`: null, or a text in UTF-8 (numbers are
// written as their plain text).
void appendCopyNull(QByteArray& out);
void appendCopyText(QByteArray& out, QByteArrayView utf8);

// SQLSTATE of a failed statement ("42501"), empty when none.
QString sqlState(const QSqlError& error);
// True for "permission denied" and for a read-only transaction or role.
bool isPermissionDenied(const QSqlError& error);
// How a statement the server refused is reported: the server's words, and for a role that
// may only read, "没有写入数据库的权限：" before them so that the user is told so.
QString failureText(const QSqlError& error);
// The failure of a statement run through libpq itself (`result` may be null), as Qt's driver
// would have given it.
QSqlError errorOf(pg_conn* connection, const pg_result* result);

} // namespace StorePostgres
