#pragma once
// The displacements of one borehole over a period, relative to its reference survey, as the
// relative view of the result query computes them: per depth a survey's half-differences
// minus the reference survey's at the same depth (a depth the reference lacks keeps its own),
// summed from the deepest depth upwards, one running sum per survey (point number and time).
// The values are rounded to hundredths as that view stores them, so what is shown, compared
// with a level and exported is one and the same number.
//
// The md rows of the hole, the period and the reference are read with one statement; the
// rest is computed here, so the computation can be checked without a database.
#include "store/Correction.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

class Database;
class SettingsFile;

namespace Monitoring {

// Section of the settings file that remembers each borehole's reference survey.
inline const QString kZeroSection = QStringLiteral("设置参考零点值");

// One md row as the computation needs it.
struct MdRow {
    QString number0;
    QString time0; // stored form "yyyy-mm-dd hh:mm:ss"
    double holedepth = 0;
    std::optional<double> depth; // nullopt: the stored depth does not read as a number
    float subx = 0, suby = 0;    // a value that does not read as a number counts as 0
};

struct Survey {
    QString number0;
    QString time0;
    QDateTime time; // time0 read, no time zone
    double holedepth = 0;
    // Equal lengths, in ascending depth.
    std::vector<double> depths;
    std::vector<double> x, y;   // relative cumulative displacement, mm
    std::vector<double> dx, dy; // relative change of the depth interval, mm
    // Depths other surveys of the period have and this one lacks, ascending.
    std::vector<double> missingDepths;
    // The corrections taken off the values above; empty for measured values.
    std::vector<Correction> applied;
    // What the checksum says of the survey: "校验和异常", "无校验和", or empty.
    QString checksumNote;

    // Position of a depth in depths, -1 when the survey has none there.
    int indexOf(double depth) const;
};

enum class ReferenceSource {
    Setting,       // the survey remembered under kZeroSection
    FirstSurvey,   // nothing remembered: the first survey of the period
    SettingNoData, // the remembered survey has no rows: the first survey of the period instead
};

struct Series {
    QString hole;
    std::vector<Survey> surveys; // of the period, in time order (point number within a time)
    std::vector<double> depths;  // every depth of any survey, ascending
    QString referenceTime;       // stored form; empty when there are no surveys
    QDateTime reference;
    ReferenceSource source = ReferenceSource::FirstSurvey;
    QString rememberedReference; // the remembered reference (stored form), when there is one

    bool empty() const { return surveys.empty(); }
    double holeDepth() const;
};

// A period in stored form, both ends included.
struct Period {
    QString start;
    QString end;
};

// The reference survey remembered for a hole, in stored form; nullopt when none is (fewer
// than two parts, or a date and time that do not read as one).
std::optional<QString> rememberedReference(const SettingsFile& settings, const QString& hole,
                                           QString* rawValue = nullptr);

// Computes the series from md rows of the hole (any order). Rows outside the period only
// serve as the reference. referenceTime: the remembered reference in stored form, or empty.
Series compute(const QString& hole, const std::vector<MdRow>& rows, const Period& period,
               const QString& referenceTime);

// Reads the hole's rows of the period and of the reference with one statement and computes.
Series load(Database& db, const QString& hole, const Period& period, const QString& referenceTime);

// Reads a date-time of the store, no time zone.
QDateTime timeOf(const QString& stored);

} // namespace Monitoring
