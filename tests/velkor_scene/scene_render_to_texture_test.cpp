/*
 * Checks RenderToTexture twice: against a RecordingDevice that only keeps the books, and against a
 * real GL device whose pixels are read back. The recording tests walk one target through creation,
 * scenes, device loss and reset, watching the device's lists of live surfaces and its bound
 * target. Loss and reset are played by emitting the display's own signals, so the target has to
 * react without being called. The GL test then shows where drawn pixels land in relation to the
 * viewport.
 */
#include "DisplayDevice.h"
#include "EngineManagers.h"
#include "RecordingDevice.h"
#include "RenderToTexture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace Velkor;

namespace {

DisplayDevice& display() { return D3DInterface::instance().getDisplay(); }

struct CreatedCount : sigslot::has_slots {
    int count = 0;
    void created(RenderToTexture&) { ++count; }
};

class RenderToTextureRecording : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so the device's lists start empty. Targets are
    // locals of the test body and are gone before TearDown takes the device away.
    void SetUp() override { platform::setRenderDevice(&device); }
    void TearDown() override { platform::setRenderDevice(nullptr); }
    platform::RecordingDevice device;
};

} // namespace

TEST_F(RenderToTextureRecording, FollowsTheDeviceThroughLossAndReset) {
    // The rectangle is left, top, right, bottom: 144 - 16 = 128 wide and 72 - 8 = 64 high. Both
    // formats are left open, so recreate() has to choose them.
    RenderToTexture target({16, 8, 144, 72}, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN, true);
    CreatedCount spy;
    target.created.connect(&spy, &CreatedCount::created);
    EXPECT_FALSE(target.beginScene()) << "nothing before recreate";
    EXPECT_TRUE(device.renderTargets.empty());

    ASSERT_TRUE(target.recreate());
    EXPECT_EQ(spy.count, 1);
    EXPECT_EQ(target.getName(), L"RT_RENDER");
    EXPECT_NE(target.colourFormat(), D3DFMT_UNKNOWN) << "the back buffer's";
    EXPECT_EQ(target.depthFormat(), D3DFMT_D24S8);
    const auto& made = device.renderTargets.at(target.getSurface());
    EXPECT_EQ(made.width, 128);
    EXPECT_EQ(made.height, 64);
    EXPECT_EQ(device.depthStencils.size(), 1u);
    EXPECT_EQ(target.viewport().x, 16);
    EXPECT_EQ(target.viewport().y, 8);

    ASSERT_TRUE(target.beginScene());
    EXPECT_EQ(device.boundTarget, target.getSurface());
    EXPECT_TRUE(target.endScene());
    EXPECT_EQ(device.boundTarget, 0u);
    EXPECT_FALSE(target.endScene()) << "no scene open";

    // The target is not told directly; it must be listening to the display. Direct3D 9 refuses a
    // reset while default-pool resources live, hence the count of 0 below.
    display().onDeviceLost.emit();
    EXPECT_FALSE(target.isReady());
    EXPECT_FALSE(target.beginScene());
    EXPECT_FALSE(target.endScene());
    EXPECT_EQ(device.liveDefaultResources(), 0u) << "nothing left to block the reset";
    display().onDeviceReset.emit();
    EXPECT_TRUE(target.beginScene()) << "back without the owner's help";
    EXPECT_TRUE(target.endScene());
    // One signal from recreate() and one from the reset; the refused scenes in between added none.
    EXPECT_EQ(spy.count, 2);

    // A lost device in the middle of a scene leaves nothing bound.
    ASSERT_TRUE(target.beginScene());
    display().onDeviceLost.emit();
    EXPECT_EQ(device.boundTarget, 0u);
    EXPECT_EQ(device.liveDefaultResources(), 0u);
}

