// Forests: sites on a grid or drawn, tree types and their shares, cells and
// their borders, batches of 75 on the recording device, distance culling,
// copies on the trees, and the forest written back to a file.

#include "TerrainStub.h"
#include "landscape_glsl.h"

#include "BaumObjekt.h"
#include "Effect.h"
#include "EngineManagers.h"
#include "GLSLEffect.h"
#include "ImageEncode.h"
#include "OffscreenGL.h"
#include "RecordingDevice.h"
#include "GoldenImage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <set>

using namespace LandscapeTest;
using ObjectsTest::LookAtCamera;

namespace {

// Hands out surface points from a list, one per call, whatever (u, v).
class ListTerrain : public TerrainStub {
public:
    using TerrainStub::TerrainStub;
    // Ignoring the surface parameters lets a test choose the exact site of each tree, independent
    // of how the forest spreads its sites. The list starts over when it runs out, and an empty
    // list puts everything at the origin.
    D3DXVECTOR3& positionAtParam(const D3DXVECTOR2&, D3DXVECTOR3& out) override {
        out = points.empty() ? D3DXVECTOR3(0, 0, 0) : points[next++ % points.size()];
        return out;
    }
    std::vector<D3DXVECTOR3> points;
    size_t next = 0;
};

const std::vector<std::wstring>& treeParameters() {
    // Static, so the returned reference stays valid. The recording program is created with these
    // names as its parameters, and the tests read the values the forest sets under them.
    static const std::vector<std::wstring> names = {
        L"g_World",  L"g_WorldView", L"g_ViewInv", L"g_WorldTransposeInv", L"g_WorldViewProjection",
        L"g_Shadow", L"g_Bump",      L"g_time",    L"g_fardist",          L"g_CameraPosWorld",
        L"g_scale",  L"g_blend",     L"g_MaskColor", L"g_Textur0",        L"g_Textur1",
        L"g_Textur2", L"g_Textur3",  L"g_Positionen", L"g_Scales",        L"g_Wind"};
    return names;
}

class ForestTest : public LandscapeFixture {
public:
    void SetUp() override {
        LandscapeFixture::SetUp();
        // The type word has to be known before a file that uses it is loaded, so it is registered
        // here and not in the test that needs it.
        registerObjektType(L"LISTTERRAIN",
                           [](const XMLNode& e, ObjektManager* o) -> BaseObjekt* { return new ListTerrain(e, o); });
        platform::setRenderDevice(&device);
        auto program = std::make_unique<RecordingEffectProgram>(std::vector<std::wstring>{L"Render"}, treeParameters());
        effect = new Effect(L"treefx", std::move(program));
        EffectManager::instance().addEffect(effect);
        // Gives up the reference from new, so the effect lives on through the manager. The plain
        // pointer kept in the fixture is valid until TearDown clears that manager.
        effect->decRefCount();
    }
    void TearDown() override {
        // The objects go first because they use the effect, then the effects, and last the device
        // pointer. The device is a member of the fixture and dies with it, so the platform must
        // not keep pointing at it.
        engine().rebuildObjectSystemForTests();
        EffectManager::instance().clear();
        platform::setRenderDevice(nullptr);
        LandscapeFixture::TearDown();
    }
    // The cast holds because SetUp gave the effect a RecordingEffectProgram.
    RecordingEffectProgram& program() { return *static_cast<RecordingEffectProgram*>(effect->program()); }

    // A forest on the terrain "Boden", loaded from a file with the terrain.
    BaumObjekt* forest(const std::string& treeData, const std::string& terrain = "", const std::string& base = "") {
        const std::string ground =
            terrain.empty() ? "<OBJEKT NAME=\"Boden\" TYPE=\"STUBTERRAIN\" SIZE=\"100\"/>" : terrain;
        // treeData is pasted into an open tag: it has to bring the remaining attributes, the
        // closing bracket of TREE_DATA and the child elements. Without that bracket the file is
        // not valid XML.
        loadText("forest.xml", "<OBJEKTE>" + ground + "<OBJEKT NAME=\"Wald\" TYPE=\"TREE\"><BASE_DATA EFFECT=\"treefx\" " +
                                   base + "/><TREE_DATA TERRAINNAME=\"Boden\" " + treeData + "</TREE_DATA></OBJEKT></OBJEKTE>");
        // Null when the object is absent or is no forest, which is why the tests check the result
        // before they use it.
        auto* trees = dynamic_cast<BaumObjekt*>(manager().findObjekt(L"Wald"));
        if (trees) trees->techniqueForPass(0, 0);
        return trees;
    }
    // Counts the draws the device accepted. Refused ones share the same prefix in the log and are
    // left out by the second condition.
    size_t drawCalls() const {
        return static_cast<size_t>(std::count_if(device.log.begin(), device.log.end(), [](const std::wstring& line) {
            return line.rfind(L"draw indexed ", 0) == 0 && line != L"draw indexed refused";
        }));
    }
    // Reads the raw bytes last set for a parameter as vectors. The number of elements follows from
    // the size in bytes, so the tests can see how many trees the last batch uploaded.
    std::vector<D3DXVECTOR4> array(const std::wstring& name) {
        const std::vector<unsigned char>& bytes = program().value(name);
        std::vector<D3DXVECTOR4> out(bytes.size() / sizeof(D3DXVECTOR4));
        if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(D3DXVECTOR4));
        return out;
    }

