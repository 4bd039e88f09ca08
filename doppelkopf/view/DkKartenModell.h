/*
 * Tells the shared card view templates how to ask a Doppelkopf card or pile for its face, order,
 * owner, number and pictures. DkKartenModell has no state of its own and is passed as a template
 * argument, so its member names are what the templates rely on. The aliases at the end bind the
 * views to it.
 */
#pragma once
// How the shared card views read the Doppelkopf card model, and the names of their
// Doppelkopf instantiations.

#include "model/Karte.h"
#include "model/KartenStapel.h"
#include "view/KartenBilder.h"
#include "view/KartenTischView.h"

#include <functional>

namespace view {

struct DkKartenModell {
    using Karte = model::Karte;
    using Stapel = model::KartenStapel;
    using TexturSet = profile::KartenTexturSet;
    static constexpr int slotCount = 48;
    static constexpr int seatCount = 4;

    static bool isFaceUp(const Karte& k) { return k.aufgedeckt; }
    // Sorts by farbe first and by wert within it: farbe 2 with wert 5 gives 2005. This holds as
    // long as wert stays below 1000.
    static int sortKey(const Karte& k) { return int(k.farbe) * 1000 + int(k.wert); }
    static int ownerSeat(const Karte& k);
    static int karteId(const Karte& k) { return k.kartenId; }
    static std::vector<Karte*> karten(const Stapel& s) { return s.getKarten(); }
    // Compares the card's own back pointer instead of searching the pile, so k.stapel has to be
    // kept up to date when a card moves.
    static bool contains(const Stapel& s, const Karte& k) { return k.stapel == &s; }
    static int stapelNummer(const Stapel& s) { return s.getStapelId(); }
    // "KartenFlugGeschwindigkeit" of the current profile, -1 without one
    static int flugOption();
    static KarteBilder bilder(TexturSet& set, Karte& k) { return kartenBilder(set, k.kartenId); }
    // The caller has to keep the connection and disconnect it before anything f uses is gone;
    // dropping a plain boost connection does not end it.
    static boost::signals2::connection connectChanged(TexturSet& set, std::function<void()> f) {
        return connectKartenTexturSet(set, std::move(f));
    }
};

using KarteView = BasicKarteView<DkKartenModell>;
using KartenStapelView = BasicKartenStapelView<DkKartenModell>;
using IKartenViewContainer = BasicKartenViewContainer<DkKartenModell>;

} // namespace view
