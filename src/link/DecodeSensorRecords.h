#pragma once
// The 20-byte sensor reading records of the comprehensive tester (download kind 3)
// and of the comprehensive inclinometer's ordinary sensor readings (kind 2).
#include "DecodeTypes.h"
#include "SensorTypeTable.h"

#include <QByteArrayView>

namespace Decode {

inline constexpr int kSensorRecordSize = 20;

// Number of whole records in an answer of `size` bytes: the first byte and at
// least one trailing byte belong to no record.
inline qsizetype sensorRecordCount(qsizetype size) {
    return size >= 2 ? (size - 2) / kSensorRecordSize : 0;
}

// One grid row of the 10-column sensor layout per whole record, in order; a partial
// record at the end gives none. Nothing is checked or rejected. The notice is
// "数据下载完毕！".
Result decodeSensorRecords(QByteArrayView answer, const AliasMap& sensorAliases,
                           const SensorTypeTable& types = SensorTypeTable::standard());

// The row of one record; `record` points at its 20 bytes R1..R20.
Row sensorRecordRow(const unsigned char* record, int rowNumber, const AliasMap& sensorAliases,
                    const SensorTypeTable& types = SensorTypeTable::standard());

// Cell text of a record value: raw / 10^scale, negated when asked. "*" for the
// marker 61423, "0.0" for values of 1000 or more, else "0.000".
QString sensorValueText(unsigned raw, int scale, bool negate);

// Cell text of a record temperature in tenths of a degree: "--" for 0, "*" for the
// marker 61423 (not negated), else the degrees in shortest form.
QString sensorTemperatureText(unsigned raw, bool negate);

} // namespace Decode
