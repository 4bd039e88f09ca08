/*
 * Checks the mesh code below the objects: cycle detection, ray hits and material ranges,
 * transformed bounds, and skinning by cloned controllers. The first three work on plain values
 * with results that can be worked out by hand. The animation test stores a tube whose frames are
 * shared by its controllers, so the controller advanced last decides the pose that gets skinned.
 */
#include "AnimatedMeshObjekt.h"
#include "MeshObjekt.h"
#include "mesh_fixture.h"

#include <gtest/gtest.h>

using namespace Velkor;
using namespace ObjektTest;

TEST(MeshCycles, CompletedCycleRows) {
    struct Row {
        double before, after;
        bool completed;
    };
    // One period is one unit here. A cycle counts when a whole number lies strictly between the
    // two positions, and the result is a yes or no: 0.5 to 3.5 passes 1, 2 and 3 but is still a
    // single true.
    const Row rows[] = {
        {0.9, 1.1, true},   // wraps over a whole period
        {1.9, 2.0, false},  // lands exactly on a whole period
        {2.0, 2.1, false},  // leaves a whole period
        {0.2, 0.7, false},  // within one period
        {-0.1, 0.1, true},  // crosses zero
        {0.5, 3.5, true},   // several periods in one step
    };
    for (const Row& row : rows)
        EXPECT_EQ(completedCycle(row.before, row.after), row.completed) << row.before << " -> " << row.after;
}

TEST(MeshGeometry, RayHitsNearestFaceAndRangesSplitByMaterial) {
    auto box = boxGeometry();
    ASSERT_EQ(box->ranges.size(), 2u);
    EXPECT_EQ(box->ranges[0].faceCount, 6u);
    EXPECT_EQ(box->ranges[1].faceStart, 6u);
    float distance = 0;
    EXPECT_TRUE(box->intersect(D3DXVECTOR3(0, 0, -5), D3DXVECTOR3(0, 0, 1), &distance));
    // The ray also passes through the back face at 5.5, so 4.5 shows that the nearest hit wins.
    EXPECT_NEAR(distance, 4.5f, 1e-4f);
    EXPECT_FALSE(box->intersect(D3DXVECTOR3(2, 0, -5), D3DXVECTOR3(0, 0, 1), &distance));
}

TEST(MeshGeometry, WorldBoundsFollowTransformAndSingularInverseIsIdentity) {
    D3DXMATRIX world, scaling, turn;
    D3DXMatrixScaling(&scaling, 2, 1, 1);
    D3DXMatrixRotationY(&turn, 1.5707963f);
    // D3DX multiplies row vectors, so the left matrix acts first: scale, then turn. Swapped, the
    // stretch would stay on x.
    D3DXMatrixMultiply(&world, &scaling, &turn);
    D3DXVECTOR3 min, max;
    transformBox(D3DXVECTOR3(-1, -1, -1), D3DXVECTOR3(1, 1, 1), world, min, max);
    EXPECT_NEAR(max.z, 2.0f, 1e-4f); // x stretched, then turned onto z
    EXPECT_NEAR(max.x, 1.0f, 1e-4f);

    D3DXVECTOR3 centre;
    float radius = 0;
    // Row 3 holds the translation, so this moves the object to x = 5. The centre (1, 0, 0) is
    // stretched to 2 and turned to z = -2, and the radius takes the largest scale: 1.5 x 2 = 3.
    world.m[3][0] = 5;
    transformSphere(D3DXVECTOR3(1, 0, 0), 1.5f, world, D3DXVECTOR3(2, 1, 1), centre, radius);
    EXPECT_NEAR(centre.x, 5.0f, 1e-4f);
    EXPECT_NEAR(centre.z, -2.0f, 1e-4f); // the sphere's offset turns and scales with the object
    EXPECT_NEAR(radius, 3.0f, 1e-4f);

    D3DXMATRIX flat;
    D3DXMatrixScaling(&flat, 1, 0, 1);
    const D3DXMATRIX inverse = inverseOrIdentity(flat);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(inverse.m[r][c], r == c ? 1.0f : 0.0f);
}

TEST(MeshAnimation, TubeBendsAndClonesKeepTheirOwnTime) {
    AnimatedMeshResource* tube = storeTube(L"tube_anim");
    auto first = tube->controller->clone(4, 2, 2, 0);
    auto second = tube->controller->clone(4, 2, 2, 0);
    MeshFrame* upper = findFrame(tube->root, L"Upper");
    ASSERT_NE(upper, nullptr);
    const D3DXMATRIX identity = identityMatrix();
    MeshContainer* container = containersOf(*tube->root);
    // The order matters: frame matrices are combined from the root down, each bone's offset is put
    // before its frame matrix, and only then are the vertices skinned.
    auto skinNow = [&] {
        updateFrameMatrices(tube->root, tube->root, &identity);
        const SkinInfo& skin = *container->skin;
        for (size_t bone = 0; bone < skin.boneCount(); ++bone)
            D3DXMatrixMultiply(&tube->boneMatrices[bone], &skin.boneOffsets[bone], container->boneCombined[bone]);
        ASSERT_TRUE(skin.updateSkinnedMesh(tube->boneMatrices.data(), *container->sourceMesh, *container->mesh));
    };

    first->advanceTime(kBendPeriod / 2); // fully bent
    second->advanceTime(0);              // straight
    // A step of 0 leaves the time alone but writes this controller's pose into the shared frames
    // again, which the second controller has just set straight.
    first->advanceTime(0);
    skinNow();
    const D3DXVECTOR3 bentTip = tubeTip(*tube);
    EXPECT_NEAR(bentTip.x, -1.0f, 1e-3f); // the upper bone turned +90 degrees about z
    EXPECT_NEAR(bentTip.y, 1.0f, 1e-3f);

    second->advanceTime(0);
    skinNow();
    const D3DXVECTOR3 straightTip = tubeTip(*tube);
    EXPECT_NEAR(straightTip.x, 0.0f, 1e-3f);
    EXPECT_NEAR(straightTip.y, 2.0f, 1e-3f);
    TrackDesc desc;
    ASSERT_TRUE(first->getTrackDesc(0, desc));
    EXPECT_DOUBLE_EQ(desc.position, kBendPeriod / 2);
    // Track numbers end at kMaxTracks - 1, so kMaxTracks itself is refused.
    EXPECT_FALSE(first->getTrackDesc(AnimationController::kMaxTracks, desc));
    meshDataStore().clear();
}
