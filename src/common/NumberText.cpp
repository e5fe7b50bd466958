#include "NumberText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

using u128 = unsigned __int128;

u128 pow10u(int n) {
    u128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// Writes q as a decimal with `decimals` digits after the point (none when 0).
QString fixedFromUnits(u128 q, int decimals, bool negative) {
    char digits[48];
    int n = 0;
    do {
        digits[n++] = char('0' + int(q % 10));
        q /= 10;
    } while (q != 0);
    while (n < decimals + 1)
        digits[n++] = '0';
    bool allZero = true;
    for (int i = 0; i < n; ++i)
        allZero = allZero && digits[i] == '0';

    char out[56];
    int len = 0;
    if (negative && !allZero)
        out[len++] = '-';
    for (int i = n - 1; i >= 0; --i) {
        out[len++] = digits[i];
        if (i == decimals && decimals > 0)
            out[len++] = '.';
    }
    return QString::fromLatin1(out, len);
}

} // namespace

namespace NumberText {

QString scaledFixed(std::int64_t mantissa, int scale, int decimals) {
    const bool negative = mantissa < 0;
    // Negating in unsigned arithmetic keeps INT64_MIN defined.
    const u128 mag = negative ? u128(~std::uint64_t(mantissa)) + 1 : u128(std::uint64_t(mantissa));
    u128 q;
    if (decimals >= scale) {
        q = mag * pow10u(decimals - scale);
    } else {
        const u128 p = pow10u(scale - decimals);
        q = mag / p;
        if ((mag % p) * 2 >= p)
            ++q;
    }
    return fixedFromUnits(q, decimals, negative);
}

QString scaledShortest(std::int64_t mantissa, int scale) {
    const bool negative = mantissa < 0;
    const std::uint64_t mag = negative ? ~std::uint64_t(mantissa) + 1 : std::uint64_t(mantissa);
    const u128 p = pow10u(scale);
    u128 whole = mag / p;
    u128 frac = mag % p;
    int decimals = scale;
    while (decimals > 0 && frac % 10 == 0) {
        frac /= 10;
        --decimals;
    }
    if (decimals == 0)
        return fixedFromUnits(whole, 0, negative);
    return fixedFromUnits(whole * pow10u(decimals) + frac, decimals, negative);
}

QString fixed(double value, int decimals) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const bool negative = std::signbit(value);
    const double a = std::fabs(value);

    // Fast path: far enough from a half that 15-digit rounding cannot change the
    // outcome, and small enough that the scaled value is exact to well below that.
    static const double scales[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    const double s = a * scales[decimals];
    if (s < 1e9) {
        const double whole = std::floor(s);
        const double frac = s - whole;
        if (std::fabs(frac - 0.5) > 1e-5) {
            const auto q = std::uint64_t(whole) + (frac > 0.5 ? 1 : 0);
            return fixedFromUnits(q, decimals, negative);
        }
    }

    // The value to 15 significant digits: d.dddddddddddddde±x.
    char buf[40];
    auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 14);
    char digits[16];
    int count = 0;
    const char* p = buf;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p != '.' && count < 16)
            digits[count++] = *p;
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exponent);

    // Digit j weighs 10^(exponent - j); keep the weights down to 10^-decimals. A
    // double stays below 10^309, so the kept digits fit with room for a carry and
    // the leading zeros of a value below 1.
    char kept[400];
    int n = 0;
    const int keep = exponent + decimals + 1;
    bool roundUp = false;
    if (keep <= 0) {
        roundUp = keep == 0 && digits[0] >= '5';
    } else {
        for (int j = 0; j < keep; ++j)
            kept[n++] = j < count ? digits[j] : '0';
        roundUp = keep < count && digits[keep] >= '5';
    }
    if (n == 0)
        kept[n++] = '0';
    if (roundUp) {
        int i = n - 1;
        while (i >= 0 && kept[i] == '9')
            kept[i--] = '0';
        if (i >= 0) {
            ++kept[i];
        } else {
            std::memmove(kept + 1, kept, size_t(n));
            kept[0] = '1';
            ++n;
        }
    }
    if (n < decimals + 1) {
        const int pad = decimals + 1 - n;
        std::memmove(kept + pad, kept, size_t(n));
        std::memset(kept, '0', size_t(pad));
        n += pad;
    }
    bool zero = true;
    for (int i = 0; i < n; ++i)
        zero = zero && kept[i] == '0';
    char out[420];
    int len = 0;
    if (negative && !zero)
        out[len++] = '-';
    for (int i = 0; i < n; ++i) {
        if (i == n - decimals && decimals > 0)
            out[len++] = '.';
        out[len++] = kept[i];
    }
    return QString::fromLatin1(out, len);
}

