/*
 * Tests the sprite batch at two levels. The SpriteRecording tests run against a device that only
 * records, and check how quads are grouped into draws, which state each draw carries and what its
 * corners are. The GL tests render into an offscreen context and read pixels back. In both, the
 * device is registered before the sprite's OnCreateDevice, quads are queued between Begin and End,
 * and results are read after the outermost End. Textures from makeTexture carry a reference that
 * the test or fixture drops with decRefCount.
 */
#include "RecordingDevice.h"
#include "Sprite.h"
#include "TestFiles.h"
#include "OffscreenGL.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

using namespace Velkor;

// A one-context GL run leaves a few kB inside SDL and the GL dispatcher.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2\nleak:libGLdispatch\n"; }

namespace {

// A w x h texture whose texel colour comes from a function of its position.
Texture2D* makeTexture(unsigned w, unsigned h, uint32_t (*argb)(unsigned, unsigned)) {
    // The caller owns the reference that comes with the new object and gives it back with
    // decRefCount.
    auto* t = new Texture2D();
    t->createEmpty(w, h, 1, 0, D3DFMT_A8R8G8B8, POOL_MANAGED);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            const uint32_t v = argb(x, y);
            // Splits a packed ARGB value into red, green, blue, alpha floats from 0 to 1, the
            // order writeTexel is given throughout these tests. 0xFFFF0000 becomes {1, 0, 0, 1}.
            const float c[4] = {((v >> 16) & 0xFF) / 255.f, ((v >> 8) & 0xFF) / 255.f, (v & 0xFF) / 255.f,
                                (v >> 24) / 255.f};
            t->writeTexel(c, x, y);
        }
    return t;
}

// On a 16-wide texture the colour changes exactly in the middle, so a single pixel tells which
// half of the image landed there.
uint32_t halves(unsigned x, unsigned) { return x < 8 ? 0xFFFF0000u : 0xFF0000FFu; }
// Direct neighbours always differ, so filtering or a shift by one texel shows at once, and each
// 2x2 block averages to mid grey.
uint32_t checker(unsigned x, unsigned y) { return (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u; }
uint32_t white(unsigned, unsigned) { return 0xFFFFFFFFu; }
// A filled disc around (8, 8) with transparent surroundings. The limit is strict: (8, 3) gives 25
// and is white, (2, 8) gives 36 and is clear.
uint32_t ring(unsigned x, unsigned y) {
    const int dx = static_cast<int>(x) - 8, dy = static_cast<int>(y) - 8;
    return dx * dx + dy * dy < 36 ? 0xFFFFFFFFu : 0x00000000u;
}

// Holds a recording device, a sprite on it and a 16x8 texture. The device is declared before the
// sprite, so the sprite is destroyed first.
class SpriteRecording : public ::testing::Test {
protected:
    void SetUp() override {
        // Registered before OnCreateDevice, which needs a device to succeed.
        platform::setRenderDevice(&device);
        ASSERT_TRUE(sprite.OnCreateDevice());
        texture = makeTexture(16, 8, halves);
    }
    void TearDown() override {
        // Released while the device is still registered.
        texture->decRefCount();
        platform::setRenderDevice(nullptr);
    }
    platform::RecordingDevice device;
    D3DXSprite sprite;
    Texture2D* texture = nullptr;
};

} // namespace

// Begin calls nest: only the outermost pair opens and closes a batch, and End returns true only
// for that pair. Suspend closes the batch whatever its depth, and Resume opens it again at the
// same depth.
TEST_F(SpriteRecording, NestingSuspendAndResume) {
    EXPECT_TRUE(sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr));
    // Only raises the depth; batchBegins below stays at 1.
    EXPECT_TRUE(sprite.Begin(0, nullptr));
    const D3DXVECTOR2 at(10, 10);
    EXPECT_TRUE(sprite.DrawTexture2D(texture, nullptr, nullptr, nullptr, nullptr, &at, nullptr));
    EXPECT_FALSE(sprite.End()); // still nested: nothing drawn yet
    EXPECT_TRUE(device.draws.empty());
    EXPECT_TRUE(sprite.End());
    EXPECT_EQ(sprite.batchBegins, 1);
    EXPECT_EQ(sprite.batchEnds, 1);
    EXPECT_EQ(device.draws.size(), 1u);

    // Suspend with nothing open does nothing, nor does the Resume after it.
    sprite.Suspend();
    sprite.Resume();
    EXPECT_FALSE(sprite.IsInBegin());
    EXPECT_EQ(sprite.batchBegins, 1);

    // Three deep, suspended: what was queued is drawn; resumed with depth and flags.
    for (unsigned flags : {0x10u, 0u, 0u}) sprite.Begin(flags, nullptr);
    sprite.DrawTexture2D(texture, nullptr, nullptr, nullptr, nullptr, &at, nullptr);
    sprite.Suspend();
    // The list is never cleared in this test: one draw from the first batch, one from the Suspend.
    EXPECT_EQ(device.draws.size(), 2u);
    EXPECT_FALSE(sprite.IsInBegin());
    sprite.Resume();
    EXPECT_EQ(sprite.beginCount, 3);
    // The flags are those of the outermost Begin, not the zeros of the two inside it.
    EXPECT_EQ(sprite.beginFlags, 0x10u);
    // The depth came back with Resume, so three End calls are owed, and only the last one closes
    // the batch.
    EXPECT_FALSE(sprite.End());
    EXPECT_FALSE(sprite.End());
    EXPECT_TRUE(sprite.End());

    // Without a device nothing opens, and End says so.
    D3DXSprite unborn;
    EXPECT_FALSE(unborn.Begin(0, nullptr));
    EXPECT_FALSE(unborn.End());
}

