/*
 * Runs one statement at a time on a PostgreSQL connection through libpq and reads its result cell
 * by cell in the forms RowReader hands out. run() prepares the text once under a fresh name, after
 * turning each "?" into $n. It describes the prepared statement to learn the parameter and column
 * types, asks the server which unfamiliar column types send their text as binary, and caches that
 * answer per connection name. It then executes with the values written as text the way Qt's driver
 * writes them. The whole result sits in one PGresult that next() walks with a row index, and the
 * cell readers decode binary or text form according to format_. release() deallocates the
 * statement, and fail() releases it, notes the failure on the Database and throws DbError.
 */
#include "store/ServerRows.h"

#include "common/NumberText.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/Postgres.h"
#include "store/StoreTime.h"

#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QSqlError>
#include <QVarLengthArray>
#include <QtEndian>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <libpq-fe.h>
#include <limits>

namespace {

using Decode = ServerRows::Decode;

// How the server's own types are read; anything else is looked up (see textLikeTypes).
std::optional<Decode> builtInDecode(Oid type) {
    // A type missing here makes prepare ask the server about it; name, text, bpchar and varchar
    // all read as plain text.
    switch (type) {
    case 16: // bool
        return Decode::Bool;
    case 20: // int8
        return Decode::Int8;
    case 21: // int2
        return Decode::Int2;
    case 23: // int4
        return Decode::Int4;
    case 700: // float4
        return Decode::Float4;
    case 701: // float8
        return Decode::Float8;
    case 1700: // numeric
        return Decode::Numeric;
    case 19:   // name
    case 25:   // text
    case 1042: // bpchar
    case 1043: // varchar
        return Decode::Text;
    default:
        return std::nullopt;
    }
}

// Of the given types, those whose binary form is their text, as it is for citext (the
// identifier columns): their send function is the server's textsend.
QList<Oid> textLikeTypes(PGconn* conn, const QList<Oid>& types, PGresult** failure) {
    // Builds one array literal, for types 100 and 200 the text "{100,200}", which the query casts
    // to oid[] so a single round trip covers every type in question.
    QByteArray list = "{";
    for (const Oid type : types) {
        if (list.size() > 1)
            list += ',';
        list += QByteArray::number(type);
    }
    list += '}';
    const char* values[] = {list.constData()};
    PGresult* r = PQexecParams(conn,
                               "select t.oid from pg_type t join pg_proc p on p.oid = t.typsend "
                               "where p.prosrc = 'textsend' and p.prolang = 12 "
                               "and t.oid = any($1::oid[])",
                               1, nullptr, values, nullptr, nullptr, 0);
    QList<Oid> out;
    // On failure the PGresult goes back uncleared through failure, so the caller's fail() can read
    // its error text before clearing it; the list returned is then empty.
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        *failure = r;
        return out;
    }
    // The query asks for a text-format result, so each oid arrives as a decimal string.
    for (int i = 0; i < PQntuples(r); ++i)
        out << Oid(std::strtoul(PQgetvalue(r, i, 0), nullptr, 10));
    PQclear(r);
    return out;
}

// What textLikeTypes found, by the Database's name of the connection: a type's number is its
// database's own, and a connection's name is never given again, so an answer never reaches
// another database. Every statement on md or mc would ask otherwise.
class KnownTypes {
public:
    // Hands back a copy taken under the lock; an unseen connection gives an empty hash, so each of
    // its types that is not built in gets asked about.
    static QHash<Oid, bool> of(const QString& connection) {
        const QMutexLocker lock(&mutex());
        return byConnection().value(connection);
    }
    static void add(const QString& connection, const QHash<Oid, bool>& types) {
        const QMutexLocker lock(&mutex());
        // Merges into what is already known for the connection; a type learnt twice keeps the
        // later answer.
        byConnection()[connection].insert(types);
    }

private:
    // Function-local statics are built on first use, and C++ makes that first construction happen
    // once even across threads.
    static QMutex& mutex() {
        static QMutex m;
        return m;
    }
    static QHash<QString, QHash<Oid, bool>>& byConnection() {
        static QHash<QString, QHash<Oid, bool>> known;
        return known;
    }
};

