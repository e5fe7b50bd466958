/*
 * Builds and caches benchmark fixtures, either as PostgreSQL databases or as SQLite files under
 * the temporary folder, and the BENCH_STORE environment variable decides which. A caller-supplied
 * build function fills each fixture in one transaction under a "_building" or ".building" name.
 * Only a finished fixture is renamed to its final name, so the final name existing means the cache
 * is complete. On the server, a settings file in a program folder names the database that Database
 * opens: chooseServerDatabase writes it and databaseChosenBy reads it back. WorkCopy and
 * EmptyStore create per-process databases named by pid and counter, reached through a
 * QTemporaryDir, and drop them in their destructors while swallowing errors.
 */
#include "BenchFixture.h"

#include "common/SettingsFile.h"
#include "store/Statement.h"
#include "store/StoreConfig.h"
#include "store/Transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <stdexcept>
#include <unistd.h>

namespace BenchFixture {
namespace {

// The port keeps StoreConfig's default when PGPORT is unset, zero or not a number, because
// qEnvironmentVariableIntValue yields 0 in those cases.
StoreConfig serverConfig(const QString& databaseName) {
    StoreConfig c;
    c.kind = StoreConfig::Kind::Postgres;
    c.host = qEnvironmentVariable("PGHOST");
    if (const int port = qEnvironmentVariableIntValue("PGPORT"); port > 0)
        c.port = port;
    c.user = qEnvironmentVariable("PGUSER");
    c.databaseName = databaseName;
    return c;
}

// Runs statements about whole databases (which no transaction may hold) on the server's
// maintenance database. The names are the benchmarks' own, never user text.
class ServerAdmin {
public:
    // Each instance registers a QPSQL connection under the fixed name kName on the "postgres"
    // maintenance database, and the destructor removes that registration again.
    ServerAdmin() {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kName);
        const StoreConfig c = serverConfig(QStringLiteral("postgres"));
        if (!c.host.isEmpty())
            db_.setHostName(c.host);
        db_.setPort(c.port);
        db_.setUserName(c.user);
        db_.setDatabaseName(c.databaseName);
        if (!db_.open())
            throw std::runtime_error("bench store: " + db_.lastError().text().toStdString());
    }
    ~ServerAdmin() {
        db_.close();
        // The handle is released before removeDatabase, otherwise Qt warns that the connection is
        // still in use.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(kName);
    }
    ServerAdmin(const ServerAdmin&) = delete;
    ServerAdmin& operator=(const ServerAdmin&) = delete;

    void exec(const QString& sql) {
        QSqlQuery q(db_);
        if (!q.exec(sql))
            throw std::runtime_error("bench store: " + q.lastError().text().toStdString());
    }
    bool exists(const QString& database) {
        QSqlQuery q(db_);
        q.prepare(QStringLiteral("select 1 from pg_database where datname=?"));
        q.addBindValue(database);
        if (!q.exec())
            throw std::runtime_error("bench store: " + q.lastError().text().toStdString());
        // A returned row means a database of that name exists.
        return q.next();
    }

private:
    static inline const QString kName = QStringLiteral("bench-admin");
    QSqlDatabase db_;
};

void open(Database& db, const QString& folder) {
    if (!db.open(folder))
        throw std::runtime_error(db.errorText().toStdString());
}

// The planner's statistics and the visibility map, which a server keeps up by itself on
// tables that have been there a while.
void analyse(const QString& folder) {
    Database db;
    open(db, folder);
    db.ExecSQL1(QStringLiteral("vacuum analyze"));
}

// The folder is created first because the settings file lives inside it; a Database opened on the
// folder then reaches databaseName on the server.
void chooseServerDatabase(const QString& folder, const QString& databaseName) {
    QDir().mkpath(folder);
    SettingsFile settings(folder + StoreSettings::kFileName);
    if (!serverConfig(databaseName).write(settings))
        throw std::runtime_error("bench store: cannot write the settings file of " +
                                 folder.toStdString());
}

QString serverFixture(const QString& name, int version, int size,
                      const std::function<void(Database&)>& build) {
    // For example, name "corrections_bench", version 1 and size 50 give the database
    // "fx_corrections_bench_v1_50" and, with PGPORT 5432, the folder
    // "<temp>/corrections_bench_v1_50_pg5432/". The name is lowercased because PostgreSQL folds
    // unquoted identifiers to lower case.
    const QString key = QStringLiteral("%1_v%2_%3").arg(name).arg(version).arg(size);
    const QString databaseName = QStringLiteral("fx_") + key.toLower();
    // The folder is this server's: another run's server has another port.
    const QString folder =
        QDir::temp().filePath(QStringLiteral("%1_pg%2/").arg(key).arg(serverConfig({}).port));
    ServerAdmin admin;
    // A leftover "_building" database from a stopped run is dropped and built again. Only the
    // final rename makes databaseName exist, so an interrupted build never counts as finished.
    if (!admin.exists(databaseName)) {
        const QString building = databaseName + QStringLiteral("_building");
        admin.exec(QStringLiteral("drop database if exists %1").arg(building));
        admin.exec(QStringLiteral("create database %1").arg(building));
        chooseServerDatabase(folder, building);
        {
            Database db;
            open(db, folder);
            Transaction tx(db);
            build(db);
            tx.commit();
        }
        analyse(folder);
        admin.exec(QStringLiteral("alter database %1 rename to %2").arg(building, databaseName));
    }
    // After a build, the settings still name the "_building" database, so every call points them
    // at the final name.
    chooseServerDatabase(folder, databaseName);
    return folder;
}

QString fileFixture(const QString& name, int version, int size,
                    const std::function<void(Database&)>& build) {
    QString folder =
        QDir::temp().filePath(QStringLiteral("%1_v%2_%3/").arg(name).arg(version).arg(size));
    const QString path = folder + Database::fileName();
    // The file path plays the same role as the database name on the server: the file appears only
    // through the rename after a committed build.
    if (!QFile::exists(path)) {
        QDir().mkpath(folder);
        const QString building = path + QStringLiteral(".building");
        QFile::remove(building);
        {
            Database db;
            if (!db.openFile(building))
                throw std::runtime_error(db.errorText().toStdString());
            Transaction tx(db);
            build(db);
            tx.commit();
        }
        if (!QFile::rename(building, path))
            throw std::runtime_error("cannot rename the fixture into place");
    }
    return folder;
}

QString databaseChosenBy(const QString& folder) {
    return StoreConfig::read(SettingsFile(folder + StoreSettings::kFileName)).databaseName;
}

} // namespace

