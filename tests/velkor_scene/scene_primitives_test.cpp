/*
 * Checks the small value types and helpers of the scene: boxes, spheres, bit flags, the frame
 * hierarchy, lookup by name and attach points. Inputs are small enough to work out by hand, so
 * most results are compared exactly, with a tolerance where rotations bring in rounding. Objects
 * described in XML are built through parse() from short markup. The attach point test also writes
 * one out and reads it back, which ties the reading and writing sides together.
 */
#include "AttachPoint.h"
#include "Primitives.h"
#include "scene_test_support.h"

#include <gtest/gtest.h>

using namespace Velkor;
using SceneTest::parse;

namespace {
Box3 box(D3DXVECTOR3 min, D3DXVECTOR3 max) {
    Box3 b;
    b.setMinMax(min, max);
    return b;
}
bool same(const Box3& a, const Box3& b) {
    return a.minX == b.minX && a.minY == b.minY && a.minZ == b.minZ && a.maxX == b.maxX && a.maxY == b.maxY &&
           a.maxZ == b.maxZ;
}
} // namespace

TEST(ScenePrimitives, BoxCornersContainmentAndGrowth) {
    const Box3 b = box({-1, -2, -3}, {1, 2, 3});
    D3DXVECTOR3 corners[8];
    b.getCorners(corners);
    // The corner number works as three bits, x the highest and z the lowest, with 1 choosing the
    // maximum. Corner 5 is 101 in binary: greatest x, least y, greatest z, so (1, -2, 3).
    const float expected[8][3] = {{-1, -2, -3}, {-1, -2, 3}, {-1, 2, -3}, {-1, 2, 3},
                                  {1, -2, -3},  {1, -2, 3},  {1, 2, -3},  {1, 2, 3}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(corners[i].x, expected[i][0]) << i;
        EXPECT_EQ(corners[i].y, expected[i][1]) << i;
        EXPECT_EQ(corners[i].z, expected[i][2]) << i;
    }
    Box3 reset = b;
    // A reset box is the single point at the origin and not an empty box, so it still contains
    // that point and itself.
    reset.reset();
    EXPECT_TRUE(reset.containsPoint({0, 0, 0}));
    EXPECT_FALSE(reset.containsPoint({0, 0, 0.001f}));
    EXPECT_TRUE(reset.containsBox(reset));
    EXPECT_TRUE(b.containsBox(b));
    EXPECT_TRUE(b.containsPoint({1, 2, 3})) << "bounds are inclusive";
    // Each box is pushed out along one axis only, so leaving out the test of any one axis would
    // show.
    for (const Box3& shifted : {box({-0.5f, -2, -3}, {1.5f, 2, 3}), box({-1, -1.9f, -3}, {1, 2.1f, 3}),
                                box({-1, -2, -2.99f}, {1, 2, 3.01f})})
        EXPECT_FALSE(b.containsBox(shifted));

    Box3 grown = b;
    grown.merge(b);
    EXPECT_TRUE(same(grown, b));
    grown.addPoint({0.5f, 0.5f, 0.5f});
    EXPECT_TRUE(same(grown, b));
    // Only the sides that the point passes move: x 5 raises maxX and y -7 lowers minY, while z 0
    // lies within the box already.
    grown.addPoint({5, -7, 0});
    EXPECT_EQ(grown.maxX, 5);
    EXPECT_EQ(grown.minY, -7);
    // The arguments are fractions along each side, not coordinates. A fraction of 2 on x gives -1
    // + 2 * 2 = 3, since nothing is clamped.
    const D3DXVECTOR3 centre = b.pointAt({0.5f, 0.5f, 0.5f});
    EXPECT_EQ(centre.x, 0);
    EXPECT_EQ(centre.z, 0);
    EXPECT_EQ(b.pointAt({2, 0, 1}).x, 3) << "extrapolates";
}

