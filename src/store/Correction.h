#pragma once
// A kept correction of one survey's relative cumulative displacement, as the corrections table
// holds it. A correction never changes the stored results: views take it off the values they
// computed, and only while it is in force.
#include <QString>
#include <QtGlobal>

enum class CorrectionAxis { X, Y };

// "X" or "Y", as the corrections table keeps an axis.
QString axisText(CorrectionAxis axis);
// The axis of a stored text ("x" reads as X); false for anything else.
bool axisFromText(const QString& text, CorrectionAxis* axis);

// A depth range, metres, both ends included; top is the shallower end.
struct StableRange {
    double top = 0;
    double bottom = 0;

    bool contains(double depth) const { return top <= depth && depth <= bottom; }
    // The same range with its ends in order.
    StableRange ordered() const { return top <= bottom ? *this : StableRange{bottom, top}; }
};

namespace Corrections {
// The kind of the bias-shift correction, as the corrections table keeps it.
inline const QString kBiasShiftKind = QStringLiteral("偏差漂移");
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
    // The text two surveys share when isFor() takes them for one, for looking corrections up.
    static QString surveyKey(const QString& number0, const QString& time0);
    // Whether a view takes it off the survey's values: in force, of the bias-shift kind and
    // of an axis this program reads.
    bool applies() const { return inForce && axisKnown && kind == Corrections::kBiasShiftKind; }
};
