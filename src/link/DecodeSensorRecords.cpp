/*
 * Decodes fixed 20-byte records into rows of the 10-column sensor layout. decodeSensorRecords
 * steps over the answer from its second byte and hands each record to sensorRecordRow. That
 * function reads BCD time and number bytes, a type code, a flag byte and three little-endian
 * 16-bit values, then formats them with sensorValueText and sensorTemperatureText.
 */
#include "DecodeSensorRecords.h"

#include "DecodeGridLayouts.h"

#include "Bcd.h"
#include "common/NumberText.h"
#include "common/Text.h"

#include <string_view>

namespace Decode {

namespace {

constexpr unsigned kMarker = 61423;

// Delphi-style Copy(s, index, count) with 1-based index: cuts beyond the end are
// empty or shortened.
std::string_view cut(std::string_view s, size_t index, size_t count) {
    if (index < 1 || index > s.size())
        return {};
    return s.substr(index - 1, count);
}

// `rec` holds R1..R20 at rec[0]..rec[19].
QString timeText(const unsigned char* rec) {
    char digits[12];
    size_t n = 0;
    for (int k = 0; k < 6; ++k)
        n += size_t(Bcd::intoH(rec[k], digits + n));
    const std::string_view s(digits, n);

    char out[24];
    size_t len = 0;
    auto put = [&](std::string_view part) {
        for (char c : part)
            out[len++] = c;
    };
    // The pieces are laid out as 20yy-mm-dd hh:mm:ss; when fewer digits arrive, later cuts are
    // shortened or empty, but every separator is still written.
    put("20");
    put(cut(s, 1, 2));
    put("-");
    put(cut(s, 3, 2));
    put("-");
    put(cut(s, 5, 2));
    put(" ");
    put(cut(s, 7, 2));
    put(":");
    put(cut(s, 9, 2));
    put(":");
    put(cut(s, 11, 2));
    // Surrounding blanks trimmed.
    size_t b = 0, e = len;
    while (b < e && out[b] == ' ')
        ++b;
    while (e > b && out[e - 1] == ' ')
        --e;
    return QString::fromLatin1(out + b, qsizetype(e - b));
}

QString numberText(const unsigned char* rec) {
    char digits[8];
    int n = 0;
    for (int k = 7; k <= 10; ++k)
        n += Bcd::intoH(rec[k], digits + n);
    return QString::fromLatin1(digits, n);
}

} // namespace

QString sensorValueText(unsigned raw, int scale, bool negate) {
    // The marker is recognised only at scale 0 and not negated; the same raw at scale 1 prints as
    // 6142.3.
    if (!negate && scale == 0 && raw == kMarker)
        return QStringLiteral("*");
    // The limit is 1000 in the value's own units. Raw 12345 at scale 2 is 123.45, below the limit
    // of 100000, and shows three decimals, "123.450". At scale 0 it is 12345 >= 1000 and shows
    // one, "12345.0". Negated values always get three.
    std::uint64_t limit = 1000;
    for (int i = 0; i < scale; ++i)
        limit *= 10;
    const bool large = !negate && raw >= limit;
    const std::int64_t mantissa = negate ? -std::int64_t(raw) : std::int64_t(raw);
    return NumberText::scaledFixed(mantissa, scale, large ? 1 : 3);
}

QString sensorTemperatureText(unsigned raw, bool negate) {
    if (!negate && raw == kMarker)
        return QStringLiteral("*");
    // Raw 0 gives "--" even when the negate flag is set; otherwise raw is tenths, so 235 gives
    // 23.5.
    if (raw == 0)
        return QStringLiteral("--");
    return NumberText::scaledShortest(negate ? -std::int64_t(raw) : std::int64_t(raw), 1);
}

Row sensorRecordRow(const unsigned char* record, int rowNumber, const AliasMap& sensorAliases,
                    const SensorTypeTable& types) {
    auto R = [record](int k) -> unsigned { return record[k - 1]; };
    const int type = int(R(13));
    const unsigned flags = R(14);
    // Values are little-endian: R15 = 0x39 and R16 = 0x30 give 0x3039 = 12345.
    const unsigned value1 = R(15) + 256u * R(16);
    const unsigned value2 = R(17) + 256u * R(18);
    const unsigned temperature = R(19) + 256u * R(20);
    // The top three flag bits add up to scale1 (0..6) and the next two to scale2 (0..3); bits
    // 0x04, 0x02 and 0x01 negate value 1, value 2 and the temperature. Example: flags 0xA4 gives
    // scale1 3 + 1 = 4, scale2 0 and a negated value 1.
    const int scale1 = (flags & 0x80 ? 3 : 0) + (flags & 0x40 ? 2 : 0) + (flags & 0x20 ? 1 : 0);
    const int scale2 = (flags & 0x10 ? 2 : 0) + (flags & 0x08 ? 1 : 0);

    QString number = numberText(record);
    QString alias = aliasOf(sensorAliases, number);
    const SensorType* t = types.find(type);

    Row row;
    row.reserve(10);
    row.resize(SensorColumn::Count);
    row[SensorColumn::Index] = QString::number(rowNumber);
    row[SensorColumn::Number] = alias.isEmpty() ? number : alias;
    row[SensorColumn::Time] = timeText(record);
    row[SensorColumn::Model] = t ? t->ModelCode : types.modelText(type);
    row[SensorColumn::KindName] = t ? t->TypeName : Text::emptyText();
    row[SensorColumn::Value1] = sensorValueText(value1, scale1, flags & 0x04);
    // Unit 1 takes the type's QuantityUnit and unit 2 its ReadingUnit, the reverse of the order
    // the recording-box decoder uses.
    row[SensorColumn::Unit1] = t ? t->QuantityUnit : Text::emptyText();
    row[SensorColumn::Value2] = sensorValueText(value2, scale2, flags & 0x02);
    row[SensorColumn::Unit2] = t ? t->ReadingUnit : Text::emptyText();
    row[SensorColumn::Temperature] = sensorTemperatureText(temperature, flags & 0x01);
    return row;
}

Result decodeSensorRecords(QByteArrayView answer, const AliasMap& sensorAliases,
                           const SensorTypeTable& types) {
    Result result;
    const qsizetype count = sensorRecordCount(answer.size());
    result.rows.reserve(count);
    // Records start at byte 1 and byte 0 is skipped. For 43 bytes, sensorRecordCount gives (43 -
    // 2) / 20 = 2 records, at bytes 1..20 and 21..40.
    const auto* bytes = reinterpret_cast<const unsigned char*>(answer.data());
    for (qsizetype r = 0; r < count; ++r)
        result.rows.append(
            sensorRecordRow(bytes + 1 + kSensorRecordSize * r, int(r + 1), sensorAliases, types));
    result.outcome = Link::Outcome::DownloadFinished;
    return result;
}

} // namespace Decode
