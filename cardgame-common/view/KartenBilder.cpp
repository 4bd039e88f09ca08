#include "view/KartenBilder.h"

#include "profile/KartenTexturSet.h"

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

boost::signals2::connection connectKartenTexturSet(profile::KartenTexturSet& set, std::function<void()> f) {
    return set.changed.connect(std::move(f));
}

} // namespace view
