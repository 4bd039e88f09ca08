#pragma once
// One model card on screen. Shared by both card games: the game's card model enters
// through a traits type M (see KartenModellTraits.h); each game names its
// instantiation KarteView.

#include "view/KarteViewBase.h"

#include <boost/signals2/connection.hpp>

namespace view {

// Texture regions and nominal size of one card, as the game's texture set gives them.
struct KarteBilder {
    const TovEngine::TovTextureRegion* back = nullptr;
    const TovEngine::TovTextureRegion* front = nullptr;
    const TovEngine::TovTextureRegion* ageBase = nullptr;
    const TovEngine::TovTextureRegion* ageOverlay = nullptr;
    bool hasFrontSet = false; // cardSize is only valid with a selected front set
    TovPoint cardSize{6.0, 9.0};
};

template <class M> class BasicKarteView : public KarteViewBase {
public:
    using Karte = typename M::Karte;
    using TexturSet = typename M::TexturSet;

    BasicKarteView(Karte* k, TexturSet* set) : karte(k), texturSet(set) {
        applyFlugGeschwindigkeit(flugGeschwindigkeit(M::flugOption()));
        refreshTextures();
        if (texturSet)
            texturSetConnection = M::connectChanged(*texturSet, [this] { refreshTextures(); });
    }

    void refreshTextures() {
        if (!karte || !texturSet)
            return;
        const KarteBilder b = M::bilder(*texturSet, *karte);
        backRegion = b.back;
        frontRegion = b.front;
        ageBaseRegion = b.ageBase;
        ageOverlayRegion = b.ageOverlay;
        if (b.hasFrontSet)
            cardSize = b.cardSize;
    }

    bool buildDrawInfo(KarteDrawInfo& out, const TovEngine::TovRenderContext& ctx) const {
        return karte && buildDrawInfoFor(out, ctx, M::isFaceUp(*karte));
    }
    void draw(const TovEngine::TovRenderContext& ctx) {
        if (karte)
            drawFor(ctx, M::isFaceUp(*karte));
    }

    Karte* getKarte() const { return karte; }

private:
    Karte* karte;
    TexturSet* texturSet;
    boost::signals2::scoped_connection texturSetConnection;
};

} // namespace view