TEST_F(RenderToTextureRecording, FormatsAndFailedCreation) {
    // The depth format is given but the last argument is false, and that wins: no depth buffer is
    // made and the format reads back as unknown.
    RenderToTexture plain({0, 0, 64, 32}, D3DFMT_A8R8G8B8, D3DFMT_D24X8, false);
    ASSERT_TRUE(plain.recreate());
    EXPECT_EQ(plain.colourFormat(), D3DFMT_A8R8G8B8);
    EXPECT_EQ(plain.depthFormat(), D3DFMT_UNKNOWN);
    EXPECT_TRUE(device.depthStencils.empty());

    RenderToTexture deep({0, 0, 64, 32}, D3DFMT_A8R8G8B8, D3DFMT_D24X8, true);
    device.failCallAt = 2; // the depth-stencil buffer
    EXPECT_FALSE(deep.recreate());
    EXPECT_FALSE(deep.beginScene());
    // The one surface left belongs to plain, which is still alive.
    EXPECT_EQ(device.renderTargets.size(), 1u) << "the half-made target went back";
    device.failCallAt = 0;
    EXPECT_TRUE(deep.recreate());
    EXPECT_EQ(deep.depthFormat(), D3DFMT_D24X8);

    // Left and right are both 10, so the width is 0 and there is nothing to create.
    RenderToTexture empty({10, 10, 10, 20}, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN, false);
    EXPECT_FALSE(empty.recreate());
}

TEST(RenderToTextureOnGL, DrawsLandAtTheViewportCorner) {
    // The driver is forced, while the thread count's last argument 0 keeps a value the caller has
    // already set.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LP_NUM_THREADS", "2", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    // One context for the whole run, kept: the driver stays loaded, so what it
    // holds is not taken for a leak.
    static SDL_Window* window = nullptr;
    static platform::RenderDevice* device = nullptr;
    if (!window) {
        platform::setGLWindowAttributes();
        window = SDL_CreateWindow("rtt", 0, 0, 64, 64, SDL_WINDOW_OPENGL);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        // release() gives up ownership on purpose, so the device outlives a repeated run of this
        // test.
        device = platform::createGLDevice(window, false).release();
    }
    ASSERT_NE(device, nullptr);
    device->reset(64, 64, false);
    platform::setRenderDevice(device);
    {
        // The inner block ends the target's life before the device is unset below. The surface is
        // 32 x 32 with the viewport's corner at (8, 4).
        RenderToTexture target({8, 4, 40, 36}, D3DFMT_A8R8G8B8, D3DFMT_D24X8, true);
        ASSERT_TRUE(target.recreate());
        const uint8_t white[4] = {255, 255, 255, 255};
        const platform::TextureId texture = device->createTexture(1, 1, white);
        ASSERT_TRUE(target.beginScene());
        device->clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0x00FFFFFFu, 1.0f, 0);
        // A red square over the viewport's first 4 x 4 pixels.
        const uint32_t red = 0xFFFF0000u;
        // Corners count from the viewport: (0, 0) lands on pixel (8, 4), and the square covers x 8
        // to 11 and y 4 to 7.
        const platform::QuadVertex corners[4] = {{0, 0, 0, 0, red}, {4, 0, 1, 0, red}, {4, 4, 1, 1, red}, {0, 4, 0, 1, red}};
        device->drawQuads(texture, corners, 1);
        ASSERT_TRUE(target.endScene());
        std::vector<float> rgba;
        int width = 0, height = 0;
        ASSERT_TRUE(device->readRenderTarget(target.getSurface(), rgba, width, height));
        ASSERT_EQ(width, 32);
        ASSERT_EQ(height, 32);
        // Rows follow each other with four floats a pixel: (9, 5) channel 0 is at (5 * 32 + 9) * 4
        // = 676.
        auto at = [&](int x, int y, int channel) { return rgba[(static_cast<size_t>(y) * width + x) * 4 + channel]; };
        const float tolerance = 2.0f / 255;
        EXPECT_NEAR(at(9, 5, 0), 1, tolerance);
        EXPECT_NEAR(at(9, 5, 1), 0, tolerance);
        EXPECT_NEAR(at(11, 7, 3), 1, tolerance);
        // Green tells the two apart: the red square has 0 there, the white clear colour 1.
        EXPECT_NEAR(at(12, 8, 1), 1, tolerance) << "outside the square: the clear colour";
        EXPECT_NEAR(at(7, 3, 3), 0, tolerance) << "left of and above the viewport: cleared, transparent";
        EXPECT_NEAR(at(7, 5, 0), 1, tolerance);
        device->destroyTexture(texture);
    }
    platform::setRenderDevice(nullptr);
}
