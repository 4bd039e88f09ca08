// Sprite renderer: clip stack, tiles, nine-patches, colour clamping, render targets.

#include "gfx/TovFlatLayers.h"
#include "gfx/TovSpriteRenderer.h"
#include "gfx/TovTexture.h"
#include "gfx_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace TovEngine;

namespace {

// Records the copies instead of drawing them.
class RecordingRenderer : public TovSpriteRenderer {
public:
    struct Copy { SDL_Rect src, dst; };
    std::vector<Copy> copies;
    void copy(TovTexture*, const SDL_Rect* src, const SDL_Rect* dst) override {
        copies.push_back({src ? *src : SDL_Rect{}, dst ? *dst : SDL_Rect{}});
    }
    void copyEx(TovTexture* t, const SDL_Rect* src, const SDL_Rect* dst, double, const SDL_Point*, int) override {
        copy(t, src, dst);
    }
};

bool sameRect(const SDL_Rect& a, int x, int y, int w, int h) { return a.x == x && a.y == y && a.w == w && a.h == h; }

class GfxRenderer : public gfxtest::SdlFixture {
protected:
    // A ready static texture of the given size (white).
    std::unique_ptr<TovStaticTexture> texture(int w, int h) {
        auto t = std::make_unique<TovStaticTexture>(nullptr, renderer, "t", "", w, h, nullptr);
        t->create(nullptr, true);
        SDL_Texture* sdl = t->getSDLTexture();
        std::vector<uint32_t> white(w * h, 0xFFFFFFFF);
        SDL_UpdateTexture(sdl, nullptr, white.data(), w * 4);
        return t;
    }
};

} // namespace

TEST(GfxClipStack, PushPopIntersects) {
    RecordingRenderer r;
    const TovRect a(0, 0, 100, 100), b(50, 40, 200, 80);
    r.pushClip(a);
    r.pushClip(b);
    ASSERT_NE(r.getClipRect(), nullptr);
    EXPECT_EQ(*r.getClipRect(), TovRect(50, 40, 100, 80));
    r.popClip();
    EXPECT_EQ(*r.getClipRect(), a);
    r.popClip();
    EXPECT_EQ(r.getClipRect(), nullptr);
    r.popClip(); // on an empty stack only clears
    EXPECT_EQ(r.clipDepth(), 0u);

    r.setColor(TovColor(1.2, -0.5, 0.5));
    EXPECT_EQ(r.getColor(), TovColor(1, 0, 0.5));
}

TEST_F(GfxRenderer, NestedClipMissingItsParentDrawsNothing) {
    TovSDLSpriteRenderer sr(renderer);
    auto tex = texture(4, 4);
    TovSDLRenderToTexture frame(renderer, 64, 64);
    frame.begin();
    sr.clear(TovColor(0, 0, 0));
    sr.pushClip(TovRect(0, 0, 32, 32));
    sr.pushClip(TovRect(40, 40, 60, 60)); // misses the outer clip
    TovRect whole(0, 0, 64, 64);
    sr.drawTexture(tex.get(), &whole);
    sr.drawTiled(tex.get(), whole, nullptr, false, false);
    sr.popClip();
    EXPECT_EQ(pixel(10, 10), 0x000000FFu);
    sr.drawTexture(tex.get(), &whole); // the outer clip draws again
    EXPECT_EQ(pixel(10, 10), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(40, 40), 0x000000FFu);
    sr.popClip();
    frame.end();
}

TEST_F(GfxRenderer, TilesShowTheLeadingPartOfTheSource) {
    auto tex = texture(34, 34);
    RecordingRenderer r;
    r.drawTiled(tex.get(), TovRect(0, 0, 100, 40), nullptr, false, false);
    ASSERT_EQ(r.copies.size(), 8u); // 4 columns, 2 rows of 32 x 32 after the inset
    EXPECT_TRUE(sameRect(r.copies[0].src, 1, 1, 32, 32));
    EXPECT_TRUE(sameRect(r.copies[3].dst, 96, 0, 4, 32));
    EXPECT_TRUE(sameRect(r.copies[3].src, 1, 1, 4, 32));
    EXPECT_TRUE(sameRect(r.copies[4].dst, 0, 32, 32, 8));
    EXPECT_TRUE(sameRect(r.copies[4].src, 1, 1, 32, 8));

    r.copies.clear();
    r.drawTiled(tex.get(), TovRect(0, 0, 100, 40), nullptr, true, false);
    ASSERT_EQ(r.copies.size(), 2u);
    EXPECT_TRUE(sameRect(r.copies[0].dst, 0, 0, 100, 32));
}

TEST_F(GfxRenderer, NinePatchParts) {
    auto tex = texture(30, 30);
    RecordingRenderer r;
    // Destination borders 0: only the centre part has an area.
    r.drawNinePatch(tex.get(), TovRect(0, 0, 90, 90), nullptr, true, 0, 0, 0.2, 0.2);
    ASSERT_EQ(r.copies.size(), 1u);
    EXPECT_TRUE(sameRect(r.copies[0].dst, 0, 0, 90, 90));

    // Stretched edges: nine copies, corners keep the border size.
    r.copies.clear();
    r.drawNinePatch(tex.get(), TovRect(0, 0, 100, 50), nullptr, true, 0.1, 0.2, 1.0 / 3, 1.0 / 3);
    ASSERT_EQ(r.copies.size(), 9u);
    EXPECT_TRUE(sameRect(r.copies[0].dst, 0, 0, 10, 10));
    EXPECT_TRUE(sameRect(r.copies[4].dst, 10, 10, 80, 30));
    EXPECT_TRUE(sameRect(r.copies[8].dst, 90, 40, 10, 10));
}

TEST_F(GfxRenderer, RenderTargetKeepsFirstSavedTarget) {
    TovSDLRenderToTexture outer(renderer, 16, 16);
    TovSDLRenderToTexture inner(renderer, 8, 8);
    outer.begin();
    inner.begin();
    inner.begin(); // no effect
    EXPECT_TRUE(inner.isActive());
    inner.end();
    EXPECT_EQ(SDL_GetRenderTarget(renderer), outer.getTexture()->getSDLTexture());
    outer.end();
    EXPECT_EQ(SDL_GetRenderTarget(renderer), nullptr);
    inner.resize(20, 10);
    EXPECT_TRUE(inner.getTexture()->isReady());
    EXPECT_EQ(inner.getTexture()->getWidth(), 20);
}

