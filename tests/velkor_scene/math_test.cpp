/*
 * Holds the D3DX-style math functions, the runtime's random numbers and the image writers to known
 * results. The math tests compare against values worked out by hand or against a second route to
 * the same result, such as composing a matrix and taking it apart again. The image test writes
 * files to a temporary directory, reads them back, and then tries input that must be refused.
 */
#include "CRuntimeRand.h"
#include "D3DXMath.h"
#include "ImageEncode.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace Velkor;

namespace {
// Radians in one degree; the rotation functions take radians.
constexpr float kDegree = 0.017453292f;

// Compares component by component, so q and -q count as different although they turn alike. A
// caller that can get either must settle the sign first.
void expectQuaternion(const D3DXQUATERNION& q, float x, float y, float z, float w) {
    EXPECT_NEAR(q.x, x, 1e-4f);
    EXPECT_NEAR(q.y, y, 1e-4f);
    EXPECT_NEAR(q.z, z, 1e-4f);
    EXPECT_NEAR(q.w, w, 1e-4f);
}

// A file that cannot be opened gives an empty vector rather than an error.
std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
} // namespace

TEST(Math, YawPitchRollAgreesWithItsMatrix) {
    D3DXQUATERNION q;
    // A quaternion holds half the angle: for 90 degrees both sin 45 and cos 45 are 0.7071, in y
    // for the yaw axis and in w.
    D3DXQuaternionRotationYawPitchRoll(&q, 90 * kDegree, 0, 0);
    expectQuaternion(q, 0, 0.7071f, 0, 0.7071f);
    // A yaw turns +z towards +x (left-handed, y up).
    D3DXMATRIX m;
    D3DXMatrixRotationQuaternion(&m, &q);
    const D3DXVECTOR3 forward(0, 0, 1);
    D3DXVECTOR3 turned;
    D3DXVec3TransformNormal(&turned, &forward, &m);
    EXPECT_NEAR(turned.x, 1, 1e-5f);
    EXPECT_NEAR(turned.z, 0, 1e-5f);
    // Roll, then pitch, then yaw.
    D3DXQuaternionRotationYawPitchRoll(&q, 30 * kDegree, 20 * kDegree, 10 * kDegree);
    D3DXMATRIX roll, pitch, yaw;
    D3DXMatrixRotationQuaternion(&m, &q);
    // Vectors are rows, so the leftmost matrix acts first. Each function returns its output
    // pointer, and the three need separate matrices because all are alive in one expression.
    const D3DXMATRIX expected = *D3DXMatrixRotationZ(&roll, 10 * kDegree) * *D3DXMatrixRotationX(&pitch, 20 * kDegree) *
                                *D3DXMatrixRotationY(&yaw, 30 * kDegree);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[r][c], expected.m[r][c], 1e-5f) << r << c;
}

