#include "view/KartenDecodeAhead.h"

#include "gfx/TovTexture.h"
#include "view/KartenBilder.h"

#include <utility>
#include <vector>

namespace view {

void KartenDecodeAhead::forget() {
    ahead.clear();
    listed = false;
}

bool KartenDecodeAhead::pending(bool mayList) const { return ahead.pending() || (mayList && !listed); }

void KartenDecodeAhead::step(const profile::KartenTexturSet* set, int anzahlKarten, bool mayList) {
    if (set && mayList && !listed) {
        listed = true;
        std::vector<TovEngine::TovTexture*> wanted;
        for (TovEngine::TovTexture* t : kartenTexturen(*set, anzahlKarten))
            if (t->isCreated() && !t->isDecoded())
                wanted.push_back(t);
        ahead.start(std::move(wanted));
    }
    // also after a clear, so that a picture still in decoding is done with
    if (ahead.pending())
        ahead.step();
}

} // namespace view
