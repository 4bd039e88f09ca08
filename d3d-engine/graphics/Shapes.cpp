/*
 * Builds axis-aligned float rectangles and answers hit-test, area, perimeter and bounds questions
 * for triangles and quads. A quad keeps no corner list of its own: it is two triangles split along
 * the diagonal from point 0 to point 2, and its queries either combine the triangles' answers or
 * read the four outline corners back out of them. Side tests and areas both rest on the 2D cross
 * product in the local helpers.
 */
#include "Shapes.h"

#include <algorithm>
#include <cmath>

namespace Velkor {

// Position (10, 20) with size (5, 8) gives the edges 10, 20, 15, 28.
FloatRect FloatRect::fromPositionSize(const float position[2], const float size[2]) {
    return FloatRect(position[0], position[1], position[0] + size[0], position[1] + size[1]);
}

FloatRect FloatRect::fromEdgeArray(const float edges[4]) { return FloatRect(edges[0], edges[1], edges[2], edges[3]); }

FloatRect FloatRect::fromWinRect(const RECT& rect) {
    return FloatRect(static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.right),
                     static_cast<float>(rect.bottom));
}

// A default rectangle is not neutral here: its zero edges pull the origin in, so uniting it with
// (10, 10, 20, 20) gives (0, 0, 20, 20). Start from a real rectangle.
void FloatRect::unite(const FloatRect& other) {
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
}

void FloatRect::moveInside(const FloatRect& bounds) {
    if (left < bounds.left) {
        const float shift = bounds.left - left;
        left += shift;
        right += shift;
    }
    // This test sees the already shifted edges, so the right side has the last word. A span 0..50
    // in bounds 10..40 first becomes 10..60, then -10..40.
    if (right > bounds.right) {
        const float shift = right - bounds.right;
        left -= shift;
        right -= shift;
    }
    if (top < bounds.top) {
        const float shift = bounds.top - top;
        top += shift;
        bottom += shift;
    }
    if (bottom > bounds.bottom) {
        const float shift = bottom - bounds.bottom;
        top -= shift;
        bottom -= shift;
    }
}

bool FloatRect::intersects(const FloatRect& other) const {
    const float aL = std::min(left, right), aR = std::max(left, right);
    const float aT = std::min(top, bottom), aB = std::max(top, bottom);
    const float bL = std::min(other.left, other.right), bR = std::max(other.left, other.right);
    const float bT = std::min(other.top, other.bottom), bB = std::max(other.top, other.bottom);
    return !(aR < bL || bR < aL || aB < bT || bB < aT);
}

namespace {
// The sign tells on which side of vector a the vector b lies; the size is twice the area of the
// triangle they span.
float cross(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }
float distance(const float a[2], const float b[2]) { return std::hypot(b[0] - a[0], b[1] - a[1]); }
bool samePoint(const float a[2], const float b[2]) { return a[0] == b[0] && a[1] == b[1]; }
} // namespace

My2DTriangle::My2DTriangle(const float c0[2], const float c1[2], const float c2[2]) {
    const float* in[3] = {c0, c1, c2};
    for (int i = 0; i < 3; ++i) {
        corners[i][0] = in[i][0];
        corners[i][1] = in[i][1];
    }
    degenerate = samePoint(c0, c1) || samePoint(c1, c2) || samePoint(c0, c2);
}

bool My2DTriangle::containsPoint(const float p[2]) const {
    // With two equal corners every side product below is zero, which would accept any point.
    if (degenerate) return false;
    const float* c0 = corners[0];
    const float* c1 = corners[1];
    const float* c2 = corners[2];
    // For each edge: P on the side of the opposite corner, or on the edge.
    auto sameSide = [&](const float* from, const float* to, const float* opposite) {
        const float ex = to[0] - from[0], ey = to[1] - from[1];
        // Comparing with the opposite corner makes the winding irrelevant. For corners (0,0),
        // (4,0), (0,4) and the first edge, the point (1,1) gives 16 * 4 and passes, while (1,-1)
        // gives 16 * -4 and fails.
        return cross(ex, ey, opposite[0] - from[0], opposite[1] - from[1]) * cross(ex, ey, p[0] - from[0], p[1] - from[1]) >=
               0;
    };
    return sameSide(c1, c2, c0) && sameSide(c0, c2, c1) && sameSide(c0, c1, c2);
}

float My2DTriangle::getArea() const {
    const float z = cross(corners[1][0] - corners[0][0], corners[1][1] - corners[0][1], corners[2][0] - corners[0][0],
                          corners[2][1] - corners[0][1]);
    return std::fabs(z) * 0.5f;
}

float My2DTriangle::getPerimeter() const {
    return distance(corners[0], corners[1]) + distance(corners[1], corners[2]) + distance(corners[2], corners[0]);
}

My2DQuad::My2DQuad(const float points[4][2]) {
    // Later code relies on this layout: the first triangle holds points 0, 1, 2 and the second
    // ends with point 3.
    triangles[0] = My2DTriangle(points[0], points[1], points[2]);
    triangles[1] = My2DTriangle(points[0], points[2], points[3]);
}

bool My2DQuad::containsPoint(const float point[2]) const {
    return triangles[0].containsPoint(point) || triangles[1].containsPoint(point);
}

float My2DQuad::getArea() const { return triangles[0].getArea() + triangles[1].getArea(); }

// Walks the outline instead of adding the triangles' perimeters, which would count the shared
// diagonal twice.
float My2DQuad::getPerimeter() const {
    const float* p0 = triangles[0].corners[0];
    const float* p1 = triangles[0].corners[1];
    const float* p2 = triangles[0].corners[2];
    const float* p3 = triangles[1].corners[2];
    return distance(p0, p1) + distance(p1, p2) + distance(p2, p3) + distance(p3, p0);
}

FloatRect My2DQuad::computeBounds() const {
    const float* pts[4] = {triangles[0].corners[0], triangles[0].corners[1], triangles[0].corners[2],
                           triangles[1].corners[2]};
    // Seeded from a corner, because a default rectangle would stretch the bounds to the origin.
    FloatRect r(pts[0][0], pts[0][1], pts[0][0], pts[0][1]);
    for (int i = 1; i < 4; ++i) {
        r.left = std::min(r.left, pts[i][0]);
        r.right = std::max(r.right, pts[i][0]);
        r.top = std::min(r.top, pts[i][1]);
        r.bottom = std::max(r.bottom, pts[i][1]);
    }
    return r;
}

} // namespace Velkor