    platform::RecordingDevice device;
    Effect* effect = nullptr;
};

} // namespace

TEST_F(ForestTest, GridSitesAndDrawnSites) {
    // Without RANDOM the sites form a square grid with as many rows as fit: 10 allows 3 by 3, so
    // nine trees stand and the tenth is dropped.
    BaumObjekt* grid = forest("MAXANZAHL=\"10\"><BAUM_TYP TEXTUR=\"tree_a\"/>");
    ASSERT_TRUE(grid);
    // The grid step is 100 / 3, so positions are multiplied by 3 and rounded. They become the
    // whole numbers 0, 100 and 200, which a set can compare without a tolerance.
    std::set<std::pair<int, int>> sites;
    for (const TreePlacement& tree : grid->getAllTrees())
        sites.insert({static_cast<int>(std::lround(tree.position.x * 3)), static_cast<int>(std::lround(tree.position.z * 3))});
    const std::set<std::pair<int, int>> expected = {{0, 0},     {0, 100},   {0, 200},   {100, 0},  {100, 100},
                                                    {100, 200}, {200, 0},   {200, 100}, {200, 200}};
    EXPECT_EQ(sites, expected);

    // Drawn sites: two draws each, then per tree its type, yaw, size, wind.
    engine().rebuildObjectSystemForTests();
    platform::runtimeSrand(5);
    Generator generator{5};
    BaumObjekt* drawn = forest("MAXANZAHL=\"3\" RANDOM=\"1\"><BAUM_TYP TEXTUR=\"tree_a\">"
                               "<MIN_SIZE X=\"1\" Y=\"2\" Z=\"1\"/><MAX_SIZE X=\"3\" Y=\"6\" Z=\"1\"/>"
                               "<ROTATION MIN=\"10\" MAX=\"20\"/></BAUM_TYP>");
    ASSERT_TRUE(drawn);
    // Two loops, because the forest draws the sites of all trees before it gives the first one its
    // type. Predicting tree by tree in a single loop would shift the numbers from the third draw
    // on.
    std::vector<TreePlacement> predicted(3);
    for (TreePlacement& tree : predicted) {
        tree.position.x = generator.next() / 32767.0f * 100;
        tree.position.z = generator.next() / 32767.0f * 100;
    }
    for (TreePlacement& tree : predicted) {
        generator.next(); // type
        tree.position.w = generator.ranged(10, 20);
        // A single draw sets the size on all axes, which keeps the proportions between them. With
        // t = 0.5 the size is 2 by 4 by 1, halfway between minimum and maximum. The yaw in degrees
        // travels in position.w.
        const float t = generator.reverse();
        tree.scale = D3DXVECTOR4(2 * t + 1, 4 * t + 2, 1, 0);
        generator.next(); // wind
    }
    const std::vector<TreePlacement> trees = drawn->getAllTrees();
    ASSERT_EQ(trees.size(), 3u);
    // The forest returns its trees in the order of its cells and not as they were drawn, so each
    // prediction is looked up by its site.
    for (const TreePlacement& want : predicted) {
        auto found = std::find_if(trees.begin(), trees.end(), [&](const TreePlacement& tree) {
            return std::fabs(tree.position.x - want.position.x) < 1e-3f && std::fabs(tree.position.z - want.position.z) < 1e-3f;
        });
        ASSERT_NE(found, trees.end());
        EXPECT_NEAR(found->position.w, want.position.w, 1e-4);
        EXPECT_NEAR(found->scale.y, want.scale.y, 1e-4);
    }
}

