#pragma once
// Reads the rows of one statement once, in order, without a QVariant per cell: on an SQLite
// connection it steps the SQLite statement itself and hands the columns over as text or
// number; on a PostgreSQL server it reads the statement's result through libpq (see
// ServerRows.h). Meant for the large reads of the query windows, where Qt's SQL layer costs
// more than the statement.
//
//     RowReader rows(db);
//     rows.run("select depth,subx from md where holename=?", {hole});
//     while (rows.next())
//         use(rows.number(0), rows.text(1));
//
// Values are bound as Statement binds them, through StoreTime::bound (QDateTime and QDate in
// stored form, null QVariant as SQL null). A cell reads the way Qt's driver for the store reads
// it: an integer, a real, a text or null. Failures throw DbError with the database's text. A
// RowReader must not outlive its Database, and holds the file's read lock until its rows are
// read or it is finished.
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>

class Database;
class ServerRows;
struct sqlite3_stmt;

class RowReader {
public:
    enum class Kind { Null, Integer, Real, Text };

    explicit RowReader(const Database& db);
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // Prepares the statement and binds params[i] to the i-th "?". Running the same text
    // again binds the new values to the statement already prepared. Throws DbError.
    void run(const QString& sql, const QVariantList& params = {});
    // run() for a statement that returns no rows (an insert repeated per row of another
    // reader), carried out at once.
    void execute(const QString& sql, const QVariantList& params = {});
    // Moves to the next row; false after the last one. Throws DbError when a step fails.
    bool next();
    // Ends the rows and releases the read lock; the statement stays prepared.
    void finish();
    // Rows inserted, changed or deleted by the last statement carried out with execute().
    int changes() const;

    int columnCount() const;
    // The cells of the current row.
    Kind kind(int column) const;
    bool isNull(int column) const { return kind(column) == Kind::Null; }
    // As QVariant::toString() would give it: a null QString for null, an integer in decimal,
    // a real in its shortest round-trip form, a text as stored.
    QString text(int column) const;
    // The number of an integer or real cell; 0 for others.
    double number(int column) const;
    qint64 integer(int column) const;
    // As NumericValue() reads the cell: numbers (finite ones) and texts that read as one.
    std::optional<double> numeric(int column) const;
    // A cell's text in UTF-8, without a copy; valid until the next call on the reader.
    QByteArrayView utf8(int column) const;
    // The cell as Qt's SQL layer would give it (for values kept as they are).
    QVariant value(int column) const;

private:
    void discard();

    const Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::unique_ptr<ServerRows> server_; // on a server
    QString sql_;                        // of stmt_
    bool onRow_ = false;
};
