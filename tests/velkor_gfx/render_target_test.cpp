// Render targets and the blend functions drawn into them: the target's inner
// texture taking its device surface with it when lost and back when restored,
// and what each blend function leaves in a target on the GL device.
#include "EngineManagers.h"
#include "OffscreenGL.h"
#include "RecordingDevice.h"
#include "RenderToTexture.h"
#include "Texture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace Velkor;
using platform::BlendFactor;
using platform::BlendOp;

// Drives a target through loss and restoration with the two global signals, on a device that
// records its live resources, so leaks and stale ids show up as counts.
TEST(RenderTargetTexture, SurfaceGoesAndComesBackWithItsInnerTexture) {
    platform::RecordingDevice device;
    platform::setRenderDevice(&device);
    {
        // The inner block destroys both targets while the device is still set, which lets the
        // count after it expect zero.
        RenderToTexture target({0, 0, 64, 32}, D3DFMT_A8R8G8B8, D3DFMT_D24X8, true);
        ASSERT_TRUE(target.recreate());
        EXPECT_EQ(target.texture().getName(), L"RT_RENDER");
        EXPECT_EQ(target.texture().width, 64u);
        EXPECT_FALSE(target.texture().canSuspend);
        const platform::TextureId first = target.getSurface();
        ASSERT_NE(first, 0u);

        // The inner texture lost (as the textures are before a reset): its
        // surface and depth buffer go, nothing can be drawn.
        textureDeviceLost().emit();
        EXPECT_FALSE(target.isReady());
        EXPECT_FALSE(target.beginScene());
        EXPECT_EQ(target.getSurface(), 0u);
        EXPECT_EQ(device.liveDefaultResources(), 0u);

        // Restored: level 0 is taken again and drawing works without the owner.
        textureDeviceReset().emit();
        EXPECT_TRUE(target.isReady());
        EXPECT_NE(target.getSurface(), 0u);
        // One entry in each list means the restored pair replaced the lost one instead of being
        // added beside it.
        EXPECT_EQ(device.renderTargets.size(), 1u);
        EXPECT_EQ(device.depthStencils.size(), 1u);
        ASSERT_TRUE(target.beginScene());
        EXPECT_TRUE(target.endScene());

        // Another target's texture coming back leaves this one alone.
        RenderToTexture other({0, 0, 16, 16}, D3DFMT_A8R8G8B8, D3DFMT_D24X8, false);
        ASSERT_TRUE(other.recreate());
        const platform::TextureId kept = target.getSurface();
        other.onTextureRestored(&other.texture());
        EXPECT_EQ(target.getSurface(), kept);
        EXPECT_TRUE(target.isReady());

        // A surface that cannot be taken again leaves the target not ready.
        textureDeviceLost().emit();
        // Armed after the loss, so the failure strikes a call made while restoring. The checks
        // below expect it to hit the first target only, with the other still coming back.
        device.failCallAt = 1;
        textureDeviceReset().emit();
        EXPECT_FALSE(target.isReady());
        EXPECT_FALSE(target.beginScene());
        EXPECT_TRUE(other.isReady());
        EXPECT_EQ(device.liveDefaultResources(), 1u) << "only the other target's surface";
    }
    EXPECT_EQ(device.liveDefaultResources(), 0u);
    platform::setRenderDevice(nullptr);
}

