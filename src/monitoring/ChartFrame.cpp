/*
 * Builds value axes with round steps, picks line colours and a chart font, and turns warning
 * levels into lines and labels for the monitoring charts. covering and spanning each find a finite
 * range and pass it to roundAxis. The resulting step sets the ticks, and tickText uses it to
 * choose decimals.
 */
#include "monitoring/ChartFrame.h"

#include "common/NumberText.h"

#include <QFontDatabase>
#include <algorithm>
#include <cmath>

namespace Monitoring {

QColor lineColour(int index) {
    static const QColor colours[] = {
        QColor(220, 0, 0),   QColor(0, 90, 200),  QColor(0, 150, 60),  QColor(150, 60, 200),
        QColor(230, 120, 0), QColor(0, 160, 170), QColor(120, 80, 30), QColor(230, 60, 150),
        QColor(90, 90, 90),  QColor(140, 150, 0), QColor(0, 40, 120),  QColor(170, 0, 60)};
    constexpr int n = int(sizeof colours / sizeof colours[0]);
    // The double modulo lets negative indices wrap too: -1 gives the last colour.
    return colours[((index % n) + n) % n];
}

namespace {

Axis roundAxis(double lo, double hi) {
    Axis a;
    // An empty or inverted range keeps the default -1 to 1 in steps of 0.5.
    if (hi - lo <= 0)
        return a;
    // A round step (1, 2 or 5 times a power of ten) giving at most about six intervals.
    const double raw = (hi - lo) / 5.0;
    // Example: lo -0.3 and hi 2.1 give raw 0.48 and power 0.1. Steps 0.1 and 0.2 fall short, so
    // the step is 0.5 and the axis runs -0.5 to 2.5.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        step = m * power;
        if (step >= raw)
            break;
    }
    a.step = step;
    a.lo = std::floor(lo / step) * step;
    a.hi = std::ceil(hi / step) * step;
    if (a.hi <= a.lo)
        a.hi = a.lo + step;
    return a;
}

} // namespace

Axis Axis::covering(const std::vector<double>& values) {
    // Starting both ends at 0 puts zero inside every covering axis. Non-finite values are skipped.
    double lo = 0, hi = 0;
    for (double v : values) {
        if (!std::isfinite(v))
            continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return roundAxis(lo, hi);
}

Axis Axis::spanning(const std::vector<double>& values) {
    bool any = false;
    double lo = 0, hi = 0;
    for (double v : values) {
        if (!std::isfinite(v))
            continue;
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    if (!any)
        return {};
    // Example: 3.02 to 3.05 widens to 2.52 to 3.55, which rounds to 2.5 to 4.0 in steps of 0.5.
    if (hi - lo < 0.1) {
        // A flat checksum is the usual case: a few tenths either side keep it readable.
        lo -= 0.5;
        hi += 0.5;
    }
    return roundAxis(lo, hi);
}

std::vector<double> Axis::ticks() const {
    std::vector<double> out;
    // Rounding absorbs floating error in the step count; at most 101 ticks are made.
    const int n = int(std::round((hi - lo) / step));
    for (int k = 0; k <= n && k <= 100; ++k)
        out.push_back(lo + k * step);
    return out;
}

QFont chartFont(int pixelSize, bool bold) {
    // Chosen once: the first installed face of the list, or the default family when none is
    // installed.
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const QString& f : {QStringLiteral("WenQuanYi Micro Hei"),
                                 QStringLiteral("Noto Sans CJK SC"), QStringLiteral("SimHei")})
            if (families.contains(f))
                return f;
        return QString();
    }();
    QFont font;
    if (!family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

std::vector<LevelLine> levelLines(const LevelPair& levels, bool signedValues, const Axis& axis) {
    std::vector<LevelLine> out;
    for (const auto& [value, mark] :
         {std::pair(levels.warning, Mark::Warning), std::pair(levels.alarm, Mark::Alarm)}) {
        if (!value)
            continue;
        for (double v : {*value, -*value}) {
            // Negative lines appear only for signed quantities, and only lines inside the axis are
            // kept.
            if (v < 0 && !signedValues)
                continue;
            if (v >= axis.lo && v <= axis.hi)
                out.push_back({v, mark});
            // A level of 0 gives one line, not two.
            if (*value == 0)
                break;
        }
    }
    return out;
}

QString levelLabel(const LevelLine& line) {
    return (line.level == Mark::Alarm ? QStringLiteral("报警 ") : QStringLiteral("预警 ")) +
           NumberText::shortest(line.value);
}

QString tickText(double v, double step) {
    // One decimal for steps from 0.1 to below 1, two below that. A value within step/1000 of zero
    // is written as 0, so it shows no minus sign.
    const int decimals = step >= 1 ? 0 : step >= 0.1 ? 1 : 2;
    return NumberText::fixed(std::abs(v) < step / 1000 ? 0.0 : v, decimals);
}

} // namespace Monitoring
