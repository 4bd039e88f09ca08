#pragma once
// Small value records shared by every part of the engine.

#include <cstdint>

namespace TovEngine {

// Ceiling of a single-precision value, computed in double precision.
float ceilFloat(float x);

struct TovPoint {
    double x = 0.0;
    double y = 0.0;

    TovPoint() = default;
    TovPoint(double px, double py) : x(px), y(py) {}

    TovPoint plus(const TovPoint& o) const { return {x + o.x, y + o.y}; }
    TovPoint minus(const TovPoint& o) const { return {x - o.x, y - o.y}; }
    TovPoint scaled(double s) const { return {x * s, y * s}; }
    TovPoint divided(double s) const { return {x / s, y / s}; }

    TovPoint operator+(const TovPoint& o) const { return plus(o); }
    TovPoint operator-(const TovPoint& o) const { return minus(o); }
    TovPoint operator*(double s) const { return scaled(s); }
    TovPoint operator/(double s) const { return divided(s); }
    bool operator==(const TovPoint& o) const { return x == o.x && y == o.y; }
};

// Distance of p from the infinite line through a and b; -1 when a and b coincide.
double distanceToLine(const TovPoint& p, const TovPoint& a, const TovPoint& b);

// A rectangle given by its edges, with the derived pixel rectangle.
// Either relative (fractions of a parent) or screen (logical pixels).
// A far edge below its near edge is raised to it, never swapped.
class TovRect {
public:
    float left = 0.f;
    float top = 0.f;
    float right = 1.f;
    float bottom = 1.f;
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 1;
    int32_t h = 1;

    TovRect() { normalize(); }
    TovRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) { normalize(); }
    TovRect(const TovRect& o) : left(o.left), top(o.top), right(o.right), bottom(o.bottom) { normalize(); }
    TovRect& operator=(const TovRect& o) {
        left = o.left; top = o.top; right = o.right; bottom = o.bottom;
        normalize();
        return *this;
    }

    void set(float l, float t, float r, float b) {
        left = l; top = t; right = r; bottom = b;
        normalize();
    }
    void normalize();

    void setLeft(float v) { left = v; normalize(); }
    void setTop(float v) { top = v; normalize(); }
    void setRight(float v) { right = v; normalize(); }
    void setBottom(float v) { bottom = v; normalize(); }

    float width() const { return right - left; }
    float height() const { return bottom - top; }

    // New width (height); the point at fraction anchor of the old extent stays put.
    void setWidth(float w, float anchor);
    void setHeight(float h, float anchor);
    // Places the rectangle so that the point at (anchorX, anchorY) of it lies at (x, y).
    void moveTo(float px, float py, float anchorX = 0.f, float anchorY = 0.f);
    void inflate(float d);
    void inflateXY(float dx, float dy);
    void offset(float dx, float dy);

    TovRect intersect(const TovRect& o) const;
    // Largest centred rectangle with the aspect ratio of shape inside this one.
    TovRect fitKeepingAspect(const TovRect& shape) const;

    bool contains(double px, double py) const {
        return px >= left && px < right && py >= top && py < bottom;
    }

    bool operator==(const TovRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const TovRect& o) const { return !(*this == o); }
};

// RGB colour, nominally 0..1; opacity is always kept apart.
struct TovColor {
    double r = 1.0;
    double g = 1.0;
    double b = 1.0;

    TovColor() = default;
    TovColor(double pr, double pg, double pb) : r(pr), g(pg), b(pb) {}

    TovColor plus(const TovColor& o) const { return {r + o.r, g + o.g, b + o.b}; }
    TovColor minus(const TovColor& o) const { return {r - o.r, g - o.g, b - o.b}; }
    TovColor scaled(double s) const { return {r * s, g * s, b * s}; }
    TovColor modulated(const TovColor& o) const { return {r * o.r, g * o.g, b * o.b}; }
    TovColor copy() const { return *this; }

    bool operator==(const TovColor& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const TovColor& o) const { return !(*this == o); }
};

} // namespace TovEngine
