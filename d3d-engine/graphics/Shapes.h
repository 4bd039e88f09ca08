#pragma once
// Float rectangles and the triangle/quad outlines used to hit-test rotated
// sprites and cards.

#include "Win32Types.h"

namespace Velkor {

// Stored left, right, top, bottom; constructed from left, top, right, bottom.
struct FloatRect {
    float left = 0, right = 0, top = 0, bottom = 0;
    FloatRect() = default;
    FloatRect(float l, float t, float r, float b) : left(l), right(r), top(t), bottom(b) {}

    static FloatRect fromPositionSize(const float position[2], const float size[2]);
    static FloatRect fromEdgeArray(const float edges[4]); // left, top, right, bottom
    static FloatRect fromWinRect(const RECT& rect);
    void unite(const FloatRect& other);
    // Shifts without resizing; a rectangle larger than bounds ends on their right/bottom.
    void moveInside(const FloatRect& bounds);
    // Touching edges count as overlapping; edges are ordered first.
    bool intersects(const FloatRect& other) const;
};

class My2DGeom {
public:
    virtual ~My2DGeom() = default;
    virtual bool containsPoint(const float point[2]) const = 0;
    virtual float getArea() const = 0;
    virtual float getPerimeter() const = 0;
};

class My2DTriangle : public My2DGeom {
public:
    My2DTriangle() = default;
    My2DTriangle(const float c0[2], const float c1[2], const float c2[2]);
    // Points on an edge or a corner are inside; a triangle with two equal corners holds none.
    bool containsPoint(const float point[2]) const override;
    float getArea() const override;
    float getPerimeter() const override;

    float corners[3][2] = {{0, 0}, {0, 0}, {0, 0}};
    bool degenerate = true;
};

class My2DQuad : public My2DGeom {
public:
    My2DQuad() = default;
    // Corners in drawing order around the quad.
    explicit My2DQuad(const float points[4][2]);
    bool containsPoint(const float point[2]) const override;
    float getArea() const override;
    float getPerimeter() const override;
    FloatRect computeBounds() const;

    My2DTriangle triangles[2];
};

} // namespace Velkor
