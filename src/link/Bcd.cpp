/*
 * Turns a byte's two nibbles into decimal digit text, high nibble first; a nibble above 9 adds
 * nothing.
 */
#include "Bcd.h"

void Bytecomp(int number, QString& text) {
    if (number >= 0 && number <= 9)
        text = QString(QChar(u'0' + number));
}

void IntoH(std::uint8_t b, QString& text) {
    QString high, low;
    Bytecomp(b / 16, high);
    Bytecomp(b % 16, low);
    text = high + low;
}
