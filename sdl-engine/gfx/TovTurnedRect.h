#pragma once
// Where a turned copy lands: the corners of its rectangle after the turn.

#include "core/TovGeometry.h"

#include <algorithm>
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

// The box holding those corners: what a turned copy may touch before SDL rounds it.
struct TurnedBounds {
    double left, top, right, bottom;
};
inline TurnedBounds turnedBounds(double x, double y, double w, double h, double degrees, const TovPoint& centre) {
    TurnedBounds box{1e300, 1e300, -1e300, -1e300};
    for (const TovPoint& corner : turnedCorners(x, y, w, h, degrees, centre)) {
        box.left = std::min(box.left, corner.x);
        box.right = std::max(box.right, corner.x);
        box.top = std::min(box.top, corner.y);
        box.bottom = std::max(box.bottom, corner.y);
    }
    return box;
}

} // namespace TovEngine
