/*
 * Finds the texture regions a card is drawn with under the set's current choice, and gathers the
 * textures behind them for a whole deck. kartenTexturen asks kartenBilder for each id, so both
 * agree on what a card needs.
 */
#include "view/KartenBilder.h"

#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"
#include "profile/KartenTexturSet.h"

#include <algorithm>

namespace view {

KarteBilder kartenBilder(const profile::KartenTexturSet& set, int kartenId) {
    KarteBilder b;
    if (const profile::KartenTexturRef* back = set.getDeckblatt())
        b.back = back->region;
    b.front = set.getKartenTextur(kartenId);
    profile::KartenTexturRef vorderseite, maske;
    set.distributeAgeMasks(kartenId, vorderseite, maske);
    b.ageBase = vorderseite.region;
    b.ageOverlay = maske.region;
    if (const profile::KartenSetTexturen* s = set.getSelectedSet()) {
        b.hasFrontSet = true;
        b.cardSize = s->kartenGroesse;
    }
    return b;
}

std::vector<TovEngine::TovTexture*> kartenTexturen(const profile::KartenTexturSet& set, int anzahlKarten) {
    std::vector<TovEngine::TovTexture*> textures;
    // Textures keep the order of their first use, and one shared by several cards is entered only
    // once. A count of zero or less gives an empty list.
    for (int id = 0; id < anzahlKarten; ++id) {
        const KarteBilder b = kartenBilder(set, id);
        for (const TovEngine::TovTextureRegion* region : {b.back, b.front, b.ageBase, b.ageOverlay})
            if (TovEngine::TovTexture* t = region ? region->getTexture() : nullptr;
                t && std::find(textures.begin(), textures.end(), t) == textures.end())
                textures.push_back(t);
    }
    return textures;
}

// Dropping a boost connection does not disconnect it, so the caller has to end it before anything
// f refers to goes away.
boost::signals2::connection connectKartenTexturSet(profile::KartenTexturSet& set, std::function<void()> f) {
    return set.changed.connect(std::move(f));
}

} // namespace view
