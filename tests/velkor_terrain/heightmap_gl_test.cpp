// The height-map terrain on the GL device (Mesa's software rasteriser), in
// the device's untinted colour over magenta: no magenta may show through the
// terrain from any viewer position, a frame matches its checked-in image, and
// a lost and reset device gives the same frame again. Through the layered
// technique each blend region shows its layer.
#include "heightmap_glsl.h"
#include "terrain_fixture.h"

#include "DisplayDevice.h"
#include "EngineDisplay.h"
#include "EngineManagers.h"
#include "GLSLEffect.h"
#include "GoldenImage.h"
#include "OffscreenGL.h"
#include "Texture.h"
#include "TextureManager.h"

#include <array>


using namespace TerrainTest;

namespace {

// Draws real terrain frames offscreen and judges them by their pixels. Two fixtures each open a
// window and a device once per suite, kept in statics, and run the common terrain fixture's SetUp
// before they use that device. A test places the camera, clears, lets the terrain follow the
// camera, draws and reads the pixels back, in that order. The second fixture also starts the
// engine's display and replaces the effect, as its terrain finds textures and technique by name.
constexpr int kWidth = 320, kHeight = 240;
constexpr uint32_t kMagenta = 0xFFFF00FFu;

class TerrainOnGL : public TerrainFixture {
protected:
    static void SetUpTestSuite() { TestGL::openOffscreenGL("terrain", kWidth, kHeight, window, gl); }
    void SetUp() override {
        TerrainFixture::SetUp();
        // A fatal failure in SetUp makes googletest skip the test body, so no later line uses a
        // null device.
        ASSERT_NE(gl, nullptr) << SDL_GetError();
        TestGL::useDevice(gl, kWidth, kHeight);
        // The grey stays between 0.2 and 0.8, so no hill is cut off at black or white; over HEIGHT
        // 12 that is about 7.2 units of relief.
        writeGreyImage("rolling.png", 64, [](float u, float v) {
            return 0.5f + 0.3f * std::sin(9 * u) * std::cos(7 * v + 0.5f);
        });
        writeText("rolling.data", "<DATA TEXTUR=\"rolling.png\" HEIGHT=\"12\"/>");
        terrain = make(L"SIZE=\"64\" RAND_FAKTOR=\"1\" MORPHING=\"1\"", L"", L"<SCALE X=\"100\" Y=\"1\" Z=\"100\"/>",
                       L"rolling");
        terrain->onDeviceState(0);
    }
    void frame(const D3DXVECTOR3& eye, const D3DXVECTOR3& at) {
        // The cast keeps the division in floats: 320 / 240 gives 1.33, where integers would give 1
        // and distort the picture.
        camera->look(eye, at, static_cast<float>(kWidth) / kHeight);
        gl->clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, kMagenta, 1.0f, 0);
        terrain->followCamera(*camera, nullptr);
        terrain->draw(*camera);
    }
    // Magenta pixels inside the middle of the frame (where the terrain covers all).
    size_t magentaInside(std::vector<uint8_t>& pixels, int margin) {
        // An EXPECT, since ASSERT macros return without a value and do not compile in a function
        // that returns a count.
        EXPECT_TRUE(gl->readPixels(pixels));
        size_t count = 0;
        for (int y = margin; y < kHeight - margin; ++y)
            for (int x = margin; x < kWidth - margin; ++x) {
                const uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
                // Pure magenta is 255, 0, 255; the slack also counts pixels slightly mixed with
                // terrain. Channels 0 and 2 are tested alike, so RGBA or BGRA order makes no
                // difference.
                if (p[0] > 200 && p[1] < 60 && p[2] > 200) ++count;
            }
        return count;
    }

    HeightMapObjekt* terrain = nullptr;
    static inline SDL_Window* window = nullptr;
    static inline platform::RenderDevice* gl = nullptr;
};

} // namespace