TEST(ScenePrimitives, SphereEncloseKeepsItsCentre) {
    Sphere s;
    s.set({0, 0, 0}, 2);
    EXPECT_EQ(s.radiusSquared, 4);
    Sphere inside;
    inside.set({0.5f, 0, 0}, 1);
    // The farthest point of the other sphere is 0.5 + 1 = 1.5 away, within the radius of 2, so
    // nothing changes.
    s.enclose(inside);
    EXPECT_EQ(s.radius, 2);
    EXPECT_EQ(s.radiusSquared, 4);
    Sphere equal;
    equal.set({0, 3, 0}, 2);
    // The centre stays fixed, so the radius must reach the far side of the other sphere: 3 + 2 =
    // 5. The stored square has to follow it to 25.
    s.enclose(equal);
    EXPECT_EQ(s.radius, 5);
    EXPECT_EQ(s.radiusSquared, 25);
    EXPECT_EQ(s.x, 0);
}

TEST(ScenePrimitives, FlagsByBitModuloAndMarkup) {
    FlagSet32 flags;
    // Bit numbers wrap at 32, so 33 means bit 1 and the word becomes 2.
    flags.setBit(33, true);
    EXPECT_TRUE(flags.test(1));
    EXPECT_EQ(flags.word, 2u);
    flags.setBit(-1, true); // bit 31, not undefined behaviour
    EXPECT_TRUE(flags.test(31));
    // The mask adds bits 4 and 5 (0x30) to bits 1 and 31 set before, which gives 0x80000032.
    flags.applyMask(0x30, true);
    EXPECT_EQ(flags.word, 0x80000032u);
    flags.assign(0x5);
    // Starting from 0x5, setting 3 and 4 gives 0x1D, and clearing 4 and 0 leaves 0xC. The SET part
    // has to be applied before UNSET, or bit 4 would survive.
    flags.readFromXml(parse(L"<FLAGS><SET>\"|3|\" \"|4|\" \"|36|\"</SET><UNSET>\"|4|\" \"|0|\"</UNSET>"
                            L"<SET>\"|9|\"</SET></FLAGS>"));
    // 3 and 36 (= 4) set, then 4 and 0 cleared; bit 2 untouched; the second SET is ignored.
    EXPECT_EQ(flags.word, 0xCu);
}

TEST(ScenePrimitives, FrameMatricesAndNamedLookup) {
    MeshFrame root, sibling, child, grandChild;
    D3DXMatrixTranslation(&root.transformation, 1, 0, 0);
    D3DXMatrixTranslation(&sibling.transformation, 0, 5, 0);
    D3DXMatrixScaling(&child.transformation, 2, 2, 2);
    D3DXMatrixTranslation(&grandChild.transformation, 0, 0, 1);
    root.sibling = &sibling;
    root.firstChild = &child;
    child.firstChild = &grandChild;
    updateFrameMatrices(&root, nullptr, nullptr);
    // A sibling shares the parent's matrix and does not inherit from the frame beside it, so the
    // root's move along x must not reach it.
    EXPECT_EQ(sibling.combined.m[3][1], 5);
    EXPECT_EQ(child.combined.m[3][0], 1);
    EXPECT_EQ(child.combined.m[0][0], 2);
    // A frame's own matrix is applied first and its parent's after: z 1 is doubled by the child's
    // scale, then the root adds 1 on x.
    EXPECT_EQ(grandChild.combined.m[3][2], 2) << "its own translation, scaled by the parent";
    EXPECT_EQ(grandChild.combined.m[3][0], 1);
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 0, 0, 10);
    updateFrameMatrices(&root, nullptr, &world);
    // The matrices are worked out afresh from the local ones, so the world's shift of 10 gives 2 +
    // 10 = 12 and the first pass leaves no trace.
    EXPECT_EQ(grandChild.combined.m[3][2], 12);
    updateFrameMatrices(nullptr, nullptr, &world); // nothing to walk

    NamedObject a(L"tree"), b(L"Tree"), c(L"tree");
    std::vector<NamedObject*> list;
    EXPECT_EQ(findNamedObjectByName(list, L"tree"), nullptr);
    // Two entries match exactly and one differs only in case. The search must pass over "Tree" and
    // stop at the first match, a, not at the later duplicate c.
    list = {&b, &a, &c};
    EXPECT_EQ(findNamedObjectByName(list, L"tree"), &a);
    EXPECT_EQ(findNamedObjectByName(list, L"TREE"), nullptr);
}

