// The clipmap terrain object: its blocks, written and read back, copies,
// height queries, the distance modifier, drawing and the device's life.
#include "Camera.h"
#include "ClipmapObjekt.h"
#include "DisplayDevice.h"
#include "Effect.h"
#include "EngineManagers.h"
#include "Files.h"
#include "Logger.h"
#include "TestFiles.h"
#include "ObjektFactory.h"
#include "Parameter.h"
#include "RecordingDevice.h"
#include "Texture.h"
#include "XMLFile.h"
#include "XMLNode.h"
#include "clipmap_support.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace Velkor;

using ClipmapTest::TopDownCamera;

// Small sizes keep creation quick; a slope along u from the parameter trees.
const wchar_t* const kSmallTerrain =
    L"<CLIPMAP_DATA SIZE_TEX=\"64\" SIZE_CENTER=\"16\" ANZ_LAYERS=\"3\" RAND_TYP=\"CLAMP\">"
    L"<HEIGHTMAP TYPE=\"DIST\" CENTER=\"0 0.5\" FALLOFF=\"0 1\" VALUE=\"0 1\"/></CLIPMAP_DATA>";

// Terrains are created from XML and drawn through an effect that records what is set on it. The
// fixture owns one reference to each terrain in made and gives it back in TearDown().
class ClipmapObjektTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setRenderDevice(&device);
        Logger::instance().setCapture(&logged);
        // The names listed are the techniques and parameters the program offers to the terrain.
        // The raw pointer is kept because the effect takes over the program.
        auto recording = std::make_unique<RecordingEffectProgram>(
            std::vector<std::wstring>{L"Render", L"RenderSSOA"},
            std::vector<std::wstring>{L"g_World", L"g_WorldView", L"g_WorldViewInv", L"g_ViewInv",
                                      L"g_WorldTransposeInv", L"g_WorldViewProjection", L"g_Shadow", L"g_texscale03",
                                      L"g_texscale03_far", L"g_MaskColor", L"g_fardist", L"g_nearfarblend",
                                      L"g_Textur0", L"g_Textur1", L"g_Textur2", L"g_Textur3", L"g_TexturLM",
                                      L"g_TexturBlend03", L"g_Bump", L"g_BumpTextur0", L"g_BumpTextur1",
                                      L"g_BumpTextur2", L"g_BumpTextur3", L"g_textyp", L"g_texSize", L"Viewer",
                                      L"g_heightmap"});
        program = recording.get();
        effect = new Effect(L"terrainfx", std::move(recording));
        EffectManager::instance().addEffect(effect);
        // Gives up the creating reference, so the manager's one keeps the effect alive. The effect
        // and program pointers stay valid until the manager is cleared.
        effect->decRefCount();
    }
    // Terrains go first, while the effect and the device they use still exist.
    void TearDown() override {
        for (ClipmapObjekt* object : made) object->decRefCount();
        EffectManager::instance().clear();
        Logger::instance().setCapture(nullptr);
        platform::setRenderDevice(nullptr);
    }
    // base goes inside BASE_DATA and inner beside it, so a test states only the blocks it is
    // about. A wrong type returns null, which callers check before use.
    ClipmapObjekt* make(const std::wstring& inner, const std::wstring& base = L"") {
        XMLNode root;
        EXPECT_TRUE(loadXMLNode(root,
                                L"<OBJEKT NAME=\"clip\" TYPE=\"CLIPMAP\"><BASE_DATA EFFECT=\"terrainfx\">" + base +
                                    L"</BASE_DATA>" + inner + L"</OBJEKT>",
                                1));
        BaseObjekt* object = createObjektFromXml(root, nullptr);
        auto* clipmap = dynamic_cast<ClipmapObjekt*>(object);
        EXPECT_NE(clipmap, nullptr);
        if (clipmap) made.push_back(clipmap);
        return clipmap;
    }
    // Takes over the caller's reference to a terrain made elsewhere, by loading or cloning;
    // TearDown() releases it.
    ClipmapObjekt* adopt(BaseObjekt* object) {
        auto* clipmap = dynamic_cast<ClipmapObjekt*>(object);
        EXPECT_NE(clipmap, nullptr);
        if (clipmap) made.push_back(clipmap);
        return clipmap;
    }

    platform::RecordingDevice device;
    std::wstring logged;
    RecordingEffectProgram* program = nullptr;
    Effect* effect = nullptr;
    std::vector<ClipmapObjekt*> made;
};

