#include "DecodeTypes.h"

namespace Decode {

Notice downloadFinishedNotice() {
    return {QStringLiteral("数据下载完毕！"), QStringLiteral("提示")};
}

QString foldAliasKey(const QString& key) {
    QString out = key.trimmed();
    for (QChar& c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return out;
}

QString aliasOf(const AliasMap& aliases, const QString& key) {
    if (aliases.isEmpty())
        return {};
    const auto it = aliases.constFind(key);
    if (it != aliases.cend())
        return *it;
    return aliases.value(foldAliasKey(key));
}

} // namespace Decode
