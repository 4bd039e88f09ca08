#pragma once
// The game-independent part of a card view: animated place, turn and size for the
// landscape (index 0) and portrait (index 1) layouts, the shake, the texture regions
// and the draw geometry. BasicKarteView adds the model card and the texture source.

#include "view/KarteGeometrie.h"
#include "view/TovTweenPoint.h"

#include "gfx/TovFlatLayers.h"

namespace TovEngine {
struct TovRenderContext;
}

namespace view {

using TovEngine::TovTweenPoint;
using TovEngine::TovTweenValue;

class KarteViewBase {
public:
    KarteViewBase();
    virtual ~KarteViewBase() = default;
    KarteViewBase(const KarteViewBase&) = delete;
    KarteViewBase& operator=(const KarteViewBase&) = delete;

    // Applies flight speeds to all six tweens.
    void applyFlugGeschwindigkeit(const FlugGeschwindigkeit& g);

    void setPositionNow(bool landscape, const TovPoint& p) { position[landscape ? 0 : 1].setNow(p); }
    TovPoint getPosition(bool landscape) const { return position[landscape ? 0 : 1].value(); }
    TovPoint positionTarget(bool landscape) const { return position[landscape ? 0 : 1].target(); }
    void animateRotationTo(double degrees, bool landscape) { rotation[landscape ? 0 : 1].animateTo(degrees); }
    void setScaleNow(double s, bool landscape) { scale[landscape ? 0 : 1].setNow(s); }
    void setViewRect(const TovRect& r) { viewRect = r; }
    const TovRect& getViewRect() const { return viewRect; }

    // Whether any of the six tweens is still moving.
    bool isMoving() const;
    // Starts a shake unless one runs.
    void startShake() {
        if (shakeTimer < 0.0)
            shakeTimer = shakeDuration;
    }

    void update(double dt);
    bool containsPoint(const TovPoint& p) const { return karteContainsPoint(lastDraw, p); }
    const KarteDrawInfo& getLastDraw() const { return lastDraw; }
    // The upright box the card covers, turn included, where its movements end: pixels of
    // the context's target (logical ones when set). Empty while the card has no pictures.
    TovRect restingBox(const TovEngine::TovRenderContext& ctx) const;

    TovTweenPoint position[2];
    TovTweenValue rotation[2];
    TovTweenValue scale[2];
    TovPoint cardSize{6.0, 9.0};
    double shakeTimer = -1.0;
    double shakeDuration = 0.8;
    double shakeAmplitude = 20.0;
    double shakeCycles = 2.0;

    // Texture regions from the card texture set; none = missing.
    const TovEngine::TovTextureRegion* backRegion = nullptr;
    const TovEngine::TovTextureRegion* frontRegion = nullptr;
    const TovEngine::TovTextureRegion* ageBaseRegion = nullptr;
    const TovEngine::TovTextureRegion* ageOverlayRegion = nullptr;

    // Makes the pixels of this card's pictures now rather than at their first draw.
    void decodeTextures() const;

    // Where a card finds its layers flattened into one picture; none = layer by layer.
    void setFlatLayers(TovEngine::TovFlatLayers* cache) { flatLayers = cache; }
    // Flattens both faces now, so that the frames first showing them make none.
    void prepareFlatPictures(const TovEngine::TovRenderContext& ctx) const;

protected:
    bool hasAllRegions() const { return backRegion && frontRegion && ageBaseRegion; }
    // Geometry for a card of the given face state in the context's orientation; atRest: where
    // its movements end, unshaken.
    bool buildDrawInfoFor(KarteDrawInfo& out, const TovEngine::TovRenderContext& ctx, bool faceUp,
                          bool atRest = false) const;
    void drawFor(const TovEngine::TovRenderContext& ctx, bool faceUp);
    static TovRect layerSource(const KarteDrawInfo& info, std::size_t layer, bool faceUp);
    const TovEngine::TovFlatLayers::Picture* flatPicture(const TovEngine::TovRenderContext& ctx,
                                                         const KarteDrawInfo& info, bool faceUp,
                                                         bool pastFrameLimit) const;
    // While the card moves: its turned copy for where it comes to rest, made in a frame with
    // room for it rather than in the one it lands in.
    void prepareRestingCopy(const TovEngine::TovRenderContext& ctx, bool faceUp) const;

    KarteDrawInfo lastDraw;
    TovRect viewRect{0.f, 0.f, 1.f, 1.f};
    TovEngine::TovFlatLayers* flatLayers = nullptr;
};

} // namespace view
