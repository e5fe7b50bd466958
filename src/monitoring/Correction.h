#pragma once
// A kept correction of one survey's relative cumulative displacement, and how the views apply
// the ones in force. A correction never changes the stored results: views take it off the
// values they computed, and only while it is in force.
#include "monitoring/CorrectionProfile.h"

#include <QString>
#include <QtGlobal>
#include <vector>

namespace Corrections {
// The kind of the bias-shift correction, as the corrections table keeps it.
inline const QString kBiasShiftKind = QStringLiteral("偏差漂移");
// Shown beside a survey whose values a view corrected.
inline const QString kCorrectedMark = QStringLiteral("已修正");
} // namespace Corrections

struct Correction {
    qint64 id = 0; // given by the store
    QString holename;
    QString number0;
    QString time0; // of the 0° survey, stored form
    CorrectionAxis axis = CorrectionAxis::X;
    // False for a stored axis text this program does not read; such a correction is listed
    // but never applied.
    bool axisKnown = true;
    QString kind = Corrections::kBiasShiftKind;
    // mm per reading interval taken off every half-difference of the survey.
    double constant = 0;
    StableRange stableRange; // the one the constant was estimated from
    QString madeAt;          // stored form; set by the store
    QString madeBy;          // login name
    QString note;
    bool inForce = true;
    qint64 replaces = 0; // id of the correction this one replaced; 0 for none
    QString offAt;       // when it was switched off; empty while in force
    QString offBy;

    // Whether this correction belongs to the survey: same point number (letter case aside,
    // as md compares it) and the same time.
    bool isFor(const QString& number0, const QString& time0) const;
};

struct CorrectedProfile {
    RelativeProfile profile;
    std::vector<Correction> applied; // in the order given
    bool corrected() const { return !applied.empty(); }
};

namespace Corrections {

// The profile with every correction in force for its survey taken off (corrections of other
// surveys, switched off ones, and kinds or axes this program does not know are passed over).
CorrectedProfile apply(const RelativeProfile& profile, const std::vector<Correction>& corrections);

// The name of the user the program runs for, recorded with a correction.
QString loginName();

} // namespace Corrections
