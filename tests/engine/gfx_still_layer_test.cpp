// Still layers: a screen-sized render target is made only for a part that holds still,
// and the frame looks the same whether the part was drawn straight or copied back.
#include "gfx_fixture.h"

#include "gfx/TovRenderContext.h"
#include "gfx/TovSpriteRenderer.h"
#include "gfx/TovStillLayer.h"

#include <memory>
#include <string>
#include <vector>

using namespace TovEngine;

namespace {

class GfxStillLayer : public gfxtest::SdlFixture {
protected:
    void SetUp() override {
        gfxtest::SdlFixture::SetUp();
        sprites = std::make_unique<TovSDLSpriteRenderer>(renderer);
        context = TovRenderContext(renderer, window, sprites.get(), nullptr, nullptr, nullptr);
        context.setSizes(320, 240, 320, 240);
    }
    void beforeRendererGoes() override {
        layer.reset();
        sprites.reset();
    }
    // One frame whose still part is a backdrop with a square at `x`.
    void frame(int x) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        const TovRect screen(0, 0, 320, 240);
        layer->render(context, screen, true, [&] {
            sprites->fillRect(0, 0, 320, 240, 0, 0, 255, 255);
            sprites->fillRect(float(x), 100, 20, 20, 255, 0, 0, 255);
        });
        sprites->endFrame();
    }

    std::unique_ptr<TovSDLSpriteRenderer> sprites;
    std::unique_ptr<TovStillLayer> layer = std::make_unique<TovStillLayer>();
    TovRenderContext context;
};

} // namespace

TEST_F(GfxStillLayer, ATargetIsMadeOnlyForAPartThatHoldsStill) {
    struct Case {
        const char* name;
        std::vector<int> squareAt; // one frame each
        bool target;
        uint64_t made, reused;
    };
    const Case cases[] = {
        {"the first frame alone", {10}, false, 0, 0},
        {"a part that moves every frame", {10, 30, 50, 70}, false, 0, 0},
        {"the same part twice", {10, 10}, true, 1, 0},
        {"the same part three times", {10, 10, 10}, true, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layer = std::make_unique<TovStillLayer>();
        for (int x : c.squareAt) {
            frame(x);
            // What a user sees is the same whichever way the part came to the frame.
            EXPECT_EQ(pixel(x + 5, 105), 0xFF0000FFu);
            EXPECT_EQ(pixel(x + 40, 105), 0x0000FFFFu);
        }
        EXPECT_EQ(layer->holdsTarget(), c.target);
        EXPECT_EQ(layer->madeCount(), c.made);
        EXPECT_EQ(layer->reusedCount(), c.reused);
    }
}
