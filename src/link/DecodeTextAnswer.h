#pragma once
// The recording box's text answers: "$", fields each closed by a check byte, "!".
// Used for its stored readings (download kind 4) and its command answers (5 to 7).
#include "DecodeTypes.h"

#include <QByteArrayView>

namespace Decode {

struct TextAnswer {
    enum class Frame {
        Fields,  // fields split from the answer (possibly none)
        NoStart, // no "$" at all
        NoData,  // "!" right after the last "$"
    };
    Frame frame = Frame::Fields;
    QStringList fields;     // AnswerFields; a field whose check byte failed holds "--"
    int errorCount = 0;     // fields whose check byte failed
    bool truncated = false; // more fields than the capacity: the rest were dropped
    // TransferError for NoStart, NoData for NoData, None for Fields.
    Link::Outcome outcome() const;
};

// The check byte of a field: 128 + (sum of its characters modulo 128), where "T"
// is not added.
int fieldCheck(QByteArrayView text);

// Splits the bytes at positions first..last (both included, clamped to the answer)
// into fields, appending to `fields` and counting failed checks in `errorCount`:
// every byte of 0x80 or more closes a field; "$" is skipped; bytes after the last
// check byte belong to no field. Stops when `fields` holds `capacity` strings;
// returns false then if a further field was dropped.
bool dealdata(QByteArrayView answer, qsizetype first, qsizetype last, QStringList& fields,
              int& errorCount, qsizetype capacity = kDownloadFieldCapacity);

// Finds the answer between the last "$" and the last "!" and splits it. A "!" that
// comes before the last "$" does not close it: the answer then runs to the last
// byte, as when no "!" arrived at all.
TextAnswer splitTextAnswer(QByteArrayView answer, qsizetype capacity = kDownloadFieldCapacity);

} // namespace Decode
