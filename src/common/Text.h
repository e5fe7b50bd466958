#pragma once
// Text helpers every layer shares: what counts as a blank, trimming, and the fold
// that makes sensor numbers, point numbers and settings keys compare alike.
#include <QString>
#include <QStringView>

namespace Text {

// Space, tab, CR, LF, VT, FF: the blanks the settings functions, the number grammar
// and the grids all ignore around a text. Other Unicode spaces are content.
constexpr bool isBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n' || u == u'\v' || u == u'\f';
}

// An empty text that is not a null string. A store binds a null string as SQL NULL, and
// NULL equals nothing, not even another NULL: a reading with an empty value would never
// be found again as already stored. Every text the program hands to a store is at least
// this.
inline QString emptyText() {
    return QStringLiteral("");
}
inline QString nonNull(const QString& text) {
    return text.isNull() ? emptyText() : text;
}

// `text` without leading and trailing blanks.
QStringView trimBlanks(QStringView text);
inline QString trimmed(QStringView text) {
    return trimBlanks(text).toString();
}
// Nothing but blanks (or empty).
inline bool isBlankText(QStringView text) {
    return trimBlanks(text).isEmpty();
}

// Trimmed, ASCII letters in lower case: the key under which a sensor number, point
// number or settings key is looked up, so "AB12", "ab12" and " Ab12 " are one key.
// Other letters are left as they are, as the settings functions of the desktop do.
QString foldKey(QStringView key);
inline QString foldKey(const QString& key) {
    return foldKey(QStringView(key));
}

} // namespace Text
