#pragma once
// The texture regions of one card from the shared card texture set.

#include "view/KarteView.h"

#include <functional>

namespace profile {
class KartenTexturSet;
}

namespace view {

KarteBilder kartenBilder(const profile::KartenTexturSet& set, int kartenId);
boost::signals2::connection connectKartenTexturSet(profile::KartenTexturSet& set, std::function<void()> f);

} // namespace view
