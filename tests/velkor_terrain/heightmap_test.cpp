// The height-map terrain: grid size and caps, the framing ring, lookups,
// edits and their commit, blend-map painting, the companion data file,
// smoothing, flattening, writing back and the device's lost and reset.
#include "terrain_fixture.h"

#include "DisplayDevice.h"
#include "Engine.h"
#include "EngineManagers.h"
#include "RenderDevice.h"
#include "Spline.h"
#include "SplineManager.h"

#include <algorithm>
#include <cstring>
#include <random>

using namespace TerrainTest;

namespace {

// Checks the terrain's numbers mostly without drawing: a test builds a terrain from markup through
// the fixture's make, sometimes with a data file written just before, then compares lookups with
// values worked out by hand. Edits change vertices at once, while the tests read the bounds only
// after commitChanges. The drawing test reads back what the fixture's recording device was given.
// The struct here counts the terrain's two change signals, and as a sigslot receiver it
// disconnects itself when it goes out of scope.
struct Probe : sigslot::has_slots {
    int vertexChanges = 0, terrainChanges = 0;
    void onVertex(HeightMapObjekt&, const D3DXVECTOR3&) { ++vertexChanges; }
    void onTerrain(HeightMapObjekt&) { ++terrainChanges; }
};

} // namespace

TEST_F(TerrainFixture, SizeRoundsDownToAPowerOfTwoWithinBounds) {
    // SIZE counts cells and the grid has one vertex more per side: 700 rounds down to 512 cells,
    // so 513 vertices. A size of 1 is raised to two cells, while zero or less gives an empty grid.
    const struct {
        const wchar_t* size;
        int gridSize;
    } rows[] = {{L"512", 513}, {L"513", 513}, {L"700", 513}, {L"8", 9}, {L"1", 3}, {L"0", 0}, {L"-4", 0},
                {L"999999", HeightMapObjekt::kMaxGridSize + 1}};
    for (const auto& row : rows) {
        HeightMapObjekt* terrain = make(L"SIZE=\"" + std::wstring(row.size) + L"\"");
        EXPECT_EQ(terrain->gridSize(), row.gridSize) << row.size;
        EXPECT_EQ(terrain->vertices().size(), static_cast<size_t>(row.gridSize) * row.gridSize);
        // Without BLEND_SIZE the blend map has one texel per cell, 512 for a grid of 513. An empty
        // grid is left out, as 0 - 1 would wrap to a huge unsigned number.
        if (row.gridSize) EXPECT_EQ(terrain->blendSize(), static_cast<unsigned>(row.gridSize - 1));
    }
}

TEST_F(TerrainFixture, PhysicsStepNeverDividesByZero) {
    // SIZE 9 gives 8 cells, and the step is 8 / (PHYSXSIZE - 1) in whole numbers: 5 gives 2. A
    // value of 1 would divide by zero, and 100 would give 8 / 99 = 0, so the step is held at 1 or
    // more.
    const struct {
        const wchar_t* attributes;
        int step;
    } rows[] = {{L"", 1}, {L"PHYSXSIZE=\"0\"", 1}, {L"PHYSXSIZE=\"1\"", 1}, {L"PHYSXSIZE=\"-3\"", 1},
                {L"PHYSXSIZE=\"2\"", 8}, {L"PHYSXSIZE=\"5\"", 2}, {L"PHYSXSIZE=\"100\"", 1}};
    for (const auto& row : rows) EXPECT_EQ(make(L"SIZE=\"9\" " + std::wstring(row.attributes))->physicsStep(), row.step);
}

TEST_F(TerrainFixture, BlendSizeIsBounded) {
    EXPECT_EQ(make(L"SIZE=\"8\" BLEND_SIZE=\"32\"")->blendSize(), 32u);
    // Zero counts as not given, so the size falls back to the 8 cells of the grid.
    EXPECT_EQ(make(L"SIZE=\"8\" BLEND_SIZE=\"0\"")->blendSize(), 8u);
    EXPECT_EQ(make(L"SIZE=\"8\" BLEND_SIZE=\"100000\"")->blendSize(),
              static_cast<unsigned>(HeightMapObjekt::kMaxBlendSize));
}