// The outermost Begin switches blending on or off by the ALPHABLEND flag, and End puts the earlier
// state back. DONOTMODIFY_RENDERSTATE overrides ALPHABLEND, so the draw keeps what the device had.
// With DONOTSAVESTATE there is nothing to put back, and the batch's own setting stays.
TEST_F(SpriteRecording, BeginFlagsSetAndGiveBackTheBlending) {
    struct Case {
        const char* label;
        unsigned flags;
        // Blending at three moments: on the device before Begin, as recorded with the draw, and on
        // the device after End.
        bool blendingBefore, drawnBlended, blendingAfter;
    } cases[] = {
        {"alpha blend", D3DXSPRITE_ALPHABLEND, true, true, true},
        {"no alpha blend: opaque, state given back", 0, true, false, true},
        {"alpha blend over a device that did not blend", D3DXSPRITE_ALPHABLEND, false, true, false},
        {"render state left alone", D3DXSPRITE_DONOTMODIFY_RENDERSTATE | D3DXSPRITE_ALPHABLEND, false, false, false},
        {"state not saved: the batch's stays", D3DXSPRITE_DONOTSAVESTATE, true, false, false},
    };
    const D3DXVECTOR2 at(10, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        platform::DrawState start;
        start.blending = c.blendingBefore;
        // Set anew for each case, because some cases leave the device with blending off.
        device.setState(start);
        device.draws.clear();
        ASSERT_TRUE(sprite.Begin(c.flags, nullptr));
        sprite.DrawTexture2D(texture, nullptr, nullptr, nullptr, nullptr, &at, nullptr);
        sprite.End();
        // The recorded list was emptied for this case, so draws[0] below can only be its own quad.
        ASSERT_EQ(device.draws.size(), 1u);
        EXPECT_EQ(device.draws[0].state.blending, c.drawnBlended);
        EXPECT_EQ(device.state().blending, c.blendingAfter);
    }
}

