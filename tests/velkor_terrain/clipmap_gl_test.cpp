// The clipmap terrain on the GL device (Mesa's software rasteriser), seen
// straight from above over a magenta background: the levels must close up
// with no gap wherever the viewer stands and however the levels shifted, a
// lost and reset device draws the same frame, and one frame is compared
// with a checked-in image.
#include "ClipmapObjekt.h"
#include "DisplayDevice.h"
#include "EngineManagers.h"
#include "GLSLEffect.h"
#include "GoldenImage.h"
#include "Logger.h"
#include "ObjektFactory.h"
#include "OffscreenGL.h"
#include "XMLFile.h"
#include "clipmap_glsl.h"
#include "clipmap_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velkor;

namespace {

constexpr int kSize = 384;
// Full red and blue with no green. The terrain shader cannot produce it: its red reaches 1 only
// for heights above 1.3, where green is far from zero, so a pixel of this colour has no ground
// over it.
constexpr uint32_t kClearColour = 0xFFFF00FFu;

// The window and device are static and serve the whole suite, while the effect and the terrain are
// made anew for each test.
class ClipmapOnGL : public ::testing::Test {
protected:
    // A failure here shows up in the null checks of SetUp().
    static void SetUpTestSuite() { TestGL::openOffscreenGL("clipmap", kSize, kSize, window, device); }
    // The order matters: the device must be current before the effect is registered, the effect
    // must exist before the XML names it, and onDeviceState() builds the geometry that the last
    // check and the drawing need.
    void SetUp() override {
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_NE(device, nullptr);
        Logger::instance().setQuiet(true);
        TestGL::useDevice(device, kSize, kSize);
        ASSERT_NE(registerGLSLEffect(L"clipfx", {{L"Render", ClipmapTest::kTerrainVertex, ClipmapTest::kTerrainFragment}}), nullptr);
        XMLNode element;
        ASSERT_TRUE(loadXMLNode(element,
                                L"<OBJEKT NAME=\"land\" TYPE=\"CLIPMAP\"><BASE_DATA EFFECT=\"clipfx\">"
                                L"<SCALE X=\"100\" Y=\"20\" Z=\"100\"/></BASE_DATA>"
                                L"<CLIPMAP_DATA SIZE_TEX=\"256\" SIZE_CENTER=\"64\" ANZ_LAYERS=\"4\" RAND_TYP=\"WRAP\">"
                                L"<HEIGHTMAP TYPE=\"PERLIN\" ANZAHL=\"3\" SEED=\"5\" SCALE=\"6 6\"/>"
                                L"</CLIPMAP_DATA></OBJEKT>",
                                1));
        terrain = dynamic_cast<ClipmapObjekt*>(createObjektFromXml(element, nullptr));
        ASSERT_NE(terrain, nullptr);
        terrain->onDeviceState(0);
        ASSERT_NE(terrain->geometry(), nullptr);
        terrain->techniqueForPass(0, 0);
    }
    // Runs even when SetUp() stopped at a failed assertion, hence the null check. The terrain is
    // released while its effect and device are still there.
    void TearDown() override {
        if (terrain) terrain->decRefCount();
        EffectManager::instance().clear();
        platform::setRenderDevice(nullptr);
        Logger::instance().setQuiet(false);
    }

    // The levels follow the camera before the draw, so the frame shows the windows for this eye.
    // The read is checked with EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    std::vector<uint8_t> frameFrom(const D3DXVECTOR3& eye) {
        camera.moveTo(eye);
        device->clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, kClearColour, 1.0f, 0);
        terrain->followCamera(camera, nullptr);
        terrain->draw(camera);
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(device->readPixels(pixels));
        return pixels;
    }
    // Red and blue are tested for the same value, so the count is the same for RGBA and BGRA
    // bytes.
    static size_t magentaPixels(const std::vector<uint8_t>& pixels) {
        size_t count = 0;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4)
            count += pixels[i] == 0xFF && pixels[i + 1] == 0x00 && pixels[i + 2] == 0xFF;
        return count;
    }

    ClipmapObjekt* terrain = nullptr;
    ClipmapTest::TopDownCamera camera{D3DXVECTOR3(50, 60, 50)};
    static inline SDL_Window* window = nullptr;
    static inline platform::RenderDevice* device = nullptr;
};

} // namespace

TEST_F(ClipmapOnGL, NoGapAnywhereAndAfterLevelShifts) {
    // Two eyes stand near the edges of the 100 x 100 ground, and (-20, 130) lies outside it, where
    // the border mode has to supply the heights.
    const D3DXVECTOR3 eyes[] = {{50, 60, 50}, {23.7f, 55, 81.2f}, {2, 70, 97}, {-20, 60, 130}, {99.9f, 45, 0.1f}};
    for (const D3DXVECTOR3& eye : eyes)
        EXPECT_EQ(magentaPixels(frameFrom(eye)), 0u) << eye.x << ", " << eye.z;
    // A walk of small steps shifts every level several times.
    const unsigned before = terrain->geometry()->wholeRefills();
    for (int step = 0; step <= 36; ++step) {
        // A step of 1.5 units is 1.5 / 100 * 256 = 3.84 cells in x. The 36 steps cover about 138
        // cells, while level 3 moves every 16, so it shifts repeatedly and by strips only.
        const D3DXVECTOR3 eye(40.0f + step * 1.5f, 60, 45.0f + step * 0.9f);
        ASSERT_EQ(magentaPixels(frameFrom(eye)), 0u) << "step " << step;
    }
    EXPECT_EQ(terrain->geometry()->wholeRefills(), before);
    EXPECT_GE(terrain->geometry()->level(3).shiftX, 16);
}

TEST_F(ClipmapOnGL, LostAndResetDeviceDrawTheSameFrame) {
    const D3DXVECTOR3 eye(37.5f, 60, 61.25f);
    const std::vector<uint8_t> first = frameFrom(eye);
    DisplayDevice& display = D3DInterface::instance().getDisplay();
    display.onDeviceLost();
    EXPECT_EQ(terrain->geometry(), nullptr);
    display.onDeviceReset();
    ASSERT_NE(terrain->geometry(), nullptr);
    // The frames must agree byte for byte, so the rebuilt levels have to hold the same heights and
    // the same shifts.
    EXPECT_TRUE(frameFrom(eye) == first);
}

TEST_F(ClipmapOnGL, TopDownFrameMatchesTheCheckedInImage) {
    // The stored image depends on the eye, kSize, the terrain XML with its noise seed, and the
    // shader colours; changing one of them calls for a new image.
    const std::vector<uint8_t> pixels = frameFrom(D3DXVECTOR3(50, 60, 50));
    TestGL::expectMatchesGolden(pixels, kSize, kSize, "velkor_terrain", "clipmap_top_down");
}