TEST_F(TerrainFixture, OuterRingIsPushedOutByTheEdgeFactor) {
    HeightMapObjekt* terrain = make(L"SIZE=\"8\" RAND_FAKTOR=\"3\"");
    const auto& v = terrain->vertices();
    // Vertex i sits at u = i / 8 on a terrain 16 wide; the ring is three times as far out.
    EXPECT_FLOAT_EQ(v[0].position.x, -24);
    // A corner belongs to the ring on both axes, so x and z both move out from -8 to -24.
    EXPECT_FLOAT_EQ(v[0].position.z, -24);
    EXPECT_FLOAT_EQ(v[0].u, -0.75f);
    EXPECT_FLOAT_EQ(v[8].position.x, 24);
    EXPECT_FLOAT_EQ(v[8].u, 1.75f);
    // The index is column + 9 * row. Column 1, row 1 is the first vertex inside the ring and keeps
    // its regular place, -8 + 2 = -6.
    EXPECT_FLOAT_EQ(v[1 + 9 * 1].position.x, -6);
    EXPECT_FLOAT_EQ(v[1 + 9 * 1].u, 0.125f);
    EXPECT_FLOAT_EQ(v[7 + 9 * 4].position.x, 6);
    EXPECT_FLOAT_EQ(v[7 + 9 * 4].position.z, 0);
    EXPECT_FLOAT_EQ(v[7 + 9 * 4].v, 0.5f);
}

TEST_F(TerrainFixture, WorldToParamInvertsPositionAtParamInsideTheRing) {
    writeGreyImage("rolling.png", 64, [](float u, float v) { return 0.5f + 0.4f * std::sin(6 * u) * std::cos(5 * v); });
    writeText("hill.data", "<DATA TEXTUR=\"rolling.png\" MIN=\"-3\" HEIGHT=\"10\"/>");
    // Offset, unequal scales and a turn are combined so that a lookup which forgets one of them,
    // or undoes them in the wrong order, fails.
    HeightMapObjekt* terrain = make(L"SIZE=\"32\"", L"",
                                    L"<POSITION X=\"5\" Y=\"2\" Z=\"-7\"/><SCALE X=\"40\" Y=\"1\" Z=\"30\"/>"
                                    L"<ROTATION YAW=\"30\" PITCH=\"0\" ROLL=\"0\"/>",
                                    L"hill");
    ASSERT_EQ(terrain->gridSize(), 33);
    // A fixed seed repeats the same points on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    // Leaves out the outermost cell on each side: the ring may be pushed out there, so position no
    // longer grows evenly with the parameter.
    std::uniform_real_distribution<float> inside(1.0f / 32, 31.0f / 32);
    for (int i = 0; i < 200; ++i) {
        const D3DXVECTOR2 param(inside(random), inside(random));
        D3DXVECTOR3 point;
        terrain->positionAtParam(param, point);
        const D3DXVECTOR2 back = terrain->worldToParam(point);
        // On the 40 wide axis this tolerance is 0.004 world units.
        EXPECT_NEAR(back.x, param.x, 1e-4f);
        EXPECT_NEAR(back.y, param.y, 1e-4f);
        EXPECT_NEAR(terrain->heightAtWorld(point), point.y, 1e-3f);
    }
}

