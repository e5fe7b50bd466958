#include "ErrorReport.h"

#include "store/DbError.h"
#include "ui/Dialogs.h"

void ErrorReport::show(const QString& text) {
    Dialogs::get().error(text, kAppTitle);
}

QString ErrorReport::textOf(const std::exception& e) {
    // The database's own words (English) follow a line in the user's language.
    if (auto* db = dynamic_cast<const DbError*>(&e))
        return kDatabaseFailureLine + '\n' + db->text();
    return QString::fromLocal8Bit(e.what());
}
