#include "monitoring/Correction.h"

#include "common/Text.h"
#include "monitoring/BiasShift.h"
#include "store/StoreTime.h"

#include <QProcessEnvironment>

namespace {

// Times compare in stored form, so "2024-05-01 9:05" and "2024-05-01 09:05:00" agree.
QString timeKey(const QString& text) {
    return StoreTime::canonical(text).value_or(Text::trimmed(text));
}

} // namespace

bool Correction::isFor(const QString& otherNumber0, const QString& otherTime0) const {
    return Text::foldKey(Text::trimmed(number0)) == Text::foldKey(Text::trimmed(otherNumber0)) &&
           timeKey(time0) == timeKey(otherTime0);
}

namespace Corrections {

CorrectedProfile apply(const RelativeProfile& profile, const std::vector<Correction>& corrections) {
    CorrectedProfile out{profile, {}};
    for (const Correction& c : corrections) {
        if (!c.inForce || c.kind != kBiasShiftKind || !c.isFor(profile.number0, profile.time0))
            continue;
        BiasShift::removeShift(out.profile, c.axis, c.constant);
        out.applied.push_back(c);
    }
    return out;
}

QString loginName() {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LOGNAME", "USER", "USERNAME"}) {
        const QString value = env.value(QLatin1String(name));
        if (!Text::isBlankText(value))
            return value;
    }
    return QString();
}

} // namespace Corrections