// Qt's driver turns each "?" outside quotes into $1, $2, ...; so does this, so that a text
// means the same statement through either.
QByteArray numbered(const QString& sql, int* count) {
    // Example: "select ? where a='?'" becomes "select $1 where a='?'" with count 1. A doubled
    // quote inside a literal closes and reopens it, which leaves the same characters quoted.
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    *count = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
        } else if (c == u'?') {
            out += u'$';
            out += QString::number(++*count);
        } else {
            if (c == u'\'' || c == u'"' || c == u'`')
                quote = c;
            out += c;
        }
    }
    return out.toUtf8();
}

// A real as Qt's driver writes it into a statement: a number literal (the shortest text that
// reads back as the value), which the server turns into the parameter's type as a decimal:
// rounded half away from zero for an integer, and written out without an exponent for a text.
QByteArray numberParam(double d, bool isFloat, Oid type) {
    // The scientific form is spread back into plain decimals. For 1234.5, "1.2345e+03" gives
    // digits 12345 and exponent 3, so the result is "1234.5". For 0.001, "1e-03" gives "0.001",
    // and 1.5e20 gives "15" followed by 19 zeros.
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d < 0 ? "-Infinity" : "Infinity";
    switch (type) {
    case 20: // int8
    case 21: // int2
    case 23: // int4
        // Rounded to a whole number only while it fits a qint64 (2.5 becomes 3); larger values
        // fall through to the decimal form.
        if (std::abs(d) < 9.2e18)
            return QByteArray::number(qint64(std::round(d)));
        break;
    default:
        break;
    }
    char buffer[64];
    const auto [end, ec] =
        isFloat
            ? std::to_chars(buffer, buffer + sizeof buffer, float(d), std::chars_format::scientific)
            : std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::scientific);
    // d.ddde±x: the digits and the power of ten of the first one.
    const QByteArrayView scientific(buffer, end - buffer);
    const qsizetype e = scientific.indexOf('e');
    QByteArray digits;
    bool negative = false;
    // The part before 'e' holds the sign, the digits and the point; only the digits are kept, with
    // the sign remembered.
    for (const char c : scientific.first(e)) {
        if (c == '-')
            negative = true;
        else if (c != '.')
            digits += c;
    }
    const int exponent = scientific.sliced(e + 1).toByteArray().toInt();
    // Zero and negative zero both print with the single digit 0 and come out as "0", without a
    // sign.
    if (digits == "0")
        return "0";
    QByteArray out = negative ? "-" : "";
    const int count = int(digits.size());
    if (exponent < 0)
        out += "0." + QByteArray(-exponent - 1, '0') + digits;
    else if (exponent >= count - 1)
        out += digits + QByteArray(exponent - (count - 1), '0');
    else
        out += digits.left(exponent + 1) + '.' + digits.mid(exponent + 1);
    return out;
}

// The atomic counter keeps names unique across every reader and thread of the process, so a new
// prepare never collides with a name still allocated on the connection.
QByteArray nextName() {
    static std::atomic<int> counter{0};
    return "rowreader_" + QByteArray::number(++counter);
}

// libpq's binary values are in network order and need not be aligned, hence the copy before the
// byte swap.
template <typename T> T bigEndian(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return qFromBigEndian(v);
}

// A number text as Qt's driver reads it: the nearest double, names of the special values
// included; beyond the range of a double, infinity or zero.
double textReal(const char* p, qsizetype length) {
    double d = 0;
    // from_chars also accepts the names of infinity and NaN, which is how the server's "Infinity"
    // and "NaN" texts are read.
    const auto [end, ec] = std::from_chars(p, p + length, d);
    if (ec == std::errc())
        return d;
    const QByteArrayView text(p, length);
    const bool negative = text.startsWith('-');
    // Out of range without a negative exponent means too large, giving signed infinity ("1e400"
    // reads as infinity); with one it means too small, giving signed zero ("-1e-400" reads as
    // -0.0).
    if (ec == std::errc::result_out_of_range && !text.contains("e-") && !text.contains("E-"))
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    if (ec == std::errc::result_out_of_range)
        return negative ? -0.0 : 0.0;
    // Any text that is not a number at all reads as NaN.
    return std::numeric_limits<double>::quiet_NaN();
}

