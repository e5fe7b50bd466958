/*
 * Routes a finished download's answer to the decoder for its kind. It first cuts the answer to
 * kDownloadBufferCapacity bytes and uses the context's sensor type table, or the standard table
 * when the context holds none.
 */
#include "DecodeDownload.h"

#include "DecodeRecordingBox.h"
#include "DecodeSensorRecords.h"
#include "DecodeSurvey.h"

#include <algorithm>

namespace Decode {

Result decodeDownload(int downloadKind, QByteArrayView answer, const DownloadContext& context) {
    // A null types pointer falls back to the standard table, so each decoder is handed a
    // reference.
    const SensorTypeTable& types = context.types ? *context.types : SensorTypeTable::standard();
    // Whatever arrived beyond the receive buffer's capacity is not part of the answer.
    answer = answer.first(std::min(answer.size(), kDownloadBufferCapacity));
    switch (downloadKind) {
    case 1:
        return decodeSurveys(answer, context.holeAliases,
                             {context.probe, context.lValue, context.currentYear});
    case 2:
    case 3:
        return decodeSensorRecords(answer, context.sensorAliases, types);
    case 4:
        return decodeRecordingBoxAnswer(answer, context.sensorAliases, types);
    default:
        return {};
    }
}

} // namespace Decode
