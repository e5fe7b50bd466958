/*
 * Lets the store run on a PostgreSQL server through Qt's QPSQL driver, reaching libpq underneath
 * through connectionOf for transaction state, connection status and COPY. ensureSchema checks the
 * stored schema version. When it is older, ensureSchema takes a transaction-scoped advisory lock,
 * checks again and runs createSchema. createSchema installs citext, the isnumeric and isdate
 * functions and each missing table, passed through dialect. classify and describe turn a
 * connection failure message into a sentence for the user, and the COPY helpers build and send row
 * text in COPY's text format.
 */
#include "store/Postgres.h"

#include "store/Schema.h"
#include "store/Sqlite.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>
#include <cstring>
#include <libpq-fe.h>

namespace {

// Any constant of our own; copies of the program serialise their schema creation on it.
constexpr qint64 kSchemaLock = 0x1e57'5c4e'0001;
// The version written to store_schema; a server holding this version or a later one is left
// untouched.
constexpr int kSchemaVersion = StoreSchema::kVersion;

// The same grammar as NumberText::parseNumber: blanks, [sign] digits [. digits] (at least
// one digit) [e|E [sign] digits], blanks; and the value must be finite and, unless zero,
// not vanish when read as a double. The exponent is looked at first because numeric
// refuses exponents beyond 1000.
const char* const kIsNumeric = R"(
create or replace function isnumeric(v text) returns boolean
language plpgsql immutable parallel safe as $f$
declare
  t text;
  e text;
  n numeric;
begin
  if v is null then return false; end if;
  t := btrim(v, E' \t\r\n\f' || chr(11));
  if t !~ '^[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]+)?$' then return false; end if;
  e := coalesce(substring(t from '[eE][+-]?0*([0-9]+)$'), '0');
  if length(e) > 4 then
    return regexp_replace(t, '[eE].*$', '') !~ '[1-9]';
  end if;
  n := abs(t::numeric);
  return n = 0 or (n <= 1.7976931348623157e308 and n >= 2.4703282292062328e-324);
end
$f$)";

// The overload for double precision values: every finite value counts, and NaN and both infinities
// do not.
const char* const kIsNumericReal = R"(
create or replace function isnumeric(v double precision) returns boolean
language sql immutable parallel safe as
$f$ select v is not null and v <> 'NaN' and v not in ('Infinity', '-Infinity') $f$)";

// The same grammar as StoreTime::canonical: blanks, yyyy-m-d or yyyy/m/d, then optionally
// blanks or a "T" and h:m[:s], blanks; the date must exist and the hour run 0 to 23.
const char* const kIsDate = R"(
create or replace function isdate(v text) returns boolean
language plpgsql immutable parallel safe as $f$
declare
  m text[];
  y int;
  mo int;
  d int;
  last int;
begin
  if v is null then return false; end if;
  m := regexp_match(v, '^[ \t\r\n]*([0-9]{4})([-/])([0-9]{1,2})([-/])([0-9]{1,2})'
                       '(?:(?:[ \t\r\n]+|T)([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2}))?)?[ \t\r\n]*$');
  if m is null or m[2] <> m[4] then return false; end if;
  y := m[1]::int;
  mo := m[3]::int;
  d := m[5]::int;
  if y < 1 or mo < 1 or mo > 12 or d < 1 then return false; end if;
  last := case when mo in (4, 6, 9, 11) then 30
               when mo <> 2 then 31
               when (y % 4 = 0 and y % 100 <> 0) or y % 400 = 0 then 29
               else 28 end;
  if d > last then return false; end if;
  return coalesce(m[6]::int, 0) <= 23 and coalesce(m[7]::int, 0) <= 59
     and coalesce(m[8]::int, 0) <= 59;
end
$f$)";

// Runs one statement on its own query. On failure the driver's text goes to *error and out is left
// as it was; on success out takes the query, so its rows can be read.
bool exec(const QSqlDatabase& db, const QString& sql, QString* error, QSqlQuery* out = nullptr) {
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        *error = StoreSqlite::errorText(q.lastError());
        return false;
    }
    if (out)
        *out = std::move(q);
    return true;
}

