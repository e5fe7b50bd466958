#include "store/Correction.h"

#include "common/Text.h"
#include "store/StoreTime.h"

namespace {

// Whether a time text is in stored form already ("yyyy-mm-dd hh:mm:ss"), as the store returns
// every time: such texts compare as they are, without reading them as dates.
bool inStoredForm(QStringView t) {
    return t.size() == 19 && t[4] == u'-' && t[7] == u'-' && t[10] == u' ' && t[13] == u':' &&
           t[16] == u':';
}

// Times compare in stored form, so "2024-05-01 9:05" and "2024-05-01 09:05:00" agree.
QString timeKey(const QString& text) {
    if (inStoredForm(text))
        return text;
    return StoreTime::canonical(text).value_or(Text::trimmed(text));
}

} // namespace

QString axisText(CorrectionAxis axis) {
    return axis == CorrectionAxis::X ? QStringLiteral("X") : QStringLiteral("Y");
}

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

bool Correction::isFor(const QString& otherNumber0, const QString& otherTime0) const {
    return surveyKey(number0, time0) == surveyKey(otherNumber0, otherTime0);
}

QString Correction::surveyKey(const QString& number0, const QString& time0) {
    return Text::foldKey(Text::trimmed(number0)) + QChar(0x1f) + timeKey(time0);
}