TEST_F(ForestTest, FadingShadowAndTypeShares) {
    // The first number of FADING switches blending and the second scaling, and a single number
    // stands for both. Without the attribute the forest blends but does not scale.
    const struct {
        const char* fading;
        bool blend, scale;
    } rows[] = {{nullptr, true, false}, {"1", true, true}, {"0 1", false, true}, {"0", false, false}};
    for (const auto& row : rows) {
        engine().rebuildObjectSystemForTests();
        const std::string fading = row.fading ? std::string("FADING=\"") + row.fading + "\" " : "";
        BaumObjekt* trees = forest(fading + "SHADOW_RECEIVE=\"0.25\" MAXANZAHL=\"1\">"
                                           "<BAUM_TYP TEXTUR=\"tree_a\"/><BAUM_TYP TEXTUR=\"missing\"/>"
                                           "<BAUM_TYP TEXTUR=\"tree_b\" PROP=\"1\"/>");
        ASSERT_TRUE(trees);
        SCOPED_TRACE(row.fading ? row.fading : "absent");
        EXPECT_EQ(trees->getBlend(), row.blend);
        EXPECT_EQ(trees->getScaleFlag(), row.scale);
        // The file gives the strength of the shadow, while the forest keeps the light that is
        // left: 1 - 0.25.
        EXPECT_FLOAT_EQ(trees->getShadowValue(), 0.75f);
        ASSERT_EQ(trees->getTypes().size(), 2u); // the type without a texture is dropped
        // The shares are running sums over the types that remain. Two types of weight 1 end at 0.5
        // and 1.0, and their indices are given after the drop, so tree_b has index 1 and not 2.
        EXPECT_FLOAT_EQ(trees->getTypes()[0].probability, 0.5f);
        EXPECT_FLOAT_EQ(trees->getTypes()[1].probability, 1.0f);
        EXPECT_EQ(trees->getTypes()[1].index, 1);
    }
    BaumObjekt* trees = dynamic_cast<BaumObjekt*>(manager().findObjekt(L"Wald"));
    // The draw is divided by 32767: 16383 falls just below 0.5 and picks the first type, 16384
    // falls just above it. The largest draw gives exactly 1.0 and must still find the last type.
    for (const auto& [draw, index] : std::vector<std::pair<unsigned, int>>{{16383, 0}, {16384, 1}, {32767, 1}}) {
        platform::runtimeSrand(1);
        Generator probe{1};
        // Tries seeds upward until the first number of one is the draw wanted. The runtime
        // generator is then seeded with it before both calls of pickTreeType, since each call uses
        // up a draw.
        unsigned seed = 1;
        while (probe.next() != static_cast<int>(draw)) probe.state = ++seed;
        platform::runtimeSrand(seed);
        ASSERT_TRUE(trees->pickTreeType());
        platform::runtimeSrand(seed);
        EXPECT_EQ(trees->pickTreeType()->index, index) << draw;
    }
}

// No terrain, or no type with a texture: no trees, and generation ends.
TEST_F(ForestTest, ForestWithoutTerrainOrUsableTypeStaysEmpty) {
    // With RANDOM and no usable type, a loop that waits for 50 placed trees would never finish.
    // Reaching the checks below is part of what is tested.
    BaumObjekt* noType = forest("MAXANZAHL=\"50\" RANDOM=\"1\"><BAUM_TYP TEXTUR=\"missing\"/>");
    ASSERT_TRUE(noType);
    EXPECT_TRUE(noType->getAllTrees().empty());
    EXPECT_TRUE(noType->getCells().empty());
    engine().rebuildObjectSystemForTests();
    // Here Boden is a plain object without a terrain type. The name is found, but it offers no
    // surface to stand on.
    BaumObjekt* noTerrain = forest("MAXANZAHL=\"50\"><BAUM_TYP TEXTUR=\"tree_a\"/>", "<OBJEKT NAME=\"Boden\"/>");
    ASSERT_TRUE(noTerrain);
    EXPECT_TRUE(noTerrain->getAllTrees().empty());
    // Nothing to draw, nothing drawn.
    LookAtCamera camera(L"c", {0, 10, -10}, {0, 0, 0});
    noTerrain->draw(camera);
    EXPECT_EQ(drawCalls(), 0u);
}

