/*
 * Checks the sprite that gathers quads into batches, from three sides. On a recording device the
 * tests count draw calls, textures and quads, and read the order in which world quads were sorted.
 * On an offscreen GL device they read pixels back, comparing them with the D3DX sprite or with
 * colours worked out from the blending. The last test starts the engine and changes the display
 * mode, to see that the sprite's buffers give way to a device reset. Drawing goes between Begin
 * and End, and the draw calls are looked at after End.
 */
#include "BatchedSprite.h"
#include "DisplayAdapter.h"
#include "DisplayDevice.h"
#include "Engine.h"
#include "EngineManagers.h"
#include "FontManager.h"
#include "GraphicsSystem.h"
#include "Logger.h"
#include "VelkorClock.h"
#include "WindowSystem.h"
#include "OffscreenGL.h"
#include "RecordingDevice.h"
#include "StandInDisplay.h"
#include "Texture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace Velkor;

namespace {

// Fills a 32-bit texture whose bytes lie as blue, green, red, alpha. Blue and alpha are the same
// all over, while green changes with x and red with y, so a shifted or mirrored picture does not
// compare equal.
NativeTexturePtr solid(int w, int h, uint32_t argb) {
    auto texture = std::make_shared<NativeTexture>(w, h, D3DFMT_A8R8G8B8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows are stepped by the pitch, since a row in memory may be longer than its w * 4
            // bytes of pixels.
            uint8_t* p = texture->bits.data() + static_cast<size_t>(y) * texture->pitch + x * 4;
            // A gradient, so positions and coordinates show in the pixels.
            p[0] = static_cast<uint8_t>(argb & 0xFF);
            p[1] = static_cast<uint8_t>(((argb >> 8) & 0xFF) ^ (x * 16));
            p[2] = static_cast<uint8_t>(((argb >> 16) & 0xFF) ^ (y * 16));
            p[3] = static_cast<uint8_t>(argb >> 24);
        }
    return texture;
}

// Gives each test a sprite on a recording device and an effect that takes four textures per draw
// call.
class BatchedSpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The device has to be in place before the sprite is told that one was created.
        platform::setRenderDevice(&device);
        sprite.OnCreateDevice();
        effect = makeSpriteEffect(4);
    }
    void TearDown() override {
        effect->decRefCount();
        platform::setRenderDevice(nullptr);
    }
    // Draws the whole texture at its own size with its top left corner at x, y, and expects the
    // sprite to accept it rather than cull it.
    void quad(const NativeTexturePtr& texture, float x, float y) {
        const D3DXVECTOR2 at(x, y);
        EXPECT_TRUE(sprite.DrawSprite2D(&texture, nullptr, nullptr, nullptr, nullptr, &at, nullptr));
    }
    // Declared before the sprite, so it is destroyed after it.
    platform::RecordingDevice device;
    Sprite sprite;
    Effect* effect = nullptr;
};

} // namespace

