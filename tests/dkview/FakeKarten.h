/*
 * Plain structs stand in for cards, piles and textures, and Modell's static functions are how the
 * view templates read them. A card and its pile refer to each other, so both sides have to change
 * together, which move does. Tisch builds a deck with one view per card and finds views by card
 * id.
 */
#pragma once
// A minimal card model for exercising the shared card views without a match.

#include "view/KartenTischView.h"

#include <algorithm>
#include <boost/signals2/signal.hpp>
#include <memory>
#include <vector>

namespace fake {

struct Stapel;

struct Karte {
    int suit = 0;
    int kind = 0;
    int id = -1;
    int seat = -1; // owner seat, -1 none
    bool faceUp = false;
    Stapel* stapel = nullptr;
};

struct Stapel {
    explicit Stapel(int n) : nummer(n) {}
    int nummer;
    std::vector<Karte*> karten;
};

struct TexturSet {
    boost::signals2::signal<void()> changed;
    view::KarteBilder bilder;
};

struct Modell {
    using Karte = fake::Karte;
    using Stapel = fake::Stapel;
    using TexturSet = fake::TexturSet;
    static constexpr int slotCount = 48;
    static constexpr int seatCount = 4;
    static inline int option = 1; // "KartenFlugGeschwindigkeit"

    static bool isFaceUp(const Karte& k) { return k.faceUp; }
    // Suit dominates as long as kind stays below 1000: suit 2, kind 3 gives 2003.
    static int sortKey(const Karte& k) { return k.suit * 1000 + k.kind; }
    static int ownerSeat(const Karte& k) { return k.seat; }
    static int karteId(const Karte& k) { return k.id; }
    static std::vector<Karte*> karten(const Stapel& s) { return s.karten; }
    // Trusts the card's back pointer instead of searching karten.
    static bool contains(const Stapel& s, const Karte& k) { return k.stapel == &s; }
    static int stapelNummer(const Stapel& s) { return s.nummer; }
    static int flugOption() { return option; }
    static view::KarteBilder bilder(TexturSet& t, Karte&) { return t.bilder; }
    static boost::signals2::connection connectChanged(TexturSet& t, std::function<void()> f) {
        return t.changed.connect(f);
    }
};

// Appends the card at the end, even when it is already in that pile. A card with a pile must be
// listed there, since the find result is erased unchecked.
inline void move(Karte& k, Stapel& to) {
    if (k.stapel) {
        auto& v = k.stapel->karten;
        v.erase(std::find(v.begin(), v.end(), &k));
    }
    k.stapel = &to;
    to.karten.push_back(&k);
}

using KarteView = view::BasicKarteView<Modell>;
using StapelView = view::BasicKartenStapelView<Modell>;

// A container owning one view per card of a fixed deck.
struct Tisch : view::BasicKartenViewContainer<Modell> {
    explicit Tisch(int n, TexturSet* set = nullptr) : karten(n) {
        for (int i = 0; i < n; ++i) {
            // The id doubles as the index into views. Card 13 gets suit 1, kind 3; card 24 repeats
            // card 0's suit and kind.
            karten[i].id = i;
            karten[i].suit = i % 4;
            karten[i].kind = (i / 4) % 6;
            views.push_back(std::make_unique<KarteView>(&karten[i], set));
        }
    }
    KarteView* getKarteView(Karte* k) override { return k && k->id >= 0 ? views[k->id].get() : nullptr; }
    KarteView& view(int i) { return *views[i]; }
    void updateAll(double dt) {
        for (auto& v : views)
            v->update(dt);
    }
    // Views are built with pointers into this vector, so it must not be resized afterwards.
    // Declared before views, it is destroyed after them.
    std::vector<Karte> karten;
    std::vector<std::unique_ptr<KarteView>> views;
};

} // namespace fake
