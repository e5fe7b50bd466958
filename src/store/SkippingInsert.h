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
//
// A table without a unique index can still be filled without repeats by comparing whole rows
// (Presence::WholeRow): a row goes in unless the table holds an equal one, nulls counting as
// equal, and rows repeated among those given go in once. Meant for small tables: every
// statement compares its rows with the whole table. Presence::Unchecked stores every row, still
// several per statement, for a table without identity whose rows the caller has just cleared.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

class Database;
class RowReader;

class SkippingInsert {
public:
    enum class Presence {
        Identity,  // the table's unique index decides
        WholeRow,  // an equal row in every given column
        Unchecked, // every row goes in: a table without identity, cleared by the caller
    };

    SkippingInsert(Database& db, const QString& table, const QStringList& columns,
                   Presence presence = Presence::Identity);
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
    Presence presence_;
    QStringList placeholders_; // "?" or, on a server, "?::type" of each column
    int batchRows_ = 0;
    QString fullSql_;
    // Each prepared once: the full batches' statement and the last, shorter one's.
    std::unique_ptr<RowReader> full_;
    std::unique_ptr<RowReader> rest_;
    QVariantList pending_;
    int pendingRows_ = 0;
    int inserted_ = 0;
    int given_ = 0;
};