namespace {

struct RotatedCase {
    double angle;
    int flip;
    uint8_t red, alpha; // texture modulation
    bool clipped;
    bool inMotion = true;
};

} // namespace

// A turned copy in motion on the software renderer lands where SDL's own rotated copy does,
// with the same flips, modulation and clip; only sampling along the edges may differ.
TEST_F(GfxRenderer, RotatedCopiesMatchSdlsRotationUpToEdgeSampling) {
    // Four coloured quadrants, so a wrong turn or flip shows over a whole quadrant.
    constexpr int kW = 20, kH = 30;
    auto tex = std::make_unique<TovStaticTexture>(nullptr, renderer, "q", "", kW, kH, nullptr);
    tex->create(nullptr, true);
    std::vector<uint32_t> quadrants(kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            quadrants[y * kW + x] = (x < kW / 2) ? (y < kH / 2 ? 0xFFFF0000u : 0xFF00FF00u)
                                                 : (y < kH / 2 ? 0xFF0000FFu : 0xFFFFFF00u);
    SDL_Texture* sdl = tex->getSDLTexture();
    SDL_UpdateTexture(sdl, nullptr, quadrants.data(), kW * 4);
    SDL_SetTextureBlendMode(sdl, SDL_BLENDMODE_BLEND);

    TovSDLSpriteRenderer sr(renderer);
    TovSDLRenderToTexture frame(renderer, 96, 96);
    const SDL_Rect dst{24, 18, 40, 60};
    const SDL_Point centre{20, 30};
    const TovRect clip(0, 0, 50, 96);
    auto frameAfter = [&](const std::function<void()>& draw) {
        frame.begin();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        draw();
        std::vector<uint32_t> pixels(96 * 96);
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 96 * 4);
        frame.end();
        return pixels;
    };
    for (const RotatedCase& c : {RotatedCase{0, 0, 255, 255, false}, RotatedCase{30, 0, 255, 255, false},
                                 RotatedCase{90, 1, 255, 255, false},
                                 RotatedCase{-135, 2, 255, 255, false}, RotatedCase{200, 3, 128, 128, false},
                                 RotatedCase{15, 0, 255, 255, true}, RotatedCase{30, 1, 128, 200, true, false}}) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << ", flip " << c.flip << ", alpha " << int(c.alpha)
                                        << (c.inMotion ? ", in motion" : ", at rest"));
        sr.setColor(TovColor(c.red / 255.0, 1.0, 1.0));
        sr.setAlpha(c.alpha / 255.0);
        sr.setBlendMode(SDL_BLENDMODE_BLEND);
        sr.setMotionDraw(c.inMotion);
        const TovRect d(float(dst.x), float(dst.y), float(dst.x + dst.w), float(dst.y + dst.h));
        const std::vector<uint32_t> ours = frameAfter([&] {
            if (c.clipped) sr.pushClip(clip);
            sr.drawTextureEx(tex.get(), &d, nullptr, c.angle, TovPoint(centre.x, centre.y), c.flip);
            if (c.clipped) sr.popClip();
        });
        const std::vector<uint32_t> sdls = frameAfter([&] {
            if (c.clipped) {
                const SDL_Rect r{0, 0, 50, 96};
                SDL_RenderSetClipRect(renderer, &r);
            }
            SDL_RenderCopyEx(renderer, sdl, nullptr, &dst, c.angle, &centre, SDL_RendererFlip(c.flip));
            SDL_RenderSetClipRect(renderer, nullptr);
        });
        // A pixel agrees when SDL's copy has a close colour within one pixel of it.
        auto close = [](uint32_t a, uint32_t b) {
            for (int shift : {0, 8, 16})
                if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 48) return false;
            return true;
        };
        int covered = 0, differing = 0, outsideClip = 0;
        for (int y = 1; y < 95; ++y)
            for (int x = 1; x < 95; ++x) {
                const uint32_t p = ours[y * 96 + x];
                covered += (sdls[y * 96 + x] & 0xFFFFFF) != 0 ? 1 : 0;
                bool agrees = false;
                for (int dy = -1; dy <= 1 && !agrees; ++dy)
                    for (int dx = -1; dx <= 1 && !agrees; ++dx) agrees = close(p, sdls[(y + dy) * 96 + x + dx]);
                differing += agrees ? 0 : 1;
                outsideClip += c.clipped && x >= 50 && (p & 0xFFFFFF) != 0 ? 1 : 0;
            }
        EXPECT_GT(covered, 1500); // the copy is on the frame
        EXPECT_LT(differing, covered / 100);
        if (!c.inMotion) // at rest it is SDL's filtered copy itself
            EXPECT_TRUE(ours == sdls);
        EXPECT_EQ(outsideClip, 0);
    }
}

// Copies that only graze the frame, or miss it, are left to SDL exactly as before: a turned
// card whose corner pokes in by a few pixels is drawn, one wholly outside draws nothing.
TEST_F(GfxRenderer, TurnedCopiesAtTheFramesEdgeDrawWhatSdlDraws) {
    constexpr int kSide = 64;
    auto tex = texture(20, 30);
    SDL_SetTextureBlendMode(tex->getSDLTexture(), SDL_BLENDMODE_BLEND);
    TovSDLSpriteRenderer sr(renderer);
    TovSDLRenderToTexture frame(renderer, kSide, kSide);
    auto litPixels = [&](const std::function<void()>& draw) {
        frame.begin();
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        draw();
        std::vector<uint32_t> pixels(kSide * kSide);
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), kSide * 4);
        frame.end();
        return std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; });
    };
    struct Case { SDL_Rect dst; double angle; bool inMotion; };
    // a 40 x 60 card turned 45 degrees about its centre reaches 35.4 pixels to either side
    for (const Case& c : {Case{{-52, 2, 40, 60}, 45, false}, Case{{-52, 2, 40, 60}, 45, true},
                          Case{{-58, 2, 40, 60}, 45, true}, Case{{kSide - 12, -10, 40, 60}, -30, false},
                          Case{{-70, -90, 40, 60}, 0, false}, Case{{-30, 10, 40, 60}, 0, false},
                          Case{{10, kSide + 1, 40, 60}, 0, true}}) {
        SCOPED_TRACE(testing::Message() << "at " << c.dst.x << "," << c.dst.y << ", angle " << c.angle
                                        << (c.inMotion ? ", in motion" : ", at rest"));
        sr.setColor(TovColor(1, 1, 1));
        sr.setAlpha(1.0);
        sr.setBlendMode(SDL_BLENDMODE_BLEND);
        sr.setMotionDraw(c.inMotion);
        const TovRect d(float(c.dst.x), float(c.dst.y), float(c.dst.x + c.dst.w), float(c.dst.y + c.dst.h));
        const auto ours = litPixels([&] { sr.drawTextureEx(tex.get(), &d, nullptr, c.angle, TovPoint(20, 30), 0); });
        const SDL_Point centre{20, 30};
        const auto sdls = litPixels(
            [&] { SDL_RenderCopyEx(renderer, tex->getSDLTexture(), nullptr, &c.dst, c.angle, &centre, SDL_FLIP_NONE); });
        EXPECT_EQ(ours > 0, sdls > 0);
        if (!c.inMotion) EXPECT_EQ(ours, sdls);
    }
}

