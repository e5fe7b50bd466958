#pragma once
// One prepared statement on a connection of the store. Every value goes in as a bound
// parameter ("?" in the text), so quotes, colons and "#" in values are plain data. The
// statement stays prepared: bind new values and execute again as often as needed, which is
// what a save of tens of thousands of rows with a duplicate test each wants.
//
//     Statement dup(db);
//     dup.prepare("select sensorno from mb where sensorno=? and deep=? and meatime=?");
//     Statement ins(db);
//     ins.prepare("insert into mb(sensorno,meatime,holelong,deep,Xmm,Ymm) values(?,?,?,?,?,?)");
//     for (...) if (!dup.hasRow({no, deep, time})) ins.exec({no, time, hole, deep, x, y});
//
// In the default forward-only mode only the current row is held in memory, so a loop over a
// million rows needs no more memory than one row. Failures throw DbError with the database's text.
// A Statement must not outlive its Database.
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>

class Database;

class Statement {
public:
    enum class Mode {
        ForwardOnly, // rows are read once, in order, with next()
        Buffered,    // every row is fetched at once and can be revisited (see Database)
    };

    explicit Statement(const Database& db, Mode mode = Mode::ForwardOnly);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Replaces the statement. Throws DbError when the text does not prepare.
    void prepare(const QString& sql);
    // Binds params[i] to the i-th "?" and executes. QDateTime and QDate values are bound in
    // the stored form of StoreTime; a null QVariant binds SQL null. The number of values
    // must match the placeholders. Throws DbError.
    void exec(const QVariantList& params = {});
    // prepare() and exec() in one.
    void run(const QString& sql, const QVariantList& params = {});
    // exec() and tells whether at least one row came back; the result is released at once
    // so the statement holds no read lock afterwards.
    bool hasRow(const QVariantList& params = {});

    // Moves to the next row of the result; false after the last one.
    bool next();
    // True while positioned on a row.
    bool onRow() const;

    // Column index of a result column, letter case ignored; -1 when there is none.
    int indexOf(const QString& name) const;
    int columnCount() const;
    QString columnName(int column) const;
    // Values of the current row; null QVariant for SQL null. Throw DbError without a current
    // row or for an unknown column.
    QVariant value(int column) const;
    QVariant value(const QString& name) const;

    // Rows changed by the last insert, update or delete.
    int rowsAffected() const;
    // Releases the current result (and its read lock); the statement stays prepared.
    void finish();

    bool isPrepared() const { return prepared_; }
    QString sql() const { return sql_; }
    QSqlQuery& query() { return query_; }
    const QSqlQuery& query() const { return query_; }

private:
    const Database& db_;
    Mode mode_;
    QSqlQuery query_;
    QSqlRecord record_;
    QString sql_;
    bool prepared_ = false;
    bool direct_ = false; // run as plain text: the server prepares only row statements
    int paramCount_ = -1; // known after the first successful exec
};
