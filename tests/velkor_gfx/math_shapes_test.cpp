#include "D3DXMath.h"
#include "Shapes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Velkor;

namespace {
constexpr float kPi = 3.14159265f;

void expectNear(const D3DXVECTOR2& v, float x, float y, float tolerance = 1e-4f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
}

D3DXVECTOR2 apply(const D3DXMATRIX& m, float x, float y) {
    const D3DXVECTOR2 in(x, y);
    D3DXVECTOR2 out;
    D3DXVec2TransformCoord(&out, &in, &m);
    return out;
}

D3DXVECTOR3 cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// v turned by the unit quaternion q: v + 2w (u x v) + 2 u x (u x v).
D3DXVECTOR3 turned(const D3DXQUATERNION& q, const D3DXVECTOR3& v) {
    const D3DXVECTOR3 u(q.x, q.y, q.z);
    const D3DXVECTOR3 uv = cross(u, v);
    return v + uv * (2 * q.w) + cross(u, uv) * 2;
}

// What the builder promises, one step after the other on the point itself:
// scale along the turned frame about its centre, turn about the rotation
// centre, move. Null arguments drop their step.
struct Steps {
    const D3DXVECTOR3* scalingCentre;
    const D3DXQUATERNION* scalingRotation;
    const D3DXVECTOR3* scaling;
    const D3DXVECTOR3* rotationCentre;
    const D3DXQUATERNION* rotation;
    const D3DXVECTOR3* translation;

    D3DXVECTOR3 map(D3DXVECTOR3 p) const {
        if (scaling) {
            const D3DXVECTOR3 centre = scalingCentre ? *scalingCentre : D3DXVECTOR3();
            const D3DXQUATERNION frame = scalingRotation ? *scalingRotation : D3DXQUATERNION();
            const D3DXQUATERNION back(-frame.x, -frame.y, -frame.z, frame.w);
            const D3DXVECTOR3 inFrame = turned(back, p - centre);
            const D3DXVECTOR3 scaled(inFrame.x * scaling->x, inFrame.y * scaling->y, inFrame.z * scaling->z);
            p = turned(frame, scaled) + centre;
        }
        if (rotation) {
            const D3DXVECTOR3 centre = rotationCentre ? *rotationCentre : D3DXVECTOR3();
            p = turned(*rotation, p - centre) + centre;
        }
        if (translation) p = p + *translation;
        return p;
    }
};
} // namespace

TEST(D3DXMath, Transformation2DScalesThenTurnsAboutItsCentreThenMoves) {
    // Scale (2, 3), turn 90 degrees about (10, 0), move by (5, 7):
    // (1, 1) -> (2, 3) -> about (10,0): (-8,3) turned -> (-3,-8) +c -> (7,-8) -> (12,-1).
    const D3DXVECTOR2 scaling(2, 3), centre(10, 0), move(5, 7);
    D3DXMATRIX m;
    D3DXMatrixTransformation2D(&m, nullptr, 0, &scaling, &centre, kPi / 2, &move);
    expectNear(apply(m, 1, 1), 12, -1);
    // A scaling centre keeps that point where it is.
    const D3DXVECTOR2 scalingCentre(4, 4);
    D3DXMatrixTransformation2D(&m, &scalingCentre, 0.3f, &scaling, nullptr, 0, nullptr);
    expectNear(apply(m, 4, 4), 4, 4);
    // No arguments: identity.
    D3DXMatrixTransformation2D(&m, nullptr, 0, nullptr, nullptr, 0, nullptr);
    expectNear(apply(m, 3, -2), 3, -2);
}