// A parameter that accepts no site: small forests give up too.
TEST_F(ForestTest, RandomSitesGiveUpWhenTheParameterRefusesThem) {
    for (int wanted : {1, 3, 8}) {
        engine().rebuildObjectSystemForTests();
        platform::runtimeSrand(4);
        BaumObjekt* trees = forest("MAXANZAHL=\"" + std::to_string(wanted) +
                                   "\" RANDOM=\"1\"><BAUM_TYP TEXTUR=\"tree_a\"/><PARAMETER TYPE=\"STATIC\" VALUE=\"0\"/>");
        ASSERT_TRUE(trees);
        EXPECT_TRUE(trees->getAllTrees().empty()) << wanted;
        // Two draws a site, for the 100,001 rejections the stop needs.
        Generator generator{4};
        // The expected number of draws is the same for 1, 3 and 8 trees, so the limit does not
        // depend on the size of the forest.
        for (int i = 0; i < 2 * 100001; ++i) generator.next();
        EXPECT_EQ(platform::runtimeRand(), generator.next()) << wanted;
    }
    // A half-accepting parameter still grows the whole forest.
    engine().rebuildObjectSystemForTests();
    // The parameter accepts the half of the terrain with x below 50. About every second site is
    // refused, far too few to reach the limit, so all 20 trees get a place.
    BaumObjekt* half = forest("MAXANZAHL=\"20\" RANDOM=\"1\"><BAUM_TYP TEXTUR=\"tree_a\"/>"
                              "<PARAMETER TYPE=\"DIST\" CENTER=\"0 0.5\" FALLOFF=\"0.45 0.55\" VALUE=\"1 0\"/>");
    ASSERT_TRUE(half);
    const std::vector<TreePlacement> all = half->getAllTrees();
    EXPECT_EQ(all.size(), 20u);
    for (const TreePlacement& tree : all) EXPECT_LT(tree.position.x, 50.0f);
}

// Trees at x 0, 32, 33, 48 of size 8: the box runs from -8 to 56, cells are
// 4 wide, so 32 lies on the border of cells 9 and 10 and joins cell 9.
TEST_F(ForestTest, BorderTreeJoinsTheLowerCell) {
    engine().rebuildObjectSystemForTests();
    BaumObjekt* trees = forest("MAXANZAHL=\"4\"><BAUM_TYP TEXTUR=\"tree_a\"><MIN_SIZE X=\"8\" Y=\"8\" Z=\"8\"/>"
                               "<MAX_SIZE X=\"8\" Y=\"8\" Z=\"8\"/></BAUM_TYP>",
                               "<OBJEKT NAME=\"Boden\" TYPE=\"LISTTERRAIN\"/>");
    ASSERT_TRUE(trees);
    // The list terrain gave every site (0, 0, 0): place them again by hand.
    auto* ground = dynamic_cast<ListTerrain*>(manager().findObjekt(L"Boden"));
    // The list is filled after the load, so the forest has to be built again. onDeviceState(0)
    // does that and asks the terrain for the four sites in this order.
    ground->points = {{0, 0, 0}, {32, 0, 0}, {33, 0, 0}, {48, 0, 0}};
    ground->next = 0;
    trees->onDeviceState(0);
    const std::vector<TreePlacement> all = trees->getAllTrees();
    // Four trees in four cells. If the tree at 32 joined the upper cell, it would share it with
    // the one at 33 and there would be three.
    ASSERT_EQ(trees->getCells().size(), 4u);
    std::vector<float> order;
    for (const TreePlacement& tree : all) order.push_back(tree.position.x);
    EXPECT_EQ(order, (std::vector<float>{0, 32, 33, 48}));
}

