#pragma once
// The surfaces of the water and sky tests, built in code: a water plane (a
// grid of cells in the x/z plane facing up) and a sky dome (an upper
// hemisphere whose faces and normals point inwards, seen from its centre).

#include "../velkor_objects/mesh_fixture.h"

#include <cmath>
#include <memory>

namespace LandscapeTest {

using namespace Velkor;

inline std::unique_ptr<CpuMesh> waterPlaneGeometry(float half, int cells) {
    auto mesh = std::make_unique<CpuMesh>();
    const int row = cells + 1;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            const float u = float(x) / cells, v = float(z) / cells;
            mesh->vertices.push_back(ObjektTest::vertex(-half + 2 * half * u, 0, half - 2 * half * v, 0, 1, 0, u, v));
        }
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            const uint32_t a = z * row + x, b = a + row;
            // Clockwise seen from above, like the rest of the scene.
            for (uint32_t index : {a, a + 1, b, b, a + 1, b + 1}) mesh->indices.push_back(index);
            mesh->faceAttributes.push_back(0);
            mesh->faceAttributes.push_back(0);
        }
    mesh->buildRanges();
    return mesh;
}

inline std::unique_ptr<CpuMesh> skyDomeGeometry(float radius, int rings, int segments) {
    auto mesh = std::make_unique<CpuMesh>();
    const float kHalfPi = 1.5707963f, kTwoPi = 6.2831853f;
    for (int ring = 0; ring <= rings; ++ring) {
        const float theta = kHalfPi * ring / rings; // 0 at the top, the horizon last
        for (int segment = 0; segment <= segments; ++segment) {
            const float phi = kTwoPi * segment / segments;
            const float x = std::sin(theta) * std::cos(phi), y = std::cos(theta), z = std::sin(theta) * std::sin(phi);
            mesh->vertices.push_back(ObjektTest::vertex(x * radius, y * radius, z * radius, -x, -y, -z,
                                                        float(segment) / segments, float(ring) / rings));
        }
    }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (int ring = 0; ring < rings; ++ring)
        for (int segment = 0; segment < segments; ++segment) {
            const uint32_t a = ring * row + segment, b = a + row;
            for (uint32_t index : {a, a + 1, b, a + 1, b + 1, b}) mesh->indices.push_back(index);
            mesh->faceAttributes.push_back(0);
            mesh->faceAttributes.push_back(0);
        }
    mesh->buildRanges();
    return mesh;
}

} // namespace LandscapeTest
