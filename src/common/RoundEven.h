#pragma once
// Pixel positions of the charts: the nearest whole number, halves to the even neighbour
// (2.5 gives 2, 3.5 gives 4, -2.5 gives -2). A value that is not finite or lies far outside
// any picture gives 0, so no data can make the conversion undefined.
#include <cmath>

inline int roundEven(double v) {
    if (!std::isfinite(v) || std::fabs(v) > 1e9)
        return 0;
    return int(std::nearbyint(v)); // the default rounding mode: halves to even
}