QString shortest(double value) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (value == 0)
        return QStringLiteral("0");
    char buf[40];
    // Grids show tens of thousands of these. The shortest round-trip form, when it is
    // written without exponent and has at most 15 significant digits, is what rounding to
    // 15 digits gives (a double's half-unit is below half a step of the 15th digit), and
    // it is much cheaper to find.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general);
    if (res.ec == std::errc() && !std::memchr(buf, 'e', size_t(res.ptr - buf))) {
        int digits = 0;
        bool leading = true;
        for (const char* c = buf; c != res.ptr; ++c) {
            if (*c < '0' || *c > '9')
                continue;
            if (leading && *c == '0')
                continue;
            leading = false;
            ++digits;
        }
        if (digits <= 15)
            return QString::fromLatin1(buf, qsizetype(res.ptr - buf));
    }
    res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    if (!std::memchr(buf, 'e', size_t(res.ptr - buf)))
        return QString::fromLatin1(buf, qsizetype(res.ptr - buf));
    std::string text(buf, res.ptr);
    const auto e = text.find('e');
    if (e != std::string::npos) {
        // "1.5e-06" is written "1.5E-6", "1e+20" "1E20".
        std::string mantissa = text.substr(0, e);
        const bool negExp = text[e + 1] == '-';
        std::string expDigits = text.substr(e + 2);
        expDigits.erase(0, std::min(expDigits.find_first_not_of('0'), expDigits.size() - 1));
        text = mantissa + "E" + (negExp ? "-" : "") + expDigits;
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

namespace {
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

template <typename Ch> bool isAsciiDigit(Ch c) {
    return c >= Ch('0') && c <= Ch('9');
}

template <typename Ch> bool isAsciiBlank(Ch c) {
    return c == Ch(' ') || c == Ch('\t') || c == Ch('\r') || c == Ch('\n') || c == Ch('\v') ||
           c == Ch('\f');
}

// The one decimal-number grammar of the program, for UTF-16 and for UTF-8 text alike:
// blanks, [sign] digits [. digits] (at least one digit) [e|E [sign] digits], blanks.
template <typename Ch> std::optional<double> parseDecimal(const Ch* p, qsizetype n) {
    qsizetype i = 0;
    while (i < n && isAsciiBlank(p[i]))
        ++i;
    while (n > i && isAsciiBlank(p[n - 1]))
        --n;
    char buffer[64];
    std::string longText;
    const bool fits = n - i < qsizetype(sizeof buffer);
    if (!fits)
        longText.resize(size_t(n - i));
    char* out = fits ? buffer : longText.data();
    qsizetype len = 0;
    auto put = [&](Ch c) { out[len++] = char(c); };
    if (i < n && (p[i] == Ch('+') || p[i] == Ch('-'))) {
        if (p[i] == Ch('-')) // from_chars takes no plus sign
            put(p[i]);
        ++i;
    }
    int mantissaDigits = 0;
    for (; i < n && isAsciiDigit(p[i]); ++i, ++mantissaDigits)
        put(p[i]);
    if (i < n && p[i] == Ch('.')) {
        put(p[i++]);
        for (; i < n && isAsciiDigit(p[i]); ++i, ++mantissaDigits)
            put(p[i]);
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < n && (p[i] == Ch('e') || p[i] == Ch('E'))) {
        put(Ch('e'));
        ++i;
        if (i < n && (p[i] == Ch('+') || p[i] == Ch('-')))
            put(p[i++]);
        int expDigits = 0;
        for (; i < n && isAsciiDigit(p[i]); ++i, ++expDigits)
            put(p[i]);
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    double value = 0;
    const auto res = std::from_chars(out, out + len, value);
    if (res.ec != std::errc() || res.ptr != out + len || !std::isfinite(value))
        return std::nullopt;
    return value;
}
} // namespace

std::optional<double> parseNumber(QStringView text) {
    return parseDecimal(text.utf16(), text.size());
}

std::optional<double> parseNumber(QByteArrayView utf8) {
    return parseDecimal(utf8.data(), utf8.size());
}

std::optional<int> parseInteger(QStringView text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            return std::nullopt;
        value = value * 10 + (text[i].unicode() - '0');
        if (value > std::int64_t(INT32_MAX) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return int(value);
}

} // namespace NumberText