// Both centres away from the origin: a centre applied with the wrong sign or
// twice moves every point, as far as the centre lies from the origin.
TEST(D3DXMath, TransformationMatchesItsStepsAppliedOneByOne) {
    const D3DXVECTOR3 scalingCentre(30, -12, 5), scaling(2, 0.5f, 3), rotationCentre(-40, 25, 8), move(7, -3, 11);
    const D3DXVECTOR3 tilted(0.3f, -1, 0.2f), zAxis(0, 0, 1);
    D3DXQUATERNION frame, turn, flatTurn;
    D3DXQuaternionRotationAxis(&frame, &zAxis, 0.6f);
    D3DXQuaternionRotationAxis(&turn, &tilted, 1.3f);
    D3DXQuaternionRotationAxis(&flatTurn, &zAxis, -2.2f);
    const struct {
        const char* what;
        Steps steps;
    } rows[] = {
        {"all steps", {&scalingCentre, &frame, &scaling, &rotationCentre, &turn, &move}},
        {"flat turn", {&scalingCentre, &frame, &scaling, &rotationCentre, &flatTurn, &move}},
        {"turn about a centre only", {nullptr, nullptr, nullptr, &rotationCentre, &turn, nullptr}},
        {"scale about a centre only", {&scalingCentre, nullptr, &scaling, nullptr, nullptr, nullptr}},
        {"no centres", {nullptr, &frame, &scaling, nullptr, &turn, &move}},
        {"centres without their steps", {&scalingCentre, &frame, nullptr, &rotationCentre, nullptr, &move}},
    };
    const D3DXVECTOR3 points[] = {{0, 0, 0}, {1, 2, 3}, {-50, 40, -9}, scalingCentre, rotationCentre};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Steps& s = row.steps;
        D3DXMATRIX m;
        D3DXMatrixTransformation(&m, s.scalingCentre, s.scalingRotation, s.scaling, s.rotationCentre, s.rotation,
                                 s.translation);
        for (const D3DXVECTOR3& point : points) {
            D3DXVECTOR3 got;
            D3DXVec3TransformCoord(&got, &point, &m);
            const D3DXVECTOR3 expected = s.map(point);
            EXPECT_NEAR(got.x, expected.x, 1e-3f) << point.x << " " << point.y << " " << point.z;
            EXPECT_NEAR(got.y, expected.y, 1e-3f) << point.x << " " << point.y << " " << point.z;
            EXPECT_NEAR(got.z, expected.z, 1e-3f) << point.x << " " << point.y << " " << point.z;
        }
    }

    // The flat form on a 180x44 button at (300, 200): scaled about its corner,
    // turned about its middle, moved.
    const D3DXVECTOR2 corner(300, 200), size(1.5f, 2), middle(390, 244), place(12, 34);
    D3DXMATRIX flat;
    D3DXMatrixTransformation2D(&flat, &corner, 0.25f, &size, &middle, 0.8f, &place);
    D3DXQUATERNION flatFrame, buttonTurn;
    D3DXQuaternionRotationAxis(&flatFrame, &zAxis, 0.25f);
    D3DXQuaternionRotationAxis(&buttonTurn, &zAxis, 0.8f);
    const D3DXVECTOR3 corner3(300, 200, 0), size3(1.5f, 2, 1), middle3(390, 244, 0), place3(12, 34, 0);
    const Steps flatSteps{&corner3, &flatFrame, &size3, &middle3, &buttonTurn, &place3};
    for (const D3DXVECTOR2& point : {D3DXVECTOR2(300, 200), D3DXVECTOR2(480, 244), D3DXVECTOR2(0, 0)}) {
        const D3DXVECTOR3 expected = flatSteps.map(D3DXVECTOR3(point.x, point.y, 0));
        expectNear(apply(flat, point.x, point.y), expected.x, expected.y, 1e-3f);
    }
    // A turn by zero about the middle, as sprites are drawn, moves nothing.
    D3DXMatrixTransformation2D(&flat, nullptr, 0, nullptr, &middle, 0, nullptr);
    expectNear(apply(flat, 390, 244), 390, 244);
}

TEST(D3DXMath, QuaternionsRotateAsAxisAngleAndComposeInOrder) {
    const D3DXVECTOR3 axis(1, 2, 2); // length 3
    D3DXQUATERNION q;
    D3DXQuaternionRotationAxis(&q, &axis, 0.7f);
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &q);
    // Rodrigues' formula for v = (1, 0, 0) about the unit axis k.
    const D3DXVECTOR3 k(1.f / 3, 2.f / 3, 2.f / 3), v(1, 0, 0);
    const float c = std::cos(0.7f), s = std::sin(0.7f), kv = k.x * v.x + k.y * v.y + k.z * v.z;
    const D3DXVECTOR3 kxv(k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x);
    const D3DXVECTOR3 expected = v * c + kxv * s + k * (kv * (1 - c));
    D3DXVECTOR3 got;
    D3DXVec3TransformCoord(&got, &v, &m);
    EXPECT_NEAR(got.x, expected.x, 1e-5f);
    EXPECT_NEAR(got.y, expected.y, 1e-5f);
    EXPECT_NEAR(got.z, expected.z, 1e-5f);

    // Multiply(a, b) turns by a first, then by b: the matrices multiply as Ma * Mb.
    D3DXQUATERNION a, b, ab;
    const D3DXVECTOR3 zAxis(0, 0, 1), xAxis(1, 0, 0);
    D3DXQuaternionRotationAxis(&a, &zAxis, 0.4f);
    D3DXQuaternionRotationAxis(&b, &xAxis, 1.1f);
    D3DXQuaternionMultiply(&ab, &a, &b);
    D3DXMATRIX ma, mb, mab;
    D3DXMatrixRotationQuaternion(&ma, &a);
    D3DXMatrixRotationQuaternion(&mb, &b);
    D3DXMatrixRotationQuaternion(&mab, &ab);
    const D3DXMATRIX product = ma * mb;
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col) EXPECT_NEAR(mab(r, col), product(r, col), 1e-5f);
}