TEST_F(ClipmapObjektTest, SizesBorderAndPhysicsStepAreReadAsStated) {
    struct Row {
        const wchar_t* clipmapData;
        const wchar_t* heightmapData;
        int textureSize, gridSize, border, physicsStep;
    };
    // Texture sizes come down to a power of two: 1000 gives 512, 3000 gives 2048. The grid size is
    // a power of two less one: 100 gives 127, and 1000 beside a 1024 texture gives 511. Border
    // names are case-sensitive, so "clamp" leaves mode 0. SIZE 513 with PHYSXSIZE 5 gives 127 =
    // 512 / 4 - 1; an absent, zero or oversized PHYSXSIZE gives 1.
    const Row rows[] = {
        {L"", L"", 1024, 127, 0, 1},
        {L"SIZE_TEX=\"1000\"", L"", 512, 127, 0, 1},
        {L"SIZE_TEX=\"3000\"", L"", 2048, 127, 0, 1},
        {L"SIZE_TEX=\"4096\"", L"", 4096, 127, 0, 1},
        {L"SIZE_CENTER=\"100\"", L"", 1024, 127, 0, 1},
        {L"SIZE_CENTER=\"1000\"", L"", 1024, 511, 0, 1},
        {L"RAND_TYP=\"clamp\"", L"", 1024, 127, 0, 1},
        {L"RAND_TYP=\"WRAP\"", L"", 1024, 127, 2, 1},
        {L"RAND_TYP=\"LINEAR_NULL\"", L"", 1024, 127, 3, 1},
        {L"", L"SIZE=\"513\"", 1024, 127, 0, 1},
        {L"", L"SIZE=\"513\" PHYSXSIZE=\"0\"", 1024, 127, 0, 1},
        {L"", L"SIZE=\"513\" PHYSXSIZE=\"5\"", 1024, 127, 0, 127},
        {L"", L"SIZE=\"64\" PHYSXSIZE=\"1000\"", 1024, 127, 0, 1},
    };
    for (const Row& row : rows) {
        ClipmapObjekt* clipmap = make(std::wstring(L"<CLIPMAP_DATA ") + row.clipmapData + L"/><HEIGHTMAP_DATA " +
                                      row.heightmapData + L"/>");
        ASSERT_NE(clipmap, nullptr);
        EXPECT_EQ(clipmap->textureSize(), row.textureSize) << row.clipmapData;
        EXPECT_EQ(clipmap->gridSize(), row.gridSize) << row.clipmapData;
        EXPECT_EQ(clipmap->borderMode(), row.border) << row.clipmapData;
        EXPECT_EQ(clipmap->physicsStep(), static_cast<unsigned>(row.physicsStep)) << row.heightmapData;
    }
}

