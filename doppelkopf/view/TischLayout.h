#pragma once
// Where the 23 stacks of a Doppelkopf match lie on the screen, landscape and portrait.

#include "view/KartenStapelLayout.h"

#include <vector>

namespace view {

// The card and player options that shape the table.
struct TischLayoutOptionen {
    int kartenAusrichtung = 3;       // "KartenAusrichtung": 0/2 row, 1/3 fan; 2/3 smaller in landscape
    bool zurHaelfte = false;         // "KartenZurHaelfteAnzeigen": hand half off the screen, larger
    bool anzahlAbhSpreizen = true;   // "KartenAnzahlAbhSpreizen"
    int stichAusrichtung = 1;        // "StichAusrichung": 0 tidy trick, else narrower and messy
    bool showProfilBilder = false;   // "ShowProfilBilder": the opponents' hands make room for pictures
};

// Sets the layout of every stack (index = stack number 0-22; missing entries are skipped).
void applyTischLayout(const std::vector<KartenStapelLayout*>& stapel, const TischLayoutOptionen& o);

} // namespace view