// Four quads go in and three draws come out. The two plain quads share a texture and merge, the
// second texture needs its own draw, and the last quad repeats the first texture but under another
// state, so it can't join the first draw.
TEST_F(SpriteRecording, QuadsKeepOrderColourAndTransformAndClipStateSplitsTheBatch) {
    Texture2D* other = makeTexture(4, 4, white);
    sprite.Begin(0, nullptr);
    const D3DXVECTOR2 a(0, 0), b(100, 0), scale(2, 3), centre(0, 0);
    const float quarter = 1.5707964f;
    const D3DCOLOR red = 0x80FF0000u;
    sprite.DrawTexture2D(texture, nullptr, nullptr, nullptr, nullptr, &a, nullptr);
    sprite.DrawTexture2D(texture, nullptr, nullptr, nullptr, nullptr, &b, nullptr);
    // The optional arguments are pointers, where null means no change. Here scale, centre, angle,
    // position and colour are given.
    sprite.DrawTexture2D(other, nullptr, &scale, &centre, &quarter, &b, &red);
    platform::DrawState clip;
    clip.stencilEnabled = true;
    clip.stencilFunc = platform::CompareFunc::Equal;
    clip.stencilRef = 1;
    StateBlock saved;
    // Captured before the clip state is set, so that apply brings back the state without stencil.
    saved.capture();
    sprite.setDrawState(clip);
    sprite.DrawTexture2D(texture, nullptr, nullptr, nullptr, nullptr, &a, nullptr);
    // Given back through the sprite while the clipped quad is still open in the batch. The quad
    // must keep the clip state it was queued under, which the check on draws[2] proves.
    saved.apply(sprite);
    sprite.End();

    ASSERT_EQ(device.draws.size(), 3u); // same texture in a row shares a draw; the state change splits
    // Four corners per quad: 0 to 3 belong to the first quad, 4 to 7 to the second.
    EXPECT_EQ(device.draws[0].corners.size(), 8u);
    EXPECT_FALSE(device.draws[0].state.stencilEnabled);
    EXPECT_TRUE(device.draws[2].state.stencilEnabled);
    EXPECT_FALSE(device.state().stencilEnabled);
    // Second quad moved by 100; the third scaled (2,3), turned a quarter, moved: (4,0) lands at (100, 8).
    EXPECT_FLOAT_EQ(device.draws[0].corners[4].x, 100);
    // Corner 1 is the top right, (4, 0) on the 4x4 texture. Scaling makes it (8, 0), the quarter
    // turn (0, 8), and the move by b (100, 8).
    const platform::QuadVertex& turned = device.draws[1].corners[1];
    EXPECT_NEAR(turned.x, 100, 1e-4f);
    EXPECT_NEAR(turned.y, 8, 1e-4f);
    EXPECT_EQ(turned.colour, red);
    // A null colour pointer draws with opaque white, which leaves the texels unchanged.
    EXPECT_EQ(device.draws[0].corners[0].colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(device.draws[0].corners[2].u, 1.0f);
    other->decRefCount();
}

// A part has texture coordinates that cover only its own rectangle of the parent. Left 8 and width
// 8 of 16 give u from 0.5 to 1; top 0 and height 4 of 8 give v from 0 to 0.5.
TEST_F(SpriteRecording, PartsDrawTheirRectangleOfTheSharedTexture) {
    Texture2D part;
    XMLNode node(L"TEX_PART");
    node.addAttribute(new XMLAttribute(L"L", 8));
    node.addAttribute(new XMLAttribute(L"T", 0));
    node.addAttribute(new XMLAttribute(L"W", 8));
    node.addAttribute(new XMLAttribute(L"H", 4));
    ASSERT_TRUE(part.loadPartOf(node, texture));
    sprite.Begin(0, nullptr);
    const FloatRect dest(0, 0, 32, 16);
    const unsigned scale = SDP_SCALE;
    // The destination decides the size on screen: the 8x4 part is scaled to 32x16, so corner 2,
    // the bottom right, lies at x 32.
    EXPECT_TRUE(sprite.DrawTextureInRect(&part, nullptr, &dest, &scale, &scale, nullptr));
    sprite.End();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_FLOAT_EQ(device.draws[0].corners[0].u, 0.5f);
    EXPECT_FLOAT_EQ(device.draws[0].corners[2].v, 0.5f);
    EXPECT_FLOAT_EQ(device.draws[0].corners[2].x, 32);
}

// A quad may join an earlier run of its texture only if it stays clear of the runs started after
// that one. Otherwise moving it forward would change which image ends up on top.
TEST_F(SpriteRecording, QuadsJoinTheirTexturesRunUnlessALaterRunMeetsThem) {
    Texture2D* other = makeTexture(4, 4, white); // texture is 16 x 8
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A quad of texture covers 16x8 and one of other 4x4, so other's first box spans x 20 to 24.
    // Boxes that only share an edge count as meeting, which is why the quad at x 24 can't go back
    // into the first run.
    const struct {
        Texture2D* image;
        float x, y;
    } quads[] = {
        {texture, 0, 0},    // a run of texture
        {other, 20, 0},     // clear of it: a run of other
        {texture, 40, 0},   // clear of other: joins the first run
        {texture, 24, 0},   // touches other's box at x 24: a run of its own
        {other, 60, 20},    // clear of that run: joins other's run
        {texture, nan, 0},  // no box: a run of its own ...
        {other, 100, 80},   // ... that every later quad meets
    };
    sprite.Begin(0, nullptr);
    for (const auto& quad : quads) {
        const D3DXVECTOR2 at(quad.x, quad.y);
        sprite.DrawTexture2D(quad.image, nullptr, nullptr, nullptr, nullptr, &at, nullptr);
    }
    sprite.End();
    // Recorded draws name textures by device id, so the id has to be fetched through the native
    // texture.
    auto id = [](Texture2D* t) { return (*t->getNativeTexture())->deviceTexture(); };
    // Seven quads end up in five draws. The last quad could have joined other's run at (100, 80),
    // but the run without a box stands between them.
    const std::pair<platform::TextureId, size_t> expected[] = {
        {id(texture), 2}, {id(other), 2}, {id(texture), 1}, {id(texture), 1}, {id(other), 1}}; // texture, quads
    ASSERT_EQ(device.draws.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(device.draws[i].texture, expected[i].first) << "draw " << i;
        EXPECT_EQ(device.draws[i].corners.size(), expected[i].second * 4) << "draw " << i;
    }
    // Within a run, submission order.
    EXPECT_FLOAT_EQ(device.draws[0].corners[4].x, 40);
    // Corner 4 starts the second quad of other's run, the one queued fifth at (60, 20).
    EXPECT_FLOAT_EQ(device.draws[1].corners[4].y, 20);
    other->decRefCount();
}

namespace {

// The GL device on Mesa's software rasteriser through SDL's offscreen driver.
class SpriteOnGL : public ::testing::Test {
protected:
    // One context for the whole run: its driver stays loaded, so what it keeps is attributed.
    static void SetUpTestSuite() {
        // Window and device are static members that the tests of this fixture share, so a setting
        // made in one test lasts until something changes it.
        TestGL::openOffscreenGL("gl", 128, 96, window, device);
    }
    void SetUp() override {
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_NE(device, nullptr);
        // Nearest filtering keeps probed pixels at pure texel colours. Tests that switch linear
        // filtering on rely on this line to switch it off for the next one.
        device->setLinearFilter(false);
        platform::setRenderDevice(device);
        ASSERT_TRUE(sprite.OnCreateDevice());
        texture = makeTexture(16, 8, halves);
        // State, picture and stencil go back to a known start, as the device may have been used by
        // an earlier test.
        device->setState(platform::DrawState());
        device->clear(platform::CLEAR_TARGET | platform::CLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped at an assertion, and then the texture was never
        // made.
        if (texture) texture->decRefCount();
        platform::setRenderDevice(nullptr);
    }
    uint32_t pixel(int x, int y) {
        // The frame is read once and kept. A test that draws again after a probe must clear pixels
        // first, or it goes on seeing the old frame.
        if (pixels.empty()) device->readPixels(pixels);
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * device->width() + x) * 4];
        // The bytes lie in memory as blue, green, red, alpha and are packed as 0xAARRGGBB. The
        // alpha byte is widened to unsigned first, since shifting it by 24 as an int could reach
        // the sign bit.
        return static_cast<uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
    }
    void screenshot(const std::string& name) {
        if (pixels.empty()) device->readPixels(pixels);
        // The surface borrows the memory of pixels and does not copy it, so it must be freed
        // before that vector changes.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), device->width(), device->height(), 32,
                                                            device->width() * 4, SDL_PIXELFORMAT_ARGB8888);
        TovTest::saveSurface(s, name);
        SDL_FreeSurface(s);
    }
    // The modes are passed on by address; as parameters they live until the call returns.
    void draw(const FloatRect& dest, unsigned h, unsigned v) {
        sprite.DrawTextureInRect(texture, nullptr, &dest, &h, &v, nullptr);
    }

    static inline SDL_Window* window = nullptr;
    static inline platform::RenderDevice* device = nullptr;
    D3DXSprite sprite;
    Texture2D* texture = nullptr;
    std::vector<uint8_t> pixels;
};

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kBlack = 0xFF000000u;

} // namespace

