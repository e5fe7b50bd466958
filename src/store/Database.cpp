/*
 * Opens one connection, either to an SQLite file or to a PostgreSQL server, under a Qt connection
 * name that is new for every open. A file connection registers the store's functions, then creates
 * missing tables and upgrades the schema, each under SQLite's write lock and re-checked once the
 * lock is held. Every failed open goes through openFailed, which drops the local handle before
 * close() removes the connection by name. ExecSQL1 and OpenSQL1 share one buffered Statement, made
 * on first use. OpenSQL1 counts its rows by reading to the end, and the cursor methods then move
 * over that query, guarded by the count.
 */
#include "store/Database.h"

#include "store/DbError.h"
#include "store/Postgres.h"
#include "store/Schema.h"
#include "store/Sqlite.h"
#include "store/Statement.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>

namespace {

// The counter is atomic, so opens on different threads never get the same name; successive opens
// give "store-1", "store-2" and so on.
QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("store-%1").arg(++counter);
}

// Names of the tables and views present; reading them is also the proof that the file is
// an SQLite database, and it writes nothing.
bool presentTables(const QSqlDatabase& db, QSet<QString>* names, QString* error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select name from sqlite_master where type in ('table','view')"))) {
        *error = StoreSqlite::errorText(q.lastError());
        return false;
    }
    // Names are lowered, so a table created with capitals still matches a lower-case schema name.
    while (q.next())
        names->insert(q.value(0).toString().toLower());
    return true;
}

// Runs a statement without parameters and reports the driver's text; used for DDL and for begin,
// commit and rollback.
bool execPlain(const QSqlDatabase& db, const QString& sql, QString* error) {
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        *error = StoreSqlite::errorText(q.lastError());
        return false;
    }
    return true;
}

} // namespace

Database::Database() = default;

Database::~Database() {
    close();
}

QString Database::fileName() {
    return QStringLiteral("data.db");
}

bool Database::open(const QString& programFolder) {
    const StoreConfig config = StoreConfig::ofFolder(programFolder);
    if (config.isServer()) {
        // openServer leaves path_ alone, so filePath() still names the folder's file, and openLike
        // can carry it over.
        path_ = QFileInfo(QDir(programFolder).filePath(fileName())).absoluteFilePath();
        return openServer(config);
    }
    return openFile(QDir(programFolder).filePath(fileName()));
}

bool Database::openLike(const Database& other) {
    if (other.isServer()) {
        // Copied first, so this connection ends with the other's file path as well as its server.
        const QString path = other.path_;
        const bool opened = openServer(other.config_);
        path_ = path;
        return opened;
    }
    return openFile(other.filePath());
}

bool Database::openServer(const StoreConfig& config) {
    close();
    error_.clear();
    config_ = config;
    config_.kind = StoreConfig::Kind::Postgres;
    // The previous name was removed by close(), so every open registers a fresh connection.
    name_ = nextConnectionName();

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    if (!db.isValid())
        return openFailed(db, QStringLiteral("the PostgreSQL driver of Qt (QPSQL, package "
                                             "libqt6sql6-psql) is not available"));
    // No password here: libpq reads the password file, the service file or PGPASSWORD.
    if (!config_.host.isEmpty())
        db.setHostName(config_.host);
    db.setPort(config_.port);
    if (!config_.databaseName.isEmpty())
        db.setDatabaseName(config_.databaseName);
    if (!config_.user.isEmpty())
        db.setUserName(config_.user);
    db.setConnectOptions(
        QStringLiteral("sslmode=%1;connect_timeout=%2;application_name=instrument-download")
            .arg(config_.sslMode)
            .arg(std::max(2, busyTimeoutMs_ / 1000)));
    if (!db.open())
        return openFailed(db, StoreSqlite::errorText(db.lastError()));
    db_ = db;
    // Only db_ holds the connection from here on, so no stray copy remains when close() removes it
    // by name.
    db = QSqlDatabase();
    QString error;
    if (!StorePostgres::ensureSchema(db_, &error))
        return openFailed(db, error);
    return true;
}

// Keeps why opening failed and lets go of the half-made connection: the handle must be gone
// before close() removes the connection by its name.
bool Database::openFailed(QSqlDatabase& db, const QString& error) {
    db = QSqlDatabase();
    close();
    error_ = error;
    return false;
}