TEST_F(TerrainFixture, LookupsAtCornersCellsAndOutside) {
    HeightMapObjekt* terrain = make(L"SIZE=\"2\"");
    ASSERT_EQ(terrain->gridSize(), 3);
    double height = 4;
    terrain->setHeightAtParam(D3DXVECTOR2(0.5f, 0.5f), height); // the centre and its cell's corners
    EXPECT_FLOAT_EQ(terrain->heightAtParam(D3DXVECTOR2(0.5f, 0.5f)), 4);
    height = 9;
    terrain->setHeightAtParam(D3DXVECTOR2(1, 1), height); // only the last vertex
    // Parameter 1 lies on the last row and column, with no cell beyond it, so the edit must stop
    // at vertex 2 + 3 * 2 = 8 instead of running past the array.
    EXPECT_FLOAT_EQ(terrain->heightAtParam(D3DXVECTOR2(1, 1)), 9);
    EXPECT_FLOAT_EQ(terrain->vertices()[8].position.y, 9);
    // Outside the terrain the height is 0; the lookup does not clamp to the nearest edge.
    EXPECT_FLOAT_EQ(terrain->heightAtParam(D3DXVECTOR2(1.01f, 0.5f)), 0);
    D3DXVECTOR3 outside;
    terrain->positionAtParam(D3DXVECTOR2(-0.1f, 0.5f), outside);
    // Outside, x and z fall back to the terrain's own position instead of being extrapolated.
    EXPECT_EQ(outside.x, terrain->getPosition().x);
    EXPECT_EQ(outside.z, terrain->getPosition().z);
    const D3DXVECTOR3 up = terrain->normalAtParam(D3DXVECTOR2(2, 0), false);
    EXPECT_EQ(up.y, 1);

    HeightMapObjekt* flat = make(L"SIZE=\"4\"");
    // With cells 0.25 wide, the points sit at (0.4, 0.2), (0.2, 0.4) and (0.4, 0.2) within their
    // cells, so both sides of the u = v diagonal are tried.
    for (const D3DXVECTOR2 param : {D3DXVECTOR2(0.1f, 0.05f), D3DXVECTOR2(0.3f, 0.1f), D3DXVECTOR2(0.1f, 0.3f)}) {
        for (bool smooth : {false, true}) {
            const D3DXVECTOR3 normal = flat->normalAtParam(param, smooth);
            EXPECT_NEAR(normal.y, 1, 1e-6f);
            EXPECT_NEAR(normal.x, 0, 1e-6f);
        }
    }
}

TEST_F(TerrainFixture, EditsShowInNormalsAndBoundsAfterCommit) {
    HeightMapObjekt* terrain = make(L"SIZE=\"8\" RAND_FAKTOR=\"1\"");
    Probe probe;
    terrain->onVertexChanged.connect(&probe, &Probe::onVertex);
    terrain->onTerrainChanged.connect(&probe, &Probe::onTerrain);
    // Still flat, the terrain is a square 16 wide, and the sphere reaches its corners at half the
    // diagonal, about 11.3.
    EXPECT_FLOAT_EQ(terrain->getBoundingSphere()->radius, std::sqrt(2.0f) * 8);
    double height = 6;
    terrain->setHeightAtParam(D3DXVECTOR2(0.5f, 0.5f), height);
    // Setting a height writes the four corners of the cell that holds the parameter, with one
    // signal per vertex.
    EXPECT_EQ(probe.vertexChanges, 4);
    EXPECT_TRUE(terrain->changeFlags() & (1u << HeightMapObjekt::ChangeRebuild));
    terrain->commitChanges();
    // However many vertices an edit touched, the commit sends a single terrain signal.
    EXPECT_EQ(probe.terrainChanges, 1);
    EXPECT_EQ(terrain->changeFlags(), 0u);
    EXPECT_FLOAT_EQ(terrain->getWorldBox()->maxY, 6);
    // Parameter 0.3 is column 2.4 of 8. Columns 2 and 3 are still flat, but column 3 borders the
    // raised column 4, so the slope reaches this point only through the smoothed vertex normals.
    const D3DXVECTOR3 slope = terrain->normalAtParam(D3DXVECTOR2(0.3f, 0.5f), true);
    EXPECT_LT(slope.y, 0.99f);
    EXPECT_LT(slope.x, 0); // the hill rises towards +x here
    EXPECT_GT(terrain->quadtree()->roughness(), 0);

    double lift = 2;
    // Adding raises what is there, and with edge factor 1 the corner vertex still sits at the
    // terrain's corner. It was 0, so it must end at 2.
    terrain->addHeightAtParam(D3DXVECTOR2(0.0f, 0.0f), lift);
    terrain->commitChanges();
    EXPECT_FLOAT_EQ(terrain->vertices()[0].position.y, 2);
}