// numeric's binary form: digit count, weight, sign, display scale, then base-10000 digits.
// Written out as a decimal text and read as the text the server would have sent.
double numericReal(const char* p, int length) {
    // The eight header bytes are the digit count, weight, sign and display scale; anything shorter
    // cannot be read.
    if (length < 8)
        return std::numeric_limits<double>::quiet_NaN();
    const int digits = bigEndian<qint16>(p);
    const int weight = bigEndian<qint16>(p + 2);
    const quint16 sign = bigEndian<quint16>(p + 4);
    switch (sign) {
    case 0xC000:
        return std::numeric_limits<double>::quiet_NaN();
    case 0xD000:
        return std::numeric_limits<double>::infinity();
    case 0xF000:
        return -std::numeric_limits<double>::infinity();
    default:
        break;
    }
    // A zero numeric carries no digit groups; a buffer too short for its stated digits also reads
    // as 0.
    if (digits <= 0 || length < 8 + 2 * digits)
        return 0.0;
    // Example: two groups 12 and 3400 with weight 0 become "00123400e-4", which is 12.34, since
    // the exponent is 4*(0-2+1).
    QVarLengthArray<char, 96> text;
    // A sign word of 0x4000 puts a minus in front of the digits.
    if (sign == 0x4000)
        text.append('-');
    for (int i = 0; i < digits; ++i) {
        const int group = bigEndian<qint16>(p + 8 + 2 * i);
        // Each group is 0 to 9999, so four characters with leading zeros spell it, and the zeros
        // do not change the value.
        char four[4] = {char('0' + group / 1000), char('0' + group / 100 % 10),
                        char('0' + group / 10 % 10), char('0' + group % 10)};
        text.append(four, 4);
    }
    const QByteArray exponent = 'e' + QByteArray::number(4 * (weight - digits + 1));
    text.append(exponent.constData(), exponent.size());
    // Going through textReal rounds the same way as reading the server's own text would.
    return textReal(text.constData(), text.size());
}

} // namespace

ServerRows::ServerRows(const Database& db) : db_(db) {}

ServerRows::~ServerRows() {
    // Releasing here deallocates the prepared statement on the server when the connection still
    // allows it.
    release();
}

void ServerRows::run(const QString& sql, const QVariantList& params) {
    // Any earlier result is cleared before a new execution.
    finish();
    // The PGconn is compared as well as the name, since a Database reopened under the same name
    // has a new connection where the old statement name does not exist.
    const bool sameConnection = !name_.isEmpty() && connection_ == db_.connectionName() &&
                                conn_ == StorePostgres::connectionOf(db_.handle());
    if (!sameConnection || sql != sql_) {
        release();
        prepare(sql);
    }
    // The count comes from describing the statement, so a wrong number of values fails here before
    // anything reaches the server.
    if (size_t(params.size()) != paramTypes_.size()) {
        const QString text = QStringLiteral("Parameter count mismatch: the statement takes %1 "
                                            "values, %2 given")
                                 .arg(paramTypes_.size())
                                 .arg(params.size());
        release();
        throw DbError(text);
    }
    // As Qt's driver writes the values into its statements, without the quotes.
    std::vector<QByteArray> texts(size_t(params.size()));
    std::vector<const char*> values(size_t(params.size()), nullptr);
    std::vector<int> lengths(size_t(params.size()), 0);
    std::vector<int> formats(size_t(params.size()), 0);
    for (qsizetype i = 0; i < params.size(); ++i) {
        // Dates and times become their stored text here, as Statement binds them.
        const QVariant v = StoreTime::bound(params[i]);
        if (v.isNull())
            continue;
        QByteArray& text = texts[size_t(i)];
        switch (v.typeId()) {
        case QMetaType::Bool:
            text = v.toBool() ? "true" : "false";
            break;
        case QMetaType::Double:
            // The parameter's declared type lets integer parameters receive a rounded whole
            // number.
            text = numberParam(v.toDouble(), false, paramTypes_[size_t(i)]);
            break;
        case QMetaType::Float:
            text = numberParam(v.toFloat(), true, paramTypes_[size_t(i)]);
            break;
        // Byte arrays go in binary format 1; every other value goes as text in format 0.
        case QMetaType::QByteArray:
            text = v.toByteArray();
            formats[size_t(i)] = 1;
            break;
        default:
            text = v.toString().toUtf8();
            // A text value ends at its first zero byte on the way to the server, which would
            // store less than was given; the server refuses such a text itself.
            if (text.contains('\0'))
                throw DbError(QStringLiteral("invalid byte sequence for encoding \"UTF8\": 0x00"));
            break;
        }
        values[size_t(i)] = text.constData();
        lengths[size_t(i)] = int(text.size());
    }
    // format_ asks for every result column in binary or every column in text, as prepare decided.
    PGresult* r = PQexecPrepared(conn_, name_.constData(), int(params.size()), values.data(),
                                 lengths.data(), formats.data(), format_);
    switch (PQresultStatus(r)) {
    case PGRES_TUPLES_OK:
    case PGRES_COMMAND_OK:
        // A command result is kept too, so changes() can read its row count; rows_ is then 0.
        result_ = r;
        rows_ = PQntuples(r);
        row_ = -1;
        return;
    case PGRES_EMPTY_QUERY:
        PQclear(r);
        release();
        throw DbError(QStringLiteral("the statement is empty"));
    default:
        fail(r);
    }
}

