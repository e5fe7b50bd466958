#pragma once
// The captions of the program's message boxes, the same words in every window.
#include <QString>

namespace Caption {
inline const QString kError = QStringLiteral("错误提示");
inline const QString kInfo = QStringLiteral("提示信息");
inline const QString kNotice = QStringLiteral("提示");
inline const QString kFailure = QStringLiteral("失败提示");
inline const QString kWarning = QStringLiteral("警告");
} // namespace Caption
