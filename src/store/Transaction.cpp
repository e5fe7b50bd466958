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

Transaction::Transaction(Database& db, Lock lock) : db_(db) {
    run(db_, lock == Lock::Write ? QStringLiteral("begin immediate") : QStringLiteral("begin"));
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