bool Database::openFile(const QString& path) {
    close();
    error_.clear();
    config_ = StoreConfig();
    path_ = QFileInfo(path).absoluteFilePath();
    name_ = nextConnectionName();

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    if (!db.isValid()) {
        const QString error = StoreSqlite::errorText(db.lastError());
        // The driver may report no text when it is missing, hence the fallback message.
        return openFailed(db, error.isEmpty() ? QStringLiteral("the SQLite driver of Qt (QSQLITE) "
                                                               "is not available")
                                              : error);
    }
    db.setDatabaseName(path_);
    // SQLite then waits up to busyTimeoutMs_ for a file another connection has locked, instead of
    // failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs_));
    if (!db.open())
        return openFailed(db, StoreSqlite::errorText(db.lastError()));
    db_ = db;
    db = QSqlDatabase();

    QString error;
    // Functions are registered before the schema is checked; either failure closes the connection
    // with that text.
    if (!StoreSqlite::registerFunctions(db_, &error) || !ensureSchema(&error))
        return openFailed(db, error);
    return true;
}

// Yields 0 with ok true when there is no store_schema table; coalesce also gives 0 for an empty
// one. On a failed query, ok is false and error holds the text.
int Database::sqliteSchemaVersion(QString* error, bool* ok) {
    QSqlQuery q(db_);
    *ok = q.exec(QStringLiteral("select name from sqlite_master where name='store_schema'"));
    if (*ok && !q.next())
        return 0;
    *ok = *ok && q.exec(QStringLiteral("select coalesce(max(version),0) from store_schema")) &&
          q.next();
    if (!*ok) {
        *error = StoreSqlite::errorText(q.lastError());
        return 0;
    }
    return q.value(0).toInt();
}

bool Database::upgradeSqlite(QString* error) {
    bool ok = false;
    // A first read without the lock lets an up-to-date file open without writing anything.
    if (sqliteSchemaVersion(error, &ok) >= StoreSchema::kVersion)
        return true;
    if (!ok)
        return false;
    // Under the write lock: another copy may be upgrading the same file.
    if (!execPlain(db_, QStringLiteral("begin immediate"), error))
        return false;
    // Read again under the lock, because another copy may have upgraded in between; then the
    // upgrade steps are skipped and only the commit runs.
    const int from = sqliteSchemaVersion(error, &ok);
    bool done = from >= StoreSchema::kVersion;
    if (!done && ok) {
        done = true;
        // After the first failure, && skips the remaining statements and done stays false.
        for (const QString& sql : StoreSchema::sqliteUpgrade(from))
            done = done && execPlain(db_, sql, error);
    }
    // The side tables stay only when they keep something.
    for (const char* side : {"mb_duplicates", "mc_duplicates"}) {
        // This runs even when no upgrade was due. Once done is false, empty stays false and
        // nothing is dropped.
        bool empty = false;
        {
            QSqlQuery q(db_);
            empty = done && q.exec(QStringLiteral("select count(*) from %1").arg(side)) &&
                    q.next() && q.value(0).toInt() == 0;
        }
        if (empty)
            done = execPlain(db_, QStringLiteral("drop table %1").arg(side), error);
    }
    if (done && execPlain(db_, QStringLiteral("commit"), error))
        return true;
    // The error of the failed step is kept; any text from the rollback itself is thrown away.
    QString ignored;
    if (StoreSqlite::inTransaction(db_))
        execPlain(db_, QStringLiteral("rollback"), &ignored);
    return false;
}

bool Database::ensureSchema(QString* error) {
    if (!ensureTables(error))
        return false;
    if (upgradeSqlite(error))
        return true;
    // A file that may only be read still serves the queries; it takes no saves anyway.
    return error->contains(QLatin1String("readonly"));
}

bool Database::ensureTables(QString* error) {
    QSet<QString> present;
    if (!presentTables(db_, &present, error))
        return false;
    bool complete = true;
    const StoreSchema::TableDef* const tables = StoreSchema::tables();
    const int tableCount = StoreSchema::tableCount();
    // Checking without the lock lets a file that already has every table open without a write.
    for (int i = 0; i < tableCount; ++i)
        complete = complete && present.contains(QLatin1String(tables[i].name));
    if (complete)
        return true;

    // Checked again under the write lock: another connection may be doing the same.
    if (!execPlain(db_, QStringLiteral("begin immediate"), error))
        return false;
    present.clear();
    bool ok = presentTables(db_, &present, error);
    for (int i = 0; i < tableCount; ++i) {
        const StoreSchema::TableDef& t = tables[i];
        // Once a step fails, the remaining tables are skipped. Null entries in a table's index
        // list are passed over.
        if (!ok || present.contains(QLatin1String(t.name)))
            continue;
        ok = execPlain(db_, QLatin1String(t.create), error);
        for (const char* index : t.indexes)
            ok = ok && (!index || execPlain(db_, QLatin1String(index), error));
    }
    if (ok && execPlain(db_, QStringLiteral("commit"), error))
        return true;
    QString ignored;
    if (StoreSqlite::inTransaction(db_))
        execPlain(db_, QStringLiteral("rollback"), &ignored);
    return false;
}