// Follows how quads are split into draw calls: by the number of textures the effect takes, by the
// end of the vertex ring, and when the vertices cannot be written.
TEST_F(BatchedSpriteTest, TexturesPerDrawCallAndTheRing) {
    const NativeTexturePtr a = solid(4, 4, 0xFFFF0000), b = solid(4, 4, 0xFF00FF00), c = solid(4, 4, 0xFF0000FF),
                           d = solid(4, 4, 0xFFFFFF00), e = solid(4, 4, 0xFF00FFFF);
    EXPECT_FALSE(sprite.Begin(0, nullptr)); // no effect, no default
    ASSERT_TRUE(sprite.Begin(0x10, effect));
    EXPECT_FALSE(sprite.Begin(0x10, effect)); // no nesting
    // Four textures fill the first batch, so the fifth starts a second one. A comes round again
    // after that and has to be bound anew there, which makes two textures for two quads.
    for (const NativeTexturePtr* t : {&a, &b, &c, &d, &e, &a}) quad(*t, 0, 0);
    sprite.End();
    ASSERT_EQ(sprite.drawCalls.size(), 2u);
    EXPECT_EQ(sprite.drawCalls[0].quads, 4);
    EXPECT_EQ(sprite.drawCalls[0].textures, 4);
    EXPECT_EQ(sprite.drawCalls[1].quads, 2); // E and A
    EXPECT_EQ(sprite.drawCalls[1].textures, 2);
    EXPECT_EQ(sprite.drawCalls[0].technique, L"Render2DAlpha");
    EXPECT_EQ(device.quadCount(), 6u);

    // TEX_COUNT is kept within 1..8.
    Effect* wide = makeSpriteEffect(99);
    sprite.drawCalls.clear();
    sprite.Begin(0, wide);
    // Ten separate textures, each let go by the loop as soon as its quad is taken. Eight fill the
    // first call and two are left for the second.
    for (int i = 0; i < 10; ++i) quad(solid(2, 2, 0xFF000000u + i), 0, 0);
    sprite.End();
    ASSERT_EQ(sprite.drawCalls.size(), 2u);
    EXPECT_EQ(sprite.drawCalls[0].textures, 8);
    wide->decRefCount();

    // Frames of 16,384 quads: no batch crosses the ring's end.
    for (int frame = 0; frame < 3; ++frame) {
        sprite.Begin(0x10, effect);
        // The remainder by 100 keeps the quads near the left edge, so none is culled and the total
        // can be checked exactly.
        for (int i = 0; i < Sprite::RING_QUADS; ++i) quad(a, static_cast<float>(i % 100), 0);
        sprite.End();
    }
    int total = 0;
    for (const Sprite::DrawCall& call : sprite.drawCalls) {
        // A call's quads lie in one unbroken stretch of the ring, so its start plus its length may
        // reach the end but not pass it.
        EXPECT_LE(call.firstQuad + call.quads, Sprite::RING_QUADS);
        total += call.quads;
    }
    // The list was last cleared before the ten quads of the wide effect, so they count here as
    // well.
    EXPECT_EQ(total, 10 + 3 * Sprite::RING_QUADS);

    // A batch whose vertices could not be written is not drawn.
    sprite.drawCalls.clear();
    device.draws.clear();
    // Both records were emptied just before, so anything found in them would come from this batch.
    // The quad itself is still accepted; the failure shows when the batch is written.
    sprite.failNextLock = true;
    sprite.Begin(0, effect);
    quad(a, 0, 0);
    sprite.End();
    EXPECT_TRUE(sprite.drawCalls.empty());
    EXPECT_EQ(device.quadCount(), 0u);
}

// Covers which quads are dropped as off screen and how the flags given to Begin order the world
// quads.
TEST_F(BatchedSpriteTest, CullingAndDepthOrder) {
    const NativeTexturePtr a = solid(8, 8, 0xFFFF0000);
    sprite.Begin(0x400, effect);
    // The texture is 8 x 8, so at (-8, -8) its lower right corner falls exactly on (0, 0).
    // Touching the edge still counts as visible.
    const D3DXVECTOR2 outside(2000, 10), touching(-8, -8), inside(10, 10);
    EXPECT_FALSE(sprite.DrawSprite2D(&a, nullptr, nullptr, nullptr, nullptr, &outside, nullptr));
    EXPECT_TRUE(sprite.DrawSprite2D(&a, nullptr, nullptr, nullptr, nullptr, &touching, nullptr));
    EXPECT_TRUE(sprite.DrawSprite2D(&a, nullptr, nullptr, nullptr, nullptr, &inside, nullptr));
    sprite.End();
    EXPECT_EQ(device.quadCount(), 2u);

    // Three world quads at depths 1, 5, 3 in call order.
    auto depths = [&](unsigned flags) {
        sprite.Begin(flags, effect);
        for (float z : {1.f, 5.f, 3.f}) {
            const D3DXVECTOR3 at(0, 0, z);
            sprite.DrawSprite3D(&a, nullptr, nullptr, nullptr, &at, nullptr, nullptr);
        }
        std::vector<float> order;
        // What End draws is what the list holds after sorting.
        sprite.End();
        // The quads can still be read after End. Each result holds exactly three depths, so the
        // list must not keep those of the previous call.
        for (const SpriteQuad& q : sprite.quads3D) order.push_back(q.corners[0].position[2]);
        return order;
    };
    EXPECT_EQ(depths(0x10 | 0x80), (std::vector<float>{5, 3, 1}));
    EXPECT_EQ(sprite.drawCalls.back().technique, L"Render3DAlpha");
    EXPECT_EQ(depths(0x40), (std::vector<float>{1, 3, 5}));
    EXPECT_EQ(depths(0x10 | 0x80 | 0x200), (std::vector<float>{1, 5, 3})); // alpha test keeps the call order
    EXPECT_EQ(sprite.drawCalls.back().technique, L"Render3DAlphaTest");
}

