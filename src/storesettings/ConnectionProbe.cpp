/*
 * Judges a store configuration by opening it the way the program does. A file store passes once
 * data.db in the program folder opens. A server store must also let the role read all four
 * measurement tables, and it is marked read-only when any of them lacks insert, update or delete
 * rights or the session's transactions default to read-only. Failures carry the database's own
 * text in detail and a user's text built by StorePostgres.
 */
#include "storesettings/ConnectionProbe.h"

#include "store/Database.h"
#include "store/DbError.h"
#include "store/Postgres.h"

#include <QDir>
#include <utility>

namespace {

// The tables that downloads, computations and amendments change; a role that may not write
// one of them gets the refusal at some save.
const char* const kMeasurementTables[] = {"mb", "mc", "md", "ma"};

} // namespace

ConnectionProbe::ConnectionProbe(QString programFolder)
    : programFolder_(std::move(programFolder)) {}

ConnectionProbe::Verdict ConnectionProbe::run(const StoreConfig& config) const {
    return config.isServer() ? runServer(config) : runFile();
}

ConnectionProbe::Verdict ConnectionProbe::runServer(const StoreConfig& config) const {
    Verdict v;
    const QString server = config.serverText();
    Database db;
    if (!db.openServer(config)) {
        v.text = StorePostgres::describeFailure(db.errorText(), server);
        v.detail = db.errorText();
        return v;
    }
    // Both start true and are only ever lowered, so a single table without a right decides for all
    // four.
    bool mayRead = true;
    bool mayWrite = true;
    try {
        for (const char* table : kMeasurementTables) {
            // Each table name is bound four times, once for each placeholder; has_table_privilege
            // checks the role that is connected.
            db.OpenSQL1(QStringLiteral("select has_table_privilege(?, 'select'), "
                                       "has_table_privilege(?, 'insert') and "
                                       "has_table_privilege(?, 'update') and "
                                       "has_table_privilege(?, 'delete')"),
                        {table, table, table, table});
            mayRead = mayRead && db.field(0).toBool();
            mayWrite = mayWrite && db.field(1).toBool();
        }
        // A role or database set to read-only transactions refuses writes whatever the
        // table rights say.
        db.OpenSQL1(QStringLiteral("select current_setting('transaction_read_only')"));
        // Only the text "on" lowers the write right; any other reading leaves it as the table
        // rights set it.
        mayWrite = mayWrite && db.field(0).toString() != QLatin1String("on");
    } catch (const DbError& e) {
        v.text = StorePostgres::describeFailure(e.text(), server);
        v.detail = e.text();
        return v;
    }
    // Without read rights the store is unusable whatever the write result, and detail stays empty
    // since no statement failed.
    if (!mayRead) {
        v.text = StorePostgres::describe(StorePostgres::ConnectFailure::NoRights, server);
        return v;
    }
    v.usable = true;
    v.readOnly = !mayWrite;
    v.text = mayWrite ? QStringLiteral("连接成功：%1可以使用。").arg(server)
                      : QStringLiteral("连接成功：%1可以查询，但这个用户没有写入的权限，"
                                       "保存、计算、修改和删除会被拒绝。")
                            .arg(server);
    return v;
}

// Only opening the file is tried; tables and rights are not checked for a file store.
ConnectionProbe::Verdict ConnectionProbe::runFile() const {
    Verdict v;
    Database db;
    const QString path = QDir(programFolder_).filePath(Database::fileName());
    const QString shown = QDir::toNativeSeparators(path);
    if (!db.openFile(path)) {
        v.text = QStringLiteral("不能打开数据库文件 %1 。").arg(shown);
        v.detail = db.errorText();
        return v;
    }
    v.usable = true;
    v.text = QStringLiteral("数据库文件 %1 可以使用。").arg(shown);
    return v;
}
