/*
 * Draws the still part of a menu frame with two nested layers: rendering `lowest` first renders
 * its lower layer, whose callback paints the background, and then runs lowestWindows over it.
 */
#include "view/StillBackground.h"

#include "gfx/TovRenderContext.h"
#include "gfx/TovSpriteRenderer.h"
#include "gfx/TovStillLayer.h"
#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"

namespace view {

using namespace TovEngine;

void renderBackgroundAndLowestWindows(TovStillLayer& lowest, TovRenderContext& ctx, const TovRect& screen, bool reuse,
                                      const std::function<TovTextureRegion*()>& background,
                                      const std::function<void()>& lowestWindows) {
    lowest.render(ctx, screen, reuse, [&] {
        lowest.lower().render(ctx, screen, reuse, [&] {
            TovSpriteRenderer* sr = ctx.spriteRenderer;
            sr->setColor(TovColor(1, 1, 1));
            sr->setAlpha(1.0);
            sr->clear(TovColor(0, 0, 0));
            sr->resetState();
            sr->setBlendMode(1);
            // Asked for only inside the inner callback; without a region or texture the black
            // clear stays as the background.
            TovTextureRegion* bg = background();
            if (bg && bg->texture) {
                if (!bg->texture->isCreated())
                    bg->texture->create();
                sr->setBlendMode(0);
                sr->drawTexture(bg->texture, &screen, &bg->rect);
                sr->setBlendMode(1);
            }
        });
        // Set again because these lines cannot count on the inner callback having just run.
        ctx.spriteRenderer->resetState();
        ctx.spriteRenderer->setBlendMode(1);
        lowestWindows();
    });
}

} // namespace view