namespace {
// One context for the run: its driver stays loaded, so what it keeps is attributed.
platform::RenderDevice* spriteGL() {
    // The function-local static runs the lambda once, on the first call, and later tests get the
    // same device. It stays null if no device could be opened, which is why the tests assert on it
    // first.
    static platform::RenderDevice* device = [] {
        SDL_Window* window = nullptr;
        platform::RenderDevice* made = nullptr;
        TestGL::openOffscreenGL("sprites", 96, 64, window, made);
        return made;
    }();
    return device;
}
} // namespace

// Draws one scene through both sprites and expects every byte of the two pictures to match.
TEST(BatchedSpriteOnGL, SamePixelsAsTheOtherSprite) {
    platform::RenderDevice* device = spriteGL();
    ASSERT_NE(device, nullptr);
    TestGL::useDevice(device, 96, 64);
    // Without filtering each pixel takes a single texel, so tiny differences in coordinates are
    // not blended into the colours.
    device->setLinearFilter(false);
    const NativeTexturePtr a = solid(16, 16, 0xFFFF0000), b = solid(8, 16, 0x80F000F0);
    // Takes the common base class, so both sprites get the very same calls: a plain quad, one
    // turned about its centre with a half-transparent texture and a tint, and a cut-out stretched
    // to 20 x 12. Clearing first removes what the previous run drew.
    auto scene = [&](BaseSprite& s, Effect* fx) {
        device->clear(platform::CLEAR_TARGET, 0xFF202020, 1, 0);
        s.Begin(0x10, fx);
        const D3DXVECTOR2 p1(5, 5), p2(40, 10), centre(4, 8), p3(60, 30), scale(2, 1.5f);
        const float turn = 0.5f;
        const uint32_t tint = 0xC0FFFFFF;
        const RECT part{2, 2, 12, 10};
        s.DrawSprite2D(&a, nullptr, nullptr, nullptr, nullptr, &p1, nullptr);
        s.DrawSprite2D(&b, nullptr, nullptr, &centre, &turn, &p2, &tint);
        s.DrawSprite2D(&a, &part, &scale, nullptr, nullptr, &p3, nullptr);
        s.End();
        std::vector<uint8_t> pixels;
        device->readPixels(pixels);
        return pixels;
    };
    D3DXSprite reference;
    reference.OnCreateDevice();
    const std::vector<uint8_t> expected = scene(reference, nullptr);
    Sprite batched;
    batched.OnCreateDevice();
    Effect* effect = makeSpriteEffect(4);
    const std::vector<uint8_t> got = scene(batched, effect);
    effect->decRefCount();
    // Two failed reads would both leave nothing and compare equal, so the reference must hold
    // pixels.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(got, expected);
    platform::setRenderDevice(nullptr);
}

