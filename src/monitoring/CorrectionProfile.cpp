/*
 * Converts correction axes to and from the text the corrections table stores.
 */
#include "monitoring/CorrectionProfile.h"

#include "common/Text.h"

QString axisText(CorrectionAxis axis) {
    return axis == CorrectionAxis::X ? QStringLiteral("X") : QStringLiteral("Y");
}

// The text is trimmed and upper-cased, so " y " reads as Y. On any other text, *axis is left as it
// was.
bool axisFromText(const QString& text, CorrectionAxis* axis) {
    const QString t = Text::trimmed(text).toUpper();
    if (t == QLatin1String("X"))
        *axis = CorrectionAxis::X;
    else if (t == QLatin1String("Y"))
        *axis = CorrectionAxis::Y;
    else
        return false;
    return true;
}