TEST_F(ForestTest, EightyVisibleTreesDrawInBatchesOf75And5) {
    // The small terrain of 10 units keeps all 80 trees in view of the camera, so the split into
    // batches depends on the count alone.
    BaumObjekt* trees = forest("MAXANZAHL=\"80\" RANDOM=\"1\" SLICES=\"3\"><BAUM_TYP TEXTUR=\"tree_a\"/>",
                               "<OBJEKT NAME=\"Boden\" TYPE=\"STUBTERRAIN\" SIZE=\"10\"/>");
    ASSERT_TRUE(trees);
    ASSERT_EQ(trees->getAllTrees().size(), 80u);
    ASSERT_TRUE(trees->isGeometryValid());
    LookAtCamera camera(L"c", {5, 30, -10}, {5, 0, 5});
    // Cleared after loading so that both logs hold nothing but this one draw.
    device.log.clear();
    program().log.clear();
    trees->draw(camera);
    EXPECT_EQ(trees->getVisibleCount(), 80u);
    // A tree with three slices has 24 vertices and 12 triangles. 75 trees make 1800 and 900, the
    // remaining 5 make 120 and 60.
    const std::vector<std::wstring> expectedDraws = {L"draw indexed 4 0 0 1800 0 900", L"draw indexed 4 0 0 120 0 60"};
    std::vector<std::wstring> draws;
    // Refused draws match this prefix as well, so one of them would make the count differ from 2.
    for (const std::wstring& line : device.log)
        if (line.rfind(L"draw indexed", 0) == 0) draws.push_back(line);
    ASSERT_EQ(draws.size(), 2u);
    // The trailing space ends the last number, so that 900 does not also match 9000.
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(draws[i].rfind(expectedDraws[i] + L" ", 0), 0u) << draws[i];
    // The arrays change between the two draws, and each change has to be committed before its draw
    // reaches the device.
    EXPECT_EQ(std::count(program().log.begin(), program().log.end(), L"Commit"), 2);
    // The second batch overwrites the arrays of the first, so they end with 5 entries and not 75.
    EXPECT_EQ(array(L"g_Positionen").size(), 5u);
    EXPECT_EQ(array(L"g_Scales").size(), 5u);
    EXPECT_EQ(array(L"g_Wind").size(), 5u);
    // The trees stand in world coordinates: the world matrix is the identity.
    const D3DXMATRIX identity;
    ASSERT_EQ(program().value(L"g_World").size(), sizeof identity);
    EXPECT_EQ(std::memcmp(program().value(L"g_World").data(), &identity, sizeof identity), 0);
    // The last batch is the first five trees of the first cell (walked backwards).
    const std::vector<ForestCell*>& cells = trees->getCells();
    // As the trees are walked from the last to the first, the final entry of the array belongs to
    // the first tree of the first cell.
    const TreePlacement& lastDrawn = cells.front()->placements.front();
    EXPECT_EQ(array(L"g_Positionen").back().x, lastDrawn.position.x);
}

TEST_F(ForestTest, FarDistanceSkipsACellInView) {
    BaumObjekt* trees = forest("MAXANZAHL=\"4\"><BAUM_TYP TEXTUR=\"tree_a\"/>",
                               "<OBJEKT NAME=\"Boden\" TYPE=\"STUBTERRAIN\" SIZE=\"40\"/>", "FAR_DIST=\"1 10 15\"");
    ASSERT_TRUE(trees);
    ASSERT_EQ(trees->getCells().size(), 4u); // trees at x, z in {0, 20}
    LookAtCamera camera(L"c", {0, 5, -5}, {10, 0, 10});
    trees->followCamera(camera, nullptr);
    // The forest as a whole is near enough to be drawn. The distance is then checked once more for
    // the single cells, and that is what drops trees here.
    EXPECT_TRUE(trees->isWithinFarDistance());
    trees->draw(camera);
    // Only the tree at (0, 0) has a corner within 15 of the camera.
    EXPECT_EQ(trees->getVisibleCount(), 1u);
    // Above the middle of the four trees, each site is sqrt(10 * 10 + 5 * 5 + 10 * 10) = 15 away
    // and has box corners that are nearer. followCamera has to run again before the draw, since
    // the distances come from it.
    camera.setEyePosition({10, 5, 10});
    trees->followCamera(camera, nullptr);
    trees->draw(camera);
    EXPECT_GT(trees->getVisibleCount(), 1u);
}