// Draws the same half-transparent quad with and without the alpha technique and compares the
// result over black.
TEST(BatchedSpriteOnGL, ScreenTechniquesBlendOrCover) {
    platform::RenderDevice* device = spriteGL();
    ASSERT_NE(device, nullptr);
    TestGL::useDevice(device, 96, 64);
    Sprite sprite;
    sprite.OnCreateDevice();
    Effect* effect = makeSpriteEffect(4);
    const NativeTexturePtr texture = solid(4, 4, 0xFF0000FF);
    // Overwrites the gradient, so any pixel inside the quad has the same known colour.
    for (uint8_t* p = texture->bits.data(); p < texture->bits.data() + texture->bits.size(); p += 4)
        p[0] = 0xFF, p[1] = 0, p[2] = 0, p[3] = 0xFF; // pure blue
    const uint32_t halfTint = 0x80FFFFFF;
    // Scaled by 4, the texture covers 16 x 16 pixels from (10, 10) to (26, 26), and the pixel read
    // at (18, 18) is its middle.
    const D3DXVECTOR2 at(10, 10), scale(4, 4);
    for (unsigned flags : {0u, 0x10u}) {
        SCOPED_TRACE(flags);
        device->clear(platform::CLEAR_TARGET, 0xFF000000, 1, 0);
        ASSERT_TRUE(sprite.Begin(flags, effect));
        sprite.DrawSprite2D(&texture, nullptr, &scale, nullptr, nullptr, &at, &halfTint);
        sprite.End();
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(device->readPixels(pixels));
        const int blue = pixels[(static_cast<size_t>(18) * 96 + 18) * 4];
        // Blue 0xFF at alpha 0x80 over black comes to 0x80; written without blending it stays
        // 0xFF. The tolerance allows for rounding in the driver.
        EXPECT_NEAR(blue, flags ? 0x80 : 0xFF, 2); // Render2DAlpha blends, Render2D covers
        EXPECT_TRUE(device->state().blending);    // given back after the batch
    }
    effect->decRefCount();
    platform::setRenderDevice(nullptr);
}

// World quads land where the camera's projection puts them, and each 3D
// technique blends as its name says.
TEST(BatchedSpriteOnGL, WorldQuadsFollowTheCameraAndTheTechniques) {
    platform::RenderDevice* device = spriteGL();
    ASSERT_NE(device, nullptr);
    const int width = 96, height = 64;
    TestGL::useDevice(device, width, height);
    device->setLinearFilter(false);
    Sprite sprite;
    sprite.OnCreateDevice();
    Effect* effect = makeSpriteEffect(4);
    const D3DXVECTOR3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&sprite.view, &eye, &at, &up);
    // With a 90 degree view from 10 units away, the 64 rows show 20 units of height, or 3.2 pixels
    // a unit. The quad from (1, 1) to (4, 3) then covers about x 51.2 to 60.8 and y 22.4 to 28.8.
    D3DXMatrixPerspectiveFovLH(&sprite.projection, 3.14159265f / 2, static_cast<float>(width) / height, 1, 100);
    // A 3 x 2 quad whose lower left corner sits at (1, 1) in the plane z = 0.
    const D3DXVECTOR3 scale(3, 2, 1), place(1, 1, 0);
    D3DXMATRIX camera;
    D3DXMatrixMultiply(&camera, &sprite.view, &sprite.projection);
    // Works out the pixel of a world point independently of the sprite. After the projection x and
    // y run from -1 to 1, and y is turned over because pixel rows count downwards.
    auto pixel = [&](float x, float y) {
        D3DXVECTOR3 world(x, y, 0), projected;
        D3DXVec3TransformCoord(&projected, &world, &camera);
        return D3DXVECTOR2((projected.x + 1) / 2 * width, (1 - projected.y) / 2 * height);
    };
    const D3DXVECTOR2 lowerLeft = pixel(1, 1), upperRight = pixel(4, 3);
    // The projection puts it right of and above the centre, clear of the borders.
    ASSERT_GT(lowerLeft.x, width / 2 + 2.0f);
    ASSERT_LT(upperRight.y, height / 2 - 2.0f);
    ASSERT_LT(upperRight.x, width - 3.0f);
    ASSERT_GT(upperRight.y, 3.0f);
    const NativeTexturePtr texture = solid(4, 4, 0xFF0000FF);
    for (uint8_t* p = texture->bits.data(); p < texture->bits.data() + texture->bits.size(); p += 4) {
        p[0] = 0xFF, p[1] = 0, p[2] = 0, p[3] = 0xFF; // pure blue
    }
    struct Case {
        const char* label;
        unsigned flags;
        uint32_t tint;
        int blue; // expected inside the quad
    } cases[] = {
        {"Render3D: opaque whatever the tint's alpha", 0x0, 0x80FFFFFF, 0xFF},
        {"Render3DAlpha: half over the background", 0x10, 0x80FFFFFF, 0x80},
        {"Render3DAlphaTest: alpha 0 leaves nothing", 0x10 | 0x200, 0x00FFFFFF, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Depth is cleared along with colour, so nothing from the previous case can hide this
        // quad.
        device->clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0xFF000000, 1, 0);
        ASSERT_TRUE(sprite.Begin(c.flags, effect));
        EXPECT_TRUE(sprite.DrawSprite3D(&texture, nullptr, &scale, nullptr, &place, nullptr, &c.tint));
        sprite.End();
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(device->readPixels(pixels));
        auto blueAt = [&](float x, float y) {
            // Whole pixel numbers are needed before the row is multiplied by the width; the first
            // of the four bytes is blue.
            return static_cast<int>(pixels[(static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4]);
        };
        const float midX = (lowerLeft.x + upperRight.x) / 2, midY = (lowerLeft.y + upperRight.y) / 2;
        EXPECT_NEAR(blueAt(midX, midY), c.blue, 2);
        // Sampled just inside two opposite corners as well as in the middle, so a quad of the
        // wrong size is noticed and not just one in the wrong place.
        EXPECT_NEAR(blueAt(lowerLeft.x + 1, lowerLeft.y - 1.5f), c.blue, 2);
        EXPECT_NEAR(blueAt(upperRight.x - 1.5f, upperRight.y + 1), c.blue, 2);
        // Just outside its projected corners, and where its x, y would be as pixels.
        EXPECT_EQ(blueAt(lowerLeft.x - 2, lowerLeft.y + 1), 0);
        EXPECT_EQ(blueAt(upperRight.x + 2, upperRight.y - 2), 0);
        // Taken as pixels, the corner (1, 1) and the size 3 x 2 would cover this point.
        EXPECT_EQ(blueAt(2, 2), 0);
    }
    effect->decRefCount();
    platform::setRenderDevice(nullptr);
}

