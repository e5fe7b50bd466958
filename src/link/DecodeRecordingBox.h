#pragma once
// The recording box's stored readings (download kind 4): six fields per reading,
// "T" + yymmddhhmm, type code, sensor number, value 1, value 2, temperature.
#include "DecodeTextAnswer.h"
#include "DecodeTypes.h"
#include "SensorTypeTable.h"

namespace Decode {

// Walks the fields and writes one row of the 10-column sensor layout per reading.
// Readings out of step (no "T" field six fields on) are skipped up to the next "T"
// field; readings with a type field that is not an integer, or a numeric value for
// a type whose divisor is 0, give no row. Each of these counts one in answerErrors.
// A type code outside the table still gives a row, with "类型" and the code as the
// model, empty units and name, and the values undivided. No notice.
Result decodeRecordingBoxFields(const QStringList& fields, const AliasMap& sensorAliases,
                                const SensorTypeTable& types = SensorTypeTable::standard());

// The whole answer: frame, split, readings. answerErrors counts failed check bytes
// and rejected readings. A missing "$" or an empty answer gives no rows and its
// notice; otherwise there is no notice.
Result decodeRecordingBoxAnswer(QByteArrayView answer, const AliasMap& sensorAliases,
                                const SensorTypeTable& types = SensorTypeTable::standard(),
                                qsizetype fieldCapacity = kDownloadFieldCapacity);

} // namespace Decode