namespace {

// A texture of the given pixels, blended.
std::unique_ptr<TovStaticTexture> textureOf(SDL_Renderer* renderer, int w, int h, const std::vector<uint32_t>& argb) {
    auto tex = std::make_unique<TovStaticTexture>(nullptr, renderer, "layer", "", w, h, nullptr);
    tex->create(nullptr, true);
    SDL_UpdateTexture(tex->getSDLTexture(), nullptr, argb.data(), w * 4);
    return tex;
}

// The top left size x size pixels after draw() over a cleared green target.
std::vector<uint32_t> pixelsAfter(SDL_Renderer* renderer, int size, const std::function<void()>& draw) {
    SDL_SetRenderDrawColor(renderer, 20, 90, 40, 255);
    SDL_RenderClear(renderer);
    draw();
    std::vector<uint32_t> pixels(size_t(size) * size_t(size));
    const SDL_Rect area{0, 0, size, size};
    SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_ARGB8888, pixels.data(), size * 4);
    return pixels;
}

// A card picture with corners rounded to radius, their edge half covered, and a colour
// ramp so that every texel differs from its neighbours.
std::vector<uint32_t> roundedCard(int w, int h, int radius) {
    std::vector<uint32_t> card(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int cx = std::clamp(x, radius, w - 1 - radius), cy = std::clamp(y, radius, h - 1 - radius);
            const double outside = std::hypot(x - cx, y - cy) - (radius - 1);
            const uint32_t alpha = outside <= 0 ? 0xFF : outside < 1 ? 0x80 : 0;
            card[size_t(y) * size_t(w) + size_t(x)] = (alpha << 24) | (uint32_t(x * 6) << 16) | (uint32_t(y * 4) << 8) | 0x40;
        }
    return card;
}

} // namespace

// A card in flight drawn as one flattened picture looks as its layers drawn one by one:
// every pixel, the half-covered rounded edges too, within the rounding of 8-bit blending.
TEST_F(GfxRenderer, FlattenedLayersLookAsTheLayersDrawnInTurn) {
    constexpr int kW = 24, kH = 36;
    // Bottom: an opaque card with soft edges; middle: a face with a half-covered band and
    // holes; top: a faint overlay.
    std::vector<uint32_t> base(kW * kH), face(kW * kH), overlay(kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int edge = std::min({x, y, kW - 1 - x, kH - 1 - y});
            const uint32_t alpha = edge == 0 ? 0x40 : edge == 1 ? 0xA0 : 0xFF;
            base[y * kW + x] = (alpha << 24) | 0xF0E8D0;
            const uint32_t faceAlpha = (x / 4 + y / 6) % 3 == 0 ? 0 : (x / 4 + y / 6) % 3 == 1 ? 0x80 : 0xFF;
            face[y * kW + x] = (faceAlpha << 24) | (uint32_t(x * 10) << 16) | uint32_t(y * 7);
            overlay[y * kW + x] = 0x30000000u | 0x404040;
        }
    auto baseTex = textureOf(renderer, kW, kH, base);
    auto faceTex = textureOf(renderer, kW, kH, face);
    auto overlayTex = textureOf(renderer, kW, kH, overlay);
    const TovRect whole(0, 0, float(kW), float(kH));
    const std::vector<TovFlatLayers::Layer> layers = {
        {baseTex.get(), whole}, {faceTex.get(), whole}, {overlayTex.get(), whole}};

    TovSDLSpriteRenderer sr(renderer);
    TovFlatLayers flat;
    ASSERT_TRUE(flat.worthwhile(renderer));
    const TovFlatLayers::Picture* picture = flat.find(renderer, layers, kW, kH);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(flat.find(renderer, layers, kW, kH), picture); // made once

    TovSDLRenderToTexture frame(renderer, 96, 96);
    auto frameAfter = [&](const std::function<void()>& draw) {
        frame.begin();
        SDL_SetRenderDrawColor(renderer, 20, 90, 40, 255);
        SDL_RenderClear(renderer);
        draw();
        std::vector<uint32_t> pixels(96 * 96);
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 96 * 4);
        frame.end();
        return pixels;
    };
    sr.setBlendMode(SDL_BLENDMODE_BLEND);
    sr.setMotionDraw(true);
    for (double angle : {0.0, 30.0, -135.0}) {
        SCOPED_TRACE(testing::Message() << "angle " << angle);
        const TovRect dst(30, 20, 30 + kW, 20 + kH);
        const TovPoint centre(kW / 2, kH / 2);
        const std::vector<uint32_t> inTurn = frameAfter([&] {
            for (const auto& layer : layers)
                sr.drawTextureEx(layer.texture, &dst, &layer.source, angle, centre, 0);
        });
        const std::vector<uint32_t> asOne =
            frameAfter([&] { sr.drawTextureEx(picture->flat.get(), &dst, nullptr, angle, centre, 0); });
        int worst = 0, covered = 0;
        for (size_t k = 0; k < inTurn.size(); ++k) {
            covered += inTurn[k] != 0xFF145A28u ? 1 : 0;
            for (int shift : {0, 8, 16})
                worst = std::max(worst, std::abs(int((inTurn[k] >> shift) & 0xFF) - int((asOne[k] >> shift) & 0xFF)));
        }
        EXPECT_GT(covered, kW * kH / 2);
        EXPECT_LE(worst, 3);
    }
}