// Each mode gets an area of its own on the black background, so one readback serves all probes.
// Repeat fills 40 pixels with two 16-wide pieces and a cut one of 8, which holds only the red
// half. Stretch uses min(64 / 16, 20 / 8) = 2.5, which makes 40x20 and leaves 12 free on each
// side.
TEST_F(SpriteOnGL, FillModesAndRotationOnScreen) {
    sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
    draw(FloatRect(0, 0, 40, 12), SDP_REPEAT, SDP_REPEAT);           // row 0..12
    draw(FloatRect(0, 16, 64, 32), SDP_SCALE, SDP_SCALE);            // 4x wide, 2x high
    draw(FloatRect(0, 36, 64, 56), SDP_STRETCH, SDP_STRETCH);        // 40x20 centred: x 12..52
    draw(FloatRect(0, 60, 64, 80), SDP_CLAMP | SDP_ALIGN_BACK, SDP_CLAMP); // 16x8 at x 48, y 66
    // The 16x8 image turns about (100, 10). Its right end goes to y 26 and its bottom edge to x
    // 92, so the red left half becomes the upper half, y 10 to 18.
    SpritePlacement turned(FloatRect(100, 10, 116, 18), 90, D3DXVECTOR2(), 0);
    const unsigned scale = SDP_SCALE;
    sprite.DrawTexturePlaced(texture, nullptr, &turned, &scale, &scale, nullptr); // x 92..100, y 10..26
    sprite.End();
    screenshot("velkor_gfx_fill_modes");
    // The points lie inside the coloured areas and not on their edges, so each can be compared
    // with an exact colour.
    struct Probe {
        const char* label;
        int x, y;
        uint32_t colour;
    } probes[] = {
        {"repeat: first piece, red half", 4, 4, kRed},
        {"repeat: first piece, blue half", 12, 4, kBlue},
        {"repeat: second piece", 20, 4, kRed},
        {"repeat: cut column shows the red half", 36, 4, kRed},
        {"repeat: cut row", 4, 10, kRed},
        {"repeat: nothing beyond", 44, 4, kBlack},
        {"scale: left half red", 30, 24, kRed},
        {"scale: right half blue", 34, 24, kBlue},
        {"stretch: free space left", 8, 46, kBlack},
        {"stretch: image", 20, 46, kRed},
        {"stretch: image right", 45, 46, kBlue},
        {"stretch: free space right", 56, 46, kBlack},
        {"clamp back: red", 50, 70, kRed},
        {"clamp back: blue", 62, 70, kBlue},
        {"clamp back: before", 44, 70, kBlack},
        {"rotated: red on top", 96, 12, kRed},
        {"rotated: blue below", 96, 22, kBlue},
        {"rotated: nothing right of it", 104, 12, kBlack},
    };
    for (const Probe& p : probes) EXPECT_EQ(pixel(p.x, p.y), p.colour) << p.label;
}

// With linear filtering, texels laid one on one onto whole pixels come out
// unchanged (drawn unfiltered), while a half-pixel shift still blends.
TEST_F(SpriteOnGL, LinearFilteringKeepsExactCopiesSharpAndBlendsTheRest) {
    // Stays on for the rest of this test; SetUp switches it off again for the next one.
    device->setLinearFilter(true);
    Texture2D* fine = makeTexture(8, 8, checker);
    const unsigned scale = SDP_SCALE;
    sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
    // Three 8x8 draws: one on whole pixels at size 1:1, one moved by half a pixel, and one
    // enlarged to 12x12, a factor of 1.5.
    const FloatRect exact(4, 4, 12, 12), shifted(20.5f, 4, 28.5f, 12), scaled(40, 4, 52, 16);
    sprite.DrawTextureInRect(fine, nullptr, &exact, &scale, &scale, nullptr);
    sprite.DrawTextureInRect(fine, nullptr, &shifted, &scale, &scale, nullptr);
    sprite.DrawTextureInRect(fine, nullptr, &scaled, &scale, &scale, nullptr);
    sprite.End();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(pixel(4 + x, 4 + y), checker(x, y)) << x << "," << y;
    // The centre of pixel 24 is 24.5, which is 4.0 texels into the shifted image and so on the
    // border of a black and a white texel. The result is near 128; the limits only exclude an
    // unmixed colour.
    const uint32_t mixed = pixel(24, 8);
    EXPECT_GT(mixed & 0xFF, 40u) << std::hex << mixed;
    EXPECT_LT(mixed & 0xFF, 215u) << std::hex << mixed;
    int greys = 0;
    // The remainder by 255 is 0 for both 0 and 255, so only pixels between black and white are
    // counted.
    for (int x = 40; x < 52; ++x) greys += ((pixel(x, 9) & 0xFF) % 255) != 0;
    EXPECT_GT(greys, 0) << "a scaled draw is still filtered";
    fine->decRefCount();
}

// A fine checker drawn at under a third of its size: with mip levels every
// pixel is the grey average, without them the samples alias.
TEST_F(SpriteOnGL, MipmapsAverageMinifiedTextures) {
    device->setLinearFilter(true);
    Texture2D* plain = makeTexture(64, 64, checker);
    // Built by hand because makeTexture passes no usage flags, and this copy needs
    // USAGE_AUTOGENMIPMAP. The texels are the same checker.
    auto* mipmapped = new Texture2D();
    mipmapped->createEmpty(64, 64, 1, USAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, POOL_MANAGED);
    for (unsigned y = 0; y < 64; ++y)
        for (unsigned x = 0; x < 64; ++x) {
            const float c = static_cast<float>((x + y) % 2);
            const float rgba[4] = {c, c, c, 1};
            mipmapped->writeTexel(rgba, x, y);
        }
    const unsigned scale = SDP_SCALE;
    sprite.Begin(0, nullptr);
    // 64 texels on 20 pixels are 3.2 texels a pixel, more than the 2x2 texels that linear
    // filtering reads from one level.
    const FloatRect left(0, 0, 20, 20), right(40, 0, 60, 20);
    sprite.DrawTextureInRect(plain, nullptr, &left, &scale, &scale, nullptr);
    sprite.DrawTextureInRect(mipmapped, nullptr, &right, &scale, &scale, nullptr);
    sprite.End();
    screenshot("velkor_gfx_mipmaps");
    // The largest distance from mid grey over each 20x20 image. A single aliased pixel is enough
    // to raise it.
    int plainSpread = 0, mipSpread = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            plainSpread = std::max(plainSpread, std::abs(static_cast<int>(pixel(x, y) & 0xFF) - 128));
            mipSpread = std::max(mipSpread, std::abs(static_cast<int>(pixel(40 + x, y) & 0xFF) - 128));
        }
    // Below the top level the checker averages to an even grey, so little spread remains. Without
    // levels, pixel (0, 0) samples 1.6 texels in, just past the centre of a black texel. It comes
    // out about 18 % white, near 46 and so 82 away from 128.
    EXPECT_LE(mipSpread, 12);
    EXPECT_GE(plainSpread, 60);
    plain->decRefCount();
    mipmapped->decRefCount();
}

