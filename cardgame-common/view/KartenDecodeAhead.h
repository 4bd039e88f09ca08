#pragma once
// The chosen cards' pictures decoded while a menu stands, a few each frame, so that the
// first table or card preview drawn with them decodes nothing in its frame.

#include "gfx/TovDecodeAhead.h"

namespace profile {
class KartenTexturSet;
}

namespace view {

class KartenDecodeAhead {
public:
    // Lists the pictures anew at the next allowed step (another set, back or wear chosen).
    void forget();
    // Pictures wait to be decoded, or to be listed while listing is allowed.
    bool pending(bool mayList) const;
    // Lists the set's pictures of the cards 0 .. anzahlKarten - 1 once, when allowed and
    // not yet done, then decodes a step of them. Without a set only a picture already in
    // decoding is finished.
    void step(const profile::KartenTexturSet* set, int anzahlKarten, bool mayList);

private:
    TovEngine::TovDecodeAhead ahead;
    bool listed = false; // since the set, back or wear last changed
};

} // namespace view