// New pictures are made only a few per frame; a texture drawn into anew gets a new one.
TEST_F(GfxRenderer, FlattenedLayersAreMadeAFewPerFrameAndFollowTheirTextures) {
    std::vector<uint32_t> red(16 * 16, 0xFFFF0000u), blue(16 * 16, 0x800000FFu);
    auto a = textureOf(renderer, 16, 16, red);
    auto b = textureOf(renderer, 16, 16, blue);
    const TovRect whole(0, 0, 16, 16), half(0, 0, 8, 16);
    TovFlatLayers flat(1);
    const TovFlatLayers::Picture* first = flat.find(renderer, {{a.get(), whole}, {b.get(), whole}}, 16, 16);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(flat.find(renderer, {{a.get(), whole}, {b.get(), half}}, 16, 16), nullptr); // next frame
    EXPECT_EQ(flat.find(renderer, {{a.get(), whole}, {b.get(), whole}}, 16, 16), first);
    flat.newFrame();
    const TovFlatLayers::Picture* second = flat.find(renderer, {{a.get(), whole}, {b.get(), half}}, 16, 16);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    flat.newFrame();
    b->markContentChanged();
    const TovFlatLayers::Picture* remade = flat.find(renderer, {{a.get(), whole}, {b.get(), whole}}, 16, 16);
    ASSERT_NE(remade, nullptr);
    EXPECT_EQ(flat.size(), 3u);
    // Sizes no frame needs are refused, not attempted.
    flat.newFrame();
    EXPECT_EQ(flat.find(renderer, {{a.get(), whole}}, 0, 16), nullptr);
    EXPECT_EQ(flat.find(renderer, {{a.get(), whole}}, 100000, 16), nullptr);
}

// A full store of pictures starts afresh only between frames: a frame's held draws may
// still use the pictures it found earlier.
TEST_F(GfxRenderer, AFullStoreOfFlattenedLayersEmptiesBetweenFramesOnly) {
    std::vector<uint32_t> red(8 * 8, 0xFFFF0000u);
    auto a = textureOf(renderer, 8, 8, red);
    TovFlatLayers flat(4, 2);
    const TovRect whole(0, 0, 8, 8);
    for (int side : {4, 5, 6})
        ASSERT_NE(flat.find(renderer, {{a.get(), whole}}, side, side), nullptr);
    EXPECT_EQ(flat.size(), 3u);
    flat.newFrame();
    EXPECT_EQ(flat.size(), 0u);
}

// However many turned copies one frame places, those it placed stay until the frame is
// over: its held draws may still use them.
TEST_F(GfxRenderer, TurnedCopiesPlacedInAFrameOutlastAFullStore) {
    std::vector<uint32_t> red(8 * 8, 0xFFFF0000u);
    auto a = textureOf(renderer, 8, 8, red);
    TovFlatLayers flat;
    const TovFlatLayers::Picture* picture = flat.find(renderer, {{a.get(), TovRect(0, 0, 8, 8)}}, 8, 8);
    ASSERT_NE(picture, nullptr);
    const SDL_Rect dst{10, 10, 12, 12};
    const SDL_Point centre{6, 6};
    const TovFlatLayers::Placed* first = flat.place(renderer, *picture, dst, 0.5, centre);
    ASSERT_NE(first, nullptr);
    const int width = first->width;
    for (int turn = 1; turn <= 300; ++turn)
        ASSERT_NE(flat.place(renderer, *picture, dst, 0.5 + turn, centre), nullptr);
    EXPECT_EQ(first->width, width); // still there (a freed one trips the address sanitizer)
    EXPECT_EQ(flat.place(renderer, *picture, dst, 0.5, centre), first);
}

// A card in flight drawn with its opaque core unblended looks as the whole picture drawn
// blended: each pixel shows what the whole draw shows within a texel of it (each quad
// samples its own texel range), and no pixel is left out where the core meets the rim,
// also where the cuts fall between pixels.
TEST_F(GfxRenderer, AnOpaqueCoreDrawsAsTheWholePictureWouldInFlight) {
    constexpr int kW = 40, kH = 60, kRadius = 6, kFrame = 128;
    auto cardTex = textureOf(renderer, kW, kH, roundedCard(kW, kH, kRadius));
    TovFlatLayers flat;
    const TovFlatLayers::Picture* picture = flat.find(renderer, {{cardTex.get(), TovRect(0, 0, kW, kH)}}, kW, kH);
    ASSERT_NE(picture, nullptr);
    EXPECT_GE(picture->inset, 1);
    EXPECT_LE(picture->inset, kRadius);
    ASSERT_NE(picture->core, nullptr);

    TovSDLSpriteRenderer sr(renderer);
    sr.setBlendMode(SDL_BLENDMODE_BLEND);
    sr.setMotionDraw(true);
    auto frameAfter = [&](const std::function<void()>& draw) { return pixelsAfter(renderer, kFrame, draw); };
    constexpr uint32_t kBackground = 0xFF145A28u;
    // at 1.3 the cuts fall between pixels: unturned or upside down the parts must still meet
    for (const auto& [turn, scale] : {std::pair{0.0, 1.5f}, {17.0, 1.5f}, {90.0, 1.5f}, {-135.0, 1.5f},
                                      {0.0, 1.3f}, {180.0, 1.3f}, {270.0, 1.3f}}) {
        const double angle = turn;
        SCOPED_TRACE(testing::Message() << "angle " << angle << ", scale " << scale);
        const TovRect dst(40, 30, 40 + std::round(kW * scale), 30 + std::round(kH * scale));
        const TovPoint centre(std::round(kW * scale * 0.5), std::round(kH * scale * 0.5));
        TovTexture* whole = picture->flat.get();
        const std::vector<uint32_t> asWhole =
            frameAfter([&] { sr.drawTextureEx(whole, &dst, nullptr, angle, centre, 0); });
        const std::vector<uint32_t> withCore = frameAfter(
            [&] { sr.drawTextureWithCore(whole, picture->core.get(), picture->inset, &dst, angle, centre); });
        int covered = 0, farOff = 0, holes = 0;
        for (int y = 3; y < kFrame - 3; ++y)
            for (int x = 3; x < kFrame - 3; ++x) {
                const uint32_t shown = withCore[y * kFrame + x];
                // a texel is 1.5 pixels: one texel over on both axes of a diagonal reaches 3 pixels
                bool near = false, inside = true;
                for (int dy = -3; dy <= 3; ++dy)
                    for (int dx = -3; dx <= 3; ++dx) {
                        const uint32_t around = asWhole[(y + dy) * kFrame + x + dx];
                        near = near || around == shown;
                        if (std::abs(dx) <= 2 && std::abs(dy) <= 2)
                            inside = inside && (around >> 24) == 0xFF && around != kBackground;
                    }
                covered += asWhole[y * kFrame + x] != kBackground ? 1 : 0;
                farOff += near ? 0 : 1;
                holes += inside && shown == kBackground ? 1 : 0;
            }
        EXPECT_GT(covered, kW * kH);
        EXPECT_EQ(farOff, 0);
        EXPECT_EQ(holes, 0);
    }
}

