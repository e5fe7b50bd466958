#include "monitoring/Correction.h"

#include "common/Text.h"
#include "monitoring/BiasShift.h"
#include "store/StoreTime.h"

#include <QProcessEnvironment>

#include <pwd.h>
#include <unistd.h>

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

// One survey's identity, worked out once for comparing against many corrections.
struct SurveyKey {
    QString number0;
    QString time0;

    SurveyKey(const QString& number0Text, const QString& time0Text)
        : number0(Text::foldKey(Text::trimmed(number0Text))), time0(timeKey(time0Text)) {}

    bool matches(const Correction& c) const {
        const QString t = timeKey(c.time0);
        return t == time0 && Text::foldKey(Text::trimmed(c.number0)) == number0;
    }
};

} // namespace

bool Correction::isFor(const QString& otherNumber0, const QString& otherTime0) const {
    return SurveyKey(otherNumber0, otherTime0).matches(*this);
}

namespace Corrections {

CorrectedProfile apply(const RelativeProfile& profile, const std::vector<Correction>& corrections) {
    CorrectedProfile out{profile, {}};
    const SurveyKey survey(profile.number0, profile.time0);
    for (const Correction& c : corrections) {
        if (!c.inForce || !c.axisKnown || c.kind != kBiasShiftKind || !survey.matches(c))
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
    // Started without a login environment (a desktop launcher, a service): the account's name.
    if (const passwd* account = getpwuid(geteuid()))
        return QString::fromLocal8Bit(account->pw_name);
    return QString();
}

} // namespace Corrections
