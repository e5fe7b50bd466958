/*
 * Reads and writes the apply-corrections choice as the text "1" or "0" under one settings key.
 * Reading trims the stored text before it compares.
 */
#include "corrections/ApplySetting.h"

#include "common/SettingsFile.h"
#include "common/Text.h"

namespace Corrections {

bool applyRemembered(const SettingsFile& settings) {
    return Text::trimmed(settings.readString(kSettingsSection, kApplyKey)) == QLatin1String("1");
}

bool rememberApply(SettingsFile& settings, bool apply) {
    return settings.writeString(kSettingsSection, kApplyKey,
                                apply ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace Corrections