TEST_F(ClipmapObjektTest, TilingScalesFollowTheMeanSize) {
    ClipmapObjekt* clipmap = make(
        L"<HEIGHTMAP_DATA SHADOW_RECEIVE=\"0.25\" BUMP=\"0.5\"><TEX_PARAMETER>"
        L"<NEAR_FAR_BLENDING START_BLEND=\"7\" END_BLEND=\"30\"/>"
        L"<SCALE LAYER_ID=\"1\" NEAR=\"2\" FAR=\"0.5\"/><SCALE LAYER_ID=\"2\"/><SCALE LAYER_ID=\"5\" NEAR=\"9\"/>"
        L"</TEX_PARAMETER></HEIGHTMAP_DATA>",
        L"<SCALE X=\"100\" Y=\"20\" Z=\"300\"/>");
    ASSERT_NE(clipmap, nullptr);
    // The mean of the X and Z scales, (100 + 300) / 2; the height scale has no part in it.
    const float meanSize = 200.0f;
    const std::array<float, 4> nearScales{meanSize, 2 * meanSize, meanSize, meanSize};
    // A layer without a SCALE element has near 1 and far 0.1, so layer 0 gets 200 and 20. An
    // element that omits FAR means 1 instead, which gives layer 2 a far scale of 200. LAYER_ID 5
    // lies beyond the four layers and changes nothing.
    const std::array<float, 4> farScales{0.1f * meanSize, 0.5f * meanSize, meanSize, 0.1f * meanSize};
    EXPECT_EQ(clipmap->nearScales(), nearScales);
    EXPECT_EQ(clipmap->farScales(), farScales);
    // The attribute states how much shadow is received; the factor is what remains, 1 - 0.25.
    EXPECT_FLOAT_EQ(clipmap->shadowFactor(), 0.75f);
    EXPECT_FLOAT_EQ(clipmap->bumpAmount(), 0.5f);
    EXPECT_FLOAT_EQ(clipmap->nearFarBlend().x, 7.0f);
    EXPECT_FLOAT_EQ(clipmap->nearFarBlend().y, 30.0f);
    ASSERT_NE(clipmap->blendTexture(), nullptr);
    EXPECT_EQ(clipmap->blendTexture()->getWidth(), 256u);
}

TEST_F(ClipmapObjektTest, SavedAndClonedTerrainsKeepTheirSettingsAndTrees) {
    ClipmapObjekt* original =
        make(std::wstring(kSmallTerrain) +
                 L"<HEIGHTMAP_DATA BUMP=\"0.5\" SIZE=\"257\" PHYSXSIZE=\"3\"><TEX_PARAMETER><SCALE LAYER_ID=\"3\" "
                 L"NEAR=\"4\"/></TEX_PARAMETER></HEIGHTMAP_DATA>",
             L"<POSITION X=\"10\" Y=\"-5\" Z=\"20\"/><SCALE X=\"100\" Y=\"40\" Z=\"100\"/>");
    ASSERT_NE(original, nullptr);
    XMLNode saved(L"OBJEKT");
    // The reloaded terrain knows only what writeToXml() stored, so a setting left out there would
    // fall back to its default and fail below.
    original->writeToXml(saved);
    ASSERT_NE(saved.findAttribute(L"TYPE"), nullptr);
    EXPECT_EQ(saved.findAttribute(L"TYPE")->getValue(), L"CLIPMAP");
    ClipmapObjekt* reloaded = adopt(createObjektFromXml(saved, nullptr));
    ClipmapObjekt* copy = adopt(original->clone());
    ASSERT_TRUE(reloaded && copy);
    for (ClipmapObjekt* other : {reloaded, copy}) {
        EXPECT_EQ(other->textureSize(), 64);
        EXPECT_EQ(other->gridSize(), 15);
        EXPECT_EQ(other->levelCount(), 3);
        EXPECT_EQ(other->borderMode(), 1);
        // SIZE 257 with PHYSXSIZE 3 gives 256 / 2 - 1 = 127.
        EXPECT_EQ(other->physicsStep(), 127u);
        EXPECT_EQ(other->nearScales(), original->nearScales());
        EXPECT_EQ(other->farScales(), original->farScales());
        EXPECT_FLOAT_EQ(other->bumpAmount(), 0.5f);
        ASSERT_NE(other->heightParameter(), nullptr);
        // Equal heights from different trees: a shared pointer would let one terrain's edits or
        // release reach the other.
        EXPECT_NE(other->heightParameter(), original->heightParameter());
        for (float u : {0.1f, 0.5f, 0.9f})
            EXPECT_FLOAT_EQ(other->heightAtParam(D3DXVECTOR2(u, 0.5f)), original->heightAtParam(D3DXVECTOR2(u, 0.5f)));
    }
    // The copy's tree is its own: the original's going away leaves it whole.
    const float before = copy->heightAtParam(D3DXVECTOR2(0.3f, 0.5f));
    // Taken off the list before its reference is given back, or TearDown() would release it a
    // second time.
    made.erase(std::find(made.begin(), made.end(), original));
    original->decRefCount();
    EXPECT_FLOAT_EQ(copy->heightAtParam(D3DXVECTOR2(0.3f, 0.5f)), before);
}