// A resting card keeps its turned copy: copied as it is, it looks as the picture turned
// in the frame (within 8-bit rounding), the same wherever it lies, and is made once per turn.
TEST_F(GfxRenderer, APlacedPictureLooksAsThePictureTurnedWhereverItLies) {
    constexpr int kW = 30, kH = 44, kFrame = 128;
    std::vector<uint32_t> card(kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int edge = std::min({x, y, kW - 1 - x, kH - 1 - y});
            const uint32_t alpha = edge == 0 ? 0x50 : 0xFF;
            card[y * kW + x] = (alpha << 24) | (uint32_t(x * 8) << 16) | (uint32_t(y * 5) << 8) | 0x30;
        }
    auto cardTex = textureOf(renderer, kW, kH, card);
    TovFlatLayers flat;
    const TovFlatLayers::Picture* picture = flat.find(renderer, {{cardTex.get(), TovRect(0, 0, kW, kH)}}, kW, kH);
    ASSERT_NE(picture, nullptr);
    TovSDLSpriteRenderer sr(renderer);
    sr.setBlendMode(SDL_BLENDMODE_BLEND);
    auto frameAfter = [&](const std::function<void()>& draw) { return pixelsAfter(renderer, kFrame, draw); };
    auto drawPlaced = [&](const TovFlatLayers::Placed& placed, const SDL_Rect& d) {
        const TovRect at(float(d.x + placed.dx), float(d.y + placed.dy), float(d.x + placed.dx + placed.width),
                         float(d.y + placed.dy + placed.height));
        sr.drawTexture(placed.picture.get(), &at);
    };
    const SDL_Rect first{30, 25, kW * 3 / 2, kH * 3 / 2}, second{47, 38, kW * 3 / 2, kH * 3 / 2};
    const SDL_Point centre{first.w / 2, first.h / 3};
    const std::vector<double> angles = {0.0, 12.5, -90.0, 151.0};
    std::vector<const TovFlatLayers::Placed*> kept;
    for (double angle : angles) {
        SCOPED_TRACE(testing::Message() << "angle " << angle);
        const TovFlatLayers::Placed* placed = flat.place(renderer, *picture, first, angle, centre);
        ASSERT_NE(placed, nullptr);
        kept.push_back(placed);
        EXPECT_EQ(flat.place(renderer, *picture, second, angle, centre), placed); // made once
        const TovRect dst(float(first.x), float(first.y), float(first.x + first.w), float(first.y + first.h));
        const std::vector<uint32_t> turned = frameAfter(
            [&] { sr.drawTextureEx(picture->flat.get(), &dst, nullptr, angle, TovPoint(centre.x, centre.y), 0); });
        const std::vector<uint32_t> atFirst = frameAfter([&] { drawPlaced(*placed, first); });
        const std::vector<uint32_t> atSecond = frameAfter([&] { drawPlaced(*placed, second); });
        int worst = 0, covered = 0, moved = 0;
        for (int y = 0; y < kFrame; ++y)
            for (int x = 0; x < kFrame; ++x) {
                const uint32_t a = turned[y * kFrame + x], b = atFirst[y * kFrame + x];
                covered += a != 0xFF145A28u ? 1 : 0;
                for (int shift : {0, 8, 16})
                    worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
                const int sx = x + second.x - first.x, sy = y + second.y - first.y;
                if (sx < kFrame && sy < kFrame)
                    moved += b != atSecond[sy * kFrame + sx] ? 1 : 0;
            }
        EXPECT_GT(covered, kW * kH);
        EXPECT_LE(worst, 2);
        EXPECT_EQ(moved, 0);
    }
    // One picture shared by many resting things (the backs of a fanned hand) keeps each turn.
    for (int card = 0; card < 12; ++card)
        ASSERT_NE(flat.place(renderer, *picture, first, 3.0 * card - 20.0, centre), nullptr);
    for (size_t k = 0; k < kept.size(); ++k)
        EXPECT_EQ(flat.place(renderer, *picture, first, angles[k], centre), kept[k]);
    // Many turns over many frames (hands fanned anew trick after trick): the one drawn in
    // every frame stays, the rest make room.
    for (int frame = 0; frame < 300; ++frame) {
        flat.newFrame();
        ASSERT_EQ(flat.place(renderer, *picture, first, angles[1], centre), kept[1]);
        ASSERT_NE(flat.place(renderer, *picture, first, 100.0 + 0.5 * frame, centre), nullptr);
    }
    // Copies made ahead for where things come to rest: only a few a frame, and the frame
    // that needs one finds it made.
    flat.newFrame();
    std::vector<const TovFlatLayers::Placed*> ahead;
    for (int card = 0; card < 4; ++card)
        ahead.push_back(flat.place(renderer, *picture, first, 200.0 + card, centre, true));
    EXPECT_NE(ahead[0], nullptr);
    EXPECT_NE(ahead[1], nullptr);
    EXPECT_EQ(ahead[2], nullptr);
    EXPECT_EQ(ahead[3], nullptr);
    EXPECT_EQ(flat.place(renderer, *picture, first, 200.0, centre, true), ahead[0]);
    flat.newFrame();
    EXPECT_EQ(flat.place(renderer, *picture, first, 201.0, centre), ahead[1]);
    EXPECT_NE(flat.place(renderer, *picture, first, 202.0, centre, true), nullptr);
    // Rectangles no frame needs are refused, not attempted.
    EXPECT_EQ(flat.place(renderer, *picture, SDL_Rect{0, 0, 0, 10}, 5.0, SDL_Point{0, 0}), nullptr);
    EXPECT_EQ(flat.place(renderer, *picture, SDL_Rect{0, 0, 100000, 10}, 5.0, SDL_Point{0, 0}), nullptr);
}