void ServerRows::prepare(const QString& sql) {
    // A Database that is not open has no PGconn, and the Database's own not-open text is thrown.
    PGconn* conn = StorePostgres::connectionOf(db_.handle());
    if (!conn)
        throw DbError(db_.notOpenText());
    int placeholders = 0;
    const QByteArray text = numbered(sql, &placeholders);
    const QByteArray name = nextName();
    // conn_ is set first so that fail() can read the connection's error text.
    conn_ = conn;
    PGresult* r = PQprepare(conn, name.constData(), text.constData(), 0, nullptr);
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        fail(r);
    PQclear(r);
    // The name is recorded before describing, so a failing describe still lets release()
    // deallocate this statement.
    connection_ = db_.connectionName();
    name_ = name;
    sql_ = sql;

    // Describing gives the parameter types numberParam needs and the column types the decoders are
    // chosen by.
    r = PQdescribePrepared(conn, name.constData());
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        fail(r);
    paramTypes_.resize(size_t(PQnparams(r)));
    for (int i = 0; i < PQnparams(r); ++i)
        paramTypes_[size_t(i)] = PQparamtype(r, i);
    const int count = PQnfields(r);
    std::vector<Oid> types(static_cast<size_t>(count));
    QHash<Oid, bool> textLike = KnownTypes::of(connection_);
    QList<Oid> others;
    // Only distinct types that are neither built in nor already cached are sent to the server.
    for (int c = 0; c < count; ++c) {
        const Oid type = PQftype(r, c);
        types[size_t(c)] = type;
        if (!builtInDecode(type) && !textLike.contains(type) && !others.contains(type))
            others << type;
    }
    PQclear(r);
    if (!others.isEmpty()) {
        PGresult* failure = nullptr;
        const QList<Oid> found = textLikeTypes(conn, others, &failure);
        // On failure nothing is cached, so the same types are asked about again on the next
        // prepare.
        if (failure)
            fail(failure);
        QHash<Oid, bool> learnt;
        // Types that are not text-like are cached as false too, so they are not asked about again.
        for (const Oid type : others)
            learnt.insert(type, found.contains(type));
        KnownTypes::add(connection_, learnt);
        textLike.insert(learnt);
    }
    // libpq takes one result format for all columns, so a single column of an unreadable binary
    // type puts the whole result into text format, where such a column reads as Text.
    bool binary = true;
    columns_.clear();
    for (const Oid type : types) {
        const std::optional<Decode> decode = builtInDecode(type);
        binary = binary && (decode || textLike.value(type));
        columns_.push_back(decode.value_or(Decode::Text));
    }
    format_ = binary ? 1 : 0;
}