TEST_F(ClipmapObjektTest, HeightQueriesWrapAndFollowThePlacement) {
    ClipmapObjekt* clipmap =
        make(kSmallTerrain, L"<POSITION X=\"10\" Y=\"-5\" Z=\"20\"/><SCALE X=\"100\" Y=\"40\" Z=\"200\"/>");
    ASSERT_NE(clipmap, nullptr);
    // A height is position y plus scale y times the parameter, and the slope's value at v = 0.5 is
    // u itself: -5 + 40 * 0.25 = 5.
    EXPECT_NEAR(clipmap->heightAtParam(D3DXVECTOR2(0.25f, 0.5f)), -5.0f + 40.0f * 0.25f, 1e-4f);
    EXPECT_FLOAT_EQ(clipmap->heightAtParam(D3DXVECTOR2(1.25f, 0.5f)), clipmap->heightAtParam(D3DXVECTOR2(0.25f, 0.5f)));
    // World x 35 is (35 - 10) / 100 = 0.25 and z 120 is (120 - 20) / 200 = 0.5, the same point as
    // above.
    EXPECT_NEAR(clipmap->heightAtXZ(D3DXVECTOR2(35.0f, 120.0f)), -5.0f + 40.0f * 0.25f, 1e-4f);
    D3DXVECTOR3 point;
    // Unlike the height query, positionAtParam() does not wrap: outside the square it yields the
    // object's own position.
    clipmap->positionAtParam(D3DXVECTOR2(1.25f, 0.5f), point);
    EXPECT_EQ(point.x, 10.0f);
    EXPECT_EQ(point.y, -5.0f);
    clipmap->positionAtParam(D3DXVECTOR2(0.5f, 0.5f), point);
    EXPECT_NEAR(point.x, 60.0f, 1e-3f);
    EXPECT_NEAR(point.y, 15.0f, 1e-3f);
    EXPECT_NEAR(point.z, 120.0f, 1e-3f);
    const D3DXVECTOR2 param = clipmap->worldToParam(D3DXVECTOR3(60, 0, 120));
    EXPECT_NEAR(param.x, 0.5f, 1e-6f);
    EXPECT_NEAR(param.y, 0.5f, 1e-6f);
    // A slope rising along x leans its normal back along -x.
    const D3DXVECTOR3 normal = clipmap->normalAtParam(D3DXVECTOR2(0.5f, 0.5f), false);
    EXPECT_NEAR(D3DXVec3Length(&normal), 1.0f, 1e-5f);
    EXPECT_GT(normal.y, 0.8f);
    EXPECT_LT(normal.x, -0.2f);
    EXPECT_NEAR(normal.z, 0.0f, 1e-4f);
    // A ray straight down meets the ground near its height.
    float distance = -1.0f;
    // The ground at x = 60 is at 15, so a ray from 50 travels 35. The length 0 does not mean an
    // empty ray: the hit is still found.
    ASSERT_TRUE(clipmap->intersectRay(D3DXVECTOR3(60, 50, 120), D3DXVECTOR3(0, -1, 0), 0, &distance));
    EXPECT_NEAR(distance, 35.0f, 0.05f);
    distance = -1.0f;
    // A direction of length 2 still gives 35 and not 17.5, so the distance is in world units
    // rather than multiples of the direction.
    ASSERT_TRUE(clipmap->intersectRay(D3DXVECTOR3(60, 50, 120), D3DXVECTOR3(0, -2, 0), 1000, &distance));
    EXPECT_NEAR(distance, 35.0f, 0.05f);
    distance = -1.0f; // a march of 10 stops short of the ground
    EXPECT_FALSE(clipmap->intersectRay(D3DXVECTOR3(60, 50, 120), D3DXVECTOR3(0, -1, 0), 10, &distance));
    // A miss leaves the caller's distance as it was.
    EXPECT_EQ(distance, -1.0f);
    const Box3* box = clipmap->getWorldBox();
    // The box reaches half a scale below the position and one and a half above it: 10 - 50 in x,
    // 20 + 1.5 * 200 = 320 in z.
    EXPECT_EQ(box->getMin().x, 10.0f - 50.0f);
    EXPECT_EQ(box->getMax().z, 20.0f + 300.0f);
}

