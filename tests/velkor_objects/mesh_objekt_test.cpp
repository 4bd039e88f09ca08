/*
 * Runs mesh, animated mesh and gizmo objects built from markup against a recording device and
 * effect program, then checks what they sent. A test puts its geometry in the mesh store, makes
 * objects that name it, and calls draw or intersectRay. The device log gives the number of draw
 * calls and the program log gives the effect parameters and commits, so a log is cleared before
 * the step it has to measure. Objects of one mesh share its resource, which the tests also change
 * or read directly.
 */
#include "AnimatedMeshObjekt.h"
#include "CoordsObjekt.h"
#include "Engine.h"
#include "MeshObjekt.h"
#include "mesh_objekt_fixture.h"

#include <cfloat>
#include <cstring>
#include <typeinfo>

using namespace Velkor;
using namespace ObjektTest;

namespace {

// Holds only a name, so the geometry has to be in the store under "box" for the object to draw
// anything.
const std::wstring kBoxData = L"<MESH_DATA NAME=\"box\"/>";

} // namespace

using MeshObjektDraw = ObjektFixture;

// The box has two subsets, and a remap entry of -1 hides the subset at that index. An empty table
// hides nothing, so {} and {0, 1} both give two draws while {0, -1} gives one.
TEST_F(MeshObjektDraw, SubsetsFollowTheRemapTable) {
    MeshResource* box = storeMesh(L"box", boxGeometry(), &device);
    auto object = held<MeshObjekt>(make(L"MESH", L"crate", kBoxData));
    ASSERT_TRUE(object);
    ASSERT_EQ(object->getEffect(), effect);

    struct Row {
        std::vector<int> remap;
        size_t draws;
    };
    const Row rows[] = {{{}, 2}, {{0, 1}, 2}, {{0, -1}, 1}, {{-1, -1}, 0}};
    for (const Row& row : rows) {
        // Changes the stored resource behind the object's back. The same object has to follow the
        // new table on its next draw, without being made again.
        box->remap = row.remap;
        device.log.clear();
        object->draw(*camera);
        EXPECT_EQ(drawCalls(), row.draws) << row.remap.size();
        EXPECT_EQ(refusedDraws(), 0u);
    }
    // Each drawn subset commits its parameters once.
    box->remap.clear();
    program().log.clear();
    object->draw(*camera);
    EXPECT_EQ(std::count(program().log.begin(), program().log.end(), L"Commit"), 2);
}

// With instancing on, the object draws what its instance list holds and not itself. An empty list
// therefore still sends parameters to the program but reaches neither a draw call nor a commit.
TEST_F(MeshObjektDraw, InstancingWithEmptyListSetsParametersButDrawsNothing) {
    storeMesh(L"box", boxGeometry(), &device);
    auto object = held<MeshObjekt>(make(L"MESH", L"crate", kBoxData));
    instancingEnabled() = true;
    EXPECT_TRUE(object->usesInstancing());
    program().log.clear();
    device.log.clear();
    object->draw(*camera);
    EXPECT_EQ(drawCalls(), 0u);
    EXPECT_FALSE(program().log.empty());
    EXPECT_EQ(std::count(program().log.begin(), program().log.end(), L"Commit"), 0);

    // The list is taken as it stands, duplicates included: the same object twice gives 2 x 2 = 4
    // draws. The device log needs no clearing here because the draw before it added none.
    object->getInstanceDrawList() = {object.get(), object.get()};
    object->draw(*camera);
    EXPECT_EQ(drawCalls(), 4u); // two subsets for each listed object
}

