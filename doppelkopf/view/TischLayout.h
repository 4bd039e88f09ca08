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
    // The screen's width over its height in landscape [0] and portrait [1], and a card
    // face's width over its height as drawn: the hand is fitted into the screen's width
    // (0 leaves it as the table gives it).
    double seitenverhaeltnis[2] = {1024.0 / 768.0, 768.0 / 1024.0};
    double kartenSeitenverhaeltnis = 2.0 / 3.0;
};

// The most cards a Doppelkopf hand holds.
constexpr int kHandKarten = 12;

// Fits a laid-out hand (a row or a fan turned 0) of kHandKarten cards into the screen's
// width in orientation h (0 landscape): moved in first, then drawn closer together down to a
// fifth of a card per card (the corner figures stay readable), then made smaller.
void fitHandIntoWidth(KartenStapelLayout& hand, int h, double screenAspect, double cardAspect);
// Moves a whole hand (fitted as above) up as far as its lowest card would reach the screen's
// bottom edge or nearer to it than a hundredth of the height.
void fitHandAboveBottom(KartenStapelLayout& hand, int h, double screenAspect, double cardAspect);

// Sets the layout of every stack (index = stack number 0-22; missing entries are skipped).
void applyTischLayout(const std::vector<KartenStapelLayout*>& stapel, const TischLayoutOptionen& o);

} // namespace view