// A window closed to a point has a rectangle without area: whichever way it is drawn,
// no pixel may change, also where the point lies between pixels.
// A scaled copy that only part of the frame is drawn anew cuts leaves there the pixels it
// leaves drawn whole (SDL would scale the cut copy from the cut's corner and sample its
// picture otherwise), so the signing pass records it as cut exactly and the changed part
// need not take it whole.
TEST_F(GfxRenderer, AScaledCopyCutByThePartDrawnAnewLeavesThePixelsOfTheWholeCopy) {
    // Every texel its own colour, not opaque: a texel sampled elsewhere or blended twice shows.
    constexpr int kW = 7, kH = 5, kSide = 96;
    auto tex = std::make_unique<TovStaticTexture>(nullptr, renderer, "scaled", "", kW, kH, nullptr);
    tex->create(nullptr, true);
    std::vector<uint32_t> texels(kW * kH);
    for (int i = 0; i < kW * kH; ++i)
        texels[i] = 0xC0000000u | uint32_t(i * 37 % 256) << 16 | uint32_t(i * 91 % 256) << 8 | uint32_t(i * 53 % 256);
    SDL_UpdateTexture(tex->getSDLTexture(), nullptr, texels.data(), kW * 4);
    SDL_SetTextureBlendMode(tex->getSDLTexture(), SDL_BLENDMODE_BLEND);

    TovSDLSpriteRenderer sr(renderer);
    TovSDLRenderToTexture frame(renderer, kSide, kSide);
    SDL_Texture* frameTexture = frame.getTexture()->getSDLTexture();
    const SDL_Rect dst{9, 14, 71, 47};
    const TovRect setClip(4.f, 4.f, 88.f, 88.f);
    // The frame drawn over a red one: whole, or only the part given.
    auto frameAfter = [&](const SDL_Rect* part) {
        frame.begin();
        SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
        SDL_RenderClear(renderer);
        sr.setFrameClip(part, frameTexture);
        sr.clear(TovColor(0.1, 0.3, 0.5));
        sr.pushClip(setClip);
        sr.setAlpha(0.8);
        sr.copy(tex.get(), nullptr, &dst);
        sr.popClip();
        sr.resetState();
        sr.setFrameClip(nullptr, nullptr);
        std::vector<uint32_t> pixels(kSide * kSide);
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), kSide * 4);
        frame.end();
        return pixels;
    };
    const std::vector<uint32_t> whole = frameAfter(nullptr);
    const SDL_Rect parts[] = {{30, 20, 17, 13}, {0, 0, 23, 31}, {50, 40, 46, 56}, {13, 50, 60, 3}};
    for (const SDL_Rect& part : parts) {
        SCOPED_TRACE(testing::Message() << "part at " << part.x << "," << part.y << ", " << part.w << " x " << part.h);
        const std::vector<uint32_t> cut = frameAfter(&part);
        int differing = 0, outside = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const bool inPart = x >= part.x && x < part.x + part.w && y >= part.y && y < part.y + part.h;
                if (inPart)
                    differing += cut[y * kSide + x] != whole[y * kSide + x] ? 1 : 0;
                else
                    outside += cut[y * kSide + x] != 0xFFFF0000u ? 1 : 0;
            }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(outside, 0); // nothing lands beside the part
    }

    sr.beginSignature();
    sr.beginRecording(kSide, kSide);
    sr.copy(tex.get(), nullptr, &dst);
    sr.endRecording();
    sr.endSignature();
    ASSERT_EQ(sr.recordedDraws().size(), 1u);
    EXPECT_TRUE(sr.recordedDraws()[0].exact);
}

// A cross-fade's first step draws the coming look at no opacity. Blended or added, such a
// copy changes no pixel and signs as the frame without it, so that frame is not drawn and
// shown again; copied without blending it overwrites, and signs.
TEST_F(GfxRenderer, ACopyAtNoOpacitySignsOnlyWhereItChangesPixels) {
    auto tex = texture(8, 8);
    TovSDLSpriteRenderer sr(renderer);
    const TovRect base(4.f, 4.f, 30.f, 30.f), faded(20.f, 10.f, 50.f, 40.f);
    auto drawBase = [&] {
        sr.resetState();
        sr.setBlendMode(1);
        sr.drawTexture(tex.get(), &base);
    };
    auto withFaded = [&](int blendMode) {
        return [&, blendMode] {
            drawBase();
            sr.setBlendMode(blendMode);
            sr.setAlpha(0.0);
            sr.drawTexture(tex.get(), &faded);
            sr.drawTextureEx(tex.get(), &faded, nullptr, 12.0, TovPoint(15, 15), 0);
            sr.resetState();
        };
    };
    auto signature = [&](const std::function<void()>& draws) {
        sr.beginSignature();
        draws();
        return sr.endSignature();
    };
    const uint64_t alone = signature(drawBase);
    const std::vector<uint32_t> alonePixels = pixelsAfter(renderer, 64, drawBase);
    const struct {
        int blendMode;
        bool changesPixels;
    } cases[] = {{int(SDL_BLENDMODE_BLEND), false}, {int(SDL_BLENDMODE_ADD), false}, {int(SDL_BLENDMODE_NONE), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "blend mode " << c.blendMode);
        EXPECT_EQ(pixelsAfter(renderer, 64, withFaded(c.blendMode)) != alonePixels, c.changesPixels);
        EXPECT_EQ(signature(withFaded(c.blendMode)) != alone, c.changesPixels);
    }
}

TEST_F(GfxRenderer, ARectangleWithoutAreaDrawsNoPixel) {
    auto tex = texture(8, 8);
    TovSDLSpriteRenderer sr(renderer);
    const std::vector<uint32_t> untouched = pixelsAfter(renderer, 64, [] {});
    const TovRect points[] = {TovRect(20.f, 30.4f, 20.f, 30.4f), TovRect(40.2f, 10.8f, 40.2f, 10.8f),
                              TovRect(5.5f, 5.5f, 5.5f, 25.5f), TovRect(5.5f, 50.5f, 25.5f, 50.5f)};
    for (const TovRect& at : points) {
        SCOPED_TRACE(testing::Message() << at.left << "," << at.top << " - " << at.right << "," << at.bottom);
        EXPECT_EQ(pixelsAfter(renderer, 64, [&] { sr.drawTexture(tex.get(), &at); }), untouched);
        EXPECT_EQ(pixelsAfter(renderer, 64, [&] { sr.drawTextureEx(tex.get(), &at, nullptr, 0.0, TovPoint(0, 0), 1); }),
                  untouched);
        EXPECT_EQ(pixelsAfter(renderer, 64, [&] { sr.drawTiled(tex.get(), at, nullptr, true, true); }), untouched);
        EXPECT_EQ(pixelsAfter(renderer, 64, [&] { sr.drawNinePatch(tex.get(), at, nullptr, true, 0.2, 0.2, 0.25, 0.25); }),
                  untouched);
    }
    // A one-pixel rectangle still draws its pixel.
    const TovRect pixelWide(20.f, 30.f, 21.f, 31.f);
    EXPECT_NE(pixelsAfter(renderer, 64, [&] { sr.drawTexture(tex.get(), &pixelWide); }), untouched);
}

