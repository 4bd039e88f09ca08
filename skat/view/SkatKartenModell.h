/*
 * Binds the card and stack view templates to the Skat model at compile time, through a type that
 * holds only aliases, constants and static functions and so needs no instance.
 */
#pragma once
// How the shared card views read the Skat card model, and the names of their
// Skat instantiations.

#include "model/SkatKarte.h"
#include "model/SkatKartenStapel.h"
#include "view/KartenBilder.h"
#include "view/KartenTischView.h"

#include <functional>

namespace view {
inline namespace skat {

struct SkatKartenModell {
    using Karte = model::Karte;
    using Stapel = model::KartenStapel;
    using TexturSet = profile::KartenTexturSet;
    static constexpr int slotCount = 32;
    static constexpr int seatCount = 3;

    static bool isFaceUp(const Karte& k) { return k.aufgedeckt; }
    // Orders by farbe first, then by wert: farbe 2 with wert 11 gives 2011, below farbe 3 with
    // wert 7 at 3007. This holds only while wert stays within 0 to 999.
    static int sortKey(const Karte& k) { return k.farbe * 1000 + k.wert; }
    static int ownerSeat(const Karte& k);
    static int karteId(const Karte& k) { return k.id; }
    static std::vector<Karte*> karten(const Stapel& s) { return s.getKarten(); }
    // Compares the card's own stack pointer instead of searching the stack, so k.stapel must be
    // kept in step with getKarten().
    static bool contains(const Stapel& s, const Karte& k) { return k.stapel == &s; }
    static int stapelNummer(const Stapel& s) { return s.getId(); }
    // "KartenFlugGeschwindigkeit" of the current profile
    static int flugOption();
    static KarteBilder bilder(TexturSet& set, Karte& k) { return kartenBilder(set, k.id); }
    // Dropping the returned connection does not disconnect f; whatever f captures must outlive the
    // connection or be disconnected first.
    static boost::signals2::connection connectChanged(TexturSet& set, std::function<void()> f) {
        return connectKartenTexturSet(set, std::move(f));
    }
};

using KarteView = BasicKarteView<SkatKartenModell>;
using KartenStapelView = BasicKartenStapelView<SkatKartenModell>;

} // namespace skat
} // namespace view