void Database::close() {
    // The Statement goes first and db_ is cleared before removeDatabase, which wants no copies of
    // the connection alive. Calling close again does nothing, because name_ is then empty.
    current_.reset();
    recordCount_ = 0;
    rowsAffected_ = 0;
    if (db_.isValid())
        db_.close();
    db_ = QSqlDatabase();
    if (!name_.isEmpty())
        QSqlDatabase::removeDatabase(name_);
    name_.clear();
}

bool Database::isOpen() const {
    // A server that went away leaves the connection object open; counting it closed lets
    // the windows connect again when next needed instead of failing statement after
    // statement.
    if (isServer() && db_.isOpen() && StorePostgres::connectionLost(db_))
        return false;
    return db_.isOpen();
}

bool Database::inTransaction() const {
    if (isServer())
        return StorePostgres::transactionState(db_) != StorePostgres::TxState::None;
    return StoreSqlite::inTransaction(db_);
}

bool Database::transactionFailed() const {
    return isServer() && StorePostgres::transactionState(db_) == StorePostgres::TxState::Failed;
}

QString Database::location() const {
    return isServer() ? config_.serverText() : path_;
}

QString Database::notOpenText() const {
    if (error_.isEmpty())
        return QStringLiteral("the database is not open");
    return QStringLiteral("the database is not open: %1").arg(error_);
}

Statement& Database::current() {
    // One buffered Statement serves both ExecSQL1 and OpenSQL1, so each run ends the rows of the
    // one before.
    if (!current_)
        current_ = std::make_unique<Statement>(*this, Statement::Mode::Buffered);
    return *current_;
}

void Database::ExecSQL1(const QString& sql, const QVariantList& params) {
    // Cleared first, so a statement that throws leaves zero counts rather than the previous
    // statement's.
    recordCount_ = 0;
    rowsAffected_ = 0;
    Statement& st = current();
    st.run(sql, params);
    // Read before finish(), while the query still holds the result.
    rowsAffected_ = st.rowsAffected();
    st.finish();
}

void Database::OpenSQL1(const QString& sql, const QVariantList& params) {
    recordCount_ = 0;
    rowsAffected_ = 0;
    Statement& st = current();
    st.run(sql, params);
    QSqlQuery& q = st.query();
    // A statement without rows leaves recordCount at 0, so eof() and bof() both report true.
    if (!q.isSelect())
        return;
    // Reading to the end lets SQLite release the statement, so the rows can be looked at
    // for as long as the window likes without keeping other connections from writing.
    if (q.last())
        recordCount_ = q.at() + 1;
    q.first();
}

int Database::recordCount() const {
    return recordCount_;
}

bool Database::eof() const {
    // With no rows the cursor is never consulted.
    if (!current_ || recordCount_ == 0)
        return true;
    return current_->query().at() == QSql::AfterLastRow;
}

bool Database::bof() const {
    if (!current_ || recordCount_ == 0)
        return true;
    return current_->query().at() == QSql::BeforeFirstRow;
}

void Database::first() {
    // Guarded by the count, so an empty or non-select result is left untouched.
    if (recordCount_ > 0)
        current_->query().first();
}

void Database::next() {
    if (!eof())
        current_->query().next();
}

void Database::prior() {
    if (!bof())
        current_->query().previous();
}

void Database::last() {
    if (recordCount_ > 0)
        current_->query().last();
}

int Database::fieldCount() const {
    return current_ ? current_->columnCount() : 0;
}

QString Database::fieldName(int column) const {
    return current_ ? current_->columnName(column) : QString();
}

QVariant Database::field(const QString& name) const {
    // Without any statement yet there is no row; an unknown name is left to Statement::value.
    if (!current_)
        throw DbError(QStringLiteral("no current row"));
    return current_->value(name);
}

QVariant Database::field(int column) const {
    if (!current_)
        throw DbError(QStringLiteral("no current row"));
    return current_->value(column);
}
