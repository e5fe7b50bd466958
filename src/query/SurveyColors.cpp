/*
 * Colours survey positions: zero or below is red, others rotate three 44-step components by
 * position modulo 3.
 */
#include "query/SurveyColors.h"

namespace SurveyColors {

QColor of(int index) {
    if (index <= 0)
        return QColor(255, 0, 0);
    const auto wrap = [](int v) { return ((v % 256) + 256) % 256; };
    const int u = wrap(44 * index);
    const int v = wrap(44 * (index - 1));
    const int w = wrap(44 * (index - 2));
    // Position 1: u = 44, v = 0, w = 212, giving (10, 44, 212).
    switch (index % 3) {
    case 0:
        return QColor(wrap(u + 10), w, v);
    case 1:
        return QColor(wrap(v + 10), u, w);
    default:
        return QColor(wrap(w + 10), v, u);
    }
}

} // namespace SurveyColors
