#pragma once
// The texture regions of one card from the shared card texture set.

#include "view/KarteView.h"

#include <functional>
#include <vector>

namespace profile {
class KartenTexturSet;
}

namespace view {

KarteBilder kartenBilder(const profile::KartenTexturSet& set, int kartenId);
// Every picture a table of the cards 0 .. anzahlKarten - 1 draws with the set's current
// choice (faces, back, blanks, wear), each once.
std::vector<TovEngine::TovTexture*> kartenTexturen(const profile::KartenTexturSet& set, int anzahlKarten);
boost::signals2::connection connectKartenTexturSet(profile::KartenTexturSet& set, std::function<void()> f);

} // namespace view
