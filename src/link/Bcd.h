#pragma once
// Packed-BCD bytes as the instruments send them: one decimal digit per nibble.
#include <cstdint>

namespace Bcd {

// Both nibbles are decimal digits.
inline bool isPacked(std::uint8_t b) {
    return (b >> 4) <= 9 && (b & 0x0F) <= 9;
}

// Writes the digits of both nibbles of b at out, high nibble first; a nibble above 9
// contributes nothing (0x25 gives "25", 0x2A gives "2"). Returns how many (0..2).
inline int intoH(std::uint8_t b, char* out) {
    int n = 0;
    if ((b >> 4) <= 9)
        out[n++] = char('0' + (b >> 4));
    if ((b & 0x0F) <= 9)
        out[n++] = char('0' + (b & 0x0F));
    return n;
}

// Writes b in capital hexadecimal without leading zeros ("0", "A", "1F"); returns 1..2.
inline int hex(std::uint8_t b, char* out) {
    static const char digits[] = "0123456789ABCDEF";
    int n = 0;
    if (b >= 0x10)
        out[n++] = digits[b >> 4];
    out[n++] = digits[b & 0x0F];
    return n;
}

} // namespace Bcd
