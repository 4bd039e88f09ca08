/*
 * Builds small meshes from formulas and corner tables. The geometry functions fill vertices,
 * indices and one attribute per triangle, and call buildRanges once the faces are complete.
 * storeMesh turns such geometry into a resource with colours, while storeTube builds its own
 * frames, skin and animation; both hand the result to the mesh store and return a pointer the
 * caller does not own. tubeTip reads back a tube and relies on the vertex layout that storeTube
 * writes.
 */
#pragma once
// Meshes built in code for the object tests: a two-material box, a sphere, a
// textured plane and a two-bone tube with a bending animation, each as the
// mesh store holds them.

#include "MeshResource.h"

#include <cmath>
#include <memory>

namespace ObjektTest {

using namespace Velkor;

inline MeshVertex vertex(float x, float y, float z, float nx, float ny, float nz, float u = 0, float v = 0) {
    MeshVertex out;
    out.position = D3DXVECTOR3(x, y, z);
    out.normal = D3DXVECTOR3(nx, ny, nz);
    out.u = u;
    out.v = v;
    return out;
}

// Corners must run around the quad in order, since the two triangles 0, 1, 2 and 0, 2, 3 share the
// diagonal from 0 to 2.
inline void addQuad(CpuMesh& mesh, const MeshVertex (&corners)[4], uint32_t attribute) {
    // Taken before the corners are added, so the indices point at this quad's own vertices: the
    // second quad of a mesh starts at 4 and gets 4, 5, 6, 4, 6, 7.
    const uint32_t first = static_cast<uint32_t>(mesh.vertices.size());
    for (const MeshVertex& corner : corners) mesh.vertices.push_back(corner);
    for (uint32_t index : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(first + index);
    // Attributes are kept per triangle, so one quad adds two.
    mesh.faceAttributes.push_back(attribute);
    mesh.faceAttributes.push_back(attribute);
}

// Unit cube around the origin; the first three sides use material 0, the
// other three material 1.
inline std::unique_ptr<CpuMesh> boxGeometry(float half = 0.5f) {
    auto mesh = std::make_unique<CpuMesh>();
    const float h = half;
    // Each side has four vertices of its own, 24 in all, because the corners shared in space need
    // a different normal on each side. The corners run clockwise as seen from outside.
    const MeshVertex sides[6][4] = {
        {vertex(-h, -h, -h, 0, 0, -1), vertex(-h, h, -h, 0, 0, -1), vertex(h, h, -h, 0, 0, -1), vertex(h, -h, -h, 0, 0, -1)},
        {vertex(h, -h, h, 0, 0, 1), vertex(h, h, h, 0, 0, 1), vertex(-h, h, h, 0, 0, 1), vertex(-h, -h, h, 0, 0, 1)},
        {vertex(-h, h, -h, 0, 1, 0), vertex(-h, h, h, 0, 1, 0), vertex(h, h, h, 0, 1, 0), vertex(h, h, -h, 0, 1, 0)},
        {vertex(-h, -h, h, 0, -1, 0), vertex(-h, -h, -h, 0, -1, 0), vertex(h, -h, -h, 0, -1, 0), vertex(h, -h, h, 0, -1, 0)},
        {vertex(-h, -h, h, -1, 0, 0), vertex(-h, h, h, -1, 0, 0), vertex(-h, h, -h, -1, 0, 0), vertex(-h, -h, -h, -1, 0, 0)},
        {vertex(h, -h, -h, 1, 0, 0), vertex(h, h, -h, 1, 0, 0), vertex(h, h, h, 1, 0, 0), vertex(h, -h, h, 1, 0, 0)},
    };
    for (int side = 0; side < 6; ++side) addQuad(*mesh, sides[side], side < 3 ? 0 : 1);
    mesh->buildRanges();
    return mesh;
}

// Makes (rings + 1) * (segments + 1) vertices, 9 * 13 = 117 by default. The last column repeats
// the positions of the first so that u can reach 1 at the seam. Both counts must be above zero, as
// they are divisors.
inline std::unique_ptr<CpuMesh> sphereGeometry(float radius = 1.0f, int rings = 8, int segments = 12) {
    auto mesh = std::make_unique<CpuMesh>();
    for (int ring = 0; ring <= rings; ++ring) {
        const float theta = 3.1415927f * ring / rings;
        for (int segment = 0; segment <= segments; ++segment) {
            const float phi = 6.2831853f * segment / segments;
            const float nx = std::sin(theta) * std::cos(phi), ny = std::cos(theta), nz = std::sin(theta) * std::sin(phi);
            mesh->vertices.push_back(vertex(nx * radius, ny * radius, nz * radius, nx, ny, nz,
                                            float(segment) / segments, float(ring) / rings));
        }
    }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (int ring = 0; ring < rings; ++ring)
        for (int segment = 0; segment < segments; ++segment) {
            // a is a vertex and b the one below it in the next ring. With 13 vertices per row,
            // ring 1 and segment 2 give a = 15 and b = 28, so the triangles are 15, 28, 16 and 16,
            // 28, 29.
            const uint32_t a = ring * row + segment, b = a + row;
            for (uint32_t index : {a, b, a + 1, a + 1, b, b + 1}) mesh->indices.push_back(index);
            mesh->faceAttributes.push_back(0);
            mesh->faceAttributes.push_back(0);
        }
    mesh->buildRanges();
    return mesh;
}

// A square in the x/z plane facing up, texture corners at its corners.
inline std::unique_ptr<CpuMesh> planeGeometry(float half = 1.0f) {
    auto mesh = std::make_unique<CpuMesh>();
    const MeshVertex corners[4] = {vertex(-half, 0, -half, 0, 1, 0, 0, 1), vertex(-half, 0, half, 0, 1, 0, 0, 0),
                                   vertex(half, 0, half, 0, 1, 0, 1, 0), vertex(half, 0, -half, 0, 1, 0, 1, 1)};
    addQuad(*mesh, corners, 0);
    mesh->buildRanges();
    return mesh;
}

// Sets only the diffuse colour, with alpha 1; the other colours keep their defaults.
inline MaterialColours colours(float r, float g, float b) {
    MaterialColours out;
    out.diffuse = {r, g, b, 1};
    return out;
}

// A static mesh in the store under name (the store holds the one reference).
inline MeshResource* storeMesh(const std::wstring& name, std::unique_ptr<CpuMesh> geometry,
                               platform::RenderDevice* device) {
    auto* mesh = new MeshResource(name);
    mesh->buildFrom(std::move(geometry), device);
    // Runs after buildFrom, which sets up the materials. The first becomes (1.0, 0.3, 0.3) and the
    // second (0.2, 1.0, 0.3), so a test can tell them apart by colour.
    for (size_t i = 0; i < mesh->materials.size(); ++i)
        mesh->materials[i].colours = colours(i == 0 ? 1.0f : 0.2f, i == 1 ? 1.0f : 0.3f, 0.3f);
    meshDataStore().addMesh(mesh);
    return mesh;
}

constexpr double kBendPeriod = 2.0;

// A tube of height 2 along y around two bones (the second starting at y = 1)
// with one animation set: the upper bone bends to 90 degrees about z at half
// the period and back.
inline AnimatedMeshResource* storeTube(const std::wstring& name) {
    auto* tube = new AnimatedMeshResource(name);
    MeshFrame* root = tube->addFrame(L"Root", nullptr);
    MeshFrame* lower = tube->addFrame(L"Lower", root);
    MeshFrame* upper = tube->addFrame(L"Upper", lower);
    // Puts the upper joint one unit above the lower one; the bone offset further down undoes
    // exactly this shift.
    D3DXMatrixTranslation(&upper->transformation, 0, 1, 0);

    auto source = std::make_unique<CpuMesh>();
    auto skin = std::make_unique<SkinInfo>();
    const int rings = 5, segments = 8;
    const float radius = 0.25f;
    for (int ring = 0; ring < rings; ++ring) {
        // Five rings give the heights 0, 0.5, 1, 1.5 and 2.
        const float y = 2.0f * ring / (rings - 1);
        for (int segment = 0; segment < segments; ++segment) {
            const float phi = 6.2831853f * segment / segments;
            source->vertices.push_back(
                vertex(radius * std::cos(phi), y, radius * std::sin(phi), std::cos(phi), 0, std::sin(phi)));
            // The weight of the upper bone rises over the middle of the tube: 0 up to y = 0.5, 0.5
            // at the joint and 1 from y = 1.5. The lower bone gets the rest, so the weights add up
            // to 1.
            const float upperWeight = std::fmin(1.0f, std::fmax(0.0f, y - 0.5f));
            // Bone 0 is Lower and bone 1 is Upper. The order of boneNames and boneOffsets below
            // must match these numbers.
            skin->vertexBones.push_back({0, 1, 0, 0});
            skin->vertexWeights.push_back({1.0f - upperWeight, upperWeight, 0, 0});
        }
    }
    for (int ring = 0; ring + 1 < rings; ++ring)
        for (int segment = 0; segment < segments; ++segment) {
            // The modulo joins the last segment to the first: with 8 segments, segment 7 connects
            // back to 0. Unlike the sphere, the tube has no repeated seam column.
            const uint32_t a = ring * segments + segment, b = ring * segments + (segment + 1) % segments;
            for (uint32_t index : {a, a + segments, b, b, a + segments, b + segments})
                source->indices.push_back(index);
            source->faceAttributes.push_back(0);
            source->faceAttributes.push_back(0);
        }
    source->buildRanges();
    skin->boneNames = {L"Lower", L"Upper"};
    D3DXMATRIX offsetLower, offsetUpper;
    D3DXMatrixIdentity(&offsetLower);
    // Moves the joint at y = 1 to the origin, so the bone turns about its joint. In the rest pose
    // this -1 and the frame's +1 cancel out and the vertices stay put.
    D3DXMatrixTranslation(&offsetUpper, 0, -1, 0);
    skin->boneOffsets = {offsetLower, offsetUpper};

    MeshContainer* container = tube->addContainer(*root);
    container->name = L"TubeSkin";
    // The container keeps two meshes, the source in its rest pose and a copy for the current
    // vertices. The copy must be made before source is moved away below.
    container->mesh = std::make_unique<CpuMesh>(*source);
    // Copying also took over the buffer handles, so they are cleared to keep the copy from
    // pointing at the source's buffers.
    container->mesh->vertexBuffer = container->mesh->indexBuffer = 0;
    container->sourceMesh = std::move(source);
    container->skin = std::move(skin);
    container->materials.resize(1);
    container->materials[0].colours = colours(0.9f, 0.6f, 0.1f);

    auto bend = std::make_shared<AnimationSet>(L"Bend", kBendPeriod);
    AnimationKey straight, bent, back;
    // All three keys repeat the upper frame's own shift, so the joint stays at y = 1 and only the
    // rotation changes.
    straight.translation = bent.translation = back.translation = D3DXVECTOR3(0, 1, 0);
    const D3DXVECTOR3 zAxis(0, 0, 1);
    D3DXQuaternionRotationAxis(&bent.rotation, &zAxis, 1.5707963f);
    bent.time = kBendPeriod / 2;
    back.time = kBendPeriod;
    bend->addKeys(L"Upper", {straight, bent, back});
    tube->controller = std::make_unique<AnimationController>(4, 2, 2, 0);
    tube->controller->registerOutput(upper);
    tube->controller->registerAnimationSet(bend);
    tube->controller->setTrackAnimationSet(0, bend);
    tube->controller->setTrackEnable(0, true);
    // Called once frames, skin and controller are in place, and before the store receives the
    // tube.
    tube->finishHierarchy();
    meshDataStore().addAnimatedMesh(tube);
    return tube;
}

// Highest point of a skinned tube's current vertices.
inline D3DXVECTOR3 tubeTip(const AnimatedMeshResource& tube) {
    const MeshContainer* container = containersOf(*tube.root);
    D3DXVECTOR3 sum(0, 0, 0);
    const auto& vertices = container->mesh->vertices;
    // Must equal the segment count in storeTube. Rings are written from the bottom up, so the last
    // eight vertices are the top ring, and their mean is its centre: (0, 2, 0) for the tube as
    // built.
    const size_t ringSize = 8;
    for (size_t i = vertices.size() - ringSize; i < vertices.size(); ++i) sum = sum + vertices[i].position;
    return sum * (1.0f / ringSize);
}

} // namespace ObjektTest
