#pragma once
// Where a turned copy lands: the corners of its rectangle after the turn.

#include "core/TovGeometry.h"

#include <array>
#include <cmath>

namespace TovEngine {

// The corners of a w x h rectangle at (x, y) turned by `degrees` about (x, y) + centre,
// in the order top left, top right, bottom right, bottom left before the turn.
inline std::array<TovPoint, 4> turnedCorners(double x, double y, double w, double h, double degrees,
                                             const TovPoint& centre) {
    const double radians = degrees * (M_PI / 180.0), cosA = std::cos(radians), sinA = std::sin(radians);
    const double pivotX = x + centre.x, pivotY = y + centre.y;
    const TovPoint unturned[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    std::array<TovPoint, 4> corners;
    for (size_t k = 0; k < 4; ++k) {
        const double dx = unturned[k].x - pivotX, dy = unturned[k].y - pivotY;
        corners[k] = TovPoint(pivotX + dx * cosA - dy * sinA, pivotY + dx * sinA + dy * cosA);
    }
    return corners;
}

} // namespace TovEngine