// The engine's start-up makes the sprite set: the D3DX sprite everything draws
// through and the batched one beside it, which keeps its buffers only while
// the device is not being reset.
TEST(SpriteSet, TheBatchedSpriteFollowsTheDeviceBesideTheD3DXSprite) {
    TovTest::useStandInAdapter({{800, 600}, {1024, 768}}, 1024, 768);
    platform::FakeClock clock;
    TovTest::prepareEngineOnRecordingDevice(clock, {{800, 600}, {1024, 768}});
    VelkorEngine& engine = VelkorEngine::instance();
    installFontSystem();
    ASSERT_TRUE(engine.init());

    BaseSprite* batched = GraphicsSystem::instance().batchedSprite();
    ASSERT_NE(batched, nullptr);
    EXPECT_EQ(dynamic_cast<Sprite*>(&engine.getD3DInterface().getSprite()), nullptr); // the program draws via D3DX
    Effect* effect = makeSpriteEffect(4);
    // Begin succeeding is the sign that the buffers are there. The pair is closed at once, so no
    // batch is open when the mode changes.
    ASSERT_TRUE(batched->Begin(0x10, effect)); // its ring exists once the device does
    batched->End();
    auto* device = dynamic_cast<platform::RecordingDevice*>(platform::renderDevice());
    ASSERT_NE(device, nullptr);
    D3DDISPLAYMODE larger;
    larger.Width = 1024;
    larger.Height = 768;
    larger.RefreshRate = 60;
    larger.Format = D3DFMT_X8R8G8B8;
    ASSERT_TRUE(engine.getD3DInterface().changeDisplayMode(larger, -1, false));
    // A default-pool buffer still held would have made the reset refuse.
    EXPECT_EQ(std::count(device->log.begin(), device->log.end(), L"reset refused"), 0);
    EXPECT_EQ(device->backWidth, 1024);
    ASSERT_TRUE(batched->Begin(0x10, effect));
    batched->End();
    effect->decRefCount();

    TovTest::stopEngineOnRecordingDevice();
    platform::setDisplayAdapter(nullptr);
}