// Volume and cube textures keep their slices and faces on the device; a
// generated mip level holds the average of the level above.
TEST_F(SpriteOnGL, VolumeCubeAndMipLevelsReadBack) {
    // Size 4x2 with 6 slices of 4-byte texels, 192 bytes in all.
    std::vector<uint8_t> texels(4 * 2 * 6 * 4);
    // The product wraps at 256, but as 7 is odd the values repeat only after 256 steps. All 192
    // bytes differ, so swapped slices or rows can't go unnoticed.
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>(i * 7);
    const platform::TextureId volume = device->createVolumeTexture(4, 2, 6, texels.data());
    const platform::TextureId cube = device->createCubeTexture(2, texels.data());
    ASSERT_NE(volume, 0u);
    ASSERT_NE(cube, 0u);
    std::vector<uint8_t> back;
    int w = 0, h = 0;
    // Width and height are those of one slice, while the returned bytes hold the slices one after
    // the other.
    ASSERT_TRUE(device->readTexture(volume, 0, back, w, h));
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(4, 2));
    EXPECT_EQ(back, texels);
    ASSERT_TRUE(device->readTexture(cube, 0, back, w, h));
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(2, 2));
    // The cube has six faces of 2x2 texels and so takes only the first 96 bytes of the same
    // buffer.
    EXPECT_EQ(back, std::vector<uint8_t>(texels.begin(), texels.begin() + 2 * 2 * 4 * 6));

    // Two black and two coloured texels on opposite diagonals. Level 1 is their average, half of
    // 200, 100 and 40; the checks allow 1 for rounding.
    const uint8_t twoByTwo[16] = {0, 0, 0, 255, 200, 100, 40, 255, 200, 100, 40, 255, 0, 0, 0, 255};
    const platform::TextureId flat = device->createTexture(2, 2, twoByTwo);
    device->generateMipmaps(flat, 0);
    ASSERT_TRUE(device->readTexture(flat, 1, back, w, h));
    ASSERT_EQ(back.size(), 4u);
    EXPECT_NEAR(back[0], 100, 1);
    EXPECT_NEAR(back[1], 50, 1);
    EXPECT_NEAR(back[2], 20, 1);
    EXPECT_FALSE(device->readTexture(flat, 2, back, w, h)); // the chain ends at 1x1
    for (platform::TextureId id : {volume, cube, flat}) device->destroyTexture(id);
    // A destroyed id is refused instead of giving old contents.
    EXPECT_FALSE(device->readTexture(volume, 0, back, w, h));
}

// Opaque textures under opaque colours are drawn without blending; a texel
// made transparent later, or a translucent colour, blends again.
TEST_F(SpriteOnGL, OpaqueDrawsCoverAndTranslucentOnesStillBlend) {
    Texture2D* plain = makeTexture(4, 4, white);
    Texture2D* red = makeTexture(4, 4, [](unsigned, unsigned) { return kRed; });
    const unsigned scale = SDP_SCALE;
    const FloatRect left(0, 0, 16, 16), right(20, 0, 36, 16);
    // Draws the same four quads again from black. The cached pixels are dropped first, so that the
    // next probe reads the new frame.
    auto frame = [&] {
        pixels.clear();
        device->clear(platform::CLEAR_TARGET, kBlack, 1, 0);
        sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
        sprite.DrawTextureInRect(red, nullptr, &left, &scale, &scale, nullptr);
        sprite.DrawTextureInRect(red, nullptr, &right, &scale, &scale, nullptr);
        sprite.DrawTextureInRect(plain, nullptr, &left, &scale, &scale, nullptr);
        // Alpha 0x80 is 128 / 255, so over red the result keeps 127 of red and gains 128 of green.
        // The texture itself is opaque here; the colour alone must bring blending back.
        const D3DCOLOR halfGreen = 0x8000FF00u;
        sprite.DrawTextureInRect(plain, nullptr, &right, &scale, &scale, &halfGreen);
        sprite.End();
    };
    frame();
    EXPECT_EQ(pixel(6, 6), 0xFFFFFFFFu);
    const uint32_t mixed = pixel(26, 6);
    EXPECT_NEAR(static_cast<int>((mixed >> 16) & 0xFF), 127, 2);
    EXPECT_NEAR(static_cast<int>((mixed >> 8) & 0xFF), 128, 2);
    const float clear[4] = {0, 0, 0, 0};
    // The first frame drew this texture as opaque. The write has to undo that and reach the device
    // before the next frame, or the red below would stay hidden.
    plain->writeTexel(clear, 1, 1); // the texel covering pixels 4..7
    frame();
    EXPECT_EQ(pixel(6, 6), kRed);
    // Pixel (10, 10) belongs to texel (2, 2), which is still opaque white.
    EXPECT_EQ(pixel(10, 10), 0xFFFFFFFFu);
    plain->decRefCount();
    red->decRefCount();
}