TEST_F(TerrainFixture, ChangeHeightReachesTheRadiusCentreFullyRimByWeight) {
    // 64 cells over 8 units: cells far smaller than a world unit.
    HeightMapObjekt* terrain = make(L"SIZE=\"64\" RAND_FAKTOR=\"1\"", L"", L"<SCALE X=\"8\" Y=\"1\" Z=\"8\"/>");
    const float weight = 0.25f;
    // The point's y is the height to reach, 2.0 the radius, and the weight is the share of that
    // height left at the rim.
    terrain->changeHeight(D3DXVECTOR3(0, 4, 0), 2.0, weight);
    auto heightAt = [&](float x, float z) { return terrain->heightAtXZ(D3DXVECTOR2(x, z)); };
    EXPECT_FLOAT_EQ(heightAt(0, 0), 4);
    // Halfway out, the height is 4 * (1 - 0.5 * 0.75) = 2.5. With cells 0.125 wide the sampled
    // points fall on vertices, so interpolation does not blur the result.
    EXPECT_NEAR(heightAt(1, 0), 4 * (1 - 0.5f * (1 - weight)), 1e-4f);
    EXPECT_NEAR(heightAt(0, -1.875f), 4 * (1 - 1.875f / 2 * (1 - weight)), 1e-4f);
    // One cell past the rim: the height drops from about a quarter of the full value straight to
    // 0.
    EXPECT_FLOAT_EQ(heightAt(2.125f, 0), 0);
    // This point is 2.12 from the centre, inside the square around the brush but outside its
    // circle.
    EXPECT_FLOAT_EQ(heightAt(1.5f, 1.5f), 0);
    terrain->commitChanges();
    EXPECT_FLOAT_EQ(terrain->getWorldBox()->maxY, 4);

    HeightMapObjekt* locked = make(L"SIZE=\"8\" LOCK_HEIGHT=\"1\"");
    locked->changeHeight(D3DXVECTOR3(0, 4, 0), 5.0, 1);
    double height = 3;
    locked->setHeightAtParam(D3DXVECTOR2(0.5f, 0.5f), height);
    EXPECT_FLOAT_EQ(locked->heightAtParam(D3DXVECTOR2(0.5f, 0.5f)), 0);
}

TEST_F(TerrainFixture, BlendTexelsPaintAndNormalize) {
    HeightMapObjekt* terrain = make(L"SIZE=\"4\"");
    float texel[4];
    terrain->setBlendTexel(1, 2, 0, 1.0f);
    // Painting a layer scales the others by what is left: layer 0 goes from 1 to 1 * (1 - 0.5) =
    // 0.5, so the sum stays 1.
    terrain->setBlendTexel(1, 2, 1, 0.5f);
    ASSERT_TRUE(terrain->blendTexel(1, 2, texel));
    const float painted[4] = {0.5f, 0.5f, 0, 0};
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(texel[c], painted[c], 1.0f / 255);

    terrain->setBlendTexel(3, 3, 0, 0.5f);
    terrain->setBlendTexel(3, 3, 1, 1.0f / 3); // (0.333, 0.333, 0, 0) ...
    terrain->setBlendTexel(0, 0, 3, 0.0f);    // a texel no layer claims
    terrain->normalizeBlendMap();
    ASSERT_TRUE(terrain->blendTexel(3, 3, texel));
    // The weights 0.333 and 0.333 are divided by their sum. The tolerance is two steps of 1 / 255,
    // as the texel is rounded once when painted and again when normalized.
    EXPECT_NEAR(texel[0], 0.5f, 2.0f / 255);
    EXPECT_NEAR(texel[1], 0.5f, 2.0f / 255);
    ASSERT_TRUE(terrain->blendTexel(0, 0, texel));
    // An empty texel cannot be divided by its sum of 0, so it goes to layer 0, the same fallback
    // the GL tests' fragment stage uses.
    EXPECT_NEAR(texel[0], 1, 1e-6f);
    EXPECT_NEAR(texel[1] + texel[2] + texel[3], 0, 1e-6f);
    // Outside the map or past the fourth layer nothing changes.
    terrain->setBlendTexel(4, 0, 0, 1);
    terrain->setBlendTexel(0, 0, 4, 1);
    EXPECT_FALSE(terrain->blendTexel(4, 0, texel));
    ASSERT_TRUE(terrain->blendTexel(0, 0, texel));
    EXPECT_NEAR(texel[0], 1, 1e-6f);
    terrain->commitChanges();

    HeightMapObjekt* locked = make(L"SIZE=\"4\" LOCK_TEXTUR=\"1\"");
    locked->setBlendTexel(1, 1, 2, 1);
    locked->normalizeBlendMap();
    ASSERT_TRUE(locked->blendTexel(1, 1, texel));
    EXPECT_EQ(texel[2], 0);
    // Normalizing would have given this empty texel to layer 0, so the 0 shows that the lock stops
    // normalizeBlendMap as well as painting.
    EXPECT_EQ(texel[0], 0);
}

