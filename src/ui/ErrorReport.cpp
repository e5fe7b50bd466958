/*
 * Builds the user's error texts from the store's state or from a caught exception. It shows them
 * in an error box through Dialogs, captioned with the application title.
 */
#include "ErrorReport.h"

#include "store/Database.h"
#include "store/DbError.h"
#include "store/Postgres.h"
#include "ui/Dialogs.h"

#include <QDir>

void ErrorReport::show(const QString& text) {
    Dialogs::get().error(text, kAppTitle);
}

QString ErrorReport::notOpenText(const Database& db) {
    // A server store gets its failure described together with the server text, then the retry
    // line, then the raw error text. A file store names the file with native separators instead.
    if (db.isServer())
        return StorePostgres::describeFailure(db.errorText(), db.config().serverText()) + u'\n' +
               QStringLiteral("这一步没有完成；服务器可以连接后再试即可。") + u'\n' +
               db.errorText();
    return QStringLiteral("现在不能打开数据库文件 %1 ，它可能正被其他程序使用；"
                          "这一步没有完成。文件空闲后再查询即可。")
               .arg(QDir::toNativeSeparators(db.filePath())) +
           u'\n' + db.errorText();
}

QString ErrorReport::textOf(const std::exception& e) {
    // The database's own words (English) follow a line in the user's language.
    if (auto* db = dynamic_cast<const DbError*>(&e))
        return kDatabaseFailureLine + '\n' + db->text();
    return QString::fromLocal8Bit(e.what());
}
