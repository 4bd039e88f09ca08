/*
 * Checks the arithmetic of TovRect, TovPoint, TovColor and the free geometry functions on worked
 * values. A rectangle keeps float edges plus an integer pixel rectangle derived from them, and
 * right and bottom never fall below left and top in these cases: an edge that would cross is held
 * at its opposite.
 */
#include "core/TovGeometry.h"

#include <gtest/gtest.h>

using namespace TovEngine;

TEST(CoreGeometry, RectNormalFormAndPixelRect) {
    // Pixel edges round outwards: x is the floor of left, and w is the ceiling of right minus x.
    // So 10.2 to 20.1 gives x = 10 and w = 21 - 10 = 11, and -0.5 to 0.5 gives x = -1 and w = 2.
    struct Case {
        float l, t, r, b;
        float er, eb;
        int x, y, w, h;
    } cases[] = {
        {10.2f, 10.2f, 20.1f, 20.1f, 20.1f, 20.1f, 10, 10, 11, 11},
        {10, 10, 5, 20, 10, 20, 10, 10, 0, 10},      // reversed edges collapse, never swap
        {0.5f, 0.5f, 1.5f, 1.5f, 1.5f, 1.5f, 0, 0, 2, 2},
        {2, 3, 2, 3, 2, 3, 2, 3, 0, 0},
        {-0.5f, -1.5f, 0.5f, 0.f, 0.5f, 0.f, -1, -2, 2, 2},
        {0, 0, 1e30f, 1e30f, 1e30f, 1e30f, 0, 0, 2147483647, 2147483647},   // saturates, no UB
    };
    for (const Case& c : cases) {
        TovRect r(c.l, c.t, c.r, c.b);
        SCOPED_TRACE(testing::Message() << c.l << "," << c.t << "," << c.r << "," << c.b);
        EXPECT_FLOAT_EQ(r.right, c.er);
        EXPECT_FLOAT_EQ(r.bottom, c.eb);
        EXPECT_EQ(r.x, c.x);
        EXPECT_EQ(r.y, c.y);
        EXPECT_EQ(r.w, c.w);
        EXPECT_EQ(r.h, c.h);
    }
}

TEST(CoreGeometry, RectEditing) {
    TovRect r(0, 0, 10, 10);
    // The second argument is the share of the change taken at the left edge: 10 more at 0.5 moves
    // each edge by 5.
    r.setWidth(20, 0.5f);   // centre stays
    EXPECT_FLOAT_EQ(r.left, -5);
    EXPECT_FLOAT_EQ(r.right, 15);
    r.setWidth(10, 1.f);    // right edge stays
    EXPECT_FLOAT_EQ(r.right, 15);
    EXPECT_FLOAT_EQ(r.left, 5);

    TovRect zero(4, 0, 4, 1);
    zero.setWidth(6, 1.f);  // zero width always grows to the right
    EXPECT_FLOAT_EQ(zero.left, 4);
    EXPECT_FLOAT_EQ(zero.right, 10);

    TovRect m(0, 0, 10, 4);
    // The fractions pick the point of the rectangle that lands on (50, 50): left = 50 - 0.5 * 10 =
    // 45, top = 50 - 0.5 * 4 = 48.
    m.moveTo(50, 50, 0.5f, 0.5f);
    EXPECT_EQ(m, TovRect(45, 48, 55, 52));

    TovRect s(0, 0, 10, 10);
    s.inflate(-8);          // shrinks past the centre: zero size at the moved near edge
    EXPECT_EQ(s, TovRect(8, 8, 8, 8));
    s.setRight(2);
    EXPECT_FLOAT_EQ(s.right, 8);

    // Without overlap the near edges win: left = max(0, 2) = 2, and right = min(1, 3) = 1 is
    // raised to 2.
    EXPECT_EQ(TovRect(0, 0, 1, 1).intersect(TovRect(2, 2, 3, 3)), TovRect(2, 2, 2, 2));
    EXPECT_EQ(TovRect(0, 0, 10, 10).intersect(TovRect(5, -5, 20, 5)), TovRect(5, 0, 10, 5));
}

TEST(CoreGeometry, FitKeepingAspect) {
    // The smaller scale decides, min(200 / 1, 100 / 1) = 100, and the spare width of 100 is split
    // evenly.
    EXPECT_EQ(TovRect(0, 0, 200, 100).fitKeepingAspect(TovRect(0, 0, 1, 1)), TovRect(50, 0, 150, 100));
    EXPECT_EQ(TovRect(0, 0, 100, 200).fitKeepingAspect(TovRect(0, 0, 2, 1)), TovRect(0, 75, 100, 125));
    EXPECT_EQ(TovRect(10, 10, 20, 20).fitKeepingAspect(TovRect(0, 0, 5, 5)), TovRect(10, 10, 20, 20));
}

TEST(CoreGeometry, PointsColoursAndLineDistance) {
    TovPoint p = TovPoint(1, 2).plus({3, 4}).scaled(2).divided(4);
    EXPECT_EQ(p, TovPoint(2, 3));
    EXPECT_EQ(TovColor(0.5, 1, 2).modulated({0.5, 0.5, 0.5}), TovColor(0.25, 0.5, 1));
    // Two equal points give no line; -1 cannot be mistaken for a distance.
    EXPECT_DOUBLE_EQ(distanceToLine({5, 5}, {1, 1}, {1, 1}), -1.0);
    EXPECT_NEAR(distanceToLine({3, 3}, {0, 0}, {10, 10}), 0.0, 1e-5);
    EXPECT_NEAR(distanceToLine({0, 5}, {-3, 0}, {7, 0}), 5.0, 1e-6);
    EXPECT_NEAR(ceilFloat(2.0001f), 3.0f, 0);
}
