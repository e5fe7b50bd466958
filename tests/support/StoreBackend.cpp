/*
 * When STORE_TEST_BACKEND is postgresql, installs a StoreConfig resolver during static
 * initialization. The resolver maps each program folder to its own PostgreSQL database, named from
 * a SHA-1 hash of the folder's absolute path, and creates that database on first use.
 * serverDatabaseOf gives tests the same name. failWhen adds a refusing trigger in SQLite or
 * PL/pgSQL syntax, depending on the store.
 */
#include "support/StoreBackend.h"

#include "store/StoreConfig.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <mutex>

namespace {

bool serverWanted() {
    // Any letter case of "postgresql" matches; unset or any other value means SQLite.
    return qEnvironmentVariable("STORE_TEST_BACKEND")
               .compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
}

// "t_" plus 24 lowercase hex digits makes 26 characters: a valid unquoted identifier, well under
// PostgreSQL's 63-byte limit. The same folder always yields the same name.
QString nameOf(const QString& programFolder) {
    const QByteArray key = QDir(programFolder).absolutePath().toUtf8();
    return QStringLiteral("t_") +
           QString::fromLatin1(
               QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(24));
}

// The mutex guards both the set and the fixed "test-admin" connection name across threads. Only
// successes are remembered, so a failed creation is retried on the next call.
bool createDatabase(const QString& name) {
    static std::mutex m;
    static QSet<QString> created;
    std::lock_guard lock(m);
    if (created.contains(name))
        return true;
    bool ok = false;
    {
        QSqlDatabase admin =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("test-admin"));
        // Connects to the postgres maintenance database; host, port and user are left to libpq's
        // environment defaults.
        admin.setDatabaseName(QStringLiteral("postgres"));
        if (admin.open()) {
            QSqlQuery q(admin);
            // Names are hex digits of our own; a database left by an earlier run is reused
            // only if its folder name came back, which a temporary folder's does not.
            ok = q.exec(QStringLiteral("create database %1").arg(name)) ||
                 q.lastError().nativeErrorCode() == QLatin1String("42P04");
            // 42P04 is PostgreSQL's duplicate-database code, so an existing database counts as
            // success and does not reach this error report.
            if (!ok)
                std::fprintf(stderr, "test store: %s\n", qPrintable(q.lastError().text()));
        } else {
            std::fprintf(stderr, "test store: %s\n", qPrintable(admin.lastError().text()));
        }
        admin.close();
    }
    // The inner scope destroys the QSqlDatabase handle first, because removeDatabase warns while a
    // handle to the connection is still alive.
    QSqlDatabase::removeDatabase(QStringLiteral("test-admin"));
    if (ok)
        created.insert(name);
    return ok;
}

// Installed before any test runs, so that the first Database of every folder goes to the
// server.
const bool installed = [] {
    if (!serverWanted())
        return false;
    StoreConfig::setResolver([](const QString& folder) -> std::optional<StoreConfig> {
        StoreConfig c;
        c.kind = StoreConfig::Kind::Postgres;
        c.host = qEnvironmentVariable("PGHOST");
        // An unset, zero or non-numeric PGPORT falls back to the default port.
        c.port = qEnvironmentVariableIntValue("PGPORT") > 0 ? qEnvironmentVariableIntValue("PGPORT")
                                                            : StoreConfig::kDefaultPort;
        c.user = qEnvironmentVariable("PGUSER");
        c.databaseName = nameOf(folder);
        createDatabase(c.databaseName);
        return c;
    });
    return true;
}();

} // namespace

namespace TestSupport {

bool onServer() {
    return installed;
}

QString serverDatabaseOf(const QString& programFolder) {
    if (!installed)
        return {};
    const QString name = nameOf(programFolder);
    createDatabase(name);
    return name;
}

} // namespace TestSupport

#include "store/Database.h"

namespace TestSupport {

void failWhen(Database& db, const QString& name, const QString& event, const QString& table,
              const QString& condition, const QString& message) {
    if (!db.isServer()) {
        // Arguments are spliced in as text, so message must not contain a single quote.
        // raise(abort) cancels the statement with that message.
        db.ExecSQL1(QStringLiteral("create trigger %1 before %2 on %3 when %4 begin select "
                                   "raise(abort, '%5'); end")
                        .arg(name, event, table, condition, message));
        return;
    }
    // PostgreSQL triggers need a function, named name plus "_f". Returning new lets rows through
    // whenever the condition is false.
    db.ExecSQL1(QStringLiteral("create function %1_f() returns trigger language plpgsql as $f$ "
                               "begin if %2 then raise exception '%3'; end if; return new; end "
                               "$f$")
                    .arg(name, condition, message));
    db.ExecSQL1(QStringLiteral("create trigger %1 before %2 on %3 for each row execute "
                               "function %1_f()")
                    .arg(name, event, table));
}

} // namespace TestSupport