// Draws a shape into the stencil only, then a larger blue rectangle that is kept only where the
// shape left its mark. Both happen inside one batch, so quads and state changes must take effect
// in the order they were given.
TEST_F(SpriteOnGL, ColourModulationBlendingAndStencilShapes) {
    Texture2D* shape = makeTexture(16, 16, ring);
    Texture2D* plain = makeTexture(4, 4, white);
    sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
    const D3DCOLOR halfRed = 0x80FF0000u;
    const FloatRect left(0, 0, 32, 32);
    const unsigned scale = SDP_SCALE;
    sprite.DrawTextureInRect(plain, nullptr, &left, &scale, &scale, &halfRed); // half red over black
    // The ring's visible texels mark the stencil; alpha 0 texels are discarded.
    platform::DrawState mark;
    mark.stencilEnabled = true;
    mark.stencilFunc = platform::CompareFunc::Always;
    mark.stencilRef = 1;
    mark.stencilPass = platform::StencilOp::Replace;
    // With colour writes off, this pass leaves only its stencil mark and nothing to see.
    mark.colourWrite = false;
    sprite.setDrawState(mark);
    // The 16x16 shape is drawn at twice its size, so its disc has a radius of 12 around (56, 16).
    const FloatRect shapeRect(40, 0, 72, 32);
    sprite.DrawTextureInRect(shape, nullptr, &shapeRect, &scale, &scale, nullptr);
    platform::DrawState inside;
    inside.stencilEnabled = true;
    inside.stencilFunc = platform::CompareFunc::Equal;
    inside.stencilRef = 1;
    sprite.setDrawState(inside);
    const D3DCOLOR blue = 0xFF0000FFu;
    // Reaches 4 pixels past the shape on either side, so the probe at x 74 is covered by the blue
    // quad and only the stencil keeps it black.
    const FloatRect cover(36, 0, 76, 32);
    sprite.DrawTextureInRect(plain, nullptr, &cover, &scale, &scale, &blue);
    sprite.setDrawState(platform::DrawState());
    sprite.End();
    screenshot("velkor_gfx_stencil");
    const uint32_t blended = pixel(16, 16);
    // Red at alpha 0x80 over black gives 128, with no green or blue.
    EXPECT_NEAR(static_cast<int>((blended >> 16) & 0xFF), 128, 2);
    EXPECT_EQ(blended & 0xFFFF, 0u);
    EXPECT_EQ(pixel(56, 16), kBlue);  // ring centre
    EXPECT_EQ(pixel(42, 2), kBlack);  // ring corner: alpha 0, no stencil
    EXPECT_EQ(pixel(74, 16), kBlack); // beyond the shape
    shape->decRefCount();
    plain->decRefCount();
}

// The same half-transparent red is drawn with both settings. Without ALPHABLEND its alpha is
// ignored and red arrives as 255; with it, black shows through and red is 128.
TEST_F(SpriteOnGL, WithoutAlphaBlendTheBatchCoversWhatIsBelow) {
    Texture2D* plain = makeTexture(4, 4, white);
    const D3DCOLOR halfRed = 0x80FF0000u;
    const FloatRect area(0, 0, 32, 32);
    const unsigned scale = SDP_SCALE;
    for (unsigned flags : {0u, D3DXSPRITE_ALPHABLEND}) {
        SCOPED_TRACE(flags);
        device->clear(platform::CLEAR_TARGET, 0xFF000000u, 1, 0);
        sprite.Begin(flags, nullptr);
        sprite.DrawTextureInRect(plain, nullptr, &area, &scale, &scale, &halfRed);
        sprite.End();
        // Needed in each round: pixel keeps the frame it read last and would return the first
        // round's colour again.
        pixels.clear();
        const uint32_t drawn = pixel(16, 16);
        EXPECT_NEAR(static_cast<int>((drawn >> 16) & 0xFF), flags ? 128 : 255, 2);
        EXPECT_TRUE(device->state().blending); // given back as it was
    }
    plain->decRefCount();
}

// A white square turned by half a radian has slanted edges that cross pixels. Several samples per
// pixel turn the partly covered ones into greys.
TEST(MultisampledGL, EdgesOfATurnedQuadAreSmoothed) {
    // A device of its own, asked for four samples per pixel; kept for the run.
    static platform::RenderDevice* device = [] {
        SDL_Window* window = nullptr;
        platform::RenderDevice* made = nullptr;
        TestGL::openOffscreenGL("multisampled", 64, 64, window, made, 4);
        return made;
    }();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->multisampleSamples(), 4);
    TestGL::useDevice(device, 64, 64);
    // With nearest filtering on a plain white texture, greys can come only from coverage at the
    // edges, not from mixing texels.
    device->setLinearFilter(false);
    D3DXSprite sprite;
    ASSERT_TRUE(sprite.OnCreateDevice());
    Texture2D* plain = makeTexture(4, 4, white);
    device->clear(platform::CLEAR_TARGET, 0xFF000000u, 1, 0);
    sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
    // The 4x4 texture grows to 32x32 and turns about its own middle (16, 16). The move then puts
    // that middle at (32, 32), the centre of the 64x64 target.
    const D3DXVECTOR2 scale(8, 8), centre(16, 16), at(16, 16);
    const float turn = 0.5f;
    sprite.DrawTexture2D(plain, nullptr, &scale, &centre, &turn, &at, nullptr);
    sprite.End();
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(device->readPixels(pixels));
    // One sample a pixel gives only black and white; four give steps between along the edges.
    int between = 0;
    // Looks at one channel, since white on black makes them equal. The outline is 128 units long,
    // so 40 grey pixels are a cautious lower limit.
    for (size_t i = 0; i < pixels.size(); i += 4) between += pixels[i + 2] > 16 && pixels[i + 2] < 240;
    EXPECT_GE(between, 40);
    plain->decRefCount();
    platform::setRenderDevice(nullptr);
}

