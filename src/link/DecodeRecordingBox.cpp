/*
 * Turns the recording box's text answer into rows of the 10-column sensor layout.
 * decodeRecordingBoxAnswer splits the framed answer with splitTextAnswer. decodeRecordingBoxFields
 * then walks the fields six at a time from each field beginning with "T", looking up the type code
 * in the sensor type table and the sensor number in the alias map. Skipped readings and errors are
 * counted in the Result.
 */
#include "DecodeRecordingBox.h"

#include "DecodeGridLayouts.h"

#include "common/NumberText.h"
#include "common/Text.h"

#include <optional>

namespace Decode {

namespace {

bool beginsWithT(const QString& field) {
    return !field.isEmpty() && field.front() == QLatin1Char('T');
}

// Delphi-style Copy(s, index, count), 1-based.
QStringView cut(const QString& s, qsizetype index, qsizetype count) {
    // Index is 1-based; 0 or past the end gives an empty view, while a count running over the end
    // is shortened by mid. Example: cut("T2401021530", 2, 2) is "24".
    if (index < 1 || index > s.size())
        return {};
    return QStringView(s).mid(index - 1, count);
}

// For the field "T2401021530" the result is "2024-01-02 15:30"; a shorter field gives empty
// pieces, but the separators stay.
QString timeText(const QString& f) {
    QString t;
    t.reserve(16);
    t += QLatin1String("20");
    t += cut(f, 2, 2);
    t += QLatin1Char('-');
    t += cut(f, 4, 2);
    t += QLatin1Char('-');
    t += cut(f, 6, 2);
    t += QLatin1Char(' ');
    t += cut(f, 8, 2);
    t += QLatin1Char(':');
    t += cut(f, 10, 2);
    return t;
}

// A value field: divided and shown shortest when numeric, else as received.
// nullopt rejects the reading (numeric value, divisor 0).
std::optional<QString> valueText(const QString& field, const SensorType* type, bool second) {
    const std::optional<double> v = NumberText::parseNumber(field);
    if (!v)
        return field;
    // Without a table entry the value is shown undivided, so no divisor can reject it.
    if (!type)
        return NumberText::shortest(*v);
    const int divisor = second ? type->Divisor2 : type->Divisor1;
    if (divisor == 0)
        return std::nullopt;
    return NumberText::shortest(*v / divisor);
}

QString temperatureText(const QString& field) {
    const std::optional<double> v = NumberText::parseNumber(field);
    if (!v)
        return field;
    // Raw 0 means no temperature; otherwise raw is tenths offset by 500, so raw 735 gives (735 -
    // 500) / 10 = "23.5".
    if (*v == 0)
        return QStringLiteral("--");
    return NumberText::fixed((*v - 500) / 10, 1);
}

} // namespace

Result decodeRecordingBoxFields(const QStringList& fields, const AliasMap& sensorAliases,
                                const SensorTypeTable& types) {
    Result result;
    const qsizetype count = fields.size();
    const qsizetype last = count - 1;
    // Positions past the last field read as empty text, so a final reading with fewer than six
    // fields still decodes.
    auto field = [&](qsizetype k) {
        return k < count ? Text::nonNull(fields[k]) : Text::emptyText();
    };
    result.rows.reserve(count / 6);
    int rowNumber = 1;
    qsizetype i = 0;
    while (i <= last) {
        if (!beginsWithT(fields[i])) {
            // Fields that belong to no reading: a reading whose time did not arrive intact.
            ++result.readingsLeftOut;
            while (i <= last && !beginsWithT(fields[i]))
                ++i;
            continue;
        }
        // A reading is in step when the field six on begins with "T" or lies at or past the last
        // field. With 8 fields (last 7), a reading at 1 passes because 7 >= 7, and field 7 is not
        // tested.
        if (!(i + 6 >= last || beginsWithT(fields[i + 6]))) {
            // Out of step: resume at the next reading start.
            ++result.answerErrors;
            ++result.readingsLeftOut;
            qsizetype next = i + 1;
            while (next <= last && !beginsWithT(fields[next]))
                ++next;
            i = next;
            continue;
        }
        // A type field that is not an integer leaves both values empty, so the reading is rejected
        // below; value 2 is only tried when value 1 succeeded.
        const std::optional<int> type = NumberText::parseInteger(field(i + 1));
        const SensorType* t = type ? types.find(*type) : nullptr;
        const std::optional<QString> value1 =
            type ? valueText(field(i + 3), t, false) : std::nullopt;
        const std::optional<QString> value2 =
            value1 ? valueText(field(i + 4), t, true) : std::nullopt;
        if (!value2) {
            ++result.answerErrors;
            ++result.readingsLeftOut;
            // A rejected reading still consumes six fields, keeping the walk in step.
            i += 6;
            continue;
        }
        QString number = field(i + 2);
        QString alias = aliasOf(sensorAliases, number);
        Row row;
        row.resize(SensorColumn::Count);
        row[SensorColumn::Index] = QString::number(rowNumber);
        row[SensorColumn::Number] = alias.isEmpty() ? number : alias;
        row[SensorColumn::Time] = timeText(fields[i]);
        // The model always comes from types.modelText, whether or not the code is in the table.
        row[SensorColumn::Model] = types.modelText(*type);
        row[SensorColumn::KindName] = t ? t->TypeName : Text::emptyText();
        row[SensorColumn::Value1] = *value1;
        row[SensorColumn::Unit1] = t ? t->ReadingUnit : Text::emptyText();
        row[SensorColumn::Value2] = *value2;
        row[SensorColumn::Unit2] = t ? t->QuantityUnit : Text::emptyText();
        row[SensorColumn::Temperature] = temperatureText(field(i + 5));
        result.rows.append(std::move(row));
        // rowNumber advances only for accepted rows, so the index column runs 1..n without gaps.
        ++rowNumber;
        i += 6;
    }
    return result;
}

Result decodeRecordingBoxAnswer(QByteArrayView answer, const AliasMap& sensorAliases,
                                const SensorTypeTable& types, qsizetype fieldCapacity) {
    const TextAnswer split = splitTextAnswer(answer, fieldCapacity);
    if (split.frame != TextAnswer::Frame::Fields) {
        Result result;
        result.outcome = split.outcome();
        return result;
    }
    Result result = decodeRecordingBoxFields(split.fields, sensorAliases, types);
    // Failed check bytes are counted twice in the result: once as checkFailures and once more in
    // answerErrors, on top of the rejected readings.
    result.checkFailures = split.errorCount;
    result.answerErrors += split.errorCount;
    return result;
}

} // namespace Decode
