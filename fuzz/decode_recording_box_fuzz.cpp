// Any bytes as a recording-box answer. Half of the inputs are taken as they come;
// the other half as field texts separated by newlines, framed with "$", correct
// check bytes and "!", so that the walk over readings is reached often.
#include "link/DecodeRecordingBox.h"

#include <cstdint>
#include <cstdlib>

namespace {
QByteArray framed(const std::uint8_t* data, size_t size) {
    QByteArray out("$");
    QByteArray text;
    auto close = [&] {
        unsigned sum = 0;
        for (char c : text)
            if (c != 'T')
                sum += static_cast<unsigned char>(c);
        out += text;
        // A field starting with "!" keeps a wrong check byte, to reach "--".
        out += char(128 + (sum + (text.startsWith('!') ? 1 : 0)) % 128);
        text.clear();
    };
    for (size_t i = 0; i < size; ++i) {
        const char c = char(data[i] & 0x7F);
        if (c == '\n')
            close();
        else if (c != '$')
            text += c;
    }
    close();
    return out + "!";
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const Decode::AliasMap aliases{{"1", "一号"}, {"k1", "K一"}, {"", "空"}};
    if (size == 0)
        return 0;
    const bool structured = data[0] & 1;
    const QByteArray bytes =
        structured ? framed(data + 1, size - 1)
                   : QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype capacity =
        (data[0] & 2) ? Decode::kCommandFieldCapacity : Decode::kDownloadFieldCapacity;
    const Decode::Result result =
        Decode::decodeRecordingBoxAnswer(bytes, aliases, SensorTypeTable::standard(), capacity);
    if (result.answerErrors < 0 || result.rows.size() * 6 > capacity + 5)
        std::abort();
    for (qsizetype i = 0; i < result.rows.size(); ++i)
        if (result.rows[i].size() != 10 || result.rows[i][0] != QString::number(i + 1))
            std::abort();
    return 0;
}
