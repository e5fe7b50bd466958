#include "store/Transaction.h"

#include "store/Database.h"
#include "store/DbError.h"
#include "store/Sqlite.h"

#include <QSqlQuery>

namespace {

// Through a query of its own, so that the rows of the connection's last OpenSQL1 stay.
void run(const Database& db, const QString& sql) {
    if (!db.isOpen())
        throw DbError(db.notOpenText());
    QSqlQuery q(db.handle());
    if (!q.exec(sql))
        throw DbError(StoreSqlite::errorText(q.lastError()));
}

} // namespace

Transaction::Transaction(Database& db) : db_(db) {
    // A server only warns about a nested begin and goes on in the outer transaction.
    if (db_.isServer() && db_.inTransaction())
        throw DbError(QStringLiteral("cannot start a transaction within a transaction"));
    // A server locks rows, not the database, so a plain begin is the same promise there.
    run(db_, db_.isServer() ? QStringLiteral("begin") : QStringLiteral("begin immediate"));
    active_ = true;
}

Transaction::~Transaction() {
    if (!active_)
        return;
    try {
        rollback();
    } catch (const DbError&) {
        // Nothing sensible to do while unwinding; SQLite rolls back on close anyway.
    }
}

void Transaction::commit() {
    if (!active_)
        throw DbError(QStringLiteral("cannot commit - no transaction is active"));
    if (!db_.inTransaction()) {
        active_ = false;
        throw DbError(QStringLiteral("cannot commit - the database already rolled the "
                                     "transaction back after an error"));
    }
    // A server keeps nothing of a transaction in which a statement failed; a commit would
    // quietly roll it back, so the failure that spoilt it is reported again.
    if (db_.transactionFailed()) {
        active_ = false;
        run(db_, QStringLiteral("rollback"));
        throw DbError(db_.lastFailure().isEmpty()
                          ? QStringLiteral("cannot commit - a statement of the transaction "
                                           "failed, so the database rolled all of it back")
                          : db_.lastFailure());
    }
    run(db_, QStringLiteral("commit"));
    active_ = false;
}

void Transaction::rollback() {
    if (!active_)
        return;
    active_ = false;
    if (db_.inTransaction())
        run(db_, QStringLiteral("rollback"));
}
