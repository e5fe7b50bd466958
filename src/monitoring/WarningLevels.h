#pragma once
// The warning and alarm levels of a borehole: for the cumulative displacement (mm) and for
// its rate (mm/d), kept in the settings file, one section per level with one key per
// borehole name, like the reference survey. An empty or missing value means no level.
// A value counts as past a level when its size (sign ignored) is at or beyond it.
#include <QString>
#include <optional>

class SettingsFile;

namespace Monitoring {

inline const QString kDisplacementWarningSection = QStringLiteral("累计位移预警值");
inline const QString kDisplacementAlarmSection = QStringLiteral("累计位移报警值");
inline const QString kRateWarningSection = QStringLiteral("位移速率预警值");
inline const QString kRateAlarmSection = QStringLiteral("位移速率报警值");

enum class Mark { None, Warning, Alarm };

struct LevelPair {
    std::optional<double> warning, alarm;
    // Alarm wins over warning.
    Mark markOf(double value) const;
    bool any() const { return warning || alarm; }
};

struct WarningLevels {
    LevelPair displacement; // mm
    LevelPair rate;         // mm/d

    // Reads the hole's levels; a value that is not a number counts as no level.
    static WarningLevels read(const SettingsFile& settings, const QString& hole);
    // Writes the four levels of the hole (an empty text for none). False, with the file's
    // reason in *error, when the file could not be written; the file is then unchanged
    // for the level that failed.
    bool write(SettingsFile& settings, const QString& hole, QString* error) const;
};

// A level as typed: empty is none, otherwise a number not below zero; nullopt for a text
// that is neither (the caller tells the user).
std::optional<std::optional<double>> parseLevel(const QString& text);
// A level as the box and the file show it: empty for none, else its shortest form.
QString levelText(const std::optional<double>& level);

} // namespace Monitoring
