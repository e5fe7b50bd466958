#include "store/StoreTime.h"

#include "store/DbError.h"

namespace {

struct Parts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

template <typename Ch> bool isBlank(Ch c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

template <typename Ch> bool isDigit(Ch c) {
    return c >= '0' && c <= '9';
}

// Hand-written rather than a regular expression: the SQL function isdate() runs this once
// per row over whole tables.
template <typename Ch> bool scan(const Ch* p, qsizetype n, Parts& out) {
    qsizetype i = 0;
    auto number = [&](int minLen, int maxLen, int& value) {
        int len = 0;
        value = 0;
        while (i < n && len < maxLen && isDigit(p[i])) {
            value = value * 10 + int(p[i] - '0');
            ++i;
            ++len;
        }
        return len >= minLen && !(i < n && isDigit(p[i]));
    };
    auto skipBlanks = [&] {
        while (i < n && isBlank(p[i]))
            ++i;
    };

    skipBlanks();
    if (!number(4, 4, out.year))
        return false;
    if (i >= n || (p[i] != '-' && p[i] != '/'))
        return false;
    const Ch separator = p[i++];
    if (!number(1, 2, out.month))
        return false;
    if (i >= n || p[i] != separator)
        return false;
    ++i;
    if (!number(1, 2, out.day))
        return false;

    const qsizetype dateEnd = i;
    skipBlanks();
    if (i < n) {
        if (i == dateEnd) {
            if (p[i] != 'T')
                return false;
            ++i;
        }
        if (!number(1, 2, out.hour))
            return false;
        if (i >= n || p[i] != ':')
            return false;
        ++i;
        if (!number(1, 2, out.minute))
            return false;
        if (i < n && p[i] == ':') {
            ++i;
            if (!number(1, 2, out.second))
                return false;
        }
        skipBlanks();
        if (i != n)
            return false;
    }
    return QDate::isValid(out.year, out.month, out.day) && out.hour <= 23 && out.minute <= 59 &&
           out.second <= 59;
}

// Runs once per saved reading, where a formatted print cost more than storing the reading.
QString render(const Parts& t) {
    QChar out[19];
    const auto put = [&](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            out[at + i] = QChar(u'0' + value % 10);
    };
    put(0, t.year, 4);
    out[4] = u'-';
    put(5, t.month, 2);
    out[7] = u'-';
    put(8, t.day, 2);
    out[10] = u' ';
    put(11, t.hour, 2);
    out[13] = u':';
    put(14, t.minute, 2);
    out[16] = u':';
    put(17, t.second, 2);
    return QString(out, 19);
}

} // namespace

namespace StoreTime {

std::optional<QString> canonical(const QString& text) {
    Parts parts;
    if (!scan(text.utf16(), text.size(), parts))
        return std::nullopt;
    return render(parts);
}

std::optional<QString> canonicalUtf8(QByteArrayView utf8) {
    Parts parts;
    if (!scan(utf8.data(), utf8.size(), parts))
        return std::nullopt;
    return render(parts);
}

bool isDateTimeUtf8(QByteArrayView utf8) {
    Parts parts;
    return scan(utf8.data(), utf8.size(), parts);
}

std::optional<QDateTime> parse(const QString& text) {
    Parts t;
    if (!scan(text.utf16(), text.size(), t))
        return std::nullopt;
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
}

QString format(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        return {};
    return dateTime.toString(QLatin1String(kPattern));
}

QString format(const QDate& date) {
    if (!date.isValid())
        return {};
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QString param(const QString& text) {
    if (auto c = canonical(text))
        return *c;
    throw DbError(QStringLiteral("not a date-time: '%1'").arg(text));
}

QVariant bound(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.isValid() ? QVariant(format(dt)) : QVariant();
    }
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        return d.isValid() ? QVariant(format(d)) : QVariant();
    }
    default:
        return value;
    }
}

DayPeriod dayPeriod(const QDate& start, const QDate& end) {
    return {format(start.addDays(-1)), format(end.addDays(1))};
}

} // namespace StoreTime
