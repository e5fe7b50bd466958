/*
 * Splits the recording box's text answers into fields. splitTextAnswer frames the answer between
 * its last "$" and its last "!". dealdata then cuts the bytes in between at each byte of 0x80 or
 * more and checks that byte against the running sum of the field. TextAnswer::outcome maps the
 * framing result to a link outcome.
 */
#include "DecodeTextAnswer.h"

#include "common/Text.h"

namespace Decode {

Link::Outcome TextAnswer::outcome() const {
    switch (frame) {
    case Frame::NoStart:
        return Link::Outcome::TransferError;
    case Frame::NoData:
        return Link::Outcome::NoData;
    case Frame::Fields:
        break;
    }
    return Link::Outcome::None;
}

int fieldCheck(QByteArrayView text) {
    unsigned sum = 0;
    for (char c : text)
        if (c != 'T')
            sum += static_cast<unsigned char>(c);
    // Example: "A1" sums 65 + 49 = 114, so its check is 242; "TA" sums only 65, so its check is
    // 193.
    return 128 + int(sum % 128);
}

bool dealdata(QByteArrayView answer, qsizetype first, qsizetype last, QStringList& fields,
              int& errorCount, qsizetype capacity) {
    first = std::max<qsizetype>(first, 0);
    last = std::min<qsizetype>(last, answer.size() - 1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(answer.data());
    QByteArray text;
    unsigned sum = 0;
    for (qsizetype i = first; i <= last; ++i) {
        const unsigned char b = bytes[i];
        if (b >= 0x80) {
            // Capacity is tested before the field is added, so a capacity of 0 stops at the first
            // check byte.
            if (fields.size() >= capacity)
                return false;
            // A failed field keeps its place as "--", so later fields keep their positions.
            if (128 + sum % 128 != b) {
                ++errorCount;
                fields.append(QStringLiteral("--"));
            } else {
                fields.append(Text::nonNull(QString::fromLatin1(text)));
            }
            text.clear();
            sum = 0;
        } else if (b == '$') {
            continue;
        } else {
            text.append(char(b));
            if (b != 'T')
                sum += b;
        }
    }
    return true;
}

TextAnswer splitTextAnswer(QByteArrayView answer, qsizetype capacity) {
    TextAnswer result;
    const qsizetype start = answer.lastIndexOf('$');
    if (start < 0) {
        result.frame = TextAnswer::Frame::NoStart;
        return result;
    }
    qsizetype end = answer.lastIndexOf('!');
    // The bytes from "$" through "!" go to dealdata, which skips the "$" itself.
    if (end < start)
        end = answer.size() - 1;
    if (end <= start + 1) { // nothing between "$" and "!", or nothing after a lone "$"
        result.frame = TextAnswer::Frame::NoData;
        return result;
    }
    result.truncated = !dealdata(answer, start, end, result.fields, result.errorCount, capacity);
    return result;
}

} // namespace Decode