void ServerRows::release() {
    // The result is cleared first; after the deallocate every field is reset, so the next run()
    // prepares anew.
    finish();
    // Freed only on the connection it was prepared on, and not inside a spoilt transaction,
    // where the server refuses everything but its end; the name is never used again.
    if (!name_.isEmpty() && connection_ == db_.connectionName() &&
        conn_ == StorePostgres::connectionOf(db_.handle()) && PQstatus(conn_) == CONNECTION_OK &&
        PQtransactionStatus(conn_) != PQTRANS_INERROR) {
        const QByteArray sql = "deallocate " + name_;
        PQclear(PQexec(conn_, sql.constData()));
    }
    name_.clear();
    sql_.clear();
    connection_.clear();
    conn_ = nullptr;
    columns_.clear();
    paramTypes_.clear();
    format_ = 0;
}

void ServerRows::fail(PGresult* result) {
    // The error text is taken before PQclear, since it is read from the result.
    const QString text = StorePostgres::failureText(StorePostgres::errorOf(conn_, result));
    PQclear(result);
    release();
    db_.noteFailure(text);
    throw DbError(text);
}

bool ServerRows::next() {
    // Past the end row_ stays at rows_, so isNull reports every cell of the finished result as
    // null.
    if (!result_ || row_ + 1 >= rows_) {
        row_ = rows_;
        return false;
    }
    ++row_;
    return true;
}

void ServerRows::finish() {
    if (result_)
        PQclear(result_);
    result_ = nullptr;
    row_ = -1;
    rows_ = 0;
}

int ServerRows::changes() const {
    // PQcmdTuples gives an empty text for commands without a count, which atoi reads as 0.
    return result_ ? std::atoi(PQcmdTuples(result_)) : 0;
}

int ServerRows::columnCount() const {
    return result_ ? PQnfields(result_) : 0;
}

bool ServerRows::isNull(int column) const {
    // A bad row or column counts as null, so kind and the readers built on it return their null
    // answers rather than reach libpq.
    return !result_ || row_ < 0 || row_ >= rows_ || column < 0 || column >= int(columns_.size()) ||
           PQgetisnull(result_, row_, column);
}

const char* ServerRows::cell(int column) const {
    // No bounds check here; callers reach it only after kind or isNull found the cell present.
    return PQgetvalue(result_, row_, column);
}

int ServerRows::length(int column) const {
    return PQgetlength(result_, row_, column);
}

qint64 ServerRows::whole(int column) const {
    const char* p = cell(column);
    const Decode decode = columns_[size_t(column)];
    // In binary form a bool is one byte; in text form it is 't' or 'f'.
    if (format_ == 1) {
        switch (decode) {
        case Decode::Bool:
            return p[0] != 0;
        case Decode::Int2:
            return bigEndian<qint16>(p);
        case Decode::Int4:
            return bigEndian<qint32>(p);
        case Decode::Int8:
            return bigEndian<qint64>(p);
        default:
            return 0;
        }
    }
    if (decode == Decode::Bool)
        return p[0] == 't';
    qint64 v = 0;
    // A text that does not parse leaves v at 0.
    std::from_chars(p, p + length(column), v);
    return v;
}

double ServerRows::real(int column) const {
    const char* p = cell(column);
    const int n = length(column);
    // A text-format result is parsed whatever the column type.
    if (format_ == 0)
        return textReal(p, n);
    switch (columns_[size_t(column)]) {
    case Decode::Float8:
        return std::bit_cast<double>(bigEndian<quint64>(p));
    case Decode::Float4: {
        // Qt's driver reads the server's shortest text of the float as a double, so 0.1
        // stays 0.1 rather than becoming the float's exact value.
        const float f = std::bit_cast<float>(bigEndian<quint32>(p));
        if (!std::isfinite(f))
            return f;
        char text[32];
        const auto [end, ec] = std::to_chars(text, text + sizeof text, f);
        return textReal(text, end - text);
    }
    case Decode::Numeric:
        return numericReal(p, n);
    default:
        return 0.0;
    }
}