TEST_F(ClipmapObjektTest, DistanceModifierShowsAtTheCommit) {
    ClipmapObjekt* clipmap = make(kSmallTerrain, L"<SCALE X=\"100\" Y=\"10\" Z=\"100\"/>");
    ASSERT_NE(clipmap, nullptr);
    clipmap->onDeviceState(0);
    ASSERT_NE(clipmap->geometry(), nullptr);
    // The outside point is 0.4 * 100 = 40 units from the centre, past the modifier's radius of 25.
    const D3DXVECTOR2 centre(0.5f, 0.5f), outside(0.5f, 0.9f);
    const float before = clipmap->heightAtParam(centre), beforeOutside = clipmap->heightAtParam(outside);
    // Level 0's texel 39 lies at grid -7 + 39 = 32, u = 0.5.
    EXPECT_FLOAT_EQ(clipmap->geometry()->texel(0, 39, 39)[0], 0.5f);
    // The modifier only waits here: heightsChanged() reports it, but both the height query and the
    // level texture keep their old values until commitChanges().
    clipmap->addDistanceModifier(centre, D3DXVECTOR2(0.0f, 2.0f), 25.0);
    EXPECT_TRUE(clipmap->heightsChanged());
    EXPECT_FLOAT_EQ(clipmap->heightAtParam(centre), before);
    EXPECT_FLOAT_EQ(clipmap->geometry()->texel(0, 39, 39)[0], 0.5f);
    clipmap->commitChanges();
    EXPECT_FALSE(clipmap->heightsChanged());
    // At the centre the modifier adds its full 2 to the parameter, and the height scale of 10
    // turns that into 20 units.
    EXPECT_NEAR(clipmap->heightAtParam(centre), before + 10.0f * 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(clipmap->heightAtParam(outside), beforeOutside); // beyond the radius
    // The texture holds unscaled parameter values, so it rises from 0.5 to 2.5 and not by 20.
    EXPECT_FLOAT_EQ(clipmap->geometry()->texel(0, 39, 39)[0], 2.5f);
}

TEST_F(ClipmapObjektTest, DrawingSetsTheTerrainParametersAndDrawsEveryLevel) {
    ClipmapObjekt* clipmap = make(std::wstring(kSmallTerrain) + L"<HEIGHTMAP_DATA SHADOW_RECEIVE=\"0.5\" BUMP=\"0\"/>");
    ASSERT_NE(clipmap, nullptr);
    clipmap->onDeviceState(0);
    ASSERT_NE(clipmap->geometry(), nullptr);
    clipmap->techniqueForPass(0, 0);
    TopDownCamera camera(D3DXVECTOR3(0.4f, 3, 0.6f));
    // followCamera() comes before the draw because it moves the levels to the viewer. The records
    // are cleared after it, so every value and draw checked next comes from draw().
    clipmap->followCamera(camera, nullptr);
    device.geometryDraws.clear();
    program->log.clear();
    clipmap->draw(camera);
    // Four draws for each of the three levels and two more for the finest make 14.
    EXPECT_EQ(device.geometryDraws.size(), 4u * 3 + 2);
    EXPECT_EQ(std::count(device.log.begin(), device.log.end(), L"draw indexed refused"), 0);
    EXPECT_FLOAT_EQ(program->floatValue(L"g_Shadow"), 0.5f);
    // Sizes are in bytes: two floats for the blend distances, four for the layer scales.
    EXPECT_EQ(program->value(L"g_nearfarblend").size(), 8u);
    EXPECT_EQ(program->value(L"g_texscale03").size(), 16u);
    EXPECT_EQ(program->value(L"g_TexturBlend03").size(), 4u);
    EXPECT_TRUE(program->value(L"g_BumpTextur0").empty()); // bump amount 0
    // The viewer sits at grid (0.4 * 64, 0.6 * 64) = cell (25, 38).
    EXPECT_EQ(clipmap->geometry()->accumulatedX(), 25);
    EXPECT_EQ(clipmap->geometry()->accumulatedZ(), 38);
    // The same view again moves nothing.
    clipmap->followCamera(camera, nullptr);
    EXPECT_EQ(clipmap->geometry()->accumulatedX(), 25);
}

TEST_F(ClipmapObjektTest, LostAndResetDeviceGiveTheSameFrame) {
    ClipmapObjekt* clipmap = make(kSmallTerrain);
    ASSERT_NE(clipmap, nullptr);
    clipmap->onDeviceState(0);
    clipmap->techniqueForPass(0, 0);
    TopDownCamera camera(D3DXVECTOR3(0.3f, 3, 0.7f));
    // A frame is reduced to its number of draws and a copy of its instance records. The bytes are
    // copied because the geometry that owns them is gone after the device is lost.
    auto frame = [&] {
        device.geometryDraws.clear();
        clipmap->followCamera(camera, nullptr);
        clipmap->draw(camera);
        std::vector<uint8_t> bytes(clipmap->geometry()->instanceBufferBytes());
        std::memcpy(bytes.data(), clipmap->geometry()->instances().data(), bytes.size());
        return std::make_pair(device.geometryDraws.size(), bytes);
    };
    const auto first = frame();
    DisplayDevice& display = D3DInterface::instance().getDisplay();
    display.onDeviceLost();
    EXPECT_EQ(clipmap->geometry(), nullptr);
    // Direct3D 9 refuses to reset a device while default-pool resources are alive, so the terrain
    // must let go of every buffer when it is lost.
    EXPECT_EQ(device.liveBuffers(platform::Pool::Default), 0u);
    clipmap->draw(camera); // nothing to draw with, nothing breaks
    display.onDeviceReset();
    ASSERT_NE(clipmap->geometry(), nullptr);
    // The technique is not chosen again after the reset; the terrain has to keep it along with its
    // heights and sizes.
    EXPECT_EQ(frame(), first);
}

TEST_F(ClipmapObjektTest, RefusedSizesLeaveNoGeometryAndALogLine) {
    // In turn: no level at all, a grid of 3 that is not above 6, a grid of 2047 whose block has
    // 512 x 512 vertices, and five levels of 2^24 texels each. The terrain is still created in all
    // four cases; only its geometry is missing.
    for (const wchar_t* data : {L"<CLIPMAP_DATA ANZ_LAYERS=\"0\"/>", L"<CLIPMAP_DATA SIZE_CENTER=\"4\"/>",
                                L"<CLIPMAP_DATA SIZE_CENTER=\"2048\" SIZE_TEX=\"4096\"/>",
                                L"<CLIPMAP_DATA SIZE_TEX=\"4096\" ANZ_LAYERS=\"5\"/>"}) {
        logged.clear();
        ClipmapObjekt* clipmap = make(data);
        ASSERT_NE(clipmap, nullptr);
        clipmap->onDeviceState(0);
        EXPECT_EQ(clipmap->geometry(), nullptr) << data;
        EXPECT_NE(logged.find(L"size check failed"), std::wstring::npos) << data;
        EXPECT_EQ(device.liveBuffers(platform::Pool::Default), 0u);
    }
    // Too many levels are cut to the maximum when the data is read, unlike the sizes above, which
    // are refused when the geometry is built.
    ClipmapObjekt* many = make(L"<CLIPMAP_DATA ANZ_LAYERS=\"1000\"/>");
    EXPECT_EQ(many->levelCount(), ClipmapObjekt::kMaxLevelCount);
}

TEST_F(ClipmapObjektTest, CompanionFileSetsImageHeightsGroundAndBlendSize) {
    const std::string dir = TovTest::makeTempDir("velkor_clipmap");
    // Starts without search folders from earlier tests, so the files are looked up in the
    // temporary folder alone.
    GOBRegistry::instance().reset();
    GOBRegistry::instance().addSearchFolder(std::filesystem::path(dir).wstring());
    // A 2 x 2 height image: red and green channels carry the heights.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_ARGB8888);
    const uint32_t texels[4] = {0xFF000000u, 0xFFFFFF00u, 0xFF000000u, 0xFFFFFF00u};
    // Copied row by row, two texels of 4 bytes each, because a surface row may be padded beyond
    // its 8 bytes of pixels.
    for (int y = 0; y < 2; ++y) std::memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch, texels + 2 * y, 8);
    IMG_SavePNG(surface, (dir + "/hoehe.png").c_str());
    SDL_FreeSurface(surface);
    // The file is found by the object's name, insel. MIN becomes the position's y, HEIGHT the
    // scale's y, and BLENDSIZE is cut to the permitted maximum.
    std::ofstream(dir + "/insel.data") << "<DATA TEXTUR=\"hoehe.png\" MIN=\"-20\" HEIGHT=\"30\" BLENDSIZE=\"100000\"/>";
    // One path climbs out of the folder and the other is absolute; neither image may be loaded.
    std::ofstream(dir + "/weg.data") << "<DATA TEXTUR=\"../hoehe.png\" TBLEND_03=\"/etc/passwd\"/>";

    XMLNode root;
    // No effect, sizes or heights are given here, so the values checked next come from the
    // companion file.
    ASSERT_TRUE(loadXMLNode(root, L"<OBJEKT NAME=\"insel\" TYPE=\"CLIPMAP\"/>", 1));
    ClipmapObjekt* island = adopt(createObjektFromXml(root, nullptr));
    ASSERT_NE(island, nullptr);
    EXPECT_FLOAT_EQ(island->getPosition().y, -20.0f);
    EXPECT_FLOAT_EQ(island->getScale().y, 30.0f);
    EXPECT_EQ(island->blendSize(), ClipmapObjekt::kMaxBlendSize);
    // Mask 14 averages R, G and B: the right column reads 2/3, the left 0.
    EXPECT_NEAR(island->heightAtParam(D3DXVECTOR2(0.75f, 0.25f)), -20.0f + 30.0f * 2.0f / 3.0f, 1e-3f);
    EXPECT_NEAR(island->heightAtParam(D3DXVECTOR2(0.25f, 0.75f)), -20.0f, 1e-3f);

    logged.clear();
    XMLNode other;
    ASSERT_TRUE(loadXMLNode(other, L"<OBJEKT NAME=\"weg\" TYPE=\"CLIPMAP\"/>", 1));
    ClipmapObjekt* refused = adopt(createObjektFromXml(other, nullptr));
    ASSERT_NE(refused, nullptr);
    // The terrain itself survives the refused paths: it has no heights, and its blend texture
    // keeps the default width of 256.
    EXPECT_EQ(refused->heightParameter(), nullptr);
    EXPECT_NE(logged.find(L"refused"), std::wstring::npos);
    EXPECT_EQ(refused->blendTexture()->getWidth(), 256u);
    // The registry forgets the folder before it is deleted, so no later lookup searches a path
    // that is gone.
    GOBRegistry::instance().reset();
    std::filesystem::remove_all(dir);
}

} // namespace
