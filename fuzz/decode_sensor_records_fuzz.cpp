// Any bytes as a tester answer: one row per whole 20-byte record, ten cells each.
#include "link/DecodeSensorRecords.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const Decode::AliasMap aliases{{"00000000", "零号"}, {"12345678", "测点"}};
    const QByteArrayView answer(reinterpret_cast<const char*>(data), qsizetype(size));
    const Decode::Result result = Decode::decodeSensorRecords(answer, aliases);
    if (result.rows.size() != Decode::sensorRecordCount(qsizetype(size)))
        std::abort();
    for (const auto& row : result.rows)
        if (row.size() != 10 || row[2].isEmpty() || row[5].isEmpty() || row[9].isEmpty())
            std::abort();
    return 0;
}