TEST(SceneAttachPoints, ReadWriteAndDefaults) {
    // Everything but the name is missing, so scale falls back to 1 and rotation to the identity,
    // which makes the local matrix the identity too.
    const AttachPoint bare(parse(L"<CAMERA_ATTACH NAME=\"eye\"/>"));
    EXPECT_EQ(bare.getName(), L"eye");
    EXPECT_EQ(bare.getScale().y, 1);
    EXPECT_EQ(bare.getRotation().w, 1);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(bare.getLocalMatrix().m[r][c], r == c ? 1.f : 0.f);

    AttachPoint yawed(parse(L"<A NAME=\"y\"><POSITION X=\"1\" Z=\"-2\"/><SCALE Y=\"3\"/><ROTATION YAW=\"90\"/></A>"));
    XMLNode written(L"A");
    yawed.writeToXml(written);
    const XMLNode* quat = written.findChild(L"ROTATION_QUAT");
    ASSERT_NE(quat, nullptr);
    EXPECT_NEAR(quat->findAttribute(L"X")->asDouble(), 0, 1e-6);
    // Yaw is given in degrees. A quaternion uses the half angle, so 90 degrees about y gives sin
    // 45 = cos 45 = 0.7071 for Y and W.
    EXPECT_NEAR(quat->findAttribute(L"Y")->asDouble(), 0.7071, 1e-4);
    EXPECT_NEAR(quat->findAttribute(L"W")->asDouble(), 0.7071, 1e-4);
    // Only the quaternion is written, so reading the file back has a single source for the
    // rotation.
    EXPECT_EQ(written.findChild(L"ROTATION"), nullptr);
    const AttachPoint again(written);
    EXPECT_EQ(again.getName(), L"y");
    EXPECT_FLOAT_EQ(again.getPosition().z, -2);
    EXPECT_FLOAT_EQ(again.getScale().y, 3);
    EXPECT_NEAR(again.getRotation().y, yawed.getRotation().y, 1e-6f);
    EXPECT_NEAR(again.getLocalMatrix().m[3][0], 1, 1e-6f);
    EXPECT_NEAR(again.getLocalMatrix().m[0][2], -1, 1e-6f) << "x turned towards -z";

    struct Case {
        const wchar_t* markup;
        float x, y, z, w;
    };
    // A quaternion is brought to unit length, so W 2 becomes 1 and X 1, W 1 becomes 0.7071 each.
    // It wins over Euler angles in the same element. One of zero length or with a value that is
    // not a number falls back to the identity.
    const Case rotations[] = {
        {L"<A><ROTATION_QUAT W=\"2\"/></A>", 0, 0, 0, 1},
        {L"<A><ROTATION YAW=\"90\"/><ROTATION_QUAT X=\"1\" W=\"1\"/></A>", 0.70710677f, 0, 0, 0.70710677f},
        {L"<A><ROTATION_QUAT W=\"0\"/></A>", 0, 0, 0, 1},
        {L"<A><ROTATION_QUAT X=\"nan\" W=\"1\"/></A>", 0, 0, 0, 1},
    };
    for (const Case& c : rotations) {
        const AttachPoint point(parse(c.markup));
        EXPECT_NEAR(point.getRotation().x, c.x, 1e-6f);
        EXPECT_NEAR(point.getRotation().w, c.w, 1e-6f);
    }

    // Copying has to carry over the finished local matrix along with the name, not just the parts
    // it was built from.
    const AttachPoint copy(yawed);
    EXPECT_EQ(copy.getName(), L"y");
    EXPECT_EQ(copy.getLocalMatrix().m[3][0], yawed.getLocalMatrix().m[3][0]);
}
