// Any bytes as a text answer, split with a command's and a download's capacity.
#include "link/DecodeTextAnswer.h"

#include <cstdint>
#include <cstdlib>

// Each input is split at both the command capacity and the download capacity. std::abort() marks a
// broken rule, so the fuzzer keeps the input as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const QByteArrayView answer(reinterpret_cast<const char*>(data), qsizetype(size));
    for (qsizetype capacity : {Decode::kCommandFieldCapacity, Decode::kDownloadFieldCapacity}) {
        const Decode::TextAnswer a = Decode::splitTextAnswer(answer, capacity);
        // There are never more fields than the capacity. Errors are counted per field, so there
        // can never be more errors than fields.
        if (a.fields.size() > capacity || a.errorCount > a.fields.size())
            std::abort();
        // Only a Fields frame may carry fields; any other frame must come back with an empty list.
        if (a.frame != Decode::TextAnswer::Frame::Fields && !a.fields.isEmpty())
            std::abort();
        // Every returned field holds only ASCII characters and no '$'.
        for (const QString& f : a.fields)
            for (QChar c : f)
                if (c.unicode() >= 0x80 || c == QLatin1Char('$'))
                    std::abort();
    }
    return 0;
}