TEST_F(TerrainFixture, CompanionDataFileGivesHeightsScaleAndBlendImage) {
    writeGreyImage("ramp.png", 16, [](float u, float) { return u; });
    writeGreyImage("blend.png", 8, [](float, float) { return 0.0f; });
    writeText("ramp.data", "<DATA TEXTUR=\"ramp.png\" MIN=\"-2\" HEIGHT=\"10\" BLENDSIZE=\"8\" TBLEND_03=\"blend.png\"/>");
    HeightMapObjekt* terrain = make(L"SIZE=\"16\" LOCK_TEXTUR=\"0\"", L"", L"<SCALE X=\"16\" Y=\"1\" Z=\"16\"/>", L"ramp");
    EXPECT_TRUE(terrain->heightsLocked());
    // The blend image locks painting even though the markup says LOCK_TEXTUR 0.
    EXPECT_TRUE(terrain->textureLocked());
    EXPECT_EQ(terrain->blendSize(), 8u);
    // HEIGHT ends up in the y scale and MIN in the y position, so a full white texel stands at -2
    // + 10 = 8.
    EXPECT_FLOAT_EQ(terrain->getScale().y, 10);
    EXPECT_FLOAT_EQ(terrain->getPosition().y, -2);
    // The ramp rises along x from about -2 to about 8.
    EXPECT_NEAR(terrain->heightAtParam(D3DXVECTOR2(0.5f, 0.5f)), 3, 0.4f);
    // From 0.1 to 0.9 the ramp climbs about 8 units; asking for 6 leaves room for sampling the 16
    // texel image.
    EXPECT_LT(terrain->heightAtParam(D3DXVECTOR2(0.1f, 0.5f)), terrain->heightAtParam(D3DXVECTOR2(0.9f, 0.5f)) - 6);

    // Paths leaving the data folders are refused: the terrain stays flat and editable.
    for (const char* path : {"../ramp.png", "/tmp/ramp.png", "sub/../../ramp.png"}) {
        // Both images name the same path, so each lock is tested. The third path enters a folder
        // first and then climbs out, which a look at its beginning alone would miss.
        writeText("far.data", std::string("<DATA TEXTUR=\"") + path + "\" TBLEND_03=\"" + path + "\"/>");
        HeightMapObjekt* refused = make(L"SIZE=\"8\"", L"", L"<SCALE X=\"16\" Y=\"1\" Z=\"16\"/>", L"far");
        EXPECT_FALSE(refused->heightsLocked()) << path;
        EXPECT_FALSE(refused->textureLocked()) << path;
        EXPECT_EQ(refused->heightAtParam(D3DXVECTOR2(0.5f, 0.5f)), 0);
    }
    // A damaged data file is ignored.
    writeText("broken.data", "<DATA TEXTUR=\"ramp.png\"");
    EXPECT_FALSE(make(L"SIZE=\"8\"", L"", L"", L"broken")->heightsLocked());
}

