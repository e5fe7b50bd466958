/*
 * Reads and writes a borehole's four levels in the settings file, parses typed level text, and
 * marks values against a pair of levels. Both read and write use the trimmed hole name as the key
 * in each of the four sections. read passes every text through parseLevel, so invalid and blank
 * texts both become no level. write stores each level's levelText and stops at the first section
 * the file refuses.
 */
#include "monitoring/WarningLevels.h"

#include "common/NumberText.h"
#include "common/SettingsFile.h"
#include "common/Text.h"

#include <cmath>

namespace Monitoring {

Mark LevelPair::markOf(double value) const {
    // Alarm is tested first, so a value past both levels is an Alarm: with warning 10 and alarm
    // 20, -25 has size 25 and gives Alarm, -15 gives Warning and 9 gives None.
    const double size = std::abs(value);
    if (alarm && size >= *alarm)
        return Mark::Alarm;
    if (warning && size >= *warning)
        return Mark::Warning;
    return Mark::None;
}

// The outer optional is empty for an invalid text; the inner one is empty for a blank text, which
// means no level.
std::optional<std::optional<double>> parseLevel(const QString& text) {
    if (Text::isBlankText(text))
        return std::optional<double>();
    const std::optional<double> v = NumberText::parseNumber(text);
    if (!v || *v < 0)
        return std::nullopt;
    return v;
}

QString levelText(const std::optional<double>& level) {
    return level ? NumberText::shortest(*level) : QString();
}

WarningLevels WarningLevels::read(const SettingsFile& settings, const QString& hole) {
    const QString key = Text::trimmed(hole);
    const auto level = [&](const QString& section) -> std::optional<double> {
        // value_or(nullopt) turns an invalid or negative text into no level, the same as a blank
        // one.
        return parseLevel(settings.readString(section, key)).value_or(std::nullopt);
    };
    WarningLevels l;
    l.displacement.warning = level(kDisplacementWarningSection);
    l.displacement.alarm = level(kDisplacementAlarmSection);
    l.rate.warning = level(kRateWarningSection);
    l.rate.alarm = level(kRateAlarmSection);
    return l;
}

bool WarningLevels::write(SettingsFile& settings, const QString& hole, QString* error) const {
    const QString key = Text::trimmed(hole);
    const std::pair<const QString&, const std::optional<double>&> values[] = {
        {kDisplacementWarningSection, displacement.warning},
        {kDisplacementAlarmSection, displacement.alarm},
        {kRateWarningSection, rate.warning},
        {kRateAlarmSection, rate.alarm}};
    for (const auto& [section, level] : values) {
        // Sections are written in array order, so when one fails, the sections before it have
        // already gone to writeString.
        if (!settings.writeString(section, key, levelText(level))) {
            if (error)
                *error = settings.lastError();
            return false;
        }
    }
    return true;
}

} // namespace Monitoring
