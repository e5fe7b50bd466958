#include "corrections/CorrectionAuthor.h"

#include "common/Text.h"

#include <QProcessEnvironment>

#include <pwd.h>
#include <unistd.h>

namespace Corrections {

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
