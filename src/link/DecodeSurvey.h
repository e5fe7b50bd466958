#pragma once
// Inclinometer survey answers (download kind 1): records of a header and one X/Y
// reading per measuring point, possibly separated by other bytes.
#include "DecodeTypes.h"

#include <QByteArrayView>

namespace Decode {

struct SurveyOptions {
    QString probe;       // "埋入式水平尺" adds the displacement column (9 columns)
    QString lValue;      // L value text for the displacement
    int currentYear = 0; // the computer's year; its first two digits are the century
};

// One row per measuring point of every valid record, surveys in the order received.
// Positions past the answer read as 0, so a survey cut short still gives all its
// points. Hole names come from `holeAliases` (empty when none). The notice is
// "数据下载完毕！".
//
// A survey time whose five bytes are not all packed BCD (the year byte included) is
// shown as the five bytes in hexadecimal, "y-m-d h:m". An L value that is not a
// number shows "--" as every displacement.
Result decodeSurveys(QByteArrayView answer, const AliasMap& holeAliases,
                     const SurveyOptions& options);

} // namespace Decode
