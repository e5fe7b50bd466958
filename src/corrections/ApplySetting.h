#pragma once
// Whether the views apply the corrections in force ("应用修正"): one choice for every window
// that offers it, remembered in the settings file from one run to the next.
#include <QString>

class SettingsFile;

namespace Corrections {

inline const QString kSettingsSection = QStringLiteral("修正");
inline const QString kApplyKey = QStringLiteral("应用修正");

// The remembered choice; off when nothing (or anything but "1") is stored.
bool applyRemembered(const SettingsFile& settings);
// Stores the choice; false when the settings file cannot be written.
bool rememberApply(SettingsFile& settings, bool apply);

} // namespace Corrections