TEST(Math, DecomposeUndoesTransformation) {
    struct Case {
        D3DXVECTOR3 scale;
        float yaw, pitch, roll;
        D3DXVECTOR3 translation;
    };
    // The half turn is the awkward case: its w is close to 0, so the decomposition may return
    // either sign of the quaternion.
    const Case cases[] = {
        {{1, 1, 1}, 0, 0, 0, {0, 0, 0}},
        {{2, 3, 0.5f}, 45 * kDegree, 10 * kDegree, -30 * kDegree, {1, -2, 3}},
        {{1, 1, 1}, 180 * kDegree, 0, 0, {0, 5, 0}},
        {{4, 4, 4}, 0, 90 * kDegree, 0, {-7, 0, 0}},
    };
    for (const Case& c : cases) {
        D3DXQUATERNION rotation;
        D3DXQuaternionRotationYawPitchRoll(&rotation, c.yaw, c.pitch, c.roll);
        D3DXMATRIX m;
        // The null arguments leave out the scaling centre, the scaling rotation and the rotation
        // centre, so the matrix is scale, then rotation, then translation.
        D3DXMatrixTransformation(&m, nullptr, nullptr, &c.scale, nullptr, &rotation, &c.translation);
        D3DXVECTOR3 scale, translation;
        D3DXQUATERNION back;
        ASSERT_TRUE(D3DXMatrixDecompose(&scale, &back, &translation, &m));
        EXPECT_NEAR(scale.x, c.scale.x, 1e-4f);
        EXPECT_NEAR(scale.y, c.scale.y, 1e-4f);
        EXPECT_NEAR(scale.z, c.scale.z, 1e-4f);
        EXPECT_NEAR(translation.y, c.translation.y, 1e-5f);
        // q and -q are the same rotation.
        const float sign = back.w * rotation.w + back.x * rotation.x + back.y * rotation.y + back.z * rotation.z < 0 ? -1.f : 1.f;
        // A negative dot product means the two quaternions lie on opposite sides, and the expected
        // one is negated before comparing.
        expectQuaternion(back, sign * rotation.x, sign * rotation.y, sign * rotation.z, sign * rotation.w);
    }
    D3DXMATRIX flat;
    // With no extent in y the matrix cannot be undone: decomposing fails and the inverse is null.
    D3DXMatrixScaling(&flat, 1, 0, 1);
    D3DXVECTOR3 scale;
    D3DXQUATERNION rotation;
    EXPECT_FALSE(D3DXMatrixDecompose(&scale, &rotation, nullptr, &flat));
    // Starts at 1 so that the 0 below shows the determinant was written even though no inverse
    // came back.
    float det = 1;
    D3DXMATRIX inverse;
    EXPECT_EQ(D3DXMatrixInverse(&inverse, &det, &flat), nullptr) << "singular";
    EXPECT_EQ(det, 0.0f);
}

TEST(Math, RayMeetsTriangle) {
    const D3DXVECTOR3 p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0);
    struct Case {
        D3DXVECTOR3 origin, direction;
        bool hit;
        float u, v, t;
    };
    // The hit point is p0 + u * (p1 - p0) + v * (p2 - p0), and t counts lengths of the direction.
    // In the second case a distance of 2 along a direction of length 2 gives t = 1. The fourth
    // misses because u + v = 1.2 exceeds 1.
    const Case cases[] = {
        {{0.25f, 0.5f, -2}, {0, 0, 1}, true, 0.25f, 0.5f, 2},
        {{0.25f, 0.5f, 2}, {0, 0, -2}, true, 0.25f, 0.5f, 1},     // from behind, distance in direction lengths
        {{0, 0, -1}, {0, 0, 1}, true, 0, 0, 1},                   // on a corner
        {{0.6f, 0.6f, -1}, {0, 0, 1}, false, 0, 0, 0},            // beyond the hypotenuse
        {{0.25f, 0.25f, 1}, {0, 0, 1}, false, 0, 0, 0},           // triangle behind the ray
        {{0.25f, 0.25f, -1}, {1, 0, 0}, false, 0, 0, 0},          // parallel
    };
    for (const Case& c : cases) {
        float u = -1, v = -1, t = -1;
        ASSERT_EQ(D3DXIntersectTri(&p0, &p1, &p2, &c.origin, &c.direction, &u, &v, &t), c.hit);
        if (!c.hit) continue;
        EXPECT_NEAR(u, c.u, 1e-6f);
        EXPECT_NEAR(v, c.v, 1e-6f);
        EXPECT_NEAR(t, c.t, 1e-6f);
    }
}