// The specular power of 1e40 is beyond the range of a float, and the object still has to load and
// draw with it.
TEST_F(MeshObjektDraw, ShadingSettingsReachTheEffect) {
    storeMesh(L"box", boxGeometry(), &device);
    auto object = held<MeshObjekt>(make(
        L"MESH", L"crate",
        L"<MESH_DATA NAME=\"box\" SHADOW_RECEIVE=\"0.25\" PARALLAX_SAMPLES=\"7\" PARALLAX_AMOUNT=\"0.5\" "
        L"SPECULAR_POWER=\"1e40\"/><TEXTURES TEX_DIFFUSE=\"missing\"/>"));
    // PARALLAX_SAMPLES sets the minimum only, and the maximum stays at 50. In the same way a
    // single PARALLAX_AMOUNT number fills the first component and leaves the second at 0.
    EXPECT_EQ(object->getParallaxMinSamples(), 7);
    EXPECT_EQ(object->getParallaxMaxSamples(), 50);
    EXPECT_FLOAT_EQ(object->getParallaxAmount()[0], 0.5f);
    EXPECT_FLOAT_EQ(object->getParallaxAmount()[1], 0.0f);
    // The override is set by the markup naming a texture, even though no texture of that name is
    // found.
    EXPECT_TRUE(object->getOverrideDiffuse());
    object->draw(*camera);
    // The effect receives the complement of the markup value: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(program().floatValue(L"g_Shadow"), 0.75f);
    // An unknown diffuse texture draws untextured in (0, 0, 0, alpha).
    const auto& colour = program().value(L"g_materialcolor");
    // Four floats take 16 bytes. The size is asserted first so that the copy below cannot read
    // past the recorded value.
    ASSERT_EQ(colour.size(), 16u);
    float rgba[4];
    std::memcpy(rgba, colour.data(), sizeof rgba);
    EXPECT_EQ(rgba[0], 0.0f);
    EXPECT_EQ(rgba[3], 1.0f);
    EXPECT_EQ(program().intValue(L"g_useDiffTextur"), 0);

    // A flattened object still sends a defined inverse transpose.
    object->setScale(D3DXVECTOR3(1, 0, 1));
    object->draw(*camera);
    const auto& inverse = program().value(L"g_WorldTransposeInv");
    ASSERT_EQ(inverse.size(), 64u);
    float first;
    std::memcpy(&first, inverse.data(), sizeof first);
    // A y scale of 0 makes the world matrix singular, so it has no inverse. The first element
    // being exactly 1 shows that a usable matrix was sent in its place.
    EXPECT_EQ(first, 1.0f);
}

// The box reaches from -0.5 to 0.5. Scaled by 4 and moved to z = 4 it spans z = 2 to 6, so a ray
// from z = -5 travels 7 units. A distance left in the mesh's own units would be 7 / 4 = 1.75.
TEST_F(MeshObjektDraw, RayDistancesAndBoundsAreInWorldUnits) {
    storeMesh(L"box", boxGeometry(), &device);
    auto small = held<MeshObjekt>(make(L"MESH", L"small", kBoxData));
    auto large = held<MeshObjekt>(make(L"MESH", L"large", kBoxData));
    large->setScale(D3DXVECTOR3(4, 4, 4));
    large->setPosition(D3DXVECTOR3(0, 0, 4));
    float near = 0, far = 0;
    ASSERT_TRUE(small->intersectRay(D3DXVECTOR3(0, 0, -5), D3DXVECTOR3(0, 0, 1), 0, &near));
    ASSERT_TRUE(large->intersectRay(D3DXVECTOR3(0, 0, -5), D3DXVECTOR3(0, 0, 1), 0, &far));
    EXPECT_NEAR(near, 4.5f, 1e-3f);
    EXPECT_NEAR(far, 7.0f, 1e-3f); // the front face at z = 2
    EXPECT_FALSE(small->intersectRay(D3DXVECTOR3(3, 0, -5), D3DXVECTOR3(0, 0, 1), 0, &near));

    const Sphere* sphere = large->getBoundingSphere();
    ASSERT_NE(sphere, nullptr);
    EXPECT_NEAR(sphere->z, 4.0f, 1e-3f);
    // The unit box has a half diagonal of sqrt(3 x 0.25) = sqrt(0.75), about 0.866, and the scale
    // of 4 brings it to about 3.46.
    EXPECT_NEAR(sphere->radius, 4.0f * std::sqrt(0.75f), 1e-3f);
    const Box3* box = large->getWorldBox();
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->getMax().z, 6.0f, 1e-3f);

    // An unknown mesh name still yields an object. It is never hit by the ray and draws nothing.
    auto without = held<MeshObjekt>(make(L"MESH", L"nothing", L"<MESH_DATA NAME=\"none\"/>"));
    EXPECT_FALSE(without->intersectRay(D3DXVECTOR3(0, 0, -5), D3DXVECTOR3(0, 0, 1), 0, &near));
    device.log.clear();
    without->draw(*camera);
    EXPECT_EQ(drawCalls(), 0u);
}

