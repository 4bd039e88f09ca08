/*
 * Keeps a rectangle's float edges and its integer pixel rectangle in step. Each changing method
 * here edits the edges and ends in normalize(), which repairs their order and derives x, y, w and
 * h, so code that writes the public edges directly has to call it too. distanceToLine stands apart
 * and works on points.
 */
#include "core/TovGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace TovEngine {

namespace {
// Float to int by truncation without undefined behaviour for huge or NaN values.
int32_t toInt(float v) {
    if (std::isnan(v)) return 0;
    // 2147483520 is the largest float below 2^31. From there up the result saturates, so the final
    // cast only sees values that fit.
    if (v >= 2147483520.f) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}
// Subtracts in double because edges of opposite sign can lie further apart than int32_t holds.
// Such extents saturate, and infinity minus infinity gives 0.
int32_t clampedDifference(float a, float b) {
    double d = static_cast<double>(a) - static_cast<double>(b);
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (d <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d);
}
} // namespace

float ceilFloat(float x) {
    return static_cast<float>(std::ceil(static_cast<double>(x)));
}

double distanceToLine(const TovPoint& p, const TovPoint& a, const TovPoint& b) {
    TovPoint d = b - a;
    float length = static_cast<float>(std::sqrt(d.x * d.x + d.y * d.y));
    if (length == 0.f) return -1.0;
    TovPoint u = d / static_cast<double>(length);
    TovPoint ap = p - a;
    // Signed distance from a to the foot of the perpendicular, not limited to the segment: a
    // (0,0), b (10,0), p (15,3) give t 15, foot (15,0) and distance 3.
    float t = static_cast<float>(ap.x * u.x + ap.y * u.y);
    TovPoint foot = a + u * static_cast<double>(t);
    TovPoint diff = foot - p;
    return std::sqrt(diff.x * diff.x + diff.y * diff.y);
}

void TovRect::normalize() {
    if (left > right) right = left;
    if (top > bottom) bottom = top;
    float fl = std::floor(left);
    float ft = std::floor(top);
    x = toInt(fl);
    y = toInt(ft);
    // Taken from the rounded edges, not from width(), so partly covered pixels count: left 0.5 and
    // right 2.5 give x 0 and w 3.
    w = clampedDifference(ceilFloat(right), fl);
    h = clampedDifference(ceilFloat(bottom), ft);
}

void TovRect::setWidth(float nw, float anchor) {
    float old = right - left;
    // An empty extent has no ratio to scale by, so it grows from the near edge and anchor has no
    // effect.
    if (old == 0.f) {
        right = left + nw;
    } else {
        // a is the point that stays put: 10..20 with anchor 0.5 and new width 20 gives a 15, then
        // left 5 and right 25.
        float a = left + old * anchor;
        left = a - (a - left) * (nw / old);
        right = left + nw;
    }
    normalize();
}

void TovRect::setHeight(float nh, float anchor) {
    float old = bottom - top;
    if (old == 0.f) {
        bottom = top + nh;
    } else {
        float a = top + old * anchor;
        top = a - (a - top) * (nh / old);
        bottom = top + nh;
    }
    normalize();
}

void TovRect::moveTo(float px, float py, float anchorX, float anchorY) {
    float wd = right - left;
    float ht = bottom - top;
    left = px - wd * anchorX;
    top = py - ht * anchorY;
    right = left + wd;
    bottom = top + ht;
    normalize();
}

void TovRect::inflate(float d) {
    left -= d; top -= d; right += d; bottom += d;
    normalize();
}

void TovRect::inflateXY(float dx, float dy) {
    left -= dx; right += dx; top -= dy; bottom += dy;
    normalize();
}

void TovRect::offset(float dx, float dy) {
    left += dx; right += dx; top += dy; bottom += dy;
    normalize();
}

TovRect TovRect::intersect(const TovRect& o) const {
    // Disjoint inputs give a far edge below the near one, which the constructor collapses: 0..2
    // with 5..8 becomes 5..5.
    return TovRect(std::max(left, o.left), std::max(top, o.top),
                   std::min(right, o.right), std::min(bottom, o.bottom));
}

TovRect TovRect::fitKeepingAspect(const TovRect& shape) const {
    double aspect = static_cast<double>(static_cast<float>(shape.width() / shape.height()));
    double wd = width();
    double ht = height();
    bool haveA = false, haveB = false;
    TovRect a, b;
    double needH = wd / aspect;
    if (ht >= needH) {
        double cy = top + ht / 2.0;
        a = TovRect(left, static_cast<float>(cy - needH / 2.0), right, static_cast<float>(cy + needH / 2.0));
        haveA = true;
    }
    double needW = ht * aspect;
    if (wd >= needW) {
        double cx = left + wd / 2.0;
        b = TovRect(static_cast<float>(cx - needW / 2.0), top, static_cast<float>(cx + needW / 2.0), bottom);
        haveB = true;
    }
    // With a positive aspect both candidates fit only when the two shapes agree, rounding aside.
    // On equal areas b is taken.
    if (haveA && haveB) {
        double areaA = static_cast<double>(a.width()) * a.height();
        double areaB = static_cast<double>(b.width()) * b.height();
        return areaA > areaB ? a : b;
    }
    if (haveA) return a;
    if (haveB) return b;
    // A shape with neither width nor height has a NaN aspect, fails both tests and gets the whole
    // rectangle.
    return *this;
}

} // namespace TovEngine