TEST_F(TerrainOnGL, NoGapsFromAnyViewerPosition) {
    // Each view stays inside the terrain, 100 units wide.
    const D3DXVECTOR3 eyes[] = {{0, 60, 0}, {20, 35, -10}, {-20, 40, 15}, {5, 25, 5}, {10, 70, -5}};
    std::vector<uint8_t> pixels;
    for (const D3DXVECTOR3& eye : eyes) {
        frame(eye, D3DXVECTOR3(eye.x, 0, eye.z));
        EXPECT_EQ(magentaInside(pixels, 2), 0u) << eye.x << " " << eye.y << " " << eye.z;
        EXPECT_GT(terrain->indexCount(), 0u);
    }
    // Looking at the edge from above, the magenta beyond the terrain shows.
    frame(D3DXVECTOR3(50, 40, 0), D3DXVECTOR3(50, 0, 0));
    // The eye stands above x = 50, the edge of a terrain 100 wide, so about half of the 76800
    // pixels lie beyond it. This also proves that the count can find magenta, which gives the
    // zeros above their meaning.
    EXPECT_GT(magentaInside(pixels, 0), 1000u);
}

TEST_F(TerrainOnGL, MatchesTheCheckedInFrameAndSurvivesLostAndReset) {
    const D3DXVECTOR3 eye(0, 70, -70), at(0, 0, 0);
    frame(eye, at);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(gl->readPixels(pixels));
    TestGL::expectMatchesGolden(pixels, kWidth, kHeight, "velkor_terrain", "heightmap");

    DisplayDevice& display = D3DInterface::instance().getDisplay();
    // Lost comes before reset: the terrain gives up its device buffers on the first signal and
    // makes them again on the second.
    display.onDeviceLost.emit();
    display.onDeviceReset.emit();
    frame(eye, at);
    std::vector<uint8_t> again;
    ASSERT_TRUE(gl->readPixels(again));
    // Compared byte for byte: the same device, camera and terrain must give the very same picture
    // from the rebuilt buffers.
    EXPECT_EQ(again, pixels);
}

namespace {

// A one-colour texture under a name in the engine's registry.
void addPlainTexture(const std::wstring& name, const std::array<float, 4>& rgba) {
    TextureManager& textures = D3DInterface::instance().getTextureManager();
    if (textures.findTexture2D(name)) return;
    auto* texture = new Texture2D();
    texture->setName(name);
    ASSERT_TRUE(texture->createEmpty(4, 4, 1, 0, D3DFMT_A8R8G8B8, POOL_MANAGED));
    // With all 16 texels alike, neither the texture scales nor the viewing distance can change the
    // colour a layer shows.
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 4; ++x) texture->writeTexel(rgba.data(), x, y);
    textures.addTexture(texture, true);
}

class LayeredTerrainOnGL : public TerrainFixture {
protected:
    static constexpr int kSide = 256;
    static void SetUpTestSuite() { TestGL::openOffscreenGL("layers", kSide, kSide, window, gl); }
    void SetUp() override {
        TerrainFixture::SetUp();
        ASSERT_NE(gl, nullptr) << SDL_GetError();
        TestGL::useDevice(gl, kSide, kSide);
        TestGL::startEngineDisplay();
        ASSERT_TRUE(D3DInterface::instance().isDeviceReady());
        // The recording technique of the fixture gives way to the GLSL one.
        EffectManager::instance().clear();
        ASSERT_NE(registerGLSLEffect(L"terrainfx", {{L"Render", TestGLSL::kSurfaceVertex, kLayeredFragment}}), nullptr);
        addPlainTexture(L"layer_red", {0.9f, 0.1f, 0.1f, 1});
        addPlainTexture(L"layer_green", {0.1f, 0.8f, 0.1f, 1});
        addPlainTexture(L"layer_blue", {0.1f, 0.2f, 0.9f, 1});
        addPlainTexture(L"layer_yellow", {0.9f, 0.85f, 0.1f, 1});
    }
    void TearDown() override {
        D3DInterface::instance().getDisplay().releaseDevice();
        TerrainFixture::TearDown();
    }

    static inline SDL_Window* window = nullptr;
    static inline platform::RenderDevice* gl = nullptr;
};

} // namespace