// Cards in flight held in a batch and drawn together, each without what later cards' cores
// cover, leave every pixel as drawing each at once does: piles, fans, cards over the
// frame's edge, under a clip, and with other draws, other modulations and unturned cards
// (drawn whole) in between.
TEST_F(GfxRenderer, HeldCardsInFlightLeaveEveryPixelAsDrawingEachAtOnce) {
    constexpr int kW = 40, kH = 60, kFrame = 160;
    auto cardTex = textureOf(renderer, kW, kH, roundedCard(kW, kH, 6));
    auto otherTex = textureOf(renderer, kW, kH, roundedCard(kW, kH, 3));
    TovFlatLayers flat;
    const TovFlatLayers::Picture* card = flat.find(renderer, {{cardTex.get(), TovRect(0, 0, kW, kH)}}, kW, kH);
    const TovFlatLayers::Picture* other = flat.find(renderer, {{otherTex.get(), TovRect(0, 0, kW, kH)}}, kW, kH);
    ASSERT_TRUE(card && card->core && other && other->core);
    auto plain = texture(8, 8);

    struct Placed {
        const TovFlatLayers::Picture* picture;
        float x, y, scale;
        double angle;
        double alpha; // below 1 the copy is not held: it is drawn at once, between the held ones
    };
    auto pile = [&](int cards, float dx, float dy, double turn, double turnStep) {
        std::vector<Placed> placed;
        for (int i = 0; i < cards; ++i)
            placed.push_back({i % 3 == 2 ? other : card, 40 + dx * i, 40 + dy * i, 1.4f, turn + turnStep * i, 1.0});
        return placed;
    };
    struct Case {
        const char* name;
        std::vector<Placed> cards;
        bool clipped;
        bool plainDrawBetween;
    };
    std::vector<Case> cases = {
        {"pile", pile(8, 0.7f, 0.4f, 33.0, 1.5), false, false},
        {"fan", pile(7, 9.f, 1.f, -40.0, 12.0), false, false},
        {"steep fan", pile(6, 2.f, 11.f, 80.0, 3.0), false, false},
        {"over the edge", pile(6, -11.f, -9.f, 150.0, -7.0), false, false},
        {"under a clip", pile(7, 6.f, 5.f, 20.0, 9.0), true, false},
        {"a plain draw between", pile(7, 5.f, 3.f, -60.0, 4.0), false, true},
        {"unturned and upside down among turned", pile(7, 6.f, 4.f, 0.0, 90.0), false, false},
    };
    Case faded{"a faded card between", pile(6, 4.f, 4.f, 12.0, 6.0), false, false};
    faded.cards[3].alpha = 0.5;
    cases.push_back(faded);

    TovSDLSpriteRenderer sr(renderer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto drawAll = [&](bool batch) {
            return pixelsAfter(renderer, kFrame, [&] {
                if (c.clipped)
                    sr.setClipRect(TovRect(30, 25, 120, 110));
                if (batch)
                    sr.beginBatch();
                for (size_t i = 0; i < c.cards.size(); ++i) {
                    const Placed& p = c.cards[i];
                    if (c.plainDrawBetween && i == c.cards.size() / 2) {
                        const TovRect spot(60, 60, 80, 80);
                        sr.setBlendMode(SDL_BLENDMODE_NONE);
                        sr.drawTexture(plain.get(), &spot);
                    }
                    sr.setBlendMode(SDL_BLENDMODE_BLEND);
                    sr.setAlpha(p.alpha);
                    sr.setMotionDraw(true);
                    const TovRect dst(p.x, p.y, p.x + std::round(kW * p.scale), p.y + std::round(kH * p.scale));
                    const TovPoint centre(std::round(kW * p.scale * 0.5), std::round(kH * p.scale * 0.5));
                    sr.drawTextureWithCore(p.picture->flat.get(), p.picture->core.get(), p.picture->inset, &dst, p.angle,
                                           centre);
                }
                if (batch)
                    sr.endBatch();
                sr.resetState();
            });
        };
        const std::vector<uint32_t> atOnce = drawAll(false), held = drawAll(true);
        int differing = 0;
        for (size_t k = 0; k < atOnce.size(); ++k)
            differing += atOnce[k] != held[k] ? 1 : 0;
        EXPECT_EQ(differing, 0);
        EXPECT_GT(std::count_if(atOnce.begin(), atOnce.end(), [](uint32_t p) { return p != 0xFF145A28u; }), kW * kH);
    }
}

