#pragma once
// One entry point for the end of a download: decodes the collected answer by the
// kind of the exchange, with what the decoders look up.
#include "DecodeTypes.h"
#include "SensorTypeTable.h"

#include <QByteArrayView>

namespace Decode {

struct DownloadContext {
    AliasMap sensorAliases; // section "传感器名称"
    AliasMap holeAliases;   // section "测孔名称"
    QString probe;          // the probe box's text
    QString lValue;         // the L value box's text
    int currentYear = 0;    // year of the computer's clock
    const SensorTypeTable* types = &SensorTypeTable::standard();
};

// Kind 1 surveys, 2 and 3 20-byte sensor records, 4 recording-box readings; any
// other kind decodes nothing (empty result, no notice). Only the first
// kDownloadBufferCapacity bytes of the answer are decoded.
Result decodeDownload(int downloadKind, QByteArrayView answer, const DownloadContext& context);

} // namespace Decode