RowReader::Kind ServerRows::kind(int column) const {
    if (isNull(column))
        return RowReader::Kind::Null;
    switch (columns_[size_t(column)]) {
    case Decode::Bool:
    case Decode::Int2:
    case Decode::Int4:
    case Decode::Int8:
        return RowReader::Kind::Integer;
    case Decode::Float4:
    case Decode::Float8:
    case Decode::Numeric:
        return RowReader::Kind::Real;
    case Decode::Text:
        break;
    }
    return RowReader::Kind::Text;
}

// A bool reads as "true" or "false", and a real in its shortest round-trip digits.
QString ServerRows::text(int column) const {
    switch (kind(column)) {
    case RowReader::Kind::Null:
        return QString();
    case RowReader::Kind::Integer:
        if (columns_[size_t(column)] == Decode::Bool)
            return whole(column) ? QStringLiteral("true") : QStringLiteral("false");
        return QString::number(whole(column));
    case RowReader::Kind::Real:
        return QString::number(real(column), 'g', QLocale::FloatingPointShortest);
    case RowReader::Kind::Text:
        break;
    }
    return QString::fromUtf8(cell(column), length(column));
}

double ServerRows::number(int column) const {
    switch (kind(column)) {
    case RowReader::Kind::Integer:
        return double(whole(column));
    case RowReader::Kind::Real:
        return real(column);
    default:
        return 0.0;
    }
}

// Reals and texts are converted by QVariant, so a real is rounded by Qt's rules and an unreadable
// text gives 0.
qint64 ServerRows::integer(int column) const {
    switch (kind(column)) {
    case RowReader::Kind::Null:
        return 0;
    case RowReader::Kind::Integer:
        return whole(column);
    default:
        // Qt's rounding of reals and reading of texts.
        return value(column).toLongLong();
    }
}

// Infinite and NaN reals give no value, and texts are parsed by NumberText.
std::optional<double> ServerRows::numeric(int column) const {
    switch (kind(column)) {
    case RowReader::Kind::Null:
        return std::nullopt;
    case RowReader::Kind::Integer:
        return double(whole(column));
    case RowReader::Kind::Real: {
        const double v = real(column);
        if (!std::isfinite(v))
            return std::nullopt;
        return v;
    }
    case RowReader::Kind::Text:
        break;
    }
    return NumberText::parseNumber(QByteArrayView(cell(column), length(column)));
}

// A text cell is a view into the PGresult, valid until finish(); any other kind is converted into
// utf8_, which the next such call overwrites.
QByteArrayView ServerRows::utf8(int column) const {
    switch (kind(column)) {
    case RowReader::Kind::Null:
        return {};
    case RowReader::Kind::Text:
        return QByteArrayView(cell(column), length(column));
    default:
        utf8_ = text(column).toUtf8();
        return utf8_;
    }
}

QVariant ServerRows::value(int column) const {
    // Outside the column range the decode falls back to Text, so such a cell comes back as a null
    // QString.
    const Decode decode =
        column >= 0 && column < int(columns_.size()) ? columns_[size_t(column)] : Decode::Text;
    if (isNull(column)) {
        // Typed, as Qt's driver gives a null.
        switch (decode) {
        case Decode::Bool:
            return QVariant(QMetaType::fromType<bool>(), nullptr);
        case Decode::Int2:
        case Decode::Int4:
            return QVariant(QMetaType::fromType<int>(), nullptr);
        case Decode::Int8:
            return QVariant(QMetaType::fromType<qlonglong>(), nullptr);
        case Decode::Float4:
        case Decode::Float8:
        case Decode::Numeric:
            return QVariant(QMetaType::fromType<double>(), nullptr);
        case Decode::Text:
            break;
        }
        return QVariant(QMetaType::fromType<QString>(), nullptr);
    }
    switch (decode) {
    case Decode::Bool:
        return QVariant(whole(column) != 0);
    case Decode::Int2:
    case Decode::Int4:
        return QVariant(int(whole(column)));
    case Decode::Int8: {
        const qint64 v = whole(column);
        // Non-negative int8 values come back as qulonglong and negative ones as qlonglong.
        return v < 0 ? QVariant(qlonglong(v)) : QVariant(qulonglong(v));
    }
    case Decode::Float4:
    case Decode::Float8:
    case Decode::Numeric:
        return QVariant(real(column));
    case Decode::Text:
        break;
    }
    return QVariant(text(column));
}
