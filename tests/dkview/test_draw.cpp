// Drawing a card through the software renderer: the layers, the face or the back, the
// aspect fit, and a hit test that matches the pixels drawn.

#include "FakeKarten.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovSpriteRenderer.h"
#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"

#include <SDL.h>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Gives a texture a single flat colour, so that one pixel read back tells which layer ended up on
// top. Each call hands out a new surface and keeps no pointer to it.
struct Solid : TovEngine::TovSurfaceGenerator {
    Solid(int w, int h, uint32_t argb) : w(w), h(h), argb(argb) {}
    SDL_Surface* generateSurface() override {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, argb);
        return s;
    }
    int w, h;
    uint32_t argb;
};

// Opaque ARGB values, all different. kTable has to match the colour that Canvas::clear paints
// (green 0x30), or untouched pixels would count as drawn.
constexpr uint32_t kTable = 0xFF003000, kBase = 0xFFFFFFFF, kFace = 0xFFFF0000, kBack = 0xFF0000FF;

struct Canvas {
    Canvas(int w, int h) : width(w), height(h) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        sprites = std::make_unique<TovEngine::TovSDLSpriteRenderer>(renderer);
        ctx.renderer = renderer;
        ctx.spriteRenderer = sprites.get();
        ctx.setSizes(w, h, w, h);
        ctx.landscape = w > h;
    }
    // Textures belong to the renderer that made them, so they are released before it, and the
    // surface it draws into comes last.
    ~Canvas() {
        textures.clear();
        sprites.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    // The returned pointer stays valid while more regions are added, because the vector holds
    // unique_ptrs and only those move when it grows. The texture is kept alive in textures beside
    // it.
    const TovEngine::TovTextureRegion* region(int w, int h, uint32_t argb) {
        auto t = std::make_unique<TovEngine::TovStaticTexture>(nullptr, renderer, "t" + std::to_string(textures.size()),
                                                               "", w, h, new Solid(w, h, argb));
        t->create();
        regions.push_back(std::make_unique<TovEngine::TovTextureRegion>("r", t.get(), TovEngine::TovRect(0, 0, w, h)));
        textures.push_back(std::move(t));
        return regions.back().get();
    }
    void clear() {
        SDL_SetRenderDrawColor(renderer, 0, 0x30, 0, 255);
        SDL_RenderClear(renderer);
    }
    // The pitch is in bytes and a pixel takes four, hence the division: at a width of 400 the
    // pitch is 1600, and (200, 150) is entry 150 * 400 + 200 = 60200. Coordinates are not checked
    // against the surface.
    uint32_t pixel(int x, int y) const {
        return static_cast<const uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x];
    }
    int width, height;
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    std::unique_ptr<TovEngine::TovSpriteRenderer> sprites;
    std::vector<std::unique_ptr<TovEngine::TovTexture>> textures;
    std::vector<std::unique_ptr<TovEngine::TovTextureRegion>> regions;
    TovEngine::TovRenderContext ctx;
};

} // namespace

