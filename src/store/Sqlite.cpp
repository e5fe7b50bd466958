/*
 * Reaches the SQLite handle under Qt's QSQLITE driver and, through it, registers two one-argument
 * SQL functions, isnumeric and isdate, whose callbacks sort values by SQLite's storage type and
 * hand text to StoreValues. It also asks SQLite whether a transaction is open and boils a driver
 * error down to its first message line. Both registerFunctions and inTransaction depend on
 * handleOf: when it gives nullptr, the first fails with a reason and the second answers false.
 */
#include "store/Sqlite.h"

#include "store/Values.h"

#include <QSqlDriver>
#include <QVariant>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace {

// The text is fetched before the length because sqlite3_value_text may convert the value, and
// sqlite3_value_bytes then reports the length of the converted text.
QByteArrayView textOf(sqlite3_value* v) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QByteArrayView(text, sqlite3_value_bytes(v));
}

// An integer always counts as numeric and a float only when it is finite. Text is judged by
// StoreValues. The result reaches SQL as 1 or 0.
void isNumericFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    bool result = false;
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_INTEGER:
        result = true;
        break;
    case SQLITE_FLOAT:
        result = std::isfinite(sqlite3_value_double(argv[0]));
        break;
    case SQLITE_TEXT:
        result = StoreValues::isNumericText(textOf(argv[0]));
        break;
    default: // NULL and BLOB
        break;
    }
    sqlite3_result_int(ctx, result ? 1 : 0);
}

// Only a TEXT value can be a date, so an integer or a float gives 0 without being checked.
void isDateFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const bool result =
        sqlite3_value_type(argv[0]) == SQLITE_TEXT && StoreValues::isDateText(textOf(argv[0]));
    sqlite3_result_int(ctx, result ? 1 : 0);
}

} // namespace

namespace StoreSqlite {

sqlite3* handleOf(const QSqlDatabase& db) {
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // Only the SQLite driver's handle carries the type name "sqlite3*", so any other driver, such
    // as the server one, yields nullptr here.
    if (!v.isValid() || std::strcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

bool registerFunctions(const QSqlDatabase& db, QString* error) {
    sqlite3* h = handleOf(db);
    if (!h) {
        *error = QStringLiteral("the database driver gives no SQLite handle");
        return false;
    }
    // SQLITE_DETERMINISTIC promises the same answer for the same input, which lets SQLite use the
    // functions where it accepts only deterministic ones.
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    if (sqlite3_create_function_v2(h, "isnumeric", 1, flags, nullptr, isNumericFunction, nullptr,
                                   nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(h, "isdate", 1, flags, nullptr, isDateFunction, nullptr, nullptr,
                                   nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(h));
        return false;
    }
    return true;
}

bool inTransaction(const QSqlDatabase& db) {
    sqlite3* h = handleOf(db);
    // sqlite3_get_autocommit is 0 only while an explicit transaction is open.
    return h && sqlite3_get_autocommit(h) == 0;
}

QString errorText(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    // A server's message comes as "ERROR:  text" followed by lines pointing into the
    // statement; the first line without its severity is the message.
    for (const char* severity : {"ERROR:", "FATAL:"})
        if (text.startsWith(QLatin1String(severity)))
            text = text.mid(qsizetype(std::strlen(severity))).trimmed();
    // For example, "ERROR:  relation \"mx\" does not exist\nLINE 1: ..." becomes "relation \"mx\"
    // does not exist".
    if (const qsizetype end = text.indexOf(u'\n'); end > 0)
        text = text.left(end).trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return text;
}

} // namespace StoreSqlite
