// Any bytes as an inclinometer survey answer, with the probe, L value text and year
// taken from the input too. Half of the inputs are built into records whose point
// count and follower byte are right, so that record decoding is reached often.
#include "link/DecodeGridLayouts.h"
#include "link/DecodeSurvey.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {
// Records from the bytes: each takes a header of 14 bytes after FF FF n, and n
// points of 4 bytes, then a follower from {FF, 00, 11} or, rarely, a wrong one.
QByteArray records(const std::uint8_t* data, size_t size) {
    QByteArray out;
    size_t i = 0;
    while (i < size) {
        const unsigned n = 1 + data[i++] % 119;
        out += "\xFF\xFF";
        out += char(n);
        for (size_t k = 0; k < 13 + 4 * n && i < size; ++k)
            out += char(data[i++]);
        static const char followers[] = {'\xFF', '\x00', '\x11', '\x22'};
        if (i < size)
            out += followers[data[i++] % 4];
    }
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    static const Decode::AliasMap holes{{"000000", "孔0"}, {"051203", "测孔"}};
    const bool ruler = data[0] & 1;
    const bool structured = data[0] & 2;
    const size_t lLength = std::min<size_t>(data[1] % 12, size - 3);
    const QString lValue =
        QString::fromLatin1(reinterpret_cast<const char*>(data + 3), qsizetype(lLength));
    Decode::SurveyOptions options{ruler ? QString::fromUtf16(Decode::kEmbeddedRuler)
                                        : QString::fromUtf16(Decode::kSlidingProbe),
                                  lValue, 1900 + data[2] * 2};
    const std::uint8_t* body = data + 3 + lLength;
    const size_t bodySize = size - 3 - lLength;
    const QByteArray answer =
        structured ? records(body, bodySize)
                   : QByteArray(reinterpret_cast<const char*>(body), qsizetype(bodySize));
    const Decode::Result result = Decode::decodeSurveys(answer, holes, options);
    const int columns = ruler ? 9 : 8;
    // Every record needs at least three bytes and gives at most 119 rows.
    if (result.rows.size() > (answer.size() / 3 + 1) * 119)
        std::abort();
    for (qsizetype i = 0; i < result.rows.size(); ++i)
        if (result.rows[i].size() != columns || result.rows[i][0] != QString::number(i + 1))
            std::abort();
    return 0;
}