TEST_F(LayeredTerrainOnGL, EachBlendRegionShowsItsLayer) {
    // 16 x 16 blend texels: a quadrant per layer (R, G, B, then A alone) and
    // in the middle a square that no layer claims.
    constexpr int kBlend = 16;
    std::vector<uint8_t> blend(kBlend * kBlend * 4);
    for (int y = 0; y < kBlend; ++y)
        for (int x = 0; x < kBlend; ++x) {
            uint8_t* bgra = &blend[(static_cast<size_t>(y) * kBlend + x) * 4];
            const bool unclaimed = x >= 6 && x < 10 && y >= 6 && y < 10;
            // The right half adds 1 and the half with the larger y adds 2: texel (12, 3) gets
            // layer 1, texel (12, 12) layer 3.
            const int layer = (x >= kBlend / 2 ? 1 : 0) + (y >= kBlend / 2 ? 2 : 0);
            // The texel stays 0, 0, 0, 0, so the fragment stage finds a weight sum of 0 and falls
            // back to layer 0.
            if (unclaimed) continue;
            // Bytes run blue, green, red, alpha: layer 0 sets byte 2, red, and layer 2 sets byte
            // 0, blue.
            if (layer < 3) bgra[2 - layer] = 255;
            // Alpha is the fourth layer's weight here, not opacity: at 255 everywhere it would mix
            // half yellow into the other quadrants.
            bgra[3] = layer == 3 ? 255 : 0;
        }
    ASSERT_TRUE(platform::writePNG("layers.png", kBlend, kBlend, blend));
    writeText("layers.data", "<DATA BLENDSIZE=\"16\" TBLEND_03=\"layers.png\"/>");
    // Textures sit beside the terrain's data, which the fixture's maker does not write.
    const XMLNode element = parseMarkup(
        L"<OBJEKT NAME=\"layers\" TYPE=\"HEIGHTMAP\"><BASE_DATA EFFECT=\"terrainfx\">"
        L"<SCALE X=\"100\" Y=\"1\" Z=\"100\"/></BASE_DATA><HEIGHTMAP_DATA SIZE=\"32\"/>"
        L"<TEXTURES TEX_TERRAIN0=\"layer_red\" TEX_TERRAIN1=\"layer_green\" TEX_TERRAIN2=\"layer_blue\" "
        L"TEX_TERRAIN3=\"layer_yellow\"/></OBJEKT>");
    auto* textured = dynamic_cast<HeightMapObjekt*>(createObjektFromXml(element, nullptr));
    ASSERT_NE(textured, nullptr);
    EXPECT_TRUE(textured->textureLocked());
    for (int layer = 0; layer < 4; ++layer) EXPECT_NE(textured->layerTexture(layer), nullptr) << layer;
    textured->onDeviceState(0);

    camera->look(D3DXVECTOR3(0, 110, 0), D3DXVECTOR3(0, 0, 0), 1.0f);
    gl->clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0xFFFF00FFu, 1.0f, 0);
    textured->followCamera(*camera, nullptr);
    textured->techniqueForPass(0, 0);
    textured->draw(*camera);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(gl->readPixels(pixels));
    platform::writePNG("/tmp/3d-shots/layers.png", kSide, kSide, pixels);

    struct Region {
        const char* name;
        float u, v;
        std::array<int, 3> bgr;
    };
    // The layer colours times 255 in blue, green, red order, so 0.85 becomes 217. They hold only
    // while the colour map reads white, as the fragment stage multiplies by it. The points keep
    // clear of the region borders, where filtering would mix layers: 0.2 falls in texel 3 of 16.
    const Region regions[] = {{"layer 0", 0.2f, 0.2f, {25, 25, 230}},  {"layer 1", 0.8f, 0.2f, {25, 204, 25}},
                              {"layer 2", 0.2f, 0.8f, {230, 51, 25}},  {"layer 3", 0.8f, 0.8f, {25, 217, 230}},
                              {"unclaimed", 0.5f, 0.5f, {25, 25, 230}}};
    for (const Region& region : regions) {
        D3DXVECTOR3 point;
        textured->positionAtParam(D3DXVECTOR2(region.u, region.v), point);
        // Projects the point through the camera the frame was drawn with, so the camera must not
        // move in between.
        const std::array<int, 3> seen = TestGL::pixelAt(pixels, kSide, kSide, *camera, point);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(seen[channel], region.bgr[channel], 12) << region.name << " channel " << channel;
    }
    TestGL::expectMatchesGolden(pixels, kSide, kSide, "velkor_terrain", "heightmap_layers");
    textured->decRefCount();
}
