/*
 * Records the rectangle each draw call would cover, as four corners, and tests whether such areas
 * come near each other. The draw overrides ignore texture, source and colour, since only the place
 * matters, and append to one list that grows until forget(). The overlap test looks for an axis
 * along which the two shapes are clearly apart; if none is found, they meet.
 */
#include "app/DrawnAreas.h"

#include "gfx/TovTurnedRect.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace skattisch {

using TovEngine::TovPoint;

namespace {

constexpr double kEdge = 2.0;

// Whether the corners of both areas, seen along the axis, leave a gap wider than kEdge.
bool apartAlong(const TovPoint& axis, const DrawnArea& one, const DrawnArea& other) {
    // Dividing by the length puts the spans in pixels, comparable with kEdge. An edge of zero
    // length, from a rectangle without width or height, gives no axis and so separates nothing.
    const double length = std::hypot(axis.x, axis.y);
    if (length <= 0.0)
        return false;
    auto span = [&](const DrawnArea& a, double& low, double& high) {
        low = high = (a.corners[0].x * axis.x + a.corners[0].y * axis.y) / length;
        for (const TovPoint& p : a.corners) {
            const double d = (p.x * axis.x + p.y * axis.y) / length;
            low = std::min(low, d);
            high = std::max(high, d);
        }
    };
    double lowOne, highOne, lowOther, highOther;
    span(one, lowOne, highOne);
    span(other, lowOther, highOther);
    // A gap of exactly kEdge counts as apart: spans 0 to 10 and 12 to 20 give 10 + 2 <= 12, while
    // a second span starting at 11 meets the first.
    return highOne + kEdge <= lowOther || highOther + kEdge <= lowOne;
}

} // namespace

bool areasMeet(const DrawnArea& one, const DrawnArea& other) {
    // two convex quadrilaterals are apart when one of their edges' normals separates them
    for (const DrawnArea* a : {&one, &other})
        for (int k = 0; k < 2; ++k) {
            // Two neighbouring edges are enough, as opposite sides of a rectangle are parallel.
            // This relies on the corners following the outline in order.
            const TovPoint edge = a->corners[size_t(k + 1)] - a->corners[size_t(k)];
            if (apartAlong(TovPoint(-edge.y, edge.x), one, other))
                return false;
        }
    return true;
}

bool areasMeet(const std::vector<DrawnArea>& one, const std::vector<DrawnArea>& other) {
    for (const DrawnArea& a : one)
        for (const DrawnArea& b : other)
            if (areasMeet(a, b))
                return true;
    // Also the answer when either list is empty.
    return false;
}

DrawnArea turnedArea(double x, double y, double w, double h, double degrees, const TovPoint& centre) {
    return DrawnArea{TovEngine::turnedCorners(x, y, w, h, degrees, centre)};
}

DrawnAreas::DrawnAreas(float targetWidth, float targetHeight) : width(targetWidth), height(targetHeight) {
    // as while signing: cards in flight skip making their one-picture copies
    beginSignature();
}

void DrawnAreas::whole() { drawn.push_back(turnedArea(0.0, 0.0, width, height, 0.0, TovPoint(0.0, 0.0))); }

void DrawnAreas::copy(TovEngine::TovTexture*, const SDL_Rect*, const SDL_Rect* dst) {
    if (!dst)
        return whole();
    drawn.push_back(turnedArea(dst->x, dst->y, dst->w, dst->h, 0.0, TovPoint(0.0, 0.0)));
}

void DrawnAreas::copyEx(TovEngine::TovTexture*, const SDL_Rect*, const SDL_Rect* dst, double angle,
                        const SDL_Point* center, int) {
    if (!dst)
        return whole();
    // The turning point is relative to the destination's top left corner, as in SDL; without one
    // it is the middle, (50, 30) for a 100 x 60 target.
    const TovPoint turn = center ? TovPoint(center->x, center->y) : TovPoint(dst->w * 0.5, dst->h * 0.5);
    drawn.push_back(turnedArea(dst->x, dst->y, dst->w, dst->h, angle, turn));
}

void DrawnAreas::clear(const TovEngine::TovColor&) { whole(); }

// Alpha is ignored too, so even a fully transparent fill counts as a covered area.
void DrawnAreas::fillRect(float x, float y, float w, float h, uint8_t, uint8_t, uint8_t, uint8_t) {
    drawn.push_back(turnedArea(x, y, w, h, 0.0, TovPoint(0.0, 0.0)));
}

} // namespace skattisch
