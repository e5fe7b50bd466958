#pragma once
// Stores rows into a table unless a row with the same identity (the table's unique index) is
// there already, several rows per statement:
//
//     SkippingInsert ins(db, "mc", {"sensorno", "meatime", "data1"});
//     for (...) ins.add({no, time, value});
//     ins.flush();
//     stored = ins.inserted(); present = ins.skipped();
//
// The store decides whether a row is present when it inserts it ("on conflict do nothing"),
// so two copies of the program saving the same readings at once store each of them once; a
// test followed by an insert would let both pass the test. Throws DbError like Statement.
// Inside a Transaction a failure leaves nothing of the statement that failed.
#include "store/Statement.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

class Database;
class RowReader;

class SkippingInsert {
public:
    SkippingInsert(Database& db, const QString& table, const QStringList& columns);
    ~SkippingInsert();
    SkippingInsert(const SkippingInsert&) = delete;
    SkippingInsert& operator=(const SkippingInsert&) = delete;

    // Queues one row (values in the order of the columns); a full batch goes to the store.
    void add(const QVariantList& row);
    // Sends the queued rows.
    void flush();

    // Rows stored, and rows not stored because the store held them (or an earlier row of the
    // same batch), over every flushed batch.
    int inserted() const { return inserted_; }
    int skipped() const { return given_ - inserted_; }

private:
    QString statementFor(int rows) const;
    void send(int rows);

    Database& db_;
    QString table_;
    QStringList columns_;
    QStringList placeholders_; // "?" or, on a server, "?::type" of each column
    int batchRows_ = 0;
    QString fullSql_;
    std::unique_ptr<Statement> full_; // on a server, which adds the words for missing rights
    std::unique_ptr<RowReader> lite_; // on SQLite, binding texts without Qt's per-value work
    QVariantList pending_;
    int pendingRows_ = 0;
    int inserted_ = 0;
    int given_ = 0;
};
