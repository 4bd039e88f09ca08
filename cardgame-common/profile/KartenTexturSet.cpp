/*
 * Finds the texture regions for card faces, backs, blanks and wear masks by name, and keeps the
 * textures of the current selection loaded. load() has to run first, since it fills the tables
 * that the select and get methods index. Blanks and masks are loaded for all wear levels at once,
 * whereas faces and backs are swapped when another set or back is selected. For drawing, a card id
 * leads to its face through the selected set, and to its blank and mask through a shuffled table
 * of 48 slots. That table is drawn once per object, so a card keeps its look from one call to the
 * next.
 */
#include "profile/KartenTexturSet.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"
#include "profile/KartenOptionen.h"

namespace profile {

using TovEngine::TovPoint;
using TovEngine::TovRect;
using TovEngine::TovTextureRegion;

namespace {

std::string deckblattName(int n) { return "INGAME_DECKBLATT" + std::to_string(n); }
std::string vorderseiteName(int l, int b) { return "INGAME_VORDERSEITE_" + std::to_string(l) + "_" + std::to_string(b); }
std::string maskenName(int l, int b, int f)
{
    return "INGAME_ALTERSMASKE_" + std::to_string(l) + "_" + std::to_string(b) + "_" + std::to_string(f);
}
// The picture kinds run from seven (0) to ace (7); Doppelkopf's values start at nine.
std::string kartenName(int set, int farbe, int wert, ProfilVariante variante)
{
    // Doppelkopf's value 0 becomes picture 2 and its highest value 5 becomes picture 7; Skat's
    // values 0 to 7 are used unchanged.
    const int erstesBild = variante == ProfilVariante::Skat ? 0 : 2;
    return "INGAME_KARTENSET_" + std::to_string(set) + "_KARTE_" + std::to_string(farbe) + "_" +
           std::to_string(wert + erstesBild);
}
const char* const kKartenMaske = "INGAME_KARTENSET_KARTENMASKE";

} // namespace

TovRect KartenTexturRef::getRect() const
{
    // Without a region the result is an empty rectangle, so callers need no null check of their
    // own.
    if (!region)
        return TovRect(0.f, 0.f, 0.f, 0.f);
    return region->getRect();
}

void KartenSetTexturen::loadAll(TovEngine::TovTextureManager& m) const
{
    // One call per card region, even where several share a texture; unloadAll() makes the matching
    // calls, which keeps loads and unloads paired. Slots without a region are skipped.
    for (TovTextureRegion* r : karten)
        if (r && r->getTexture())
            m.loadTexture(r->getTexture()->getName());
}

void KartenSetTexturen::unloadAll(TovEngine::TovTextureManager& m) const
{
    for (TovTextureRegion* r : karten)
        if (r && r->getTexture())
            m.unloadTexture(r->getTexture()->getName());
}

TovPoint KartenTexturSet::kartenGroesseVonSet(int set)
{
    // Set 9 has slimmer, taller cards.
    return set == 9 ? TovPoint{5.6, 10.0} : TovPoint{6.0, 9.0};
}

KartenTexturSet::KartenTexturSet(TovEngine::TovTextureManager& m, ProfilVariante v) : manager(m), variante(v)
{
    // A random order of the slots scatters the worn blanks over the deck instead of giving them to
    // neighbouring card ids.
    std::iota(permutation.begin(), permutation.end(), 0);
    std::mt19937 zufall{std::random_device{}()};
    std::shuffle(permutation.begin(), permutation.end(), zufall);
}

int KartenTexturSet::anzahlWerte(ProfilVariante variante)
{
    return variante == ProfilVariante::Skat ? 8 : 6;
}

// The names must stay the same as those load() looks up, which is why both build them with the
// same helpers and loops.
std::vector<std::string> KartenTexturSet::alleRegionNamen(ProfilVariante variante)
{
    std::vector<std::string> namen;
    for (int n = 0; n < kAnzahlDeckblaetter; ++n)
        namen.push_back(deckblattName(n));
    for (int l = 0; l < kAlterStufen; ++l)
        for (int b = 0; b < kVarianten; ++b)
            namen.push_back(vorderseiteName(l, b));
    for (int l = 0; l < kAlterStufen; ++l)
        for (int b = 0; b < kVarianten; ++b)
            for (int f = 0; f < 3; ++f)
                namen.push_back(maskenName(l, b, f));
    for (int s = 0; s < kAnzahlSets; ++s)
        for (int wert = 0; wert < anzahlWerte(variante); ++wert)
            for (int farbe = 0; farbe < 4; ++farbe)
                namen.push_back(kartenName(s, farbe, wert, variante));
    namen.push_back(kKartenMaske);
    return namen;
}

void KartenTexturSet::load()
{
    rueckseiten.clear();
    // An entry is added even if no region is found, so that the position in rueckseiten stays
    // equal to the back's number.
    for (int n = 0; n < kAnzahlDeckblaetter; ++n)
        rueckseiten.push_back({manager.findRegion(deckblattName(n), true), {6.0, 9.0}});

    for (int l = 0; l < kAlterStufen; ++l) {
        vorderseiten[l].clear();
        gewichte[l].clear();
        for (int b = 0; b < kVarianten; ++b) {
            if (TovTextureRegion* r = manager.findRegion(vorderseiteName(l, b), true)) {
                vorderseiten[l].push_back({r, {6.0, 9.0}});
                gewichte[l].push_back(1.0);
            }
        }
        const size_t n = gewichte[l].size();
        // Equal shares for the blanks that were found; with none the list is empty and nothing is
        // divided by 0.
        for (double& g : gewichte[l])
            g = 1.0 / static_cast<double>(n);
        // At the last wear level the third blank is favoured, taking 60 percent. The fixed weights
        // need exactly three blanks, as distributeAgeMasks() expects one weight per blank.
        if (l == 2 && n == 3)
            gewichte[l] = {0.2, 0.2, 0.6};
    }

    std::vector<TovTextureRegion*> maskenRegionen;
    for (int l = 0; l < kAlterStufen; ++l) {
        for (int b = 0; b < kVarianten; ++b) {
            altersMasken[l][b].clear();
            for (int f = 0; f < 3; ++f) {
                if (TovTextureRegion* r = manager.findRegion(maskenName(l, b, f), true)) {
                    altersMasken[l][b].push_back({r, {6.0, 9.0}});
                    maskenRegionen.push_back(r);
                }
            }
        }
    }

    kartenSets.clear();
    kartenMasken.clear();
    for (int s = 0; s < kAnzahlSets; ++s) {
        KartenSetTexturen set;
        set.kartenGroesse = kartenGroesseVonSet(s);
        // The slot is wert * 4 + farbe, the same order as the card ids in getKartenTextur(): value
        // 5 of suit 3 lies in slot 23.
        for (int wert = 0; wert < anzahlWerte(variante); ++wert)
            for (int farbe = 0; farbe < 4; ++farbe)
                set.karten[size_t(wert * 4 + farbe)] = manager.findRegion(kartenName(s, farbe, wert, variante), true);
        kartenSets.push_back(set);
    }
    // Every set uses the same mask region but with its own card size, so kartenMasken is indexed
    // by set number like kartenSets.
    for (int s = 0; s < kAnzahlSets; ++s)
        kartenMasken.push_back({manager.findRegion(kKartenMaske, true), kartenGroesseVonSet(s)});

    // The selections come after the tables are filled, because with empty tables both methods
    // return without doing anything.
    selectKartenSet(0);
    selectDeckblatt(0);
    // Every card lies on a blank of its wear level; the level can change at any time,
    // and nothing else creates them.
    for (const auto& stufe : vorderseiten)
        for (const KartenTexturRef& v : stufe)
            ladeTextur(v.region);
    for (TovTextureRegion* r : maskenRegionen)
        ladeTextur(r);
}

void KartenTexturSet::ladeTextur(TovTextureRegion* r)
{
    if (r && r->getTexture())
        manager.loadTexture(r->getTexture()->getName());
}

void KartenTexturSet::entladeTextur(TovTextureRegion* r)
{
    if (r && r->getTexture())
        manager.unloadTexture(r->getTexture()->getName());
}

void KartenTexturSet::selectKartenSet(int i)
{
    const int anzahl = static_cast<int>(kartenSets.size());
    if (anzahl == 0)
        return;
    // Skat ignores an index outside the list. Doppelkopf wraps it: with 13 sets, -1 becomes 12 and
    // 13 becomes 0; an index still negative after one wrap, such as -20, ends at 0.
    if (variante == ProfilVariante::Skat) {
        if (i < 0 || i >= anzahl)
            return;
    } else {
        if (i < 0)
            i += anzahl;
        if (i >= anzahl)
            i %= anzahl;
        i = std::clamp(i, 0, anzahl - 1);
    }
    if (i == selectedSet)
        return;
    // The old set and its mask are released while selectedSet still names them; only then does the
    // index move on.
    if (selectedSet >= 0) {
        kartenSets[selectedSet].unloadAll(manager);
        entladeTextur(kartenMasken[selectedSet].region);
    }
    selectedSet = i;
    kartenSets[i].loadAll(manager);
    ladeTextur(kartenMasken[i].region);
    changed();
}

void KartenTexturSet::selectDeckblatt(int i)
{
    // Unlike the card set, a back out of range is ignored in both variants and never wrapped.
    if (i < 0 || i >= static_cast<int>(rueckseiten.size()) || i == selectedDeckblatt)
        return;
    if (selectedDeckblatt >= 0)
        entladeTextur(rueckseiten[selectedDeckblatt].region);
    selectedDeckblatt = i;
    ladeTextur(rueckseiten[i].region);
    changed();
}

void KartenTexturSet::setAlterStufe(int stufe)
{
    if (stufe == alterStufe)
        return;
    // No texture has to be loaded here, since load() has already loaded the blanks and masks of
    // every level.
    alterStufe = stufe;
    changed();
}

// Needs load() before it, or the back and the set are not taken over. Values equal to the current
// ones cause no reload and no changed().
void KartenTexturSet::applyOptions(const KartenOptionen& o)
{
    selectDeckblatt(o.DeckblattIndex);
    selectKartenSet(o.KartenSetIndex);
    setAlterStufe(o.KartenAlter);
}

TovTextureRegion* KartenTexturSet::getKartenTextur(int kartenId) const
{
    if (selectedSet < 0 || selectedSet >= static_cast<int>(kartenSets.size()) || kartenId < 0)
        return nullptr;
    const int faces = 4 * anzahlWerte(variante);
    if (variante == ProfilVariante::Skat && kartenId >= faces)
        return nullptr;
    // Doppelkopf has each of its 24 faces twice, so ids 6 and 30 both give slot 6, which is value
    // 1 of suit 2. Skat's ids are below 32 here and pass unchanged.
    return kartenSets[selectedSet].karten[size_t(kartenId % faces)];
}

void KartenTexturSet::distributeAgeMasks(int kartenId, KartenTexturRef& vorderseite, KartenTexturRef& maske) const
{
    const int l = alterStufe;
    // For an unknown level or one without blanks, both output parameters keep what the caller put
    // into them.
    if (l < 0 || l >= kAlterStufen || vorderseiten[l].empty() || gewichte[l].size() != vorderseiten[l].size())
        return;
    const int anzahl = static_cast<int>(vorderseiten[l].size());
    std::vector<int> liste;
    liste.reserve(48);
    for (int b = 0; b < anzahl; ++b) {
        // Weights become whole slots out of 48, rounded down: 0.2, 0.2 and 0.6 give 9, 9 and 28.
        const int mal = static_cast<int>(std::floor(gewichte[l][b] * 48.0));
        for (int k = 0; k < mal && liste.size() < 48; ++k)
            liste.push_back(b);
    }
    // Slots lost to rounding go to blank 0: in that example two are left, so it gets 11. The list
    // must have 48 entries because the permutation reaches all of them.
    liste.resize(48, 0);
    // Adding 48 brings negative ids into range as well: -1 becomes 47.
    const int id = ((kartenId % 48) + 48) % 48;
    const int b = liste[permutation[id]] % anzahl;
    vorderseite = vorderseiten[l][b];
    // Clears a mask left over from an earlier call, so a blank without masks ends up with none.
    maske = KartenTexturRef{};
    maske.region = nullptr;
    if (b < kVarianten && !altersMasken[l][b].empty()) {
        const auto& masken = altersMasken[l][b];
        // Chosen by the id, not at random, so the mask stays the same between calls: with three
        // masks, card 7 takes mask 1.
        maske = masken[id % static_cast<int>(masken.size())];
    }
}

const KartenTexturRef* KartenTexturSet::getDeckblatt() const
{
    if (selectedDeckblatt < 0 || selectedDeckblatt >= static_cast<int>(rueckseiten.size()))
        return nullptr;
    // Points into the table, so the pointer must not be kept across another load(), which rebuilds
    // it; the same holds for getKartenMaske() and getSelectedSet().
    return &rueckseiten[selectedDeckblatt];
}

const KartenTexturRef* KartenTexturSet::getKartenMaske() const
{
    if (selectedSet < 0 || selectedSet >= static_cast<int>(kartenMasken.size()))
        return nullptr;
    return &kartenMasken[selectedSet];
}

const KartenSetTexturen* KartenTexturSet::getSelectedSet() const
{
    if (selectedSet < 0 || selectedSet >= static_cast<int>(kartenSets.size()))
        return nullptr;
    return &kartenSets[selectedSet];
}

bool KartenTexturSet::deutschesBlatt(int set, ProfilVariante variante)
{
    // The Skat data packs its one German-suited deck as set 0.
    return variante == ProfilVariante::Skat && set == 0;
}

} // namespace profile