TEST(KarteViewDraw, DrawsFaceOrBackAndHitsWhereItDraws) {
    Canvas c(400, 300);
    fake::TexturSet set;
    set.bilder.ageBase = c.region(60, 90, kBase);
    set.bilder.front = c.region(60, 90, kFace);
    set.bilder.back = c.region(60, 90, kBack);
    set.bilder.hasFrontSet = true;
    fake::Karte karte;
    fake::KarteView v(&karte, &set);
    v.setPositionNow(true, {0.5, 0.5});
    v.setScaleNow(2.0, true);

    // 2 x 0.025 x (6 x 9) of the screen, fitted to the face's 2:3: 90 x 135 pixels
    c.clear();
    v.draw(c.ctx);
    // The box is 0.3 of 400 = 120 pixels wide and 0.45 of 300 = 135 high. The height is the
    // tighter limit, so a 2:3 face becomes 135 * 2 / 3 = 90 wide.
    EXPECT_NEAR(v.getLastDraw().pixelRect.width(), 90.0, 0.01);
    EXPECT_NEAR(v.getLastDraw().pixelRect.height(), 135.0, 0.01);
    EXPECT_EQ(c.pixel(200, 150), kBack);
    karte.faceUp = true;
    c.clear();
    v.draw(c.ctx);
    EXPECT_EQ(c.pixel(200, 150), kFace);

    // turned by 90 degrees: wide and low
    v.rotation[0].setNow(90.0);
    c.clear();
    v.draw(c.ctx);
    // Lying on its side the card reaches 67.5 pixels left and right of the centre but only 45 up
    // and down, so an offset of 60 is inside one way and outside the other.
    EXPECT_EQ(c.pixel(200 + 60, 150), kFace);
    EXPECT_EQ(c.pixel(200, 150 + 60), kTable);

    // the hit test agrees with the pixels away from the anti-aliased edge
    v.rotation[0].setNow(30.0);
    c.clear();
    v.draw(c.ctx);
    int checked = 0;
    // The margin of 4 keeps the neighbour reads, two pixels away, inside the surface.
    for (int y = 4; y < c.height - 4; y += 4)
        for (int x = 4; x < c.width - 4; x += 4) {
            const bool drawn = c.pixel(x, y) != kTable;
            bool nearEdge = false;
            // The step of 4 makes d take just -2 and 2, which tests the four neighbours left,
            // right, above and below. A point where one of them differs lies near the outline and
            // is skipped.
            for (int d = -2; d <= 2 && !nearEdge; d += 4)
                nearEdge = (c.pixel(x + d, y) != kTable) != drawn || (c.pixel(x, y + d) != kTable) != drawn;
            if (nearEdge)
                continue;
            ++checked;
            // Adding 0.5 aims at the middle of the pixel; the division turns it into the 0 to 1
            // screen coordinates the hit test takes.
            EXPECT_EQ(v.containsPoint({(x + 0.5) / c.width, (y + 0.5) / c.height}), drawn) << x << "," << y;
        }
    // The grid has 98 x 73 = 7154 points. The lower bound makes sure that the edge filter has not
    // thrown most of them out and left the comparison empty.
    EXPECT_GT(checked, 5000);

    // a missing face draws nothing until the texture set reports complete regions
    set.bilder.front = nullptr;
    set.changed();
    c.clear();
    v.draw(c.ctx);
    // The base region is still set here, so this also shows that the base is not drawn alone
    // without its face.
    EXPECT_EQ(c.pixel(200, 150), kTable);
    set.bilder.front = c.region(60, 90, kFace);
    set.changed();
    // No clear is needed before this draw, as the last one left the table colour in place.
    v.draw(c.ctx);
    EXPECT_EQ(c.pixel(200, 150), kFace);
}

TEST(KarteViewDraw, NarrowSetsCutTheFaceAndPortraitKeepsTheShape) {
    // a set of nominal size 5.6 x 10 draws its face with 8 % cut off each side
    view::KarteDrawInfo info;
    info.scale = 1.0;
    info.position = {0.5, 0.5};
    info.sourceRect = view::narrowedSource(TovEngine::TovRect(0, 0, 100, 150));
    EXPECT_FLOAT_EQ(info.sourceRect.left, 8.f);
    EXPECT_FLOAT_EQ(info.sourceRect.right, 92.f);
    // a 2:3 card is 115.2 x 172.8 pixels both on 1024 x 768 and 768 x 1024
    info.sourceRect = TovEngine::TovRect(0, 0, 200, 300);
    for (auto [w, h] : {std::pair{1024.0, 768.0}, std::pair{768.0, 1024.0}}) {
        // With 0.15 x 0.225 of the screen as the box, 1024 x 768 gives 153.6 x 172.8 and the
        // height limits the card, while 768 x 1024 gives 115.2 x 230.4 and the width does. Both
        // end at the same size.
        view::computeKarteRects(info, {6, 9}, TovEngine::TovRect(0, 0, 1, 1), w, h);
        EXPECT_NEAR(info.pixelRect.width(), 115.2, 0.01);
        EXPECT_NEAR(info.pixelRect.height(), 172.8, 0.01);
    }
}

TEST(KarteViewDraw, ShakeSwingsTwiceAndEnds) {
    fake::Karte karte;
    fake::KarteView v(&karte, nullptr);
    v.startShake();
    double maxAngle = 0;
    int signChanges = 0;
    double last = 0;
    // A negative timer marks the end of the shake, so the loop runs until update has taken it
    // below zero.
    while (v.shakeTimer >= 0) {
        const double a = view::shakeAngle(v.shakeTimer, v.shakeDuration, v.shakeCycles, v.shakeAmplitude);
        maxAngle = std::max(maxAngle, std::abs(a));
        if (a * last < 0)
            ++signChanges;
        // Zero samples are not remembered, so a swing that passes exactly through 0 still counts:
        // for 5, 0, -5 the product is taken from 5 and -5.
        if (a != 0)
            last = a;
        v.update(0.01);
    }
    EXPECT_NEAR(maxAngle, 20.0, 0.1);
    EXPECT_EQ(signChanges, 3); // two full swings
    EXPECT_EQ(view::shakeAngle(v.shakeTimer, 0.8, 2, 20), 0.0);
}
