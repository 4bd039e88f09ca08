/*
 * Derives from a card's suit and kind everything that scoring, sorting and display need: card
 * points, the order in Null and among trumps, a weight and a name. Points and ranks are table
 * lookups by kind. KartenBezeichner turns a suit or kind plus a naming style into a position in
 * its name lists, and the style is read from the current profile at each call, so a changed
 * setting shows in the next name.
 */
#include "model/SkatKarte.h"

#include <algorithm>

#include "model/SkatProfil.h"

namespace model {
inline namespace skat {

Karte::Karte(int farbe, int wert) : farbe(farbe), wert(wert), id(kartenIdVon(farbe, wert)) {}

// The copied stack and index describe the original's place: the stack lists only the original, so
// removeKarte with the copy finds nothing.
Karte::Karte(const Karte& o)
    : farbe(o.farbe), wert(o.wert), stapel(o.stapel), index(o.index), besitzer(o.besitzer),
      aufgedeckt(o.aufgedeckt), id(o.id)
{
}

int augenVonWert(int wert)
{
    // One suit adds up to 2 + 3 + 4 + 10 + 11 = 30, the four suits to 120.
    static constexpr int augen[8] = {0, 0, 0, 2, 3, 4, 10, 11};
    return wert >= 0 && wert < 8 ? augen[wert] : 0;
}

int Karte::getAugen() const { return augenVonWert(wert); }

int Karte::nullRang() const
{
    // Indexed by kind: the ten (6) gets 3 and so drops below the jack (3), which gets 4. The index
    // is not checked, so wert must be 0..7.
    static constexpr int rang[8] = {0, 1, 2, 4, 5, 6, 3, 7};
    return rang[wert];
}

int Karte::trumpfRang() const
{
    // The -1 at the jack's place is not read, because jacks take the other branch: Kreuz gives 7 +
    // 3 = 10.
    static constexpr int rang[8] = {0, 1, 2, -1, 3, 4, 5, 6};
    return wert == Bube ? 7 + farbe : rang[wert];
}

void Karte::setAufgedeckt(bool offen)
{
    // Set before the signal so that listeners read the new side; it fires even if the side stays
    // the same.
    aufgedeckt = offen;
    changed();
}

std::string Karte::getBezeichnung() const
{
    KartenBezeichner namen;
    return namen.getFarbName(farbe) + " " + namen.getWertName(wert);
}

// The shift keeps 0 free for an invalid rank: 0 gives 1, 10 gives 11, while -1 and 11 give 0.
int gewichtVonRang(int rang) { return rang >= 0 && rang <= 10 ? rang + 1 : 0; }

int Kartengewicht(const Karte& k) { return gewichtVonRang(k.trumpfRang()); }

int kartenAugen(const std::vector<Karte*>& karten)
{
    int summe = 0;
    for (const Karte* k : karten)
        if (k)
            summe += k->getAugen();
    return summe;
}

namespace {

// list index per style: Karo, Herz, Pik, Kreuz
constexpr int kFarbIndex[KartenBezeichner::kAnzahlStile][4] = {
    {2, 1, 3, 2}, {0, 0, 0, 0}, {4, 0, 7, 4}, {5, 0, 7, 4}, {3, 1, 4, 3}, {1, 1, 0, 1}, {6, 2, 8, 5}};
// list index per style: Bube, Dame, Koenig, Ass
constexpr int kWertIndex[KartenBezeichner::kAnzahlStile][4] = {
    {2, 1, 0, 0}, {0, 0, 0, 0}, {2, 1, 0, 0}, {2, 1, 0, 0}, {2, 1, 0, 0}, {0, 0, 0, 0}, {3, 2, 1, 2}};

} // namespace

// Rows follow the Farbe and Wert enums, and the index tables above point at columns, so a name
// inserted in the middle would shift other styles. Style 2, for example, picks columns 4, 0, 7, 4:
// Gelb, Rot, Grün, Schwarz.
KartenBezeichner::KartenBezeichner()
    : farbNamen{{"Schellen", "Bollen", "Karo", "Eckstein", "Gelb", "Orange", "Diamonds"},
                {"Rot", "Herz", "Hearts"},
                {"Blatt", "Laub", "Gras", "Pik", "Schippen", "Schippe", "Schüppen", "Grün", "Spades"},
                {"Eichel", "Eckern", "Kreuz", "Treff", "Schwarz", "Clubs"}},
      wertNamen{{"7"}, {"8"}, {"9"}, {"Unter", "Bauer", "Bube", "Jack"}, {"Ober", "Dame", "Queen"},
                {"König", "King"}, {"10"}, {"Ass", "Daus", "Ace"}}
{
}

int KartenBezeichner::aktuellerStil()
{
    // Without a current profile style 1 applies, which takes the first name of each list.
    const profile::SkatProfilDaten* p = profile::SkatProfilManager::instance()->aktuell;
    return p ? p->kartenOptionen.KartenBezeichnerIndex : 1;
}

std::string KartenBezeichner::getFarbName(int farbe) const { return getFarbName(farbe, aktuellerStil()); }

std::string KartenBezeichner::getWertName(int wert) const { return getWertName(wert, aktuellerStil()); }

std::string KartenBezeichner::getFarbName(int farbe, int stil) const
{
    if (farbe < 0 || farbe > 3)
        return {};
    // A stored style outside the table is pulled to its edge: -1 reads style 0, 9 reads style 6.
    stil = std::clamp(stil, 0, kAnzahlStile - 1);
    return farbNamen[farbe][kFarbIndex[stil][farbe]];
}

std::string KartenBezeichner::getWertName(int wert, int stil) const
{
    if (wert < 0 || wert > 7)
        return {};
    stil = std::clamp(stil, 0, kAnzahlStile - 1);
    // Just these four kinds have names that vary, so the style table has four columns: Ass in
    // style 6 reads column 3, gets 2 and yields "Ace".
    int spalte = -1;
    switch (wert) {
    case Bube: spalte = 0; break;
    case Dame: spalte = 1; break;
    case Koenig: spalte = 2; break;
    case Ass: spalte = 3; break;
    default: return wertNamen[wert][0];
    }
    return wertNamen[wert][kWertIndex[stil][spalte]];
}

} // namespace skat
} // namespace model