TEST_F(TerrainFixture, SmoothingSpreadsASpikeUnlessLocked) {
    HeightMapObjekt* terrain = make(L"SIZE=\"16\"");
    double height = 16;
    const int centre = 8 + 17 * 8;
    // The parameter lies exactly on a vertex, and the addition goes to that vertex alone, unlike
    // setting a height, which writes four.
    terrain->addHeightAtParam(D3DXVECTOR2(0.5f, 0.5f), height);
    terrain->smooth(2, 1.0, nullptr);
    const auto& v = terrain->vertices();
    // Weights 1 2 4 2 1 over 10 along each axis: the spike keeps 0.16 of itself.
    EXPECT_NEAR(v[centre].position.y, 16 * 0.4f * 0.4f, 1e-4f);
    EXPECT_NEAR(v[centre + 1].position.y, 16 * 0.2f * 0.4f, 1e-4f);
    EXPECT_NEAR(v[centre + 2 + 17 * 2].position.y, 16 * 0.1f * 0.1f, 1e-4f);
    // Three columns away is outside the radius of 2, so the height must be exactly 0.
    EXPECT_EQ(v[centre + 3].position.y, 0);
    float total = 0;
    for (const TerrainVertex& vertex : v) total += vertex.position.y;
    // The weights add up to 1 and the spike is far from the border, so smoothing moves height
    // around without losing any.
    EXPECT_NEAR(total, 16, 1e-3f);
}

TEST_F(TerrainFixture, FlatteningFollowsTheSplineWithTruncatedRadius) {
    // A straight path along z at u = 0.5, at height 5, on a terrain 64 wide; a
    // name of its own, as the engine's spline registry outlives the test.
    auto* spline = new Spline(parseMarkup(L"<SPL NAME=\"flatpath\"><CONTROLPOINT><POSITION X=\"0.5\" Y=\"5\" Z=\"0\"/>"
                                          L"</CONTROLPOINT><CONTROLPOINT><POSITION X=\"0.5\" Y=\"5\" Z=\"1\"/>"
                                          L"</CONTROLPOINT></SPL>"));
    spline->setName(L"flatpath");
    spline->rebuild();
    // The terrain looks the spline up by name while it is being made, so the spline has to be
    // rebuilt and registered first.
    VelkorEngine::instance().getSplineManager().addSpline(spline);
    spline->decRefCount(); // the registry holds it
    HeightMapObjekt* terrain =
        make(L"SIZE=\"64\" RAND_FAKTOR=\"1\"",
             L"<FLATTEN_AT_SPLINE RADIUS=\"10.7\" FALLOFF=\"4.9\" SPLINE=\"flatpath\" SET_ON_TERRAIN=\"0\"/>", L"<SCALE X=\"64\" Y=\"1\" Z=\"64\"/>");
    auto heightAt = [&](float x) { return terrain->heightAtXZ(D3DXVECTOR2(x, 0)); };
    EXPECT_FLOAT_EQ(heightAt(0), 5);
    EXPECT_FLOAT_EQ(heightAt(9), 5);
    EXPECT_NEAR(heightAt(12), 5 * (1 - 2.0f / 4), 1e-3f); // radius 10, falloff 4: halfway down
    // The falloff ends at 10 + 4 = 14. With the untruncated 10.7 + 4.9 = 15.6 there would still be
    // about 0.6 left here.
    EXPECT_FLOAT_EQ(heightAt(-15), 0);
    terrain->commitChanges();
    EXPECT_FLOAT_EQ(terrain->getWorldBox()->maxY, 5);
}