// Draws the same scene twice in different ways: once with a flush after each tinted quad, which
// forces submission order, and then with quads free to gather into runs. The two must agree in
// every pixel.
TEST_F(SpriteOnGL, GatheredRunsGiveThePixelsOfSubmissionOrder) {
    // Translucent tints over three textures, apart and overlapping, some turned,
    // above a grid of 12,288 one-pixel quads that makes the vertex stream wrap.
    Texture2D* images[] = {texture, makeTexture(16, 16, ring), makeTexture(8, 8, checker)};
    struct Quad {
        Texture2D* image;
        D3DXVECTOR2 at;
        float turn;
        D3DCOLOR tint;
    };
    std::vector<Quad> quads;
    // A fixed seed gives the same scene in each run, so a failure can be repeated. Unsigned
    // arithmetic wraps by definition, and the shift drops the low bits, which vary least in this
    // kind of generator.
    uint32_t seed = 12345;
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (int i = 0; i < 80; ++i) {
        Texture2D* image = images[next() % 3];
        // One draw a statement: draws inside one expression come in no fixed order.
        const float atX = static_cast<float>(next() % 120);
        const float atY = static_cast<float>(next() % 88);
        const D3DXVECTOR2 at(atX, atY);
        // About one quad in four is turned, so that boxes of turned quads also take part in the
        // overlap test.
        const float turn = next() % 4 == 0 ? 0.3f : 0.0f;
        // Half the tints are translucent. Where those overlap, a changed order changes the colour,
        // which opaque quads would show only by what lies on top.
        const D3DCOLOR alpha = next() % 2 ? 0xFF000000u : 0x90000000u;
        const D3DCOLOR tint = alpha | (next() & 0xFFFFFFu);
        quads.push_back({image, at, turn, tint});
    }
    auto frame = [&](bool callPerQuad) {
        device->clear(platform::CLEAR_TARGET, kBlack, 1, 0);
        sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
        for (int y = 0; y < device->height(); ++y)
            for (int x = 0; x < device->width(); ++x) {
                // Each background pixel takes one texel, wrapped at 16 and 8, so the screen is
                // tiled with the opaque texture.
                const RECT texel{x % 16, y % 8, x % 16 + 1, y % 8 + 1};
                const D3DXVECTOR2 at(static_cast<float>(x), static_cast<float>(y));
                sprite.DrawTexture2D(texture, &texel, nullptr, nullptr, nullptr, &at, nullptr);
            }
        for (const Quad& quad : quads) {
            sprite.DrawTexture2D(quad.image, nullptr, nullptr, nullptr, &quad.turn, &quad.at, &quad.tint);
            // Closes the run after this quad, so the next one can't be gathered with anything
            // before it.
            if (callPerQuad) sprite.flush();
        }
        sprite.End();
        std::vector<uint8_t> out;
        device->readPixels(out);
        return out;
    };
    const std::vector<uint8_t> reference = frame(true);
    // A second round checks that a repeated frame also matches the reference.
    for (int round = 0; round < 2; ++round) {
        pixels = frame(false);
        ASSERT_EQ(pixels.size(), reference.size());
        size_t differing = 0;
        // Compares four bytes at a time, so the count is in pixels and not in bytes.
        for (size_t i = 0; i < pixels.size(); i += 4) differing += std::memcmp(&pixels[i], &reference[i], 4) != 0;
        EXPECT_EQ(differing, 0u) << "round " << round;
    }
    screenshot("velkor_gfx_gathered_runs");
    // images[0] is the fixture's own texture, which TearDown releases.
    images[1]->decRefCount();
    images[2]->decRefCount();
}

