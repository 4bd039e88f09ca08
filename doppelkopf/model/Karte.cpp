/*
 * Answers what a card is worth, in points and as trump. The game type's rules come from the
 * Spielart functions; only the named Schwein cards are handled here, ahead of them.
 */
#include "model/Karte.h"
#include "model/Spielart.h"

namespace model {

Karte::Karte(Farbe farbe, Wert wert) : farbe(farbe), wert(wert) {}

// The signal is not copied, so the copy starts without listeners. It names the same stack, but
// that stack does not list it.
Karte::Karte(const Karte& o)
    : farbe(o.farbe), wert(o.wert), stapel(o.stapel), stapelIndex(o.stapelIndex), besitzer(o.besitzer),
      aufgedeckt(o.aufgedeckt), laufNummer(o.laufNummer), kartenId(o.kartenId) {}

int Karte::getPunkte(Wert w) {
    static const int punkte[6] = {0, 2, 3, 4, 10, 11};
    return (w >= 0 && w < 6) ? punkte[w] : 0;
}

int Karte::getPunkte() const { return getPunkte(wert); }

bool Karte::isDulle(bool mitDullen, bool dullenVerschoben, int spielart) const {
    return istDulle(spielart, farbe, wert, mitDullen, dullenVerschoben);
}

int Karte::getTrumpfRang(int spielart, bool mitDullen, bool dullenVerschoben, const Karte* schwein1,
                         const Karte* schwein2, const Karte* superschwein1, const Karte* superschwein2) const {
    // Compared by address, because both copies of a card share suit and value. The higher rank is
    // tested first.
    if ((superschwein1 && superschwein1 == this) || (superschwein2 && superschwein2 == this))
        return 25;
    if ((schwein1 && schwein1 == this) || (schwein2 && schwein2 == this))
        return 24;
    return trumpfRang(spielart, farbe, wert, mitDullen, dullenVerschoben);
}

void Karte::setAufgedeckt(bool a) {
    aufgedeckt = a;
    changed();
}

} // namespace model
