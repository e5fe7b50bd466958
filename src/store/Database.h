#pragma once
// One connection to the measurement database, the SQLite file "data.db" in ProgramFolder or,
// when the folder's settings choose one, a PostgreSQL server (see StoreConfig.h), with the
// statement operations of a window: OpenSQL1 for statements that return rows,
// ExecSQL1 for the others. Both share one result, so either call ends the rows of the one
// before. Every window that needs its own connection makes its own Database on the same
// file; connections never share state.
//
// Statement texts use "?" for every value and get the values in a list:
//
//     db.OpenSQL1("select max(meatime) as maxdate,min(meatime) as mindate from mb");
//     db.ExecSQL1("delete from mc where sensorno=? and meatime=?", {no, StoreTime::param(t)});
//
// Date-times are stored and compared as text in the form of StoreTime.h. Failures of
// statements throw DbError carrying the database's text. Use from the thread that opened it.
// Statements are written once for both stores; the few differences of table definitions
// are the store's business (StorePostgres::dialect).
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

#include "store/StoreConfig.h"

class Statement;

class Database {
public:
    static constexpr int kDefaultBusyTimeoutMs = 5000;

    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // "data.db"
    static QString fileName();

    // How long a statement waits for a file that another connection has locked before it
    // fails with "database is locked". Applies to the next open().
    void setBusyTimeout(int ms) { busyTimeoutMs_ = ms; }
    int busyTimeout() const { return busyTimeoutMs_; }

    // Opens the store of the program folder: the server its settings choose, else
    // programFolder + "data.db", creating the file with the five tables when it is
    // absent. A file that is not an SQLite database, or cannot be read, is left exactly as it
    // is: open() returns false and errorText() holds the database layer's text. A database
    // that lacks some of the tables gets them (with their indexes).
    bool open(const QString& programFolder);
    // The same for a file path; another connection to the file of an open Database is
    // openFile(other.filePath()).
    bool openFile(const QString& path);
    // Connects to a server database, creating the tables when it lacks them. False with the
    // server's text in errorText() when that fails.
    bool openServer(const StoreConfig& config);
    // Another connection to the store of an open (or once opened) Database.
    bool openLike(const Database& other);
    void close();

    // Which kind of store this connection reaches; valid after open*().
    StoreConfig config() const { return config_; }
    bool isServer() const { return config_.isServer(); }
    // Where the data lives, for messages: the file's path or the server and database.
    QString location() const;

    // False also once a server's connection is lost: open() again reconnects.
    bool isOpen() const;
    QString errorText() const { return error_; }
    QString filePath() const { return path_; }
    // Unique for every connection the store opens.
    QString connectionName() const { return name_; }
    // The Qt connection, for Statement and the like. Copies of it must be gone before the
    // Database closes.
    QSqlDatabase handle() const { return db_; }
    // True inside a transaction (see Transaction.h).
    bool inTransaction() const;
    // True inside a transaction that a failed statement has spoilt: a server discards all of
    // it, so it can only be rolled back.
    bool transactionFailed() const;

    // Runs a statement that returns no rows. Ends the rows of a previous OpenSQL1.
    void ExecSQL1(const QString& sql, const QVariantList& params = {});
    // Runs a statement that returns rows and stands on the first of them. The rows are read
    // in full (the file is not held locked while they are looked at) and stay readable until
    // the next OpenSQL1 or ExecSQL1. For very large results use a forward-only Statement.
    void OpenSQL1(const QString& sql, const QVariantList& params = {});

    // The rows of the last OpenSQL1.
    int recordCount() const;
    bool eof() const; // past the last row, or no rows
    bool bof() const; // before the first row, or no rows
    void first();
    void next(); // at eof nothing happens
    void prior();
    void last();
    int fieldCount() const;
    QString fieldName(int column) const;
    // Value of the current row by column name, letter case ignored; null QVariant for SQL
    // null. Throws DbError without a current row or for an unknown name.
    QVariant field(const QString& name) const;
    QVariant field(int column) const;
    // Rows changed by the last ExecSQL1.
    int rowsAffected() const { return rowsAffected_; }

    // The text of statements run while no connection is open.
    QString notOpenText() const;
    // The database's text of the last statement that failed on this connection; a server
    // transaction spoilt by it reports this text when committed.
    QString lastFailure() const { return lastFailure_; }
    void noteFailure(const QString& text) const { lastFailure_ = text; }

private:
    bool openFailed(QSqlDatabase& db, const QString& error);
    bool ensureSchema(QString* error);
    bool ensureTables(QString* error);
    bool upgradeSqlite(QString* error);
    int sqliteSchemaVersion(QString* error, bool* ok);
    Statement& current();

    bool finishOpen();

    QSqlDatabase db_;
    StoreConfig config_;
    QString path_;
    QString name_;
    QString error_;
    mutable QString lastFailure_;
    int busyTimeoutMs_ = kDefaultBusyTimeoutMs;
    std::unique_ptr<Statement> current_;
    int recordCount_ = 0;
    int rowsAffected_ = 0;
};
