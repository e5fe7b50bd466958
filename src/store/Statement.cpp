#include "store/Statement.h"

#include "store/Database.h"
#include "store/DbError.h"
#include "store/Postgres.h"
#include "store/Sqlite.h"
#include "store/StoreTime.h"

#include <QSqlError>

namespace {

// The server prepares selects, inserts, updates and deletes only; savepoints, table
// definitions and the like run as they are.
bool serverPreparable(const QString& sql) {
    static const QStringList starts{"select", "insert", "update", "delete", "with", "values"};
    const QString head = sql.trimmed().section(u' ', 0, 0).toLower();
    return starts.contains(head) || head.startsWith(u'(');
}

// The "?" outside quoted texts and names: what the server driver turns into parameters.
int placeholderCount(const QString& sql) {
    int count = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            ++count;
        }
    }
    return count;
}

} // namespace

Statement::Statement(const Database& db, Mode mode) : db_(db), mode_(mode) {}

Statement::~Statement() = default;

void Statement::prepare(const QString& sql) {
    prepared_ = false;
    paramCount_ = -1;
    record_ = QSqlRecord();
    sql_ = sql;
    if (!db_.isOpen())
        throw DbError(db_.notOpenText());
    // A fresh query each time: the connection may have been reopened since the last one.
    query_ = QSqlQuery(db_.handle());
    // The server driver's forward-only mode streams rows one by one and loses them as soon
    // as another statement runs on the connection, which the nested loops of the windows do;
    // so a server's rows always come whole.
    query_.setForwardOnly(mode_ == Mode::ForwardOnly && !db_.isServer());
    direct_ = db_.isServer() && !serverPreparable(sql);
    if (direct_) {
        paramCount_ = 0;
        prepared_ = true;
        return;
    }
    if (!query_.prepare(db_.isServer() ? StorePostgres::dialect(sql) : sql)) {
        const QString text = StoreSqlite::errorText(query_.lastError());
        db_.noteFailure(text);
        throw DbError(text);
    }
    // The server driver leaves the count to the server, whose words name its own
    // statement; counted here, a mismatch reads the same on both stores.
    if (db_.isServer())
        paramCount_ = placeholderCount(sql);
    prepared_ = true;
}

void Statement::exec(const QVariantList& params) {
    if (!prepared_)
        throw DbError(QStringLiteral("no statement prepared"));
    record_ = QSqlRecord();
    // Qt keeps the values of the previous execution, so a short list would silently reuse
    // them; the driver itself checks the first execution.
    if (paramCount_ >= 0 && params.size() != paramCount_) {
        if (db_.isServer())
            throw DbError(QStringLiteral("Parameter count mismatch"));
        throw DbError(QStringLiteral("Parameter count mismatch: the statement takes %1 values, "
                                     "%2 given")
                          .arg(paramCount_)
                          .arg(params.size()));
    }
    for (qsizetype i = 0; i < params.size(); ++i)
        query_.bindValue(int(i), StoreTime::bound(params[i]));
    if (direct_ ? !query_.exec(StorePostgres::dialect(sql_)) : !query_.exec()) {
        const QString text = db_.isServer() ? StorePostgres::failureText(query_.lastError())
                                            : StoreSqlite::errorText(query_.lastError());
        db_.noteFailure(text);
        throw DbError(text);
    }
    paramCount_ = int(params.size());
    if (query_.isSelect())
        record_ = query_.record();
}

void Statement::run(const QString& sql, const QVariantList& params) {
    prepare(sql);
    exec(params);
}

bool Statement::hasRow(const QVariantList& params) {
    exec(params);
    const bool found = query_.next();
    query_.finish();
    return found;
}

bool Statement::next() {
    if (!query_.isActive() || !query_.isSelect())
        return false;
    return query_.next();
}

bool Statement::onRow() const {
    return query_.isActive() && query_.isValid();
}

int Statement::indexOf(const QString& name) const {
    return record_.indexOf(name);
}

int Statement::columnCount() const {
    return record_.count();
}

QString Statement::columnName(int column) const {
    return record_.fieldName(column);
}

QVariant Statement::value(int column) const {
    if (!onRow())
        throw DbError(QStringLiteral("no current row"));
    if (column < 0 || column >= record_.count())
        throw DbError(QStringLiteral("no column %1 in the result").arg(column));
    return query_.value(column);
}

QVariant Statement::value(const QString& name) const {
    const int column = record_.indexOf(name);
    if (column < 0)
        throw DbError(QStringLiteral("no column named '%1' in the result").arg(name));
    return value(column);
}

int Statement::rowsAffected() const {
    return query_.numRowsAffected();
}

void Statement::finish() {
    query_.finish();
}