TEST_F(TerrainFixture, WritesItsTypeAndBlocksAndReadsThemBack) {
    HeightMapObjekt* terrain =
        make(L"SIZE=\"32\" C=\"6\" MORPHING=\"1\"", L"<TEX_PARAMETER><SCALE LAYER_ID=\"2\" NEAR=\"3\" FAR=\"0.5\"/></TEX_PARAMETER>");
    XMLNode written(L"OBJEKT");
    terrain->writeToXml(written);
    ASSERT_NE(written.findAttribute(L"TYPE"), nullptr);
    EXPECT_EQ(written.findAttribute(L"TYPE")->getValue(), L"HEIGHTMAP");
    // The factory has only the written markup to go by, so the cast below also proves that TYPE
    // leads back to the right class.
    BaseObjekt* copy = createObjektFromXml(written, nullptr);
    auto* again = dynamic_cast<HeightMapObjekt*>(copy);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->gridSize(), 33);
    EXPECT_TRUE(again->morphing());
    // Scales are given per world size: NEAR 3 times the 16 wide terrain is 48. Layer 0 has no
    // entry and gets the defaults, 1 and 0.1 times 16.
    EXPECT_FLOAT_EQ(again->nearScale(2), 48);
    EXPECT_FLOAT_EQ(again->farScale(2), 8);
    EXPECT_FLOAT_EQ(again->nearScale(0), 16);
    EXPECT_FLOAT_EQ(again->farScale(0), 1.6f);
    EXPECT_EQ(terrain->clone(), nullptr);
    // The copy came straight from the factory, so the test gives back its reference itself.
    copy->decRefCount();
}

TEST_F(TerrainFixture, DrawsTheSelectionAndSurvivesLostAndReset) {
    HeightMapObjekt* terrain = make(L"SIZE=\"16\"");
    terrain->onDeviceState(0);
    auto frame = [&] {
        // Clearing first leaves just this frame's calls in the log, so that two frames can be
        // compared.
        device.log.clear();
        terrain->followCamera(*camera, nullptr);
        terrain->draw(*camera);
        return device.log;
    };
    const std::vector<std::wstring> before = frame();
    EXPECT_GT(terrain->indexCount(), 0u);
    ASSERT_FALSE(device.geometryDraws.empty());
    const platform::GeometryDraw& drawn = device.geometryDraws.back();
    EXPECT_EQ(drawn.vertexCount, 17u * 17u);
    // The indices form a triangle list, three to a triangle.
    EXPECT_EQ(drawn.primitiveCount, terrain->indexCount() / 3);
    EffectProgram& program = *effect->program();
    uint32_t blendTexture = 0;
    ASSERT_EQ(program.value(L"g_TexturBlend03").size(), sizeof blendTexture);
    // Parameter values are kept as raw bytes, so they are copied out once the size has been
    // checked.
    std::memcpy(&blendTexture, program.value(L"g_TexturBlend03").data(), sizeof blendTexture);
    EXPECT_NE(blendTexture, 0u);
    EXPECT_EQ(program.value(L"g_nearfarblend").size(), 8u);
    float scales[4];
    ASSERT_EQ(program.value(L"g_texscale03").size(), sizeof scales);
    std::memcpy(scales, program.value(L"g_texscale03").data(), sizeof scales);
    EXPECT_FLOAT_EQ(scales[3], 16); // (scale.x + scale.z) / 2
    // A failing index lock draws the previous selection again.
    const unsigned drawnIndices = terrain->indexCount();
    device.failBufferLockAt = 1;
    frame();
    // The count must still describe the indices that are in the buffer, not a selection that never
    // got there.
    EXPECT_EQ(terrain->indexCount(), drawnIndices);
    // Finding the text at position 0 makes this a prefix test; the whole terrain goes out in one
    // indexed draw.
    EXPECT_EQ(std::count_if(before.begin(), before.end(),
                            [](const std::wstring& line) { return line.rfind(L"draw indexed", 0) == 0; }),
              1);
    EXPECT_EQ(device.liveBuffers(platform::Pool::Default), 2u);
    DisplayDevice& display = D3DInterface::instance().getDisplay();
    display.onDeviceLost.emit();
    // Direct3D 9 refuses to reset a device while default pool resources are alive, so both buffers
    // must be gone before the reset signal.
    EXPECT_EQ(device.liveBuffers(platform::Pool::Default), 0u);
    frame(); // nothing to draw with
    display.onDeviceReset.emit();
    EXPECT_EQ(device.liveBuffers(platform::Pool::Default), 2u);
    terrain->followCamera(*camera, nullptr);
    const std::vector<std::wstring> after = frame();
    // Only the number of calls is compared, not their text.
    EXPECT_EQ(after.size(), before.size());
}