bool onServer() {
    // The value is read once per process, and "postgresql" in any letter case selects the server.
    static const bool server = qEnvironmentVariable("BENCH_STORE")
                                   .compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
    return server;
}

QString storeName() {
    return onServer() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

QString cachedFolder(const QString& name, int version, int size,
                     const std::function<void(Database&)>& build) {
    return onServer() ? serverFixture(name, version, size, build)
                      : fileFixture(name, version, size, build);
}

WorkCopy::WorkCopy(const QString& fixtureFolder) {
    const QString folder = this->folder();
    if (onServer()) {
        // The pid keeps the copies of concurrent benchmark processes apart, and the counter keeps
        // copies within one process apart, for example work_4711_1 and then work_4711_2.
        static std::atomic<int> counter{0};
        serverDatabase_ =
            QStringLiteral("work_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        // A file copy, as the SQLite copy is, rather than the block-by-block copy through the
        // write-ahead log, which would still be going to disk while the benchmark runs.
        ServerAdmin().exec(QStringLiteral("create database %1 template %2 strategy file_copy")
                               .arg(serverDatabase_, databaseChosenBy(fixtureFolder)));
        // The settings go into the QTemporaryDir's folder, so they disappear with the copy.
        chooseServerDatabase(folder, serverDatabase_);
    } else if (!QFile::copy(fixtureFolder + Database::fileName(), folder + Database::fileName())) {
        throw std::runtime_error("cannot copy the fixture");
    }
    open(db, folder);
}

WorkCopy::~WorkCopy() {
    // The connection is closed before the drop because a plain drop fails while a session is still
    // connected.
    db.close();
    if (!serverDatabase_.isEmpty()) {
        try {
            ServerAdmin().exec(QStringLiteral("drop database %1").arg(serverDatabase_));
        } catch (const std::exception&) {
            // The throw-away server goes at the end of the run anyway.
        }
    }
}

double serverCpuSeconds(const Database& db) {
    if (!db.isServer())
        return 0;
    Statement pid(db);
    pid.run(QStringLiteral("select pg_backend_pid()"));
    if (!pid.next())
        return 0;
    // The backend's stat file is readable only when the server runs on this machine; otherwise the
    // function returns 0.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid.value(0).toLongLong()));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The fields after the command's closing parenthesis, of which utime and stime are the
    // 12th and 13th.
    const QByteArray text = stat.readAll();
    // Cutting at the last ')' skips a command name that may itself contain spaces or parentheses.
    // The list then starts at the state field, so utime and stime sit at indices 11 and 12. Ticks
    // are divided by ticks per second, so 250 ticks at 100 per second give 2.5 s.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

QString WorkCopy::folder() const {
    return dir_.path() + u'/';
}

QString fileFolder(const QString& name, int version, int size,
                   const std::function<void(Database&)>& build) {
    return fileFixture(name, version, size, build);
}

EmptyStore::EmptyStore() {
    if (!onServer())
        return;
    // This counter is separate from WorkCopy's, and the "empty_" prefix keeps the two kinds of
    // name apart.
    static std::atomic<int> counter{0};
    serverDatabase_ =
        QStringLiteral("empty_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    ServerAdmin().exec(QStringLiteral("create database %1").arg(serverDatabase_));
    chooseServerDatabase(folder(), serverDatabase_);
}

EmptyStore::~EmptyStore() {
    if (serverDatabase_.isEmpty())
        return;
    try {
        // The "with (force)" option ends any session still connected to the database, such as one
        // left open by an import.
        ServerAdmin().exec(QStringLiteral("drop database %1 with (force)").arg(serverDatabase_));
    } catch (const std::exception&) {
        // The throw-away server goes at the end of the run anyway.
    }
}

QString EmptyStore::folder() const {
    return dir_.path() + u'/';
}

} // namespace BenchFixture
