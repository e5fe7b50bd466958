#pragma once
// The application's general error report: an error box with the failing layer's
// own text, captioned with the application title.
#include <QString>
#include <exception>

class Database;

namespace ErrorReport {
inline const QString kAppTitle = QStringLiteral("仪器(改进型)数据下载软件");

inline const QString kDatabaseFailureLine = QStringLiteral("数据库操作失败，这一步没有完成。");

void show(const QString& text);
// Why a window's own connection is not open, in the user's words: a server is named with the
// cause, a file is said to be busy; the store's own text follows on the last line.
QString notOpenText(const Database& db);
// Text of an exception caught at an event boundary (DbError keeps its own text).
QString textOf(const std::exception& e);

// Runs f; a thrown exception is reported and swallowed. Returns false when f threw.
template <class F> bool guarded(F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        show(textOf(e));
        return false;
    }
}
} // namespace ErrorReport