// Emits the lost and reset signals by hand and compares the frames before and after. The entry can
// be filled again only from its file, so the temporary directory must stay until the reset is
// done.
TEST_F(SpriteOnGL, ALostDeviceGivesBackTheSameFrame) {
    // Every source kind that follows the device: a list entry, its shared and cut parts, an empty target.
    Texture2D entry;
    XMLNode node(L"TEXTUR2D");
    auto* info = new XMLNode(L"FILE_INFO");
    // Puts the entry in the pool whose textures are lost with the device; below, its native
    // texture must be gone after the lost signal.
    info->addAttribute(new XMLAttribute(L"Pool", L"DEFAULT"));
    node.addChild(info);
    // The list entry's file is the halves texture written out as a PNG.
    const std::string dir = TovTest::makeTempDir("velkor_lost");
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                const uint32_t v = x < 8 ? 0xFFFF0000u : 0xFF0000FFu;
                // Rows are found by pitch, which may be larger than 16 * 4 bytes.
                std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4, &v, 4);
            }
        IMG_SavePNG(s, (dir + "/halves.png").c_str());
        SDL_FreeSurface(s);
    }
    auto* file = new XMLNode(L"FILE");
    file->addAttribute(new XMLAttribute(L"FILENAME", std::wstring(dir.begin(), dir.end()) + L"/halves.png"));
    node.addChild(file);
    ASSERT_TRUE(entry.loadFromNode(node));
    XMLNode sharedNode(L"TEX_PART"), cutNode(L"TEX_PART");
    for (XMLNode* part : {&sharedNode, &cutNode}) {
        // Source x from 4 to 12 straddles the colour change at 8, so each part is half red and
        // half blue. On 16 screen pixels the change comes after 8, at x 48 for the first part.
        part->addAttribute(new XMLAttribute(L"L", 4));
        part->addAttribute(new XMLAttribute(L"T", 0));
        part->addAttribute(new XMLAttribute(L"W", 8));
        part->addAttribute(new XMLAttribute(L"H", 8));
    }
    // The two nodes differ only in this attribute, so the parts must look the same while they hold
    // their texels in different ways.
    cutNode.addAttribute(new XMLAttribute(L"CUT", 1));
    Texture2D shared, cut;
    ASSERT_TRUE(shared.loadPartOf(sharedNode, &entry));
    ASSERT_TRUE(cut.loadPartOf(cutNode, &entry));
    Texture2D target;
    // A target has no file to be loaded from again.
    ASSERT_TRUE(target.createEmpty(8, 8, 1, 0, D3DFMT_A8R8G8B8, POOL_DEFAULT));
    const float green[4] = {0, 1, 0, 1};
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 8; ++x) target.writeTexel(green, x, y);

    auto frame = [&] {
        device->clear(platform::CLEAR_TARGET, 0xFF000000u, 1, 0);
        sprite.Begin(0, nullptr);
        const unsigned scale = SDP_SCALE;
        const FloatRect a(0, 0, 32, 16), b(40, 0, 56, 16), c(60, 0, 76, 16), d(80, 0, 96, 16);
        sprite.DrawTextureInRect(&entry, nullptr, &a, &scale, &scale, nullptr);
        sprite.DrawTextureInRect(&shared, nullptr, &b, &scale, &scale, nullptr);
        sprite.DrawTextureInRect(&cut, nullptr, &c, &scale, &scale, nullptr);
        sprite.End();
        (void)d;
        std::vector<uint8_t> out;
        device->readPixels(out);
        return out;
    };
    const std::vector<uint8_t> before = frame();
    // Only the lost signal has gone out at this point, so the entry must hold no native texture
    // until the reset.
    textureDeviceLost().emit();
    EXPECT_EQ(entry.native(), nullptr);
    textureDeviceReset().emit();
    const std::vector<uint8_t> after = frame();
    // The whole frame is compared, which covers the entry and both parts in one check.
    EXPECT_EQ(after, before);
    // Lets pixel probe the first frame instead of reading the device. The probes make sure the two
    // equal frames are not simply both empty.
    pixels = before;
    EXPECT_EQ(pixel(44, 8), kRed);
    EXPECT_EQ(pixel(52, 8), kBlue);
    EXPECT_EQ(pixel(64, 8), kRed);
    // An empty target comes back at its size; what was drawn into it is gone, as with any device loss.
    ASSERT_NE(target.native(), nullptr);
    EXPECT_EQ(target.native()->width, 8);
    std::filesystem::remove_all(dir);
}

// A picture drawn in parts (what a card over it leaves to be seen) must put
// each part's texels where the whole puts them, with the whole's own corners
// on its outline and the same corner where two parts meet: the rasteriser
// then covers each pixel once, as with the whole.
TEST_F(SpriteRecording, PartsOfAPictureShareTheCornersOfTheWhole) {
    const NativeTexturePtr* native = texture->getNativeTexture();
    const RECT source{0, 0, 16, 8};
    // Uneven numbers on purpose: with whole ones, two different ways to compute a corner could
    // round to the same result by chance.
    const D3DXVECTOR2 scale(3.7f, 5.3f), pivot(11.0f, 9.0f), position(101.3f, 57.9f);
    const float angle = 0.4f;
    // Draws one part in a batch of its own and returns its corners. EXPECT does not stop the
    // lambda, so a missing draw returns an empty list, which the size checks below catch before
    // any corner is read.
    auto corners = [&](const RECT& part) {
        device.draws.clear();
        sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
        EXPECT_TRUE(sprite.DrawSprite2DPart(native, source, part, &scale, &pivot, &angle, &position, nullptr));
        sprite.End();
        EXPECT_EQ(device.draws.size(), 1u);
        return device.draws.empty() ? std::vector<platform::QuadVertex>{} : device.draws[0].corners;
    };
    auto same = [](const platform::QuadVertex& a, const platform::QuadVertex& b) {
        // Compared exactly and not with a tolerance. A difference in the last bit along a shared
        // edge could leave a pixel uncovered or cover it twice.
        return a.x == b.x && a.y == b.y && a.u == b.u && a.v == b.v;
    };
    const std::vector<platform::QuadVertex> whole = corners(source);
    // Cut at x 5, away from the middle, so the two parts have different widths, 5 and 11.
    const std::vector<platform::QuadVertex> left = corners(RECT{0, 0, 5, 8}), right = corners(RECT{5, 0, 16, 8});
    ASSERT_EQ(whole.size(), 4u);
    ASSERT_EQ(left.size(), 4u);
    ASSERT_EQ(right.size(), 4u);
    // Corners: top left, top right, bottom right, bottom left.
    EXPECT_TRUE(same(left[0], whole[0]));
    EXPECT_TRUE(same(left[3], whole[3]));
    EXPECT_TRUE(same(right[1], whole[1]));
    EXPECT_TRUE(same(right[2], whole[2]));
    // The cut edge: the left part's top right is the right part's top left, and the next line
    // checks the same at the bottom.
    EXPECT_TRUE(same(left[1], right[0]));
    EXPECT_TRUE(same(left[2], right[3]));
    // The whole drawn as a part is the plain draw.
    device.draws.clear();
    sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
    // Takes the source by pointer and no part, and must give the same corners bit for bit.
    sprite.DrawSprite2D(native, &source, &scale, &pivot, &angle, &position, nullptr);
    sprite.End();
    ASSERT_EQ(device.draws.size(), 1u);
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(same(device.draws[0].corners[i], whole[i])) << i;
    // A part reaching past the source draws nothing.
    device.draws.clear();
    sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
    // The right edge 17 lies one past the source's 16. The call returns false and queues nothing,
    // so the End after it has nothing to draw.
    EXPECT_FALSE(sprite.DrawSprite2DPart(native, source, RECT{4, 0, 17, 8}, &scale, &pivot, &angle, &position, nullptr));
    sprite.End();
    EXPECT_TRUE(device.draws.empty());
}