// Each object is written, created again from that markup and written a second time. Comparing the
// two trees catches an attribute that is lost or changed on the way, without listing the
// attributes here.
TEST_F(MeshObjektDraw, SavedObjectsLoadAsTheSameClass) {
    storeMesh(L"box", boxGeometry(), &device);
    storeTube(L"tube");
    struct Row {
        const wchar_t* type;
        const wchar_t* inner;
        const wchar_t* block;
    };
    const Row rows[] = {
        {L"IMESH", L"<MESH_DATA NAME=\"box\" SPECULAR_AMOUNT=\"0.5\"/>", L"MESH_DATA"},
        {L"ANI_MESH", L"<ANIMESH_DATA NAME=\"tube\" SPECULAR_AMOUNT=\"0.5\"/>", L"ANIMESH_DATA"},
        {L"COORDS", L"<COORDS_DATA><WORLD_X NAME=\"wx\" TYPE=\"MESH\"><MESH_DATA NAME=\"box\"/></WORLD_X></COORDS_DATA>",
         L"COORDS_DATA"},
    };
    for (const Row& row : rows) {
        Held<BaseObjekt> original(make(row.type, L"saved", row.inner));
        ASSERT_TRUE(original);
        XMLNode element(L"OBJEKT");
        original->writeToXml(element);
        ASSERT_NE(element.findChild(row.block), nullptr) << row.block;
        Held<BaseObjekt> again(createObjektFromXml(element, nullptr));
        ASSERT_TRUE(again);
        // typeid on the dereferenced objects compares their dynamic classes, so a fallback to some
        // other object type would fail here.
        EXPECT_EQ(typeid(*again), typeid(*original)) << row.type;
        XMLNode second(L"OBJEKT");
        again->writeToXml(second);
        EXPECT_TRUE(second.sameTree(element)) << row.type;
    }
}

using AnimatedMeshDraw = ObjektFixture;

TEST_F(AnimatedMeshDraw, CyclesStepsAndSharedFramesPoseApart) {
    AnimatedMeshResource* tube = storeTube(L"tube");
    const std::wstring data = L"<ANIMESH_DATA NAME=\"tube\"/>";
    auto first = held<AnimatedMeshObjekt>(make(L"ANI_MESH", L"walker", data));
    auto second = held<AnimatedMeshObjekt>(make(L"ANI_MESH", L"stander", data));
    ASSERT_NE(first->getController(), nullptr);
    // Each object plays its own controller and not the template in the resource, otherwise two
    // walkers would share one time.
    ASSERT_NE(first->getController(), tube->controller.get());

    struct Counter : sigslot::has_slots {
        int cycles = 0;
        void done(AnimatedMeshObjekt&, const int&, AnimationSet*&) { ++cycles; }
    } counter;
    first->onAnimationSetDone.connect(&counter, &Counter::done);
    AnimationController& controller = *first->getController();
    const double period = kBendPeriod;

    struct Row {
        double start, step;
        int cycles;
        double end;
    };
    const Row rows[] = {
        {0.9 * period, 0.2 * period, 1, 1.1 * period}, // wraps once
        {1.9 * period, 0.1 * period, 0, 2.0 * period}, // lands on a whole period
        {0.1, 5.0, 1, 2.1},                            // a long frame step counts as 2 s
    };
    for (const Row& row : rows) {
        counter.cycles = 0;
        // Sets the start anew, so no row depends on where the one before it ended.
        controller.setTrackPosition(0, row.start);
        first->advanceAnimation(row.step);
        TrackDesc desc;
        ASSERT_TRUE(controller.getTrackDesc(0, desc));
        EXPECT_EQ(counter.cycles, row.cycles) << row.start;
        // The track position runs on and is not folded back into one period: the first row ends at
        // 1.1 periods, not at 0.1.
        EXPECT_NEAR(desc.position, row.end, 1e-9) << row.start;
    }
    // The same step raised one event in the first row, so the count of 0 comes from the disabled
    // track alone.
    controller.setTrackEnable(0, false);
    counter.cycles = 0;
    controller.setTrackPosition(0, 0.9 * period);
    first->advanceAnimation(0.2 * period);
    EXPECT_EQ(counter.cycles, 0);

    // One bent, one straight, drawn one after the other from shared frames.
    controller.setTrackEnable(0, true);
    controller.setTrackPosition(0, period / 2);
    second->getController()->setTrackPosition(0, 0);
    first->draw(*camera);
    // The tip has to be read before the second draw, which poses the same frames and skinned mesh
    // again.
    const D3DXVECTOR3 bent = tubeTip(*tube);
    second->draw(*camera);
    const D3DXVECTOR3 straight = tubeTip(*tube);
    EXPECT_NEAR(bent.x, -1.0f, 1e-3f);
    EXPECT_NEAR(straight.y, 2.0f, 1e-3f);
    EXPECT_GT(drawCalls(), 0u);
    EXPECT_EQ(refusedDraws(), 0u);

    // A clone starts from the template's state, not from the source's.
    Held<AnimatedMeshObjekt> copy(static_cast<AnimatedMeshObjekt*>(first->clone()));
    TrackDesc copied;
    ASSERT_TRUE(copy->getController()->getTrackDesc(0, copied));
    // The source stands at half a period at this moment, so a copied position would show up as a
    // value other than 0.
    EXPECT_EQ(copied.position, 0.0);
}

