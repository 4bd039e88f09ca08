// Render targets on the GL device (Mesa's software rasteriser through SDL's
// offscreen driver): every format, fills, read-back, and drawing into a target
// through a viewport at an offset.
#include "RenderDevice.h"
#include "OffscreenGL.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace Velkor;

namespace {

// Window and device are opened once and shared by the tests through static members, since setting
// up a GL context for each would be slow. Textures a test creates therefore stay on the device
// until it destroys them.
class TargetsOnGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        TestGL::openOffscreenGL("gl", 64, 48, window, device);
    }
    void SetUp() override {
        // Checked before every test and not in SetUpTestSuite, so a failed setup stops each test
        // here with SDL's message and not at a null device.
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_NE(device, nullptr);
    }
    static inline SDL_Window* window = nullptr;
    static inline platform::RenderDevice* device = nullptr;
};

} // namespace

TEST_F(TargetsOnGL, EveryFormatFillsAndReadsBack) {
    // 0x80FF4020: r 1, g 0.251, b 0.125, a 0.502; channels a format lacks read 0, alpha 1.
    const struct {
        D3DFORMAT format;
        float r, g, b, a;
    } formats[] = {{D3DFMT_A8R8G8B8, 1, 64 / 255.f, 32 / 255.f, 128 / 255.f},
                   {D3DFMT_X8R8G8B8, 1, 64 / 255.f, 32 / 255.f, 1},
                   {D3DFMT_R32F, 1, 0, 0, 1},
                   {D3DFMT_G16R16F, 1, 64 / 255.f, 0, 1},
                   {D3DFMT_A16B16G16R16F, 1, 64 / 255.f, 32 / 255.f, 128 / 255.f},
                   {D3DFMT_A32B32G32R32F, 1, 64 / 255.f, 32 / 255.f, 128 / 255.f}};
    for (const auto& f : formats) {
        SCOPED_TRACE(testing::Message() << "format " << f.format);
        // Width and height differ, so swapping them would show. An id of 0 means that no target
        // was made.
        const platform::TextureId target = device->createRenderTarget(6, 3, f.format, 1);
        ASSERT_NE(target, 0u);
        int w = 0, h = 0;
        D3DFORMAT format = 0;
        unsigned levels = 0;
        ASSERT_TRUE(device->renderTargetDesc(target, w, h, format, levels));
        EXPECT_EQ(w, 6);
        EXPECT_EQ(format, f.format);
        ASSERT_TRUE(device->colorFill(target, 0x80FF4020u));
        std::vector<float> texels;
        ASSERT_TRUE(device->readRenderTarget(target, texels, w, h));
        ASSERT_EQ(texels.size(), 6u * 3 * 4);
        // Half floats keep 10 fraction bits, so 64/255 and 128/255 are rounded by up to about
        // 0.0002. The 8-bit formats hold n/255 exactly and the 32-bit ones lose far less, so they
        // get the tighter limit.
        const float tolerance = f.format == D3DFMT_G16R16F || f.format == D3DFMT_A16B16G16R16F ? 2e-3f : 1e-5f;
        // Texel 17 is the last of the 6 x 3 = 18, at floats 68 to 71, so a fill or read-back that
        // stopped short would be noticed.
        EXPECT_NEAR(texels[4 * 17 + 0], f.r, tolerance);
        EXPECT_NEAR(texels[4 * 17 + 1], f.g, tolerance);
        EXPECT_NEAR(texels[4 * 17 + 2], f.b, tolerance);
        EXPECT_NEAR(texels[4 * 17 + 3], f.a, tolerance);
        device->destroyTexture(target);
        // Once destroyed, the id must no longer be known as a render target.
        EXPECT_FALSE(device->renderTargetDesc(target, w, h, format, levels));
    }
    // A format the device does not offer as a target is refused with id 0.
    EXPECT_EQ(device->createRenderTarget(4, 4, D3DFMT_R5G6B5, 1), 0u);
    EXPECT_GE(device->maxSimultaneousRenderTargets(), 4u);
}

TEST_F(TargetsOnGL, DrawsLandInTheViewportOfTheBoundTargetRowsTopFirst) {
    const platform::TextureId target = device->createRenderTarget(16, 8, D3DFMT_A8R8G8B8, 1);
    const uint32_t depth = device->createDepthStencil(16, 8, D3DFMT_D24S8);
    ASSERT_NE(target, 0u);
    ASSERT_NE(depth, 0u);
    // A single white texel leaves the vertex colour unchanged, so the quad comes out pure red.
    const uint8_t white[4] = {255, 255, 255, 255};
    const platform::TextureId texture = device->createTexture(1, 1, white);
    // The device is shared with the other tests, so drawing starts from the default state and not
    // from what was set last.
    device->setState(platform::DrawState());
    ASSERT_TRUE(device->colorFill(target, 0xFF000000u));
    // Viewport 8 x 4 at (4, 2): a red quad over its top-left 2 x 1 pixels.
    ASSERT_TRUE(device->beginRenderTarget(target, depth, 4, 2, 8, 4));
    // The colour flag is left out on purpose: the black from colorFill must stay, as the pixels
    // outside the quad are compared with it.
    device->clear(platform::CLEAR_ZBUFFER | platform::CLEAR_STENCIL, 0, 1.0f, 0);
    // Positions are pixels relative to the viewport's corner, followed by texture coordinates and
    // an ARGB colour. With the viewport at (4, 2), x 0 to 2 covers columns 4 and 5, and y 0 to 1
    // covers row 2.
    const platform::QuadVertex quad[4] = {
        {0, 0, 0, 0, 0xFFFF0000u}, {2, 0, 1, 0, 0xFFFF0000u}, {2, 1, 1, 1, 0xFFFF0000u}, {0, 1, 0, 1, 0xFFFF0000u}};
    device->drawQuads(texture, quad, 1);
    device->endRenderTarget();
    std::vector<float> texels;
    int w = 0, h = 0;
    ASSERT_TRUE(device->readRenderTarget(target, texels, w, h));
    // Texels are stored row by row with four floats each, and red comes first, so pixel (4, 2)
    // starts at (2 * 16 + 4) * 4 = 144.
    auto red = [&](int x, int y) { return texels[(static_cast<size_t>(y) * w + x) * 4]; };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            // Row 2 counts from the top. With the rows stored bottom first, the red pixels would
            // turn up in row 7 - 2 = 5.
            const bool inside = (x == 4 || x == 5) && y == 2;
            EXPECT_NEAR(red(x, y), inside ? 1.0f : 0.0f, 2.0f / 255) << x << "," << y;
        }
    // The back buffer is drawn to again afterwards, at its own size.
    EXPECT_FALSE(device->beginRenderTarget(12345, 0, 0, 0, 4, 4));
    device->destroyTexture(texture);
    device->destroyDepthStencil(depth);
    device->destroyTexture(target);
}
