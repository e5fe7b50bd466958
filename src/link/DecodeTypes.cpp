/*
 * Looks up an alias by the exact key first, then by its folded form; an empty map skips both
 * lookups.
 */
#include "DecodeTypes.h"

#include "common/Text.h"

namespace Decode {

QString aliasOf(const AliasMap& aliases, const QString& key) {
    if (aliases.isEmpty())
        return {};
    const auto it = aliases.constFind(key);
    if (it != aliases.cend())
        return *it;
    return aliases.value(Text::foldKey(key));
}

} // namespace Decode
