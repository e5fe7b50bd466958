#include "DecodeTypes.h"

namespace Decode {

Notice downloadFinishedNotice() {
    return {QStringLiteral("数据下载完毕！"), QStringLiteral("提示")};
}

QString aliasOf(const AliasMap& aliases, const QString& key) {
    if (aliases.isEmpty())
        return {};
    const auto it = aliases.constFind(key);
    if (it != aliases.cend())
        return *it;
    bool foldable = false;
    for (QChar c : key)
        foldable = foldable || (c.unicode() < 128 && (c.isLetter() || c.isSpace()));
    if (!foldable)
        return {};
    const QString trimmed = key.trimmed();
    QString lower = trimmed, upper = trimmed;
    for (QChar& c : lower)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    for (QChar& c : upper)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    QString v = aliases.value(lower);
    if (v.isEmpty())
        v = aliases.value(upper);
    if (v.isEmpty())
        v = aliases.value(trimmed);
    return v;
}

} // namespace Decode
