/*
 * Keeps ordered lists of cards and sorts them into trumps and plain suits. A stack does not own
 * its cards, but it keeps each card's stapel and stapelIndex in step with the list, and a card can
 * be in one stack at a time. Adding and removing update list and card first and then fire signals,
 * so listeners see the finished state. Sorting and shuffling change the order without any signal.
 * The classifier's result can be passed to sortKarten to arrange a hand.
 */
#include "model/KartenStapel.h"
#include "model/ProfilZugriff.h"
#include "model/RegelOptionen.h"
#include "model/Spielart.h"
#include <algorithm>
#include <cstdlib>

namespace model {

namespace {
// Keeps the list falling by key, with a new card placed before equal ones. Adding 10 to 12, 10, 10
// walks back from position 3 to 1 and stops at the 12.
void einfuegen(std::vector<std::pair<Karte*, int>>& liste, Karte* k, int key) {
    std::size_t pos = liste.size();
    while (pos > 0 && key >= liste[pos - 1].second)
        --pos;
    liste.insert(liste.begin() + static_cast<std::ptrdiff_t>(pos), {k, key});
}
} // namespace

void KarteSortierer::clear() {
    trumpfKarten.clear();
    for (auto& l : farbKarten)
        l.clear();
}

void KarteSortierer::sortiere(const std::vector<Karte*>& karten, int spielart, bool mitDullen,
                              bool dullenVerschoben, const Karte* schwein1, const Karte* schwein2,
                              const Karte* superschwein1, const Karte* superschwein2) {
    clear();
    for (Karte* k : karten) {
        if (!k)
            continue;
        int rang = k->getTrumpfRang(spielart, mitDullen, dullenVerschoben, schwein1, schwein2, superschwein1,
                                    superschwein2);
        // Rank 0 means not trump. Such cards are ordered by value within their suit, with keys
        // from 1 for Neun to 6 for Ass.
        if (rang == 0)
            einfuegen(farbKarten[k->farbe], k, k->wert + 1);
        else
            einfuegen(trumpfKarten, k, rang);
    }
}

KartenStapel::KartenStapel(int stapelId) : stapelId(stapelId) {}

KartenStapel::~KartenStapel() { vergessen(); }

bool KartenStapel::contains(const Karte* k) const {
    return std::find(karten.begin(), karten.end(), k) != karten.end();
}

// Accepts only a card that is in no stack; to move one, call removeKarte on its old stack first,
// or the call does nothing.
void KartenStapel::addKarte(Karte* k) {
    if (!k || k->stapel != nullptr || contains(k))
        return;
    k->stapel = this;
    karten.push_back(k);
    k->stapelIndex = static_cast<int>(karten.size()) - 1;
    changed();
    added(k);
}

void KartenStapel::insertKarte(unsigned index, Karte* k) {
    // An index at or past the end appends.
    if (index >= karten.size()) {
        addKarte(k);
        return;
    }
    if (!k || k->stapel != nullptr)
        return;
    k->stapel = this;
    karten.insert(karten.begin() + index, k);
    renumber();
    changed();
    added(k);
}

void KartenStapel::removeKarte(Karte* k) {
    auto it = std::find(karten.begin(), karten.end(), k);
    if (karten.empty() || it == karten.end())
        return;
    karten.erase(it);
    // Freed before the signals, so a listener on removed may add the card to another stack.
    k->stapel = nullptr;
    k->stapelIndex = -1;
    renumber();
    changed();
    removed(k);
}

Karte* KartenStapel::getKarte(unsigned index) const { return index < karten.size() ? karten[index] : nullptr; }

void KartenStapel::renumber() {
    for (std::size_t i = 0; i < karten.size(); ++i)
        karten[i]->stapelIndex = static_cast<int>(i);
}

// Resets only cards that still point here. It reads the cards, so they must be alive when a stack
// is cleared or destroyed.
void KartenStapel::vergessen() {
    for (Karte* k : karten)
        if (k && k->stapel == this) {
            k->stapel = nullptr;
            k->stapelIndex = -1;
        }
    karten.clear();
}

void KartenStapel::turnAllFaceDown() {
    // Walks a copy, because each card fires its signal and a listener may change this stack.
    for (Karte* k : std::vector<Karte*>(karten))
        k->setAufgedeckt(false);
}

void KartenStapel::sortKarten(const KarteSortierer* ordnung) {
    KarteSortierer eigene;
    if (!ordnung) {
        // Without a classification the cards are sorted as for a normal game under the current
        // rules, with no Schwein cards.
        const RegelOptionen& r = aktuelleRegeln();
        eigene.sortiere(karten, Normalspiel, r.SpielMitDullen, r.DullenBeiFarbsoloVerschieben, nullptr, nullptr,
                        nullptr, nullptr);
        ordnung = &eigene;
    }
    std::vector<Karte*> neu;
    for (auto& p : ordnung->trumpfKarten)
        neu.push_back(p.first);
    // Trumps come first, then the plain suits in this fixed order.
    for (int f : {Kreuz, Pik, Herz, Karo})
        for (auto& p : ordnung->farbKarten[f])
            neu.push_back(p.first);
    // only a classification of exactly this stack's cards may re-order it
    if (neu.size() != karten.size() || !std::is_permutation(neu.begin(), neu.end(), karten.begin()))
        return;
    karten = std::move(neu);
    renumber();
}

// The slot also counts the nines that are left out, so a card has the same id under both rules.
// Without nines the first id is 4.
std::vector<int> KartenStapel::deckKartenIds() {
    const bool ohneNeunen = aktuelleRegeln().SpielOhneNeunen;
    std::vector<int> ids;
    int slot = 0;
    for (int kopie = 0; kopie < 2; ++kopie)
        for (int w = Neun; w <= Ass; ++w)
            for (int f = Karo; f <= Kreuz; ++f, ++slot)
                if (!ohneNeunen || w != Neun)
                    ids.push_back(slot);
    return ids;
}

void KartenStapel::createDeck() {
    int lauf = 0;
    // an id counts suits fastest, then values, then the two copies
    for (int id : deckKartenIds()) {
        // Id 30 gives suit 30 % 4 = 2, Pik, and value 30 / 4 % 6 = 1, Bube; 24 and above is the
        // second copy.
        Karte* k = new Karte(static_cast<Farbe>(id % 4), static_cast<Wert>(id / 4 % 6));
        // Runs without gaps, unlike the id.
        k->laufNummer = lauf++;
        k->kartenId = id;
        addKarte(k);
    }
    renumber();
    changed();
}

void KartenStapel::shuffle() {
    if (karten.size() < 2)
        return;
    mische(karten);
    renumber();
}

int KartenStapel::getKartenAnzahlImSpiel() { return aktuelleRegeln().SpielOhneNeunen ? 40 : kKartenIdAnzahl; }

} // namespace model
