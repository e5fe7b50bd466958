#include "ErrorReport.h"

#include "store/DbError.h"
#include "ui/Dialogs.h"

void ErrorReport::show(const QString& text) {
    Dialogs::get().error(text, kAppTitle);
}

QString ErrorReport::textOf(const std::exception& e) {
    if (auto* db = dynamic_cast<const DbError*>(&e))
        return db->text();
    return QString::fromLocal8Bit(e.what());
}
