#include "view/KarteViewBase.h"

namespace view {

KarteViewBase::KarteViewBase() {
    for (int h = 0; h < 2; ++h) {
        position[h].setNow({-0.5, -0.5});
        rotation[h].setNow(0.0);
        scale[h].setNow(1.0);
    }
}

void KarteViewBase::applyFlugGeschwindigkeit(const FlugGeschwindigkeit& g) {
    for (int h = 0; h < 2; ++h) {
        position[h].setSpeed(g.position);
        rotation[h].setSpeed(g.rotation);
        scale[h].setSpeed(g.scale);
    }
}

bool KarteViewBase::isMoving() const {
    for (int h = 0; h < 2; ++h)
        if (position[h].isMoving() || rotation[h].isMoving() || scale[h].isMoving())
            return true;
    return false;
}

void KarteViewBase::update(double dt) {
    for (int h = 0; h < 2; ++h) {
        position[h].update(dt);
        rotation[h].update(dt);
        scale[h].update(dt);
    }
    if (shakeTimer >= 0.0)
        shakeTimer -= dt;
}

} // namespace view

#include "gfx/TovRenderContext.h"
#include "gfx/TovSpriteRenderer.h"
#include "gfx/TovTextureDescription.h"

namespace view {

namespace {
// Render-target size in the renderer's logical pixels.
void targetSize(const TovEngine::TovRenderContext& ctx, double& w, double& h) {
    w = ctx.logicalWidth > 0 ? ctx.logicalWidth : ctx.windowWidth;
    h = ctx.logicalHeight > 0 ? ctx.logicalHeight : ctx.windowHeight;
}
} // namespace

bool KarteViewBase::buildDrawInfoFor(KarteDrawInfo& out, const TovEngine::TovRenderContext& ctx, bool faceUp) const {
    if (!hasAllRegions())
        return false;
    out.unit = 0.025;
    out.layers.clear();
    if (faceUp) {
        out.sourceRect = frontRegion->getRect();
        out.layers = {ageBaseRegion, frontRegion};
    } else {
        out.sourceRect = backRegion->getRect();
        out.layers = {ageBaseRegion, backRegion};
    }
    if (ageOverlayRegion)
        out.layers.push_back(ageOverlayRegion);
    const int o = ctx.landscape ? 0 : 1;
    out.position = position[o].value();
    out.angle = rotation[o].value();
    out.scale = scale[o].value();
    if (!(cardSize.x == 6.0 && cardSize.y == 9.0))
        out.sourceRect = narrowedSource(out.sourceRect);
    out.angle += shakeAngle(shakeTimer, shakeDuration, shakeCycles, shakeAmplitude);
    double w = 0, h = 0;
    targetSize(ctx, w, h);
    computeKarteRects(out, cardSize, viewRect, w, h);
    return true;
}

void KarteViewBase::drawFor(const TovEngine::TovRenderContext& ctx, bool faceUp) {
    KarteDrawInfo info;
    if (!buildDrawInfoFor(info, ctx, faceUp))
        return;
    lastDraw = info;
    TovEngine::TovSpriteRenderer* sr = ctx.spriteRenderer;
    if (!sr)
        return;
    const TovEngine::TovColor saved = sr->getColor();
    sr->setColor({1.0, 1.0, 1.0});
    sr->setMotionDraw(isMoving());
    for (std::size_t i = 0; i < info.layers.size(); ++i) {
        const TovEngine::TovTextureRegion* region = info.layers[i];
        if (!region || !region->getTexture())
            continue;
        // the face is drawn with its cut; backgrounds, masks and the back uncut
        const TovRect src = (i == 1 && faceUp) ? info.sourceRect : region->getRect();
        sr->drawTextureEx(region->getTexture(), &info.pixelRect, &src, info.angle, info.pixelCentre, 0);
    }
    sr->setMotionDraw(false);
    sr->setColor(saved);
}

} // namespace view