TEST_F(ForestTest, TreeArrangementPlacesOneCopyPerTreeInCellOrder) {
    loadText("copies.xml",
             "<OBJEKTE><OBJEKT NAME=\"Boden\" TYPE=\"STUBTERRAIN\" SIZE=\"30\"/>"
             "<OBJEKT NAME=\"Wald\" TYPE=\"TREE\"><TREE_DATA TERRAINNAME=\"Boden\" MAXANZAHL=\"9\">"
             "<BAUM_TYP TEXTUR=\"tree_a\"><MIN_SIZE X=\"2\" Y=\"2\" Z=\"2\"/><MAX_SIZE X=\"4\" Y=\"4\" Z=\"4\"/></BAUM_TYP>"
             "<BAUM_TYP TEXTUR=\"tree_b\" PROP=\"3\"/></TREE_DATA></OBJEKT>"
             "<OBJEKT NAME=\"Stamm\"/><OBJEKT NAME=\"Busch\"/>"
             "<OBJEKT_ANORDNUNG><SRC_OBJECT NAME=\"Stamm\"/><SRC_OBJECT NAME=\"Busch\"/>"
             "<TREE BAUMOBJEKT=\"Wald\" RANDOM_TREE=\"0\" SCALE_FAKTOR=\"0.5\"/></OBJEKT_ANORDNUNG></OBJEKTE>");
    auto* trees = dynamic_cast<BaumObjekt*>(manager().findObjekt(L"Wald"));
    ASSERT_TRUE(trees);
    const std::vector<TreePlacement> all = trees->getAllTrees();
    ASSERT_EQ(all.size(), 9u);
    // No draws once the forest stands: the generator goes on where it was.
    const std::vector<BaseObjekt*> copies = manager().getLastLoaded();
    // The list starts with the four named objects in file order. The copies follow, which is why
    // the tree i belongs to entry 4 + i.
    ASSERT_EQ(copies.size(), 4u + 9u);
    for (size_t i = 0; i < all.size(); ++i) {
        BaseObjekt* copy = copies[4 + i];
        SCOPED_TRACE(i);
        EXPECT_TRUE(ObjectsTest::near(copy->getPosition(), {all[i].position.x, all[i].position.y, all[i].position.z}));
        EXPECT_NEAR(copy->getScale().x, all[i].scale.x * 0.5f, 1e-5);
        // scale.w holds the index of the tree type, and it selects the source object with the same
        // index: tree_a gets a Stamm, tree_b a Busch.
        EXPECT_EQ(copy->getInstanceSource()->getName(), all[i].scale.w == 0 ? L"Stamm" : L"Busch");
        EXPECT_TRUE(copy->instanceMark);
        EXPECT_EQ(copy->sourceName, L"Wald");
        EXPECT_NEAR(copy->getRotationYawPitchRollDegrees().x, all[i].position.w, 1e-2);
    }
}

// The forest writes its type word and its block, so a reload builds the
// same forest.
TEST_F(ForestTest, ForestWritesTypeAndTreeData) {
    platform::runtimeSrand(9);
    BaumObjekt* trees = forest("MAXANZAHL=\"12\" RANDOM=\"1\" SLICES=\"4\"><BAUM_TYP TEXTUR=\"tree_b\"/>");
    ASSERT_TRUE(trees);
    const std::vector<TreePlacement> before = trees->getAllTrees();
    XMLNode root(L"OBJEKTE");
    auto* written = new XMLNode(L"OBJEKT");
    trees->writeToXml(*written);
    root.addChild(written);
    ASSERT_TRUE(written->findAttribute(L"TYPE"));
    EXPECT_EQ(written->findAttribute(L"TYPE")->getValue(), L"TREE");
    ASSERT_TRUE(written->findChild(L"TREE_DATA"));
    // The old forest has to go so that findObjekt cannot return it instead of the reloaded one.
    // The terrain stays, as the written tree holds the forest alone and refers to Boden by name.
    manager().removeObjektByName(L"Wald");
    // The file stores the rules of the forest and not the single trees. The same sites come out
    // again only from the same seed.
    platform::runtimeSrand(9);
    manager().loadObjekte(root);
    auto* again = dynamic_cast<BaumObjekt*>(manager().findObjekt(L"Wald"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getSlices(), 4);
    const std::vector<TreePlacement> after = again->getAllTrees();
    ASSERT_EQ(after.size(), before.size());
    // Exact equality is meant: the same draws on the same terrain have to give the same floats, in
    // the same order.
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].position.x, before[i].position.x);
}

// ---- the forest on the GL device with a GLSL technique that reads the
// three per-tree arrays

