// The height-map terrain on the GL device (Mesa's software rasteriser), in
// the device's untinted colour over magenta: no magenta may show through the
// terrain from any viewer position, a frame matches its checked-in image, and
// a lost and reset device gives the same frame again.
#include "terrain_fixture.h"

#include "DisplayDevice.h"
#include "EngineManagers.h"
#include "GoldenImage.h"
#include "OffscreenGL.h"

#include <filesystem>

using namespace TerrainTest;

namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr uint32_t kMagenta = 0xFFFF00FFu;

class TerrainOnGL : public TerrainFixture {
protected:
    static void SetUpTestSuite() { TestGL::openOffscreenGL("terrain", kWidth, kHeight, window, gl); }
    void SetUp() override {
        TerrainFixture::SetUp();
        ASSERT_NE(gl, nullptr) << SDL_GetError();
        TestGL::useDevice(gl, kWidth, kHeight);
        writeGreyImage("rolling.png", 64, [](float u, float v) {
            return 0.5f + 0.3f * std::sin(9 * u) * std::cos(7 * v + 0.5f);
        });
        writeText("rolling.data", "<DATA TEXTUR=\"rolling.png\" HEIGHT=\"12\"/>");
        terrain = make(L"SIZE=\"64\" RAND_FAKTOR=\"1\" MORPHING=\"1\"", L"", L"<SCALE X=\"100\" Y=\"1\" Z=\"100\"/>",
                       L"rolling");
        terrain->onDeviceState(0);
    }
    void frame(const D3DXVECTOR3& eye, const D3DXVECTOR3& at) {
        camera->look(eye, at, static_cast<float>(kWidth) / kHeight);
        gl->clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, kMagenta, 1.0f, 0);
        terrain->followCamera(*camera, nullptr);
        terrain->draw(*camera);
    }
    // Magenta pixels inside the middle of the frame (where the terrain covers all).
    size_t magentaInside(std::vector<uint8_t>& pixels, int margin) {
        EXPECT_TRUE(gl->readPixels(pixels));
        size_t count = 0;
        for (int y = margin; y < kHeight - margin; ++y)
            for (int x = margin; x < kWidth - margin; ++x) {
                const uint8_t* p = &pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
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
    EXPECT_GT(magentaInside(pixels, 0), 1000u);
}

TEST_F(TerrainOnGL, MatchesTheCheckedInFrameAndSurvivesLostAndReset) {
    const D3DXVECTOR3 eye(0, 70, -70), at(0, 0, 0);
    frame(eye, at);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(gl->readPixels(pixels));
    const std::string folder = std::string(CG_BINARY_DIR) + "/velkor_terrain_frames";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(platform::writePNG(folder + "/heightmap.png", kWidth, kHeight, pixels));
    const std::string golden = std::string(CG_SOURCE_DIR) + "/tests/velkor_terrain/golden/heightmap.png";
    const long differing = TestSupport::differingFromGolden(pixels, kWidth, kHeight, golden);
    ASSERT_GE(differing, 0) << "no image " << golden << "; this run's frame is in " << folder;
    EXPECT_LT(differing, long(kWidth * kHeight / 200));

    DisplayDevice& display = D3DInterface::instance().getDisplay();
    display.onDeviceLost.emit();
    display.onDeviceReset.emit();
    frame(eye, at);
    std::vector<uint8_t> again;
    ASSERT_TRUE(gl->readPixels(again));
    EXPECT_EQ(again, pixels);
}