// One quad of colour 0x80FF0000 (half-covering red) over a target cleared to
// 0x40_0000FF (a quarter-covering blue): the target's texel as R, G, B, A.
TEST(BlendStates, WhatEachBlendFunctionLeavesInATargetOnGL) {
    // The window and device are static, so a repeated run in the same process reuses them; a
    // failed opening leaves device null and is tried again. useDevice is called on each run
    // because the test ends by unsetting the device.
    static SDL_Window* window = nullptr;
    static platform::RenderDevice* device = nullptr;
    if (!device) TestGL::openOffscreenGL("blend", 32, 32, window, device);
    ASSERT_NE(device, nullptr) << SDL_GetError();
    TestGL::useDevice(device, 32, 32);
    // A single white texel leaves the vertex colour unchanged, so the quad's colour is the blend
    // source as written in the table.
    const uint8_t white[4] = {255, 255, 255, 255};
    const platform::TextureId texture = device->createTexture(1, 1, white);
    RenderToTexture target({0, 0, 8, 8}, D3DFMT_A8R8G8B8, D3DFMT_D24X8, false);
    ASSERT_TRUE(target.recreate());

    auto state = [](BlendFactor source, BlendFactor destination, BlendOp op = BlendOp::Add) {
        platform::DrawState s;
        s.srcBlend = source;
        s.destBlend = destination;
        s.blendOp = op;
        return s;
    };
    // Takes the state by value and gives alpha its own factors, leaving the colour factors and the
    // caller's state as they were.
    auto separate = [&](platform::DrawState s, BlendFactor source, BlendFactor destination) {
        s.separateAlphaBlend = true;
        s.srcBlendAlpha = source;
        s.destBlendAlpha = destination;
        return s;
    };
    // Source and target alpha as fractions, about 0.502 and 0.251. Default blending therefore
    // leaves alpha 0.502 * 0.502 + 0.251 * 0.498 = 0.377, while coverage alpha leaves 0.502 +
    // 0.125 = 0.627.
    const float a = 128 / 255.f, d = 64 / 255.f;
    // Expected values are clamped to 0..1 as the target stores them: opaque adding gives alpha 1 +
    // d, kept as 1, and the reversed subtraction gives d - a, about -0.251, kept as 0. Max ignores
    // its factors, so alpha is the larger of a and d.
    const struct {
        const char* name;
        platform::DrawState state;
        uint32_t colour;
        float rgba[4];
    } cases[] = {
        {"alpha blending (the default)", platform::DrawState(), 0x80FF0000u, {a, 0, 1 - a, a * a + d * (1 - a)}},
        {"coverage alpha", separate(platform::DrawState(), BlendFactor::One, BlendFactor::InvSrcAlpha), 0x80FF0000u,
         {a, 0, 1 - a, a + d * (1 - a)}},
        {"added", state(BlendFactor::One, BlendFactor::One), 0x80FF0000u, {1, 0, 1, a + d}},
        {"added, opaque", state(BlendFactor::One, BlendFactor::One), 0xFFFF0000u, {1, 0, 1, 1}},
        {"multiplied", state(BlendFactor::DestColour, BlendFactor::Zero), 0x80FF0000u, {0, 0, 0, a * d}},
        {"by the target's alpha", state(BlendFactor::DestAlpha, BlendFactor::InvDestAlpha), 0x80FF0000u,
         {d, 0, 1 - d, a * d + d * (1 - d)}},
        {"subtracted from the target", state(BlendFactor::One, BlendFactor::One, BlendOp::RevSubtract), 0x80FF0000u,
         {0, 0, 1, 0}},
        {"the larger", state(BlendFactor::One, BlendFactor::One, BlendOp::Max), 0x80FF0000u, {1, 0, 1, a}},
        {"no blending", [] {
             platform::DrawState s;
             s.blending = false;
             return s;
         }(), 0x80FF0000u, {1, 0, 0, a}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(target.beginScene());
        // The clear and the end of the scene both run under the default state, so no case's
        // blending carries over into the next one.
        device->setState(platform::DrawState());
        device->clear(platform::CLEAR_TARGET, 0x400000FFu, 1.0f, 0);
        device->setState(c.state);
        // The quad covers the whole 8 x 8 target in one colour, so any inner texel shows the blend
        // result.
        const platform::QuadVertex corners[4] = {
            {0, 0, 0, 0, c.colour}, {8, 0, 1, 0, c.colour}, {8, 8, 1, 1, c.colour}, {0, 8, 0, 1, c.colour}};
        device->drawQuads(texture, corners, 1);
        device->setState(platform::DrawState());
        ASSERT_TRUE(target.endScene());
        std::vector<float> rgba;
        int width = 0, height = 0;
        ASSERT_TRUE(device->readRenderTarget(target.getSurface(), rgba, width, height));
        // Texel (3, 3) starts at float (3 * 8 + 3) * 4 = 108, well inside the quad. The tolerance
        // of one and a half byte steps allows for rounding to eight bits.
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_NEAR(rgba[(3 * 8 + 3) * 4 + channel], c.rgba[channel], 1.5f / 255) << "channel " << channel;
    }
    device->destroyTexture(texture);
    platform::setRenderDevice(nullptr);
}

// The bytes read back from a target are its floats rounded, texel for texel,
// with and without an alpha channel (the glyph pages are copied from them).
TEST(RenderTargetTexture, BytesReadBackAreTheFloatsRounded) {
    static SDL_Window* window = nullptr;
    static platform::RenderDevice* device = nullptr;
    if (!device) TestGL::openOffscreenGL("bytes", 32, 32, window, device);
    ASSERT_NE(device, nullptr) << SDL_GetError();
    TestGL::useDevice(device, 32, 32);
    // A ramp: every texel another colour and coverage.
    std::vector<uint8_t> ramp(16 * 4 * 4);
    // 37 is odd, so the 256 bytes take every value from 0 to 255 once and no two texels are alike.
    // Texel 0 is 0, 37, 74, 111 and texel 1 is 148, 185, 222, 3.
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i * 37 % 256);
    const platform::TextureId texture = device->createTexture(16, 4, ramp.data());
    for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
        SCOPED_TRACE(format);
        RenderToTexture target({0, 0, 24, 8}, format, D3DFMT_D24X8, false);
        ASSERT_TRUE(target.recreate());
        ASSERT_TRUE(target.beginScene());
        device->clear(platform::CLEAR_TARGET, 0x6040A0C0u, 1.0f, 0);
        const uint32_t tint = 0xC0FFE0A0u;
        // The quad stops short of the left, right and bottom edges, so the readback holds clear
        // colour as well as tinted, blended texels. Its corners run from 1.5 to 23 across,
        // stretching 16 texels over 21.5 pixels.
        const platform::QuadVertex corners[4] = {
            {1.5f, 0, 0, 0, tint}, {23, 0, 1, 0, tint}, {23, 7, 1, 1, tint}, {1.5f, 7, 0, 1, tint}};
        device->drawQuads(texture, corners, 1);
        ASSERT_TRUE(target.endScene());
        std::vector<float> rgba;
        std::vector<uint8_t> bgra;
        int floatWidth = 0, floatHeight = 0, width = 0, height = 0;
        ASSERT_TRUE(device->readRenderTarget(target.getSurface(), rgba, floatWidth, floatHeight));
        ASSERT_TRUE(device->readRenderTargetBytes(target.getSurface(), bgra, width, height));
        ASSERT_EQ(width, 24);
        ASSERT_EQ(height, 8);
        ASSERT_EQ(bgra.size(), rgba.size());
        size_t differing = 0, distinct = 0;
        for (size_t texel = 0; texel < rgba.size(); texel += 4) {
            for (size_t i = 0; i < 4; ++i) {
                // Bytes come as B, G, R, A and floats as R, G, B, A, so byte 0 is checked against
                // float 2, byte 2 against float 0, and alpha against alpha.
                const float value = rgba[texel + (i == 3 ? 3 : 2 - i)];
                differing += bgra[texel + i] != static_cast<uint8_t>(std::lround(value * 255.f));
            }
            // Counts texels that differ from the one before them in reading order. Of the 191
            // neighbouring pairs in 24 x 8 texels more than 100 must differ, since two blank
            // readbacks would agree just as well.
            distinct += texel > 0 && std::memcmp(&bgra[texel], &bgra[texel - 4], 4) != 0;
        }
        EXPECT_EQ(differing, 0u);
        EXPECT_GT(distinct, 100u) << "the drawing is a ramp, not a fill";
        // Texel 0 lies left of the quad and was cleared with alpha 0x60, yet a format without
        // alpha has to read back as opaque.
        if (format == D3DFMT_X8R8G8B8) EXPECT_EQ(bgra[3], 0xFF);
    }
    device->destroyTexture(texture);
    platform::setRenderDevice(nullptr);
}
