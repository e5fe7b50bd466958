/*
 * Reads the rows of one statement, either straight from SQLite through a prepared sqlite3_stmt or,
 * when the Database is a server, through a ServerRows it keeps. Each accessor asks stmt_ first,
 * then server_. run() prepares or reuses the statement and binds parameters, next() steps it, and
 * the accessors read the current row. finish() resets the current run but keeps the prepared
 * statement, while discard() finalizes it and forgets its text. Failures on the SQLite path
 * discard and throw DbError with SQLite's message.
 */
#include "store/RowReader.h"

#include "common/NumberText.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/ServerRows.h"
#include "store/Sqlite.h"
#include "store/StoreTime.h"

#include <cmath>
#include <sqlite3.h>

namespace {

// A null variant is Null whatever its type. Bools and every integer width are Integer, float and
// double are Real, and anything else, byte arrays included, is Text.
RowReader::Kind kindOf(const QVariant& v) {
    if (v.isNull())
        return RowReader::Kind::Null;
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return RowReader::Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return RowReader::Kind::Real;
    default:
        return RowReader::Kind::Text;
    }
}

// Binds one value the way Qt's SQLite driver does.
int bindOne(sqlite3_stmt* stmt, int index, const QVariant& value) {
    const QVariant v = StoreTime::bound(value);
    switch (kindOf(v)) {
    case RowReader::Kind::Null:
        return sqlite3_bind_null(stmt, index);
    case RowReader::Kind::Integer:
        return sqlite3_bind_int64(stmt, index, v.toLongLong());
    case RowReader::Kind::Real:
        return sqlite3_bind_double(stmt, index, v.toDouble());
    case RowReader::Kind::Text:
        break;
    }
    // Byte arrays count as Text for the kind but are bound as blobs. SQLITE_TRANSIENT makes SQLite
    // copy the bytes, since the local array dies on return.
    if (v.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = v.toByteArray();
        return sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                   SQLITE_TRANSIENT);
    }
    const QByteArray utf8 = v.toString().toUtf8();
    return sqlite3_bind_text64(stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                               SQLITE_TRANSIENT, SQLITE_UTF8);
}

} // namespace

RowReader::RowReader(const Database& db) : db_(db) {}

RowReader::~RowReader() {
    discard();
}

// Resets without finalizing, so the prepared statement and its text stay available for the next
// run.
void RowReader::finish() {
    onRow_ = false;
    if (stmt_)
        sqlite3_reset(stmt_);
    if (server_)
        server_->finish();
}

void RowReader::discard() {
    finish();
    if (stmt_) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
    server_.reset();
    sql_.clear();
}

void RowReader::run(const QString& sql, const QVariantList& params) {
    // Any earlier run is reset first, so a statement stopped mid-step can be rebound.
    finish();
    if (!db_.isOpen()) {
        discard();
        throw DbError(db_.notOpenText());
    }
    if (db_.isServer()) {
        // The ServerRows is made once and kept across runs.
        if (!server_)
            server_ = std::make_unique<ServerRows>(db_);
        server_->run(sql, params);
        return;
    }
    sqlite3* h = StoreSqlite::handleOf(db_.handle());
    // The same text again (a statement run once per row of another result) reuses the
    // prepared statement, unless the connection was reopened since.
    if (stmt_ && (sql != sql_ || sqlite3_db_handle(stmt_) != h))
        discard();
    if (!h) {
        discard();
        throw DbError(QStringLiteral("the database driver gives no SQLite handle"));
    }
    // Running the same text again on the same handle skips preparing and only clears the old
    // bindings.
    if (stmt_) {
        sqlite3_clear_bindings(stmt_);
    } else {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &stmt_, nullptr) !=
            SQLITE_OK) {
            const QString error = QString::fromUtf8(sqlite3_errmsg(h));
            discard();
            throw DbError(error);
        }
        // A text holding only blanks or comments prepares without error but yields no statement.
        if (!stmt_)
            throw DbError(QStringLiteral("the statement is empty"));
        sql_ = sql;
    }
    const int wanted = sqlite3_bind_parameter_count(stmt_);
    // Every placeholder must get a value: a statement with two ? and one parameter is refused
    // before anything is bound.
    if (wanted != params.size()) {
        discard();
        throw DbError(QStringLiteral("Parameter count mismatch: the statement takes %1 "
                                     "values, %2 given")
                          .arg(wanted)
                          .arg(params.size()));
    }
    for (qsizetype i = 0; i < params.size(); ++i)
        if (bindOne(stmt_, int(i) + 1, params[i]) != SQLITE_OK) {
            const QString error = QString::fromUtf8(sqlite3_errmsg(h));
            discard();
            throw DbError(error);
        }
}