// Returns 0 both when store_schema is absent and when a statement fails; *ok tells the two apart.
// to_regclass yields null rather than an error for a missing table, so the presence check itself
// does not fail.
int presentVersion(const QSqlDatabase& db, QString* error, bool* ok) {
    QSqlQuery q;
    *ok = exec(db, QStringLiteral("select to_regclass('store_schema') is not null"), error, &q) &&
          q.next();
    if (!*ok || !q.value(0).toBool())
        return 0;
    *ok =
        exec(db, QStringLiteral("select coalesce(max(version),0) from store_schema"), error, &q) &&
        q.next();
    return *ok ? q.value(0).toInt() : 0;
}

// Each step stops at the first failing statement with its text in *error. ensureSchema runs this
// inside the locked transaction, so a failure is rolled back as a whole.
bool createSchema(const QSqlDatabase& db, QString* error) {
    // citext must exist before the tables, since dialect turns NOCASE text into citext. The
    // functions use create or replace, so they are rewritten on each run.
    if (!exec(db, QStringLiteral("create extension if not exists citext"), error) ||
        !exec(db, QStringLiteral("create table if not exists store_schema (version integer)"),
              error) ||
        !exec(db, QLatin1String(kIsNumeric), error) ||
        !exec(db, QLatin1String(kIsNumericReal), error) || !exec(db, QLatin1String(kIsDate), error))
        return false;
    for (int i = 0; i < StoreSchema::tableCount(); ++i) {
        const StoreSchema::TableDef& t = StoreSchema::tables()[i];
        QSqlQuery present;
        if (!exec(db, QStringLiteral("select to_regclass('public.%1') is not null").arg(t.name),
                  error, &present) ||
            !present.next())
            return false;
        // An existing table is kept as it is, and its indexes are only made together with a new
        // table; a changed definition in StoreSchema does not alter a table already present.
        if (present.value(0).toBool())
            continue;
        if (!exec(db, StorePostgres::dialect(QLatin1String(t.create)), error))
            return false;
        // Null entries in a table's index list are skipped.
        for (const char* index : t.indexes)
            if (index && !exec(db, QLatin1String(index), error))
                return false;
    }
    // These statements run on every schema creation, whether or not the tables already existed.
    for (const QString& sql : StoreSchema::redundantIndexes())
        if (!exec(db, sql, error))
            return false;
    // The version table keeps a single row: the old rows are deleted before the new version is
    // inserted.
    return exec(db, QStringLiteral("delete from store_schema"), error) &&
           exec(db, QStringLiteral("insert into store_schema values (%1)").arg(kSchemaVersion),
                error);
}

} // namespace

namespace StorePostgres {

PGconn* connectionOf(const QSqlDatabase& db) {
    // A connection that is invalid, or whose driver handle is not a libpq connection, gives
    // nullptr, which each caller below treats as having no server connection.
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() ||
        (std::strcmp(v.typeName(), "PGconn*") != 0 && std::strcmp(v.typeName(), "pg_conn*") != 0))
        return nullptr;
    // The variant stores the PGconn pointer itself, so its data is read as a pointer to that
    // pointer.
    return *static_cast<PGconn* const*>(v.constData());
}

bool ensureSchema(const QSqlDatabase& db, QString* error) {
    bool ok = false;
    // Fast path without a transaction: a current schema needs no lock. A failed check gives 0 with
    // ok false and the error already in *error.
    if (presentVersion(db, error, &ok) >= kSchemaVersion)
        return true;
    if (!ok)
        return false;
    // Checked again under the lock: another copy may have created it meanwhile.
    if (!exec(db, QStringLiteral("begin"), error))
        return false;
    // pg_advisory_xact_lock waits for any other holder and is released at commit or rollback. A
    // second copy therefore blocks here until the first has committed, then sees the new version
    // and creates nothing.
    const bool done =
        exec(db, QStringLiteral("select pg_advisory_xact_lock(%1)").arg(kSchemaLock), error) &&
        (presentVersion(db, error, &ok) >= kSchemaVersion || (ok && createSchema(db, error))) &&
        exec(db, QStringLiteral("commit"), error);
    if (!done) {
        // The rollback's own error is dropped, so *error keeps the first failure.
        QString ignored;
        exec(db, QStringLiteral("rollback"), &ignored);
    }
    return done;
}

