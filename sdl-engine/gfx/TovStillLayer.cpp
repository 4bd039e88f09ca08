#include "gfx/TovStillLayer.h"

#include "gfx/TovRenderContext.h"
#include "gfx/TovSpriteRenderer.h"

#include <algorithm>

namespace TovEngine {

TovStillLayer::TovStillLayer() = default;
TovStillLayer::~TovStillLayer() = default;

TovStillLayer& TovStillLayer::lower() {
    if (!lowerLayer)
        lowerLayer = std::make_unique<TovStillLayer>();
    return *lowerLayer;
}

void TovStillLayer::render(TovRenderContext& ctx, const TovRect& screen, bool reuse, const std::function<void()>& part) {
    TovSpriteRenderer* sr = ctx.spriteRenderer;
    if (!sr)
        return;
    if (reuse && sr->isRecording() && ctx.renderer) {
        // The loop's signing pass: what this layer will put on the frame is one plain copy
        // over the whole screen whenever the pass that draws will reuse or make the layer.
        const size_t mark = sr->recordedDraws().size();
        const uint64_t signature = sr->signPart(part);
        const int w = std::max(1, ctx.logicalWidth), h = std::max(1, ctx.logicalHeight);
        const bool copyBack = target && width == w && height == h && valid && signature == layerSignature;
        if (copyBack || signature == lastSignature) {
            TovSpriteRenderer::SignedDraw whole;
            whole.hash = signature ^ 0x5711ull;
            whole.right = w;
            whole.bottom = h;
            whole.exact = true;
            sr->replaceRecordedSince(mark, whole);
        }
        return;
    }
    if (!reuse || sr->isSigning() || !ctx.renderer) {
        part();
        return;
    }
    // The part's draws are walked for a signature first; that also leaves every texture's
    // modulation as drawing would.
    sr->beginSignature();
    part();
    const uint64_t signature = sr->endSignature();
    const int w = std::max(1, ctx.logicalWidth), h = std::max(1, ctx.logicalHeight);
    if (!target || width != w || height != h) {
        target = std::make_unique<TovSDLRenderToTexture>(ctx.renderer, w, h);
        width = w;
        height = h;
        valid = false;
    }
    const bool copyBack = valid && signature == layerSignature;
    // A part that changes every frame is drawn straight away; it gets a layer once it holds still.
    const bool remake = !copyBack && signature == lastSignature;
    lastSignature = signature;
    if (!copyBack && !remake) {
        part();
        return;
    }
    const TovColor colour = sr->getColor();
    const double alpha = sr->getAlpha();
    const int blend = sr->getBlendMode();
    if (remake) {
        target->begin();
        if (!target->isActive()) {
            part();
            valid = false;
            return;
        }
        part();
        target->end();
        layerSignature = signature;
        valid = true;
        ++made;
    } else {
        ++reused;
    }
    // The layer is opaque and as large as the frame: a plain copy puts back its pixels.
    sr->setColor(TovColor(1, 1, 1));
    sr->setAlpha(1.0);
    sr->setBlendMode(0);
    const TovRect* clip = sr->getClipRect();
    const TovRect keptClip = clip ? *clip : TovRect();
    const bool hadClip = clip != nullptr;
    sr->clearClipRect();
    target->draw(sr, &screen);
    if (hadClip)
        sr->setClipRect(keptClip);
    sr->setColor(colour);
    sr->setAlpha(alpha);
    sr->setBlendMode(blend);
}

} // namespace TovEngine