TEST_F(AnimatedMeshDraw, MeshStaysWhileTheObjectLives) {
    AnimatedMeshResource* tube = storeTube(L"tube");
    auto object = held<AnimatedMeshObjekt>(make(L"ANI_MESH", L"walker", L"<ANIMESH_DATA NAME=\"tube\"/>"));
    // One reference belongs to the store and one to the object. The object's own reference keeps
    // the mesh alive once the store is emptied.
    EXPECT_EQ(tube->getRefCount(), 2);
    meshDataStore().clear(); // the device goes; the object's mesh must stay valid
    object->draw(*camera);
    EXPECT_EQ(object->getMesh()->getName(), L"tube");
}

using GizmoDraw = ObjektFixture;

TEST_F(GizmoDraw, PartsFollowAndDrawWithoutDepthTest) {
    storeMesh(L"box", boxGeometry(), &device);
    // Starts inside an opening tag: each use puts the tag name before it and the closing tag after
    // it.
    const std::wstring axis = L"TYPE=\"MESH\"><BASE_DATA EFFECT=\"objfx\"/><MESH_DATA NAME=\"box\"/>";
    auto gizmo = held<CoordsObjekt>(make(
        L"COORDS", L"COORDS",
        L"<COORDS_DATA><WORLD_X " + axis + L"</WORLD_X><LOKAL_Y " + axis + L"</LOKAL_Y><MOVE " + axis +
            L"</MOVE></COORDS_DATA>"));
    ASSERT_NE(gizmo->part(CoordsObjekt::WorldX), nullptr);
    // A part that the markup leaves out is null, so callers have to check before using one.
    EXPECT_EQ(gizmo->part(CoordsObjekt::WorldY), nullptr);
    gizmo->setPosition(D3DXVECTOR3(3, 0, 0));
    EXPECT_EQ(gizmo->part(CoordsObjekt::MoveHandle)->getPosition().x, 3.0f);
    const Box3* box = gizmo->getWorldBox();
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->getMin().x, 2.5f, 1e-4f); // the axes count, the handle does not change it

    float distance = 0;
    // The ray runs straight through the boxes at x = 3 and still reports no hit, because the gizmo
    // does not answer this query.
    EXPECT_FALSE(gizmo->intersectRay(D3DXVECTOR3(3, 0, -5), D3DXVECTOR3(0, 0, 1), 0, &distance));

    struct Row {
        int pass, handleMode;
        size_t draws;
    };
    // Two axes with two subsets each make 4 draws. Handle mode 1 adds the move handle for 6, and
    // mode 3 leaves it out again. Pass 0 draws nothing.
    const Row rows[] = {{0, 0, 0}, {4, 0, 4}, {4, 1, 6}, {9, 3, 4}};
    for (const Row& row : rows) {
        gizmo->techniqueForPass(row.pass, 0);
        gizmo->handleMode = row.handleMode;
        device.log.clear();
        gizmo->draw(*camera);
        EXPECT_EQ(drawCalls(), row.draws) << row.pass << " " << row.handleMode;
        EXPECT_EQ(refusedDraws(), 0u);
        // front and back on an empty log would be undefined, so the depth entries are looked at
        // only when something was drawn.
        if (row.draws) {
            EXPECT_EQ(device.log.front(), L"depth off");
            EXPECT_EQ(device.log.back(), L"depth on");
        }
    }

    // Without parts the bounds shrink to the object's position: a box whose maximum y is 2 and a
    // sphere of radius 0.
    auto bare = held<CoordsObjekt>(make(L"COORDS", L"bare", L""));
    bare->setPosition(D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(bare->getWorldBox()->getMax().y, 2.0f);
    EXPECT_EQ(bare->getBoundingSphere()->radius, 0.0f);
}
