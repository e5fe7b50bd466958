/*
 * Trims the characters Text::isBlank accepts from both ends of a view, and builds lookup keys from
 * that trimmed text.
 */
#include "Text.h"

namespace Text {

QStringView trimBlanks(QStringView text) {
    qsizetype b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

QString foldKey(QStringView key) {
    QString out = trimBlanks(key).toString();
    // Only A to Z move up by 32 to lower case; every other character, non-ASCII letters included,
    // stays as written.
    for (QChar& c : out)
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(char16_t(c.unicode() + 32));
    return out;
}

} // namespace Text
