// Ordered stacks of cards and the hand classifier.
#pragma once
#include "model/Karte.h"
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

namespace model {

// Splits cards into a trump list ordered by rank and four plain-suit lists, strongest first.
class KarteSortierer {
public:
    KarteSortierer() = default;

    void sortiere(const std::vector<Karte*>& karten, int spielart, bool mitDullen, bool dullenVerschoben,
                  const Karte* schwein1, const Karte* schwein2, const Karte* superschwein1,
                  const Karte* superschwein2);
    void clear();

    std::vector<std::pair<Karte*, int>> trumpfKarten;
    std::array<std::vector<std::pair<Karte*, int>>, 4> farbKarten;
};

class KartenStapel {
public:
    explicit KartenStapel(int stapelId);
    ~KartenStapel();
    KartenStapel(const KartenStapel&) = delete;
    KartenStapel& operator=(const KartenStapel&) = delete;

    int getStapelId() const { return stapelId; }
    void addKarte(Karte* k);
    void insertKarte(unsigned index, Karte* k);
    void removeKarte(Karte* k);
    Karte* getKarte(unsigned index) const;
    std::vector<Karte*> getKarten() const { return karten; }
    const std::vector<Karte*>& karteListe() const { return karten; }
    std::size_t size() const { return karten.size(); }
    bool empty() const { return karten.empty(); }
    bool contains(const Karte* k) const;

    void sortKarten(const KarteSortierer* ordnung = nullptr);
    void turnAllFaceDown();
    // lets go of all cards without signals (owner tear-down)
    void vergessen();
    void renumber();
    // creates the cards of a new deck (the caller owns them) and appends them
    void createDeck();
    void shuffle();
    // card ids run over both copies of the deck, nines included, whatever the rules
    static constexpr int kKartenIdAnzahl = 2 * 6 * 4;
    // the card ids of a new deck in deck order (current profile's rules)
    static std::vector<int> deckKartenIds();
    // the order shuffle() gives, with the same draws from rand()
    template <class T>
    static void mische(std::vector<T>& liste);
    // 40 without nines, else 48 (current profile's rules)
    static int getKartenAnzahlImSpiel();

    boost::signals2::signal<void()> changed;
    boost::signals2::signal<void(Karte*)> added;
    boost::signals2::signal<void(Karte*)> removed;

private:
    int stapelId;
    std::vector<Karte*> karten;
};

template <class T>
void KartenStapel::mische(std::vector<T>& liste)
{
    const std::size_t n = liste.size();
    if (n < 2)
        return;
    std::vector<T> plaetze(n);
    std::vector<bool> belegt(n, false);
    for (T& eintrag : liste) {
        std::size_t i;
        do {
            i = static_cast<std::size_t>(std::rand()) % n;
        } while (belegt[i]);
        belegt[i] = true;
        plaetze[i] = std::move(eintrag);
    }
    liste = std::move(plaetze);
}

} // namespace model