TEST_F(TerrainFixture, LoadPhasePaintsLayersFromTheTexParameter) {
    // Layer 0 everywhere, layer 1 at half weight: later layers attenuate earlier ones.
    HeightMapObjekt* terrain =
        make(L"SIZE=\"8\"", L"<TEX_PARAMETER><PARAMETER LAYER_ID=\"0\" TYPE=\"STATIC\" VALUE=\"1\"/>"
                            L"<PARAMETER LAYER_ID=\"1\" TYPE=\"STATIC\" VALUE=\"0.5\"/>"
                            L"<PARAMETER LAYER_ID=\"3\" TYPE=\"DIST\" CENTER=\"0 0\" FALLOFF=\"0.1 0.2\" VALUE=\"1 0\"/>"
                            L"</TEX_PARAMETER>");
    terrain->onDeviceState(0);
    float texel[4];
    // Texel (5, 6) lies well beyond the falloff's end at 0.2, so layer 3 adds nothing and just the
    // two static layers remain.
    ASSERT_TRUE(terrain->blendTexel(5, 6, texel));
    const float painted[4] = {0.5f, 0.5f, 0, 0};
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(texel[c], painted[c], 1.0f / 255) << c;
    ASSERT_TRUE(terrain->blendTexel(0, 0, texel)); // the fourth layer near its centre takes over
    EXPECT_NEAR(texel[3], 1, 1.0f / 255);
    EXPECT_NEAR(texel[0] + texel[1] + texel[2], 0, 1.0f / 255);
    // The load phase commits its own painting and leaves no change pending.
    EXPECT_EQ(terrain->changeFlags(), 0u);
}

TEST_F(TerrainFixture, HeightsFromNoiseAndAParameter) {
    const std::wstring sources =
        L"<PERLIN_NOISE ENABLE=\"1\" ANZAHL=\"3\" SCALE=\"4\" SEED=\"9\" FAKTOR=\"2\"/>"
        L"<HEIGHT_PARAMETER ENABLE=\"1\" FAKTOR=\"3\"><PARAMETER TYPE=\"DIST\" CENTER=\"0.5 0.5\" FALLOFF=\"0 0.5\" "
        L"VALUE=\"1 0\"/></HEIGHT_PARAMETER>";
    HeightMapObjekt* first = make(L"SIZE=\"32\" RAND_FAKTOR=\"1\"", sources);
    HeightMapObjekt* second = make(L"SIZE=\"32\" RAND_FAKTOR=\"1\"", sources);
    float lowest = 1e9f, highest = -1e9f;
    for (size_t i = 0; i < first->vertices().size(); ++i) {
        const float height = first->vertices()[i].position.y;
        // Exact equality: the same seed and settings must give the same heights bit for bit.
        EXPECT_EQ(height, second->vertices()[i].position.y);
        lowest = std::min(lowest, height);
        highest = std::max(highest, height);
    }
    // Noise in [0, 2] plus a cone of 3 at the centre.
    EXPECT_GE(lowest, 0);
    EXPECT_LE(highest, 5);
    EXPECT_GT(first->heightAtParam(D3DXVECTOR2(0.5f, 0.5f)), 3);
    // The corner is 0.71 from the centre, past the cone's end at 0.5, so only the noise of at most
    // 2 is left.
    EXPECT_LT(first->heightAtParam(D3DXVECTOR2(0, 0)), 2.001f);
    EXPECT_GT(highest - lowest, 3);
}
