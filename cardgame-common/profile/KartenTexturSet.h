#pragma once
// Every texture that draws a card: 13 card sets, 20 backs, face backgrounds
// and wear masks in three wear levels, and the card mask. Keeps the selected
// set and back created and the others released.
#include <array>
#include <boost/signals2/signal.hpp>
#include <string>
#include <vector>

#include "core/TovGeometry.h"
#include "profile/ProfilVariante.h"

namespace TovEngine {
class TovTextureManager;
class TovTextureRegion;
}

namespace profile {

class KartenOptionen;

struct KartenTexturRef {
    TovEngine::TovTextureRegion* region = nullptr; // may be null
    TovEngine::TovPoint kartenGroesse{6.0, 9.0};

    // The region's rectangle; all zero without a region.
    TovEngine::TovRect getRect() const;
};

struct KartenSetTexturen {
    // index = value * 4 + suit: the card id (Doppelkopf: its first 24, by id % 24)
    std::array<TovEngine::TovTextureRegion*, 32> karten{};
    TovEngine::TovPoint kartenGroesse{6.0, 9.0};

    TovEngine::TovPoint getOffset() const { return kartenGroesse; }
    void loadAll(TovEngine::TovTextureManager& manager) const;
    void unloadAll(TovEngine::TovTextureManager& manager) const;
};

class KartenTexturSet {
public:
    static constexpr int kAnzahlSets = 13;
    static constexpr int kAnzahlDeckblaetter = 20;
    static constexpr int kAlterStufen = 3;
    static constexpr int kVarianten = 3;

    explicit KartenTexturSet(TovEngine::TovTextureManager& manager,
                             ProfilVariante variante = ProfilVariante::Doppelkopf);

    void load();
    void selectKartenSet(int index);
    void selectDeckblatt(int index);
    // Back := DeckblattIndex, set := KartenSetIndex, wear := KartenAlter;
    // changed fires when the wear level changed.
    void applyOptions(const KartenOptionen& optionen);
    void setAlterStufe(int stufe);

    // The card's face in the selected set, or null.
    TovEngine::TovTextureRegion* getKartenTextur(int kartenId) const;
    template <class Karte>
    TovEngine::TovTextureRegion* getKartenTextur(const Karte* karte) const
    {
        return karte ? getKartenTextur(static_cast<int>(karte->kartenId)) : nullptr;
    }
    // Face background and wear mask of a card; outputs untouched when the
    // wear level has no backgrounds.
    void distributeAgeMasks(int kartenId, KartenTexturRef& vorderseite, KartenTexturRef& maske) const;

    const KartenTexturRef* getDeckblatt() const;
    const KartenTexturRef* getKartenMaske() const;
    const KartenSetTexturen* getSelectedSet() const;
    int getSelectedSetIndex() const { return selectedSet; }
    int getSelectedDeckblattIndex() const { return selectedDeckblatt; }
    int getAlterStufe() const { return alterStufe; }

    // Every region name the set looks up, for checking a data archive.
    static std::vector<std::string> alleRegionNamen(ProfilVariante variante = ProfilVariante::Doppelkopf);
    // Card values a set holds: six for Doppelkopf (nine to ace), eight for Skat (seven to ace).
    static int anzahlWerte(ProfilVariante variante);
    static TovEngine::TovPoint kartenGroesseVonSet(int set);
    // Whether the set shows German suits (acorns, leaves, hearts, bells).
    static bool deutschesBlatt(int set, ProfilVariante variante);

    std::array<int, 48> permutation{};
    std::vector<KartenSetTexturen> kartenSets;
    std::vector<KartenTexturRef> rueckseiten;
    std::array<std::vector<KartenTexturRef>, kAlterStufen> vorderseiten;
    std::array<std::vector<double>, kAlterStufen> gewichte;
    std::array<std::array<std::vector<KartenTexturRef>, kVarianten>, kAlterStufen> altersMasken;
    std::vector<KartenTexturRef> kartenMasken;
    boost::signals2::signal<void()> changed;

private:
    void ladeTextur(TovEngine::TovTextureRegion* r);
    void entladeTextur(TovEngine::TovTextureRegion* r);

    TovEngine::TovTextureManager& manager;
    ProfilVariante variante;
    int selectedSet = -1;
    int selectedDeckblatt = -1;
    int alterStufe = 0;
};

} // namespace profile
