// The card choice of a computer seat: the deal as the search's input.
#include "ki/KIPlayer.h"
#include "ki/KISuche.h"
#include "model/Karte.h"
#include "model/Partie.h"
#include "model/Spiel.h"

namespace model {

// Copies the deal's state into the search's input, runs the search and turns its answer back into
// a card object from the player's hand. Parties and announcements are set on this object, while
// hands, played cards, lead and kind of deal travel in the input. Null comes back when the match,
// the deal or a seat is missing, or when the search names no card of this player.
Karte* KISuche::findeKarte(KIPlayer& spieler) {
    Partie* partie = spieler.getPartie();
    Spiel* spiel = spieler.getSpiel();
    if (!partie || !spiel)
        return nullptr;

    SuchEingabe e;
    for (int s = 0; s < 4; ++s) {
        Player* p = partie->getPlayer(s);
        if (!p)
            return nullptr;
        for (Karte* k : p->getHand().karteListe())
            e.addHandKarte(s, k->getKartenId());
        setPartei(s, spiel->isRePartei(p));
    }
    for (const Stich& stich : spiel->getStiche())
        for (Karte* k : stich.karten)
            if (k && k->getBesitzer())
                e.addGespielt(k->getKartenId(), k->getBesitzer()->getSeat());
    e.ersterAusspieler = spiel->getErsterAusspielerIndex();
    e.spielart = spiel->getSpielart();
    e.hochzeitGeklaert = spiel->hochzeitGeklaert;

    setAnsagen(spiel->reAnsage, spiel->reAbsage, spiel->kontraAnsage, spiel->kontraAbsage);
    setupBeide(e);

    // The factor shrinks with the hand but keeps a floor of 0.25: 12 cards give 1.0, 6 cards give
    // 0.5 + 0.125 = 0.625.
    const double x = double(spieler.getHandGroesse()) / 12.0;
    const double faktor = x + 0.25 * (1.0 - x);
    uint8_t slot = kKeineKarte, seat = 0;
    search(faktor, slot, seat);
    if (slot == kKeineKarte || seat != spieler.getSeat())
        return nullptr;
    for (Karte* k : spieler.getHand().karteListe())
        if (k->getKartenId() == slot)
            return k;
    return nullptr;
}

}  // namespace model