void RowReader::execute(const QString& sql, const QVariantList& params) {
    run(sql, params);
    // Steps through every row, so a statement with side effects runs to completion; the rows
    // themselves are ignored.
    while (next()) {
    }
}

bool RowReader::next() {
    onRow_ = false;
    if (stmt_) {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return onRow_ = true;
        if (rc == SQLITE_DONE) {
            // Resetting at the end lets the same statement be stepped again from its start.
            sqlite3_reset(stmt_);
            return false;
        }
        // The message is read before discard(), which finalizes the statement and leaves no handle
        // to ask.
        const QString error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt_)));
        discard();
        throw DbError(error);
    }
    if (server_)
        return onRow_ = server_->next();
    return false;
}

int RowReader::changes() const {
    // Counts the rows changed by the connection's latest insert, update or delete, not only by
    // this statement.
    if (stmt_)
        return sqlite3_changes(sqlite3_db_handle(stmt_));
    return server_ ? server_->changes() : 0;
}

int RowReader::columnCount() const {
    if (stmt_)
        return sqlite3_column_count(stmt_);
    return server_ ? server_->columnCount() : 0;
}

RowReader::Kind RowReader::kind(int column) const {
    if (stmt_) {
        // Text and blob columns both give Text.
        switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_NULL:
            return Kind::Null;
        case SQLITE_INTEGER:
            return Kind::Integer;
        case SQLITE_FLOAT:
            return Kind::Real;
        default:
            return Kind::Text;
        }
    }
    return server_ ? server_->kind(column) : Kind::Null;
}

QString RowReader::text(int column) const {
    if (stmt_) {
        switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_NULL:
            return QString();
        case SQLITE_INTEGER:
            return QString::number(sqlite3_column_int64(stmt_, column));
        case SQLITE_FLOAT:
            return QString::number(sqlite3_column_double(stmt_, column), 'g',
                                   QLocale::FloatingPointShortest);
        default: {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
            return QString::fromUtf8(bytes, sqlite3_column_bytes(stmt_, column));
        }
        }
    }
    return server_ ? server_->text(column) : QString();
}

double RowReader::number(int column) const {
    if (stmt_) {
        const int type = sqlite3_column_type(stmt_, column);
        // A text column gives 0.0 here without being parsed; numeric() is the accessor that parses
        // text.
        return type == SQLITE_INTEGER || type == SQLITE_FLOAT ? sqlite3_column_double(stmt_, column)
                                                              : 0.0;
    }
    return server_ ? server_->number(column) : 0.0;
}

qint64 RowReader::integer(int column) const {
    if (stmt_)
        return sqlite3_column_int64(stmt_, column);
    return server_ ? server_->integer(column) : 0;
}

std::optional<double> RowReader::numeric(int column) const {
    if (stmt_) {
        switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_INTEGER:
            // An integer beyond 2^53 loses precision as a double.
            return double(sqlite3_column_int64(stmt_, column));
        case SQLITE_FLOAT: {
            const double v = sqlite3_column_double(stmt_, column);
            // Infinite and NaN reals count as no number.
            if (!std::isfinite(v))
                return std::nullopt;
            return v;
        }
        default: {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
            return NumberText::parseNumber(
                QByteArrayView(bytes, sqlite3_column_bytes(stmt_, column)));
        }
        }
    }
    if (server_)
        return server_->numeric(column);
    return std::nullopt;
}

QByteArrayView RowReader::utf8(int column) const {
    if (stmt_) {
        // The view points into SQLite's memory and stays valid only until the row is stepped,
        // reset or finalized, so callers copy what they keep.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return QByteArrayView(bytes, sqlite3_column_bytes(stmt_, column));
    }
    return server_ ? server_->utf8(column) : QByteArrayView();
}

QVariant RowReader::value(int column) const {
    // Unlike the other accessors, value() checks for a current row and throws without one.
    if (!onRow_)
        throw DbError(QStringLiteral("no current row"));
    if (stmt_) {
        switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_NULL:
            // A null comes back as a null QString variant, not an invalid one.
            return QVariant(QMetaType::fromType<QString>());
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(stmt_, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt_, column));
        default:
            return text(column);
        }
    }
    return server_ ? server_->value(column) : QVariant();
}