// A scaled copy drawn again at the same size comes from a picture stretched once: every
// pixel stays as SDL draws the copy itself, inside the frame, over its edge, inside a clip,
// cut by a clip, faded, unblended and in a part of the frame drawn anew; a texture given
// new pixels shows them.
TEST_F(GfxRenderer, AScaledCopyDrawnAgainLeavesThePixelsSdlDraws) {
    constexpr int kW = 7, kH = 5, kSide = 96;
    std::vector<uint32_t> texels(kW * kH), other(kW * kH);
    for (int i = 0; i < kW * kH; ++i) {
        texels[i] = 0xC0000000u | uint32_t(i * 37 % 256) << 16 | uint32_t(i * 91 % 256) << 8 | uint32_t(i * 53 % 256);
        other[i] = 0xFF000000u | uint32_t(i * 11 % 256) << 16 | uint32_t(i * 29 % 256);
    }
    auto tex = textureOf(renderer, kW, kH, texels);
    SDL_SetTextureScaleMode(tex->getSDLTexture(), SDL_ScaleModeLinear);
    TovSDLRenderToTexture frame(renderer, kSide, kSide);
    SDL_Texture* frameTexture = frame.getTexture()->getSDLTexture();
    struct Case {
        const char* what;
        SDL_Rect dst;
        bool clip;
        double alpha;
        int blend;
        bool part;
    };
    const Case cases[] = {
        {"inside", {9, 14, 71, 47}, false, 1.0, 1, false},
        {"over the edge", {-13, 60, 71, 47}, false, 1.0, 1, false},
        {"inside the clip", {9, 14, 71, 47}, true, 1.0, 1, false},
        {"cut by the clip", {1, 2, 90, 47}, true, 1.0, 1, false},
        {"faded", {9, 14, 71, 47}, false, 0.4, 1, false},
        {"unblended", {9, 14, 71, 47}, false, 1.0, 0, false},
        {"in a part drawn anew", {9, 14, 71, 47}, true, 0.8, 1, true},
    };
    const SDL_Rect part{30, 20, 17, 13};
    // The frame over red after the copy, drawn `times` over by one renderer (each time on
    // the frame cleared); only `part` drawn when given.
    auto frameAfter = [&](TovSDLSpriteRenderer& sr, const Case& c, int times, const SDL_Rect* drawn) {
        frame.begin();
        std::vector<uint32_t> pixels(kSide * kSide);
        for (int draw = 0; draw < times; ++draw) {
            SDL_SetRenderDrawColor(renderer, 255, 0, 0, 255);
            SDL_RenderClear(renderer);
            sr.setFrameClip(drawn, frameTexture);
            sr.clear(TovColor(0.1, 0.3, 0.5));
            if (c.clip)
                sr.pushClip(TovRect(4.f, 4.f, 88.f, 88.f));
            sr.setAlpha(c.alpha);
            sr.setBlendMode(c.blend);
            sr.applyModulation(tex.get());
            sr.copy(tex.get(), nullptr, &c.dst);
            if (c.clip)
                sr.popClip();
            sr.resetState();
            sr.setFrameClip(nullptr, nullptr);
        }
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), kSide * 4);
        frame.end();
        return pixels;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TovSDLSpriteRenderer once(renderer), again(renderer);
        const std::vector<uint32_t> sdl = frameAfter(once, c, 1, nullptr);
        const std::vector<uint32_t> kept = frameAfter(again, c, 3, c.part ? &part : nullptr);
        int differing = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const bool inPart = !c.part || (x >= part.x && x < part.x + part.w && y >= part.y && y < part.y + part.h);
                differing += kept[y * kSide + x] != (inPart ? sdl[y * kSide + x] : 0xFFFF0000u) ? 1 : 0;
            }
        EXPECT_EQ(differing, 0);
    }
    // New pixels in the texture: the copy shows them, not the picture stretched before.
    TovSDLSpriteRenderer sr(renderer);
    frameAfter(sr, cases[0], 3, nullptr);
    SDL_UpdateTexture(tex->getSDLTexture(), nullptr, other.data(), kW * 4);
    tex->markContentChanged();
    TovSDLSpriteRenderer fresh(renderer);
    EXPECT_EQ(frameAfter(sr, cases[0], 1, nullptr), frameAfter(fresh, cases[0], 1, nullptr));
}

namespace {

// Counts SDL's allocations of at least `least` bytes while alive (a picture of a copy's
// size, as every kept stretch is).
class LargeSdlAllocations {
public:
    explicit LargeSdlAllocations(size_t least) {
        SDL_GetMemoryFunctions(&s_malloc, &s_calloc, &s_realloc, &s_free);
        s_least = least;
        s_count = 0;
        SDL_SetMemoryFunctions(countedMalloc, countedCalloc, countedRealloc, s_free);
    }
    ~LargeSdlAllocations() { SDL_SetMemoryFunctions(s_malloc, s_calloc, s_realloc, s_free); }
    int count() const { return s_count; }

private:
    static void* countedMalloc(size_t n) {
        s_count += n >= s_least ? 1 : 0;
        return s_malloc(n);
    }
    static void* countedCalloc(size_t n, size_t size) {
        s_count += n * size >= s_least ? 1 : 0;
        return s_calloc(n, size);
    }
    static void* countedRealloc(void* p, size_t n) {
        s_count += n >= s_least ? 1 : 0;
        return s_realloc(p, n);
    }
    static inline SDL_malloc_func s_malloc = nullptr;
    static inline SDL_calloc_func s_calloc = nullptr;
    static inline SDL_realloc_func s_realloc = nullptr;
    static inline SDL_free_func s_free = nullptr;
    static inline size_t s_least = 0;
    static inline int s_count = 0;
};

} // namespace

// Frames whose scaled copies need more room than the kept pictures may take keep the
// pictures of the copies drawn first and stretch only the rest anew: the pictures one
// frame drew are not put out for its later copies and stretched again in every frame.
TEST_F(GfxRenderer, ScaledCopiesBeyondTheRoomLeaveTheFramesFirstPicturesKept) {
    constexpr int kSide = 64, kStretched = 1200; // four such copies outgrow the room, three fit
    std::vector<std::unique_ptr<TovStaticTexture>> textures;
    for (uint32_t i = 0; i < 4; ++i) {
        textures.push_back(textureOf(renderer, 7, 5, std::vector<uint32_t>(35, 0xFF102030u + i * 0x101010u)));
        SDL_SetTextureScaleMode(textures.back()->getSDLTexture(), SDL_ScaleModeLinear);
    }
    TovSDLRenderToTexture frame(renderer, kSide, kSide);
    const SDL_Rect dst{-600, -600, kStretched, kStretched};
    // Large allocations SDL makes while the renderer draws the copies in a frame.
    auto frameDrawing = [&](TovSDLSpriteRenderer& sr, size_t copies) {
        frame.begin();
        LargeSdlAllocations large(size_t(kStretched) * kStretched * 4);
        for (size_t i = 0; i < copies; ++i)
            sr.copy(textures[i].get(), nullptr, &dst);
        sr.resetState();
        sr.endFrame();
        const int made = large.count();
        frame.end();
        return made;
    };
    // SDL's own cost of one copy stretched as it is drawn: a renderer meets it the first time
    TovSDLSpriteRenderer once(renderer);
    const int oneStretch = frameDrawing(once, 1);
    TovSDLSpriteRenderer sr(renderer);
    for (int warm = 0; warm < 2; ++warm)
        frameDrawing(sr, textures.size());
    for (int again = 0; again < 3; ++again)
        EXPECT_EQ(frameDrawing(sr, textures.size()), oneStretch) << "frame " << again;
}
