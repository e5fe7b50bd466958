#pragma once
// A transaction on one connection: begun on construction, rolled back on destruction
// unless commit() ran. Many inserts inside one transaction cost one disk sync instead of
// one each.
//
// A long save that stops at a failing row still keeps the rows stored before it: the
// failure path calls commit() before passing the error on.
//
//     Transaction tx(db);
//     try {
//         for (...) insert.exec({...});
//     } catch (const DbError&) {
//         tx.commit(); // keep what was stored
//         throw;
//     }
//     tx.commit();
#include <QString>

class Database;

class Transaction {
public:
    // Begins the transaction with the write lock on an SQLite file at once, so that it does
    // not fail half-way for a lock another connection holds. Throws DbError.
    explicit Transaction(Database& db);
    // Rolls back unless committed or rolled back already; never throws.
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Makes the changes permanent. Throws DbError when the commit fails; if SQLite already
    // ended the transaction on its own after an earlier failure (disk full, I/O error), the
    // error says so and nothing is left to roll back.
    void commit();
    // Discards the changes. Throws DbError when the rollback fails.
    void rollback();
    // True until commit() or rollback() ended the transaction.
    bool isActive() const { return active_; }

private:
    Database& db_;
    bool active_ = false;
};