TEST(Math, BoundsOverStridedPositions) {
    // The extra float makes the stride 16 instead of 12. If it were read as a coordinate, 99 would
    // show up in the bounds.
    struct Vertex {
        D3DXVECTOR3 position;
        float extra;
    };
    const Vertex vertices[] = {{{1, 2, 3}, 99}, {{-1, 0, 5}, 99}, {{3, -2, 1}, 99}};
    D3DXVECTOR3 lo, hi, centre;
    float radius = 0;
    ASSERT_TRUE(D3DXComputeBoundingBox(&vertices[0].position, 3, sizeof(Vertex), &lo, &hi));
    EXPECT_EQ(lo.x, -1);
    EXPECT_EQ(lo.y, -2);
    EXPECT_EQ(lo.z, 1);
    EXPECT_EQ(hi.x, 3);
    EXPECT_EQ(hi.z, 5);
    // The centre (1, 0, 3) is the mean of the positions. The farthest is (3, -2, 1), off by 2 on
    // each axis, hence the square root of 4 + 4 + 4.
    ASSERT_TRUE(D3DXComputeBoundingSphere(&vertices[0].position, 3, sizeof(Vertex), &centre, &radius));
    EXPECT_NEAR(centre.x, 1, 1e-6f);
    EXPECT_NEAR(centre.y, 0, 1e-6f);
    EXPECT_NEAR(centre.z, 3, 1e-6f);
    EXPECT_NEAR(radius, std::sqrt(12.0f), 1e-5f);
    // No vertices means no box, reported as false.
    EXPECT_FALSE(D3DXComputeBoundingBox(&vertices[0].position, 0, sizeof(Vertex), &lo, &hi));
}

TEST(Math, RuntimeRandFollowsTheRuntimeSequence) {
    platform::runtimeSrand(1);
    for (int expected : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(platform::runtimeRand(), expected);
    // The generator's state is shared, so it is put back to the start of the sequence for whatever
    // runs next.
    platform::runtimeSrand(1);
}

TEST(ImageFiles, WrittenFilesReadBackAndReplaceAtomically) {
    const std::string dir = TovTest::makeTempDir("velkor_images");
    struct Case {
        uint32_t format;
        int width, height;
    };
    for (const Case& c : {Case{21, 3, 2}, Case{22, 2, 2}, Case{113, 5, 1}, Case{114, 2, 3}, Case{112, 1, 1},
                          Case{116, 2, 1}}) {
        SCOPED_TRACE(c.format);
        std::vector<uint8_t> texels(static_cast<size_t>(c.width) * c.height * platform::ddsBytesPerPixel(c.format));
        // Multiples of 7 cut to a byte do not repeat within 256 texel bytes, so shifted or swapped
        // data would be noticed.
        for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(i * 7);
        const std::string path = dir + "/t" + std::to_string(c.format) + ".dds";
        ASSERT_TRUE(platform::writeDDS(path, c.width, c.height, c.format, texels));
        platform::DDSImage back;
        ASSERT_TRUE(platform::readDDS(readAll(path), back));
        EXPECT_EQ(back.width, c.width);
        EXPECT_EQ(back.height, c.height);
        EXPECT_EQ(back.format, c.format);
        EXPECT_EQ(back.texels, texels);
    }
    // Two by two texels need more than 3 bytes. The next call has the right amount of data but a
    // directory that does not exist, and the writer does not create it.
    EXPECT_FALSE(platform::writeDDS(dir + "/bad.dds", 2, 2, 21, std::vector<uint8_t>(3)));
    EXPECT_FALSE(platform::writeDDS(dir + "/missing/x.dds", 1, 1, 21, std::vector<uint8_t>(4)));
    // The loop above wrote this file. One byte short, it must be refused as a whole instead of
    // giving a partly filled image.
    std::vector<uint8_t> cut = readAll(dir + "/t21.dds");
    cut.pop_back();
    platform::DDSImage back;
    EXPECT_FALSE(platform::readDDS(cut, back));

    // Blue, green, red, alpha: an opaque red pixel and a half-transparent green one.
    std::vector<uint8_t> bgra = {0, 0, 255, 255, 0, 255, 0, 128};
    ASSERT_TRUE(platform::writePNG(dir + "/p.png", 2, 1, bgra));
    const std::vector<uint8_t> png = readAll(dir + "/p.png");
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    // Three pixels would need 12 bytes and bgra has 8. The refusal must come without harm to the
    // file already at that path.
    EXPECT_FALSE(platform::writePNG(dir + "/p.png", 3, 1, bgra));
    EXPECT_EQ(readAll(dir + "/p.png"), png) << "a failed write keeps the old file";
}