TEST(D3DXMath, InverseUndoesAndSingularIsRefused) {
    const D3DXVECTOR3 s(2, 0.5f, 4), rc(1, 2, 3), t(-3, 8, 1), axis(0.3f, -1, 0.2f);
    D3DXQUATERNION r;
    D3DXQuaternionRotationAxis(&r, &axis, 1.3f);
    D3DXMATRIX m, inv;
    D3DXMatrixTransformation(&m, nullptr, nullptr, &s, &rc, &r, &t);
    float det = 0;
    ASSERT_NE(D3DXMatrixInverse(&inv, &det, &m), nullptr);
    EXPECT_NEAR(det, 4.0f, 1e-4f); // product of the scales, rotations keep volume
    const D3DXMATRIX id = m * inv;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) EXPECT_NEAR(id(row, col), row == col ? 1.0f : 0.0f, 1e-5f);

    D3DXMATRIX flat;
    D3DXMatrixScaling(&flat, 1, 0, 1);
    EXPECT_EQ(D3DXMatrixInverse(&inv, &det, &flat), nullptr);
    EXPECT_EQ(det, 0.0f);
}

TEST(D3DXMath, CatmullRomPassesItsInnerPointsWithCentralTangents) {
    const D3DXVECTOR3 p0(0, 0, 0), p1(1, 2, 0), p2(3, 3, 1), p3(4, 7, 2);
    D3DXVECTOR3 out;
    D3DXVec3CatmullRom(&out, &p0, &p1, &p2, &p3, 0);
    EXPECT_FLOAT_EQ(out.y, 2);
    D3DXVec3CatmullRom(&out, &p0, &p1, &p2, &p3, 1);
    EXPECT_FLOAT_EQ(out.x, 3);
    EXPECT_FLOAT_EQ(out.z, 1);
    // Hermite form at s = 0.5: (p1 + p2)/2 + (m1 - m2)/8 with m = (next - previous)/2.
    D3DXVec3CatmullRom(&out, &p0, &p1, &p2, &p3, 0.5f);
    const float m1 = (3 - 0) / 2.0f, m2 = (7 - 2) / 2.0f;
    EXPECT_NEAR(out.y, (2 + 3) / 2.0f + (m1 - m2) / 8.0f, 1e-5f);
}

TEST(Shapes, FloatRectStoresLeftRightTopBottomAndMovesInside) {
    const FloatRect r(1, 2, 3, 4);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.bottom, 4);

    struct Case {
        FloatRect rect, bounds;
        float left, right, top, bottom;
    } cases[] = {
        {{0, 0, 300, 10}, {10, 0, 210, 100}, -90, 210, 0, 10},   // wider: right edge on bounds
        {{-5, -5, 5, 5}, {0, 0, 100, 100}, 0, 10, 0, 10},        // pushed in from the top left
        {{95, 90, 105, 110}, {0, 0, 100, 100}, 90, 100, 80, 100}, // pushed in from the bottom right
        {{0, -50, 10, 150}, {0, 0, 100, 100}, 0, 10, -100, 100},  // taller: bottom on bounds
    };
    for (const Case& c : cases) {
        FloatRect moved = c.rect;
        moved.moveInside(c.bounds);
        EXPECT_EQ(moved.left, c.left);
        EXPECT_EQ(moved.right, c.right);
        EXPECT_EQ(moved.top, c.top);
        EXPECT_EQ(moved.bottom, c.bottom);
    }

    EXPECT_TRUE(FloatRect(0, 0, 10, 10).intersects(FloatRect(10, 10, 20, 20))); // touching corners
    EXPECT_TRUE(FloatRect(10, 10, 0, 0).intersects(FloatRect(5, 5, 6, 6)));     // edges given reversed
    EXPECT_FALSE(FloatRect(0, 0, 10, 10).intersects(FloatRect(10.5f, 0, 20, 10)));
}

TEST(Shapes, TriangleAndQuadHitTests) {
    const float a[2] = {0, 0}, b[2] = {10, 0}, c[2] = {0, 10};
    const My2DTriangle tri(a, b, c);
    const float inside[2] = {2, 2}, onEdge[2] = {5, 5}, outside[2] = {6, 6};
    EXPECT_TRUE(tri.containsPoint(a));
    EXPECT_TRUE(tri.containsPoint(onEdge));
    EXPECT_TRUE(tri.containsPoint(inside));
    EXPECT_FALSE(tri.containsPoint(outside));
    EXPECT_FLOAT_EQ(tri.getArea(), 50);
    EXPECT_NEAR(tri.getPerimeter(), 20 + std::sqrt(200.0f), 1e-4f);

    const My2DTriangle flat(a, a, c);
    EXPECT_FALSE(flat.containsPoint(a));
    EXPECT_FALSE(flat.containsPoint(c));
    EXPECT_EQ(flat.getArea(), 0);
    EXPECT_FALSE(My2DTriangle().containsPoint(a));

    // A diamond: the shared diagonal P0-P2 belongs to the quad.
    const float diamond[4][2] = {{0, 5}, {5, 0}, {10, 5}, {5, 10}};
    const My2DQuad quad(diamond);
    const float onDiagonal[2] = {7, 5}, corner[2] = {0.5f, 0.5f};
    EXPECT_TRUE(quad.containsPoint(onDiagonal));
    EXPECT_FALSE(quad.containsPoint(corner));
    EXPECT_FLOAT_EQ(quad.getArea(), 50);
    EXPECT_NEAR(quad.getPerimeter(), 4 * std::sqrt(50.0f), 1e-4f);
    const FloatRect bounds = quad.computeBounds();
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.right, 10);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.bottom, 10);
}
