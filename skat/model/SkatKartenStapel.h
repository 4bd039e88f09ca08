// Ordered card stacks of the Skat table and the hand classification.
#pragma once
#include <array>
#include <boost/signals2/signal.hpp>
#include <vector>

#include "model/SkatKarte.h"

namespace model {
inline namespace skat {

constexpr int kKeineSpielart = -1;

// A hand split into its jacks and four suit lists, each highest first.
class KarteSortierer {
public:
    KarteSortierer();

    // nullSpiel: jacks are plain suit cards in Null order
    void classify(const std::vector<Karte*>& karten, bool nullSpiel);
    void clear();

    std::vector<Karte*> buben;
    std::array<std::vector<Karte*>, 4> farben;
};

class KartenStapel {
public:
    explicit KartenStapel(int id);
    ~KartenStapel();
    KartenStapel(const KartenStapel&) = delete;
    KartenStapel& operator=(const KartenStapel&) = delete;

    int getId() const { return id; }
    void addKarte(Karte* k);
    // an index past the end appends (logged)
    void insertKarte(int index, Karte* k);
    void removeKarte(Karte* k);
    void removeKarteAt(int index);
    Karte* getKarte(int index) const;
    std::vector<Karte*> copyKarten() const { return karten; }
    const std::vector<Karte*>& getKarten() const { return karten; }
    int size() const { return static_cast<int>(karten.size()); }
    bool empty() const { return karten.empty(); }
    bool contains(const Karte* k) const;

    // creates the 32 cards in id order; the caller owns them
    void createDeck();
    // C library rand(); emits nothing
    void shuffle();
    void turnAllFaceUp();
    void turnAllFaceDown();
    // display order for a game type (kKeineSpielart: plain); emits nothing
    void sortForSpielart(int spielart, const KarteSortierer* sortierer = nullptr);
    // scratch classification of sortForSpielart, reused so that sorting
    // allocates nothing once it exists; a match touches it while it sets up
    static KarteSortierer& sortierHilfe();
    // lets go of the cards without signals (owner tear-down)
    void vergessen() { karten.clear(); }

    boost::signals2::signal<void()> changed;
    boost::signals2::signal<void(Karte*)> added;
    boost::signals2::signal<void(Karte*)> removed;

private:
    void renumber();

    int id;
    std::vector<Karte*> karten;
};

} // namespace skat
} // namespace model
