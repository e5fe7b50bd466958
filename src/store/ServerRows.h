#pragma once
// RowReader's work on a PostgreSQL connection, done through libpq on the connection Qt's driver
// opened: the statement is prepared once under a name of its own, each run keeps its whole
// result (so statements may run on the connection while the rows are read, as the windows'
// nested loops do), and the cells are read from the result without a QVariant each. Where
// every column allows it the rows come in the server's binary form, which spares the server
// printing and this program parsing every number.
//
// Cells read as Qt's driver reads them (see RowReader.h); date, time and other columns the
// store never keeps come as the server's text. Failures throw DbError with the text a
// Statement would give, noted on the Database for a transaction it spoils.
#include "store/RowReader.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <vector>

class Database;
struct pg_conn;
struct pg_result;

class ServerRows {
public:
    explicit ServerRows(const Database& db);
    ~ServerRows();
    ServerRows(const ServerRows&) = delete;
    ServerRows& operator=(const ServerRows&) = delete;

    // Prepares sql unless it is the text prepared last on the same connection, then runs it
    // with the values. Throws DbError.
    void run(const QString& sql, const QVariantList& params);
    bool next();
    void finish();
    int changes() const;
    int columnCount() const;

    RowReader::Kind kind(int column) const;
    QString text(int column) const;
    double number(int column) const;
    qint64 integer(int column) const;
    std::optional<double> numeric(int column) const;
    QByteArrayView utf8(int column) const;
    QVariant value(int column) const;

    // How a column's cells are decoded.
    enum class Decode { Bool, Int2, Int4, Int8, Float4, Float8, Numeric, Text };

private:
    void prepare(const QString& sql);
    void release();
    [[noreturn]] void fail(pg_result* result);
    bool isNull(int column) const;
    const char* cell(int column) const;
    int length(int column) const;
    double real(int column) const;
    qint64 whole(int column) const;

    const Database& db_;
    pg_conn* conn_ = nullptr;
    QString connection_; // the Database's name of the connection the statement is prepared on
    QByteArray name_;    // of the prepared statement; empty when none
    QString sql_;
    std::vector<unsigned> paramTypes_; // the server's type of each "?"
    int format_ = 0;                   // of the rows: 0 text, 1 binary
    std::vector<Decode> columns_;
    pg_result* result_ = nullptr;
    int row_ = -1;
    int rows_ = 0;
    mutable QByteArray utf8_;
};
