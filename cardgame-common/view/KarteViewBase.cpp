/*
 * Animates one card and turns its state into pixels. Place, turn and size each have a landscape
 * and a portrait tween, and both sets advance together, so a change of orientation finds the other
 * one up to date. Drawing, preparing and measuring all take their geometry from buildDrawInfoFor,
 * either as it is now or as it will be at rest. drawFor then uses one flattened picture where
 * flatLayers supplies it and the separate layers otherwise. It also keeps the geometry in
 * lastDraw, so containsPoint answers for the place where the card was last drawn.
 */
#include "view/KarteViewBase.h"

#include <cmath>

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

// Both orientations are asked, so a card also counts as moving while only the tweens of the layout
// not shown still run. A shake does not count as movement.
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
    // Counts down until the timer is below zero and then leaves it: at 0.05 a step of 0.1 ends it
    // at -0.05. A negative value is the idle state that lets startShake begin again.
    if (shakeTimer >= 0.0)
        shakeTimer -= dt;
}

} // namespace view

#include "gfx/TovFlatLayers.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovSpriteRenderer.h"
#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"

namespace view {

namespace {
// Render-target size in the renderer's logical pixels.
void targetSize(const TovEngine::TovRenderContext& ctx, double& w, double& h) {
    w = ctx.logicalWidth > 0 ? ctx.logicalWidth : ctx.windowWidth;
    h = ctx.logicalHeight > 0 ? ctx.logicalHeight : ctx.windowHeight;
}
} // namespace

void KarteViewBase::decodeTextures() const {
    for (const TovEngine::TovTextureRegion* region : {backRegion, frontRegion, ageBaseRegion, ageOverlayRegion})
        if (region && region->getTexture() && !region->getTexture()->isDecoded())
            region->getTexture()->createAndDecode();
}

// Returns false and leaves out untouched if back, front or age base is missing, even when the
// missing one belongs to the side not asked for. Otherwise the layers are listed from the bottom
// up: age base, then front or back at index 1, then the overlay if there is one. layerSource and
// flatPicture rely on that index.
bool KarteViewBase::buildDrawInfoFor(KarteDrawInfo& out, const TovEngine::TovRenderContext& ctx, bool faceUp,
                                     bool atRest) const {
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
    out.position = atRest ? position[o].target() : position[o].value();
    out.angle = atRest ? rotation[o].target() : rotation[o].value();
    out.scale = atRest ? scale[o].target() : scale[o].value();
    // Only a size other than the default 6 by 9 gets a narrowed cut. Comparing exactly works
    // because both numbers have an exact double value.
    if (!(cardSize.x == 6.0 && cardSize.y == 9.0))
        out.sourceRect = narrowedSource(out.sourceRect);
    // Added to the result only, so the shake never changes the rotation tween or its target.
    if (!atRest)
        out.angle += shakeAngle(shakeTimer, shakeDuration, shakeCycles, shakeAmplitude);
    double w = 0, h = 0;
    targetSize(ctx, w, h);
    computeKarteRects(out, cardSize, viewRect, w, h);
    return true;
}

TovRect KarteViewBase::restingBox(const TovEngine::TovRenderContext& ctx) const {
    KarteDrawInfo info;
    if (!buildDrawInfoFor(info, ctx, true, true))
        return TovRect(0.f, 0.f, 0.f, 0.f);
    // The box around a turned rectangle has the half width (w|cos a| + h|sin a|) / 2, and the half
    // height with sine and cosine exchanged. A 60 by 90 card turned by 90 degrees therefore covers
    // 90 by 60. pixelCentre is relative to the rectangle's corner and is taken as the card's
    // middle.
    const double a = info.angle * M_PI / 180.0, c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    const double cx = info.pixelRect.left + info.pixelCentre.x, cy = info.pixelRect.top + info.pixelCentre.y;
    const double hw = 0.5 * (info.pixelRect.width() * c + info.pixelRect.height() * s);
    const double hh = 0.5 * (info.pixelRect.width() * s + info.pixelRect.height() * c);
    return TovRect(float(cx - hw), float(cy - hh), float(cx + hw), float(cy + hh));
}

// For layers other than the cut face the region is dereferenced, so callers test the entry for
// null first.
TovRect KarteViewBase::layerSource(const KarteDrawInfo& info, std::size_t layer, bool faceUp) {
    // the face is drawn with its cut; backgrounds, masks and the back uncut
    return (layer == 1 && faceUp) ? info.sourceRect : info.layers[layer]->getRect();
}

const TovEngine::TovFlatLayers::Picture* KarteViewBase::flatPicture(const TovEngine::TovRenderContext& ctx,
                                                                    const KarteDrawInfo& info, bool faceUp,
                                                                    bool pastFrameLimit) const {
    std::vector<TovEngine::TovFlatLayers::Layer> layers;
    layers.reserve(info.layers.size());
    // a layer whose picture is missing is left out, as the layer-by-layer draw leaves it
    for (std::size_t i = 0; i < info.layers.size(); ++i)
        if (info.layers[i] && info.layers[i]->getTexture() && info.layers[i]->getTexture()->isReady())
            layers.push_back({info.layers[i]->getTexture(), layerSource(info, i, faceUp)});
    // The front's cut or the whole back sets the size of the flattened picture. Reading layer 1
    // needs an info filled by buildDrawInfoFor, which puts in at least two layers and has ruled
    // out a null one there.
    const TovRect face = layerSource(info, 1, faceUp);
    return flatLayers->find(ctx.renderer, layers, face.w, face.h, pastFrameLimit);
}

void KarteViewBase::prepareFlatPictures(const TovEngine::TovRenderContext& ctx) const {
    if (!flatLayers || !flatLayers->worthwhile(ctx.renderer))
        return;
    for (const bool faceUp : {false, true}) {
        KarteDrawInfo info;
        if (buildDrawInfoFor(info, ctx, faceUp) && !info.layers.empty())
            flatPicture(ctx, info, faceUp, true);
    }
}

void KarteViewBase::prepareRestingCopy(const TovEngine::TovRenderContext& ctx, bool faceUp) const {
    KarteDrawInfo info;
    if (!buildDrawInfoFor(info, ctx, faceUp, true) || info.layers.empty())
        return;
    // No picture just means no copy in this frame: drawFor asks again in later frames while the
    // card still moves and is drawn flat.
    if (const TovEngine::TovFlatLayers::Picture* flat = flatPicture(ctx, info, faceUp, false)) {
        const SDL_Rect dst{info.pixelRect.x, info.pixelRect.y, info.pixelRect.w, info.pixelRect.h};
        const SDL_Point centre{int(info.pixelCentre.x), int(info.pixelCentre.y)};
        flatLayers->place(ctx.renderer, *flat, dst, info.angle, centre, true);
    }
}

void KarteViewBase::drawFor(const TovEngine::TovRenderContext& ctx, bool faceUp) {
    KarteDrawInfo info;
    if (!buildDrawInfoFor(info, ctx, faceUp))
        return;
    // Stored before the renderer is tested, so hit testing has its geometry even when nothing can
    // be drawn. If pictures are missing, the previous geometry stays.
    lastDraw = info;
    TovEngine::TovSpriteRenderer* sr = ctx.spriteRenderer;
    if (!sr)
        return;
    // The colour and the motion flag set below are put back on both ways out, so a further return
    // added after this point has to do the same.
    const TovEngine::TovColor saved = sr->getColor();
    sr->setColor({1.0, 1.0, 1.0});
    const bool moving = isMoving();
    sr->setMotionDraw(moving);
    auto sourceOf = [&](std::size_t i) { return layerSource(info, i, faceUp); };
    // The layers go as one picture of the face's size, sampled texel for texel as the layers
    // would be: one turned copy instead of three. Only opaque and plainly blended, since faded
    // layers show through each other where one picture would not. A resting card is drawn
    // the same way in every frame, also in the first that shows it.
    if (flatLayers && !info.layers.empty() && !sr->isSigning() && sr->getAlpha() >= 1.0 &&
        sr->getBlendMode() == 1 && flatLayers->worthwhile(ctx.renderer)) {
        // Without a picture control falls through to the layer loop below, so the card is still
        // drawn in this frame.
        if (const TovEngine::TovFlatLayers::Picture* flat = flatPicture(ctx, info, faceUp, !moving)) {
            const SDL_Rect dst{info.pixelRect.x, info.pixelRect.y, info.pixelRect.w, info.pixelRect.h};
            const SDL_Point centre{int(info.pixelCentre.x), int(info.pixelCentre.y)};
            // at rest: the turned copy made once, then copied as it is
            const TovEngine::TovFlatLayers::Placed* placed =
                moving ? nullptr : flatLayers->place(ctx.renderer, *flat, dst, info.angle, centre);
            if (placed) {
                // dx and dy shift the turned copy against dst, and TovRect takes edges rather than
                // a size: dst.x 100 with dx -15 and width 90 reaches from 85 to 175.
                const TovRect at(float(dst.x + placed->dx), float(dst.y + placed->dy),
                                 float(dst.x + placed->dx + placed->width), float(dst.y + placed->dy + placed->height));
                sr->drawTexture(placed->picture.get(), &at);
            } else {
                sr->drawTextureWithCore(flat->flat.get(), flat->core.get(), flat->inset, &info.pixelRect, info.angle,
                                        info.pixelCentre);
            }
            if (moving)
                prepareRestingCopy(ctx, faceUp);
            sr->setMotionDraw(false);
            sr->setColor(saved);
            return;
        }
    }
    for (std::size_t i = 0; i < info.layers.size(); ++i) {
        const TovEngine::TovTextureRegion* region = info.layers[i];
        if (!region || !region->getTexture())
            continue;
        const TovRect src = sourceOf(i);
        sr->drawTextureEx(region->getTexture(), &info.pixelRect, &src, info.angle, info.pixelCentre, 0);
    }
    sr->setMotionDraw(false);
    sr->setColor(saved);
}

} // namespace view