namespace {

constexpr int kWidth = 640, kHeight = 480;

class ForestOnGL : public LandscapeFixture {
protected:
    // Window and device are opened once and shared by the tests of this suite. SetUp therefore
    // resets size, state and picture before each of them.
    static void SetUpTestSuite() { TestGL::openOffscreenGL("forest", kWidth, kHeight, window, device); }
    void SetUp() override {
        LandscapeFixture::SetUp();
        ASSERT_NE(device, nullptr);
        platform::setRenderDevice(device);
        device->reset(kWidth, kHeight, false);
        device->setState(platform::DrawState());
        // This grey is the background that the test later expects, exactly, where the texture of a
        // tree is transparent.
        device->clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0xFF808080u, 1.0f, 0);
        TextureManager& textures = D3DInterface::instance().getTextureManager();
        // The texture manager outlives a single test, so the picture is painted and added the
        // first time and found after that.
        if (!textures.findTexture2D(L"fir")) {
            auto* fir = new Texture2D();
            fir->setName(L"fir");
            ASSERT_TRUE(paintTree(*fir));
            textures.addTexture(fir, true);
        }
    }
    void TearDown() override {
        engine().rebuildObjectSystemForTests();
        EffectManager::instance().clear();
        platform::setRenderDevice(nullptr);
        LandscapeFixture::TearDown();
    }
    std::array<int, 3> pixelAt(const std::vector<uint8_t>& pixels, const Camera& camera, const D3DXVECTOR3& point) {
        return TestGL::pixelAt(pixels, kWidth, kHeight, camera, point);
    }

    static SDL_Window* window;
    static platform::RenderDevice* device;
};

SDL_Window* ForestOnGL::window = nullptr;
platform::RenderDevice* ForestOnGL::device = nullptr;

} // namespace

TEST_F(ForestOnGL, TreesStandWhereTheArraysPutThem) {
    // The effect must be registered before the load, because the file refers to it by name.
    ASSERT_NE(registerGLSLEffect(L"firfx", {{L"Render", kTreeVertex, kTreeFragment}}), nullptr);
    // Nine trees on 30 units stand 10 apart, at 0, 10 and 20. Equal minimum and maximum fix the
    // size at 4 and the yaw at 0, so the pixels to look at can be computed in advance.
    loadText("firs.xml",
             "<OBJEKTE><OBJEKT NAME=\"Boden\" TYPE=\"STUBTERRAIN\" SIZE=\"30\"/>"
             "<OBJEKT NAME=\"Wald\" TYPE=\"TREE\"><BASE_DATA EFFECT=\"firfx\"/>"
             "<TREE_DATA TERRAINNAME=\"Boden\" MAXANZAHL=\"9\"><BAUM_TYP TEXTUR=\"fir\">"
             "<MIN_SIZE X=\"4\" Y=\"4\" Z=\"4\"/><MAX_SIZE X=\"4\" Y=\"4\" Z=\"4\"/><ROTATION MIN=\"0\" MAX=\"0\"/>"
             "</BAUM_TYP></TREE_DATA></OBJEKT></OBJEKTE>");
    auto* trees = dynamic_cast<BaumObjekt*>(manager().findObjekt(L"Wald"));
    ASSERT_TRUE(trees);
    ASSERT_EQ(trees->getAllTrees().size(), 9u);
    trees->techniqueForPass(0, 0);
    // The camera looks straight along z at x = 10, so the front middle fir is in the centre and
    // hides those behind it.
    ObjectsTest::LookAtCamera camera(L"firs", {10, 3, -25}, {10, 3, 10});
    trees->draw(camera);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(device->readPixels(pixels));
    std::filesystem::create_directories("/tmp/40f-shots");
    platform::writePNG("/tmp/40f-shots/forest.png", kWidth, kHeight, pixels);
    // The front middle fir at (10, 0, 0): crown, trunk, and the ground its
    // texture leaves transparent above the crown's sides.
    const std::array<int, 3> crown = pixelAt(pixels, camera, {10, 0.7f * 4, 0});
    EXPECT_GT(crown[1], 120);
    EXPECT_LT(crown[2], 60);
    const std::array<int, 3> trunk = pixelAt(pixels, camera, {10, 0.15f * 4, 0});
    EXPECT_GT(trunk[2], 90);
    EXPECT_LT(trunk[0], 50);
    // This point is still inside the picture of the tree, 1.8 to the side and 3.8 up. Seeing the
    // untouched background there shows that transparent texels are not drawn.
    const std::array<int, 3> beside = pixelAt(pixels, camera, {10 - 0.45f * 4, 0.95f * 4, 0});
    EXPECT_EQ(beside, (std::array<int, 3>{0x80, 0x80, 0x80}));
    // Every column of firs shows: left, middle and right.
    for (float x : {0.0f, 20.0f}) EXPECT_GT(pixelAt(pixels, camera, {x, 0.7f * 4, 0})[1], 120) << x;
}