QString dialect(const QString& sql) {
    static const QRegularExpression isTable(QStringLiteral("^\\s*create\\s+(temp\\s+)?table\\s"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Only create table and create temp table statements are rewritten.
    if (!isTable.match(sql).hasMatch())
        return sql;
    static const QRegularExpression nocase(QStringLiteral("\\bTEXT\\s+COLLATE\\s+NOCASE\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression text(QStringLiteral("\\bTEXT\\b(?!\\s+COLLATE)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression real(QStringLiteral("\\bREAL\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString out = sql;
    // Example: "create table t (a TEXT, b TEXT COLLATE NOCASE, c REAL)" becomes "create table t (a
    // text COLLATE "C", b citext COLLATE "C", c double precision, rowid bigint generated by
    // default as identity primary key)". The first pattern skips any TEXT followed by COLLATE,
    // which leaves NOCASE columns to the second.
    out.replace(text, QStringLiteral("text COLLATE \"C\""));
    out.replace(nocase, QStringLiteral("citext COLLATE \"C\""));
    out.replace(real, QStringLiteral("double precision"));
    // The rowid column goes before the last closing parenthesis, so the definition must end with
    // its column list. Without a ')' past the first character, nothing is added.
    const qsizetype close = out.lastIndexOf(u')');
    if (close > 0)
        out.insert(close, QStringLiteral(", rowid bigint generated by default as identity "
                                         "primary key"));
    return out;
}

TxState transactionState(const QSqlDatabase& db) {
    PGconn* c = connectionOf(db);
    if (!c)
        return TxState::None;
    // A command in progress counts as Active, as does an idle open transaction; the idle and
    // unknown states give None.
    switch (PQtransactionStatus(c)) {
    case PQTRANS_ACTIVE:
    case PQTRANS_INTRANS:
        return TxState::Active;
    case PQTRANS_INERROR:
        return TxState::Failed;
    default:
        return TxState::None;
    }
}

bool connectionLost(const QSqlDatabase& db) {
    PGconn* c = connectionOf(db);
    return !c || PQstatus(c) == CONNECTION_BAD;
}

ConnectFailure classify(const QString& message) {
    const auto has = [&](const char* words) {
        return message.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    // The tests run in order and the first match wins, all ignoring case. A message holding both
    // "password authentication failed" and "connection to server" is WrongPassword, and the
    // "database" and "role" tests each also need "does not exist".
    if (has("password authentication failed"))
        return ConnectFailure::WrongPassword;
    if (has("no password supplied") || has("fe_sendauth"))
        return ConnectFailure::NoPassword;
    if (has("database \"") && has("does not exist"))
        return ConnectFailure::NoDatabase;
    if (has("role \"") && has("does not exist"))
        return ConnectFailure::NoRole;
    // Without rights on the schema the tables cannot be seen, so the first connection
    // finds none and is refused creating them.
    if (has("permission denied") || has("no pg_hba.conf entry") || has("must be owner") ||
        has("no schema has been selected"))
        return ConnectFailure::NoRights;
    if (has("could not connect") || has("Connection refused") || has("could not translate") ||
        has("timeout expired") || has("No route to host") || has("No such file or directory") ||
        has("Network is unreachable") || has("server closed the connection") ||
        has("Name or service not known") || has("connection to server"))
        return ConnectFailure::HostUnreachable;
    return ConnectFailure::Other;
}

QString describe(ConnectFailure failure, const QString& serverText) {
    switch (failure) {
    case ConnectFailure::HostUnreachable:
        return QStringLiteral(
                   "连接不到%1：主机或端口不可达，请检查服务器是否开启、主机名和端口是否正确。")
            .arg(serverText);
    case ConnectFailure::WrongPassword:
        return QStringLiteral("%1拒绝了登录：用户名或密码不对。").arg(serverText);
    case ConnectFailure::NoPassword:
        return QStringLiteral("%1要求密码，但没有找到密码：请在密码文件（.pgpass）、服务文件或 "
                              "PGPASSWORD 中提供。")
            .arg(serverText);
    case ConnectFailure::NoDatabase:
        return QStringLiteral("%1：服务器上没有这个数据库。").arg(serverText);
    case ConnectFailure::NoRole:
        return QStringLiteral("%1：服务器上没有这个用户。").arg(serverText);
    case ConnectFailure::NoRights:
        return QStringLiteral("%1：这个用户没有连接或建表的权限。").arg(serverText);
    case ConnectFailure::Other:
        break;
    }
    // Other, and any message no test matched, gets the general sentence.
    return QStringLiteral("连接%1没有成功。").arg(serverText);
}

QString describeFailure(const QString& message, const QString& serverText) {
    return describe(classify(message), serverText);
}

bool copyIn(const QSqlDatabase& db, const QString& table, const QStringList& columns,
            const QByteArray& rows, QString* error) {
    PGconn* c = connectionOf(db);
    // A missing or broken connection fails before COPY is started.
    if (!c || PQstatus(c) == CONNECTION_BAD) {
        *error = QStringLiteral("no connection to the server");
        return false;
    }
    // Table and column names go into the statement as written, so they must be valid as they
    // stand.
    const QByteArray sql =
        QStringLiteral("copy %1(%2) from stdin").arg(table, columns.join(u',')).toUtf8();
    // PQexec returns the COPY_IN status when the server is ready for data; any other status
    // carries the server's refusal.
    PGresult* r = PQexec(c, sql.constData());
    const bool started = PQresultStatus(r) == PGRES_COPY_IN;
    if (!started)
        *error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    // All rows are sent in one PQputCopyData call and then ended; a return other than 1 is a
    // failure whose text comes from the connection.
    if (started && (PQputCopyData(c, rows.constData(), int(rows.size())) != 1 ||
                    PQputCopyEnd(c, nullptr) != 1))
        *error = QString::fromUtf8(PQerrorMessage(c)).trimmed();
    // Success needs *error still empty at this point, so callers pass it empty.
    bool ok = started && error->isEmpty();
    // Every result is read, so the connection is ready for the next statement.
    while ((r = PQgetResult(c))) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && PQresultStatus(r) != PGRES_COPY_IN) {
            // The first failure's text is kept: a later failing result writes its message only
            // when none was recorded.
            if (ok || error->isEmpty())
                *error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            ok = false;
        }
        PQclear(r);
        // A broken connection ends the loop.
        if (PQstatus(c) == CONNECTION_BAD)
            break;
    }
    // A failure with no message yet takes the connection's last error text.
    if (!ok && error->isEmpty())
        *error = QString::fromUtf8(PQerrorMessage(c)).trimmed();
    return ok;
}

void appendCopyNull(QByteArray& out) {
    out += "\\N";
}

void appendCopyText(QByteArray& out, QByteArrayView utf8) {
    const char* run = utf8.data();
    const char* const end = run + utf8.size();
    // Runs of ordinary bytes are copied with one append each, and only backslash, newline,
    // carriage return and tab are escaped. For example, the bytes a, tab, b become a, backslash,
    // t, b. UTF-8 multi-byte sequences never contain these ASCII bytes, so they pass unchanged.
    for (const char* p = run; p != end; ++p) {
        char escaped;
        switch (*p) {
        case '\\':
            escaped = '\\';
            break;
        case '\n':
            escaped = 'n';
            break;
        case '\r':
            escaped = 'r';
            break;
        case '\t':
            escaped = 't';
            break;
        default:
            continue;
        }
        out.append(run, p - run);
        out += '\\';
        out += escaped;
        run = p + 1;
    }
    out.append(run, end - run);
}

QString sqlState(const QSqlError& error) {
    return error.nativeErrorCode();
}

bool isPermissionDenied(const QSqlError& error) {
    const QString state = sqlState(error);
    return state == QLatin1String("42501") || state == QLatin1String("25006");
}

QString failureText(const QSqlError& error) {
    const QString text = StoreSqlite::errorText(error);
    if (isPermissionDenied(error))
        return QStringLiteral("没有写入数据库的权限：") + text;
    return text;
}

QSqlError errorOf(PGconn* connection, const PGresult* result) {
    // The result's message is preferred; with no result, or an empty message, the connection's
    // last error is used. The SQLSTATE goes into the native code, where sqlState reads it, and is
    // empty when there is none.
    const char* message = result ? PQresultErrorMessage(result) : "";
    if (!*message && connection)
        message = PQerrorMessage(connection);
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return QSqlError(QString(), QString::fromUtf8(message), QSqlError::StatementError,
                     QString::fromLatin1(state ? state : ""));
}

} // namespace StorePostgres
