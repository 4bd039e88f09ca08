/*
 * Ranks each card as trump or plain for a game type and lays the deck out as bits for mask
 * operations. berechneTrumpfRang holds the rule; trumpfRang reads its results from a global table
 * filled on first use, while the SpielKartenTabelle constructor calls the rule directly and needs
 * no filled table. The constructor numbers bits with plain cards first and trumps after them by
 * rising rank, so a higher trump bit never means a lower rank. Each table holds pointers into its
 * own slots, which is why copying goes through repoint.
 */
#include "model/Spielart.h"
#include "model/Karte.h"
#include <algorithm>
#include <vector>

namespace model {

// The last index packs two flags. Variants 0 and 1 hold the same ranks, because the shift only
// matters when Dullen are in play.
int TrumpfRangTabelle[SPIELART_ANZAHL][4][6][4];

namespace {
bool tabelleGefuellt = false;

// When shifted, the Dulle moves to the suit after the trump suit, with Kreuz wrapping round to
// Karo. Other game types keep Herz.
int dullenFarbe(int t, bool D, bool S) {
    if (D && S) {
        if (t == HerzSolo) return Pik;
        if (t == PikSolo) return Kreuz;
        if (t == KreuzSolo) return Karo;
    }
    return Herz;
}
} // namespace

// Solo numbers map to suits by offset: 7 gives 7 - 5 = 2 and 17 gives 17 - 15 = 2, the same suit
// in the normal and the pure solo. Types 9 to 14 and 19 to 21 give -1.
int trumpfFarbe(int t) {
    if (t >= 0 && t <= 5) return Karo;
    if (t >= 6 && t <= 8) return t - 5;
    if (t >= 15 && t <= 18) return t - 15;
    return -1;
}

bool istDulle(int t, int f, int w, bool D, bool S) {
    if (!D || w != Zehn || t < 0 || t > 8)
        return false;
    return f == dullenFarbe(t, D, S);
}

// The first match wins, and the bands do not overlap: trump suit 1 to 6, Bube 7 to 10, Dame 11 to
// 14, Koenig 15 to 18, Zehn 19 to 22, Dulle 23. A result of 0 means the card is not trump.
int berechneTrumpfRang(int t, int f, int w, bool D, bool S) {
    if (t < 0 || t >= SPIELART_ANZAHL)
        return 0;
    // Has to come before the trump suit test: in an unshifted HerzSolo the Herz Zehn is also a
    // trump suit card and would otherwise get w + 1 instead of 23.
    if (D && t <= 8 && w == Zehn && f == dullenFarbe(t, D, S))
        return 23;
    if (t == ZehnenSolo && w == Zehn)
        return 19 + f;
    if (w == Koenig && (t == 12 || t == 13 || t == 20 || t == 21))
        return 15 + f;
    if (w == Dame && (t <= 9 || t == 13 || t == 14 || t == 20))
        return 11 + f;
    if (w == Bube && (t <= 8 || t == 10 || t == 13 || t == 14 || t == 21))
        return 7 + f;
    // In the pure solos, 15 to 18, no test above matches, so Dame and Bube of the trump suit rank
    // here by kind like the rest and those of other suits stay plain.
    if (f == trumpfFarbe(t) && (t <= 8 || (t >= 15 && t <= 18)))
        return w + 1;
    return 0;
}

void fillTrumpfRangTabelle() {
    for (int t = 0; t < SPIELART_ANZAHL; ++t)
        for (int f = 0; f < 4; ++f)
            for (int w = 0; w < 6; ++w)
                for (int v = 0; v < 4; ++v)
                    TrumpfRangTabelle[t][f][w][v] = berechneTrumpfRang(t, f, w, (v & 2) != 0, (v & 1) != 0);
    tabelleGefuellt = true;
}

int trumpfRang(int t, int f, int w, bool D, bool S) {
    // Checked before the lookup because all three values index the table directly; anything
    // outside counts as not trump.
    if (t < 0 || t >= SPIELART_ANZAHL || f < 0 || f > 3 || w < 0 || w > 5)
        return 0;
    if (!tabelleGefuellt)
        fillTrumpfRangTabelle();
    return TrumpfRangTabelle[t][f][w][(D ? 2 : 0) + (S ? 1 : 0)];
}

SpielKartenTabelle::SpielKartenTabelle(int spielart, bool ohneNeunen, bool mitDullen, bool dullenVerschoben) {
    kartenAnzahl = ohneNeunen ? 40 : 48;
    std::vector<SpielKartenSlot*> plain, trumpf;
    int ordnung = 0;
    for (int kopie = 0; kopie < 2; ++kopie)
        for (int w = 0; w < 6; ++w)
            for (int f = 0; f < 4; ++f) {
                // Slot numbers are fixed by copy, kind and suit, whatever the game type: copy 1,
                // kind 2, suit 3 gives 24 + 8 + 3 = 35.
                int nr = kopie * 24 + w * 4 + f;
                // Slots left out here keep slotNummer 255, the mark the last loop tests.
                // ordnungsNummer counts only the cards in play, so it runs 0 to 39 without gaps.
                if (ohneNeunen && w == Neun)
                    continue;
                SpielKartenSlot& s = slots[nr];
                s.farbe = f;
                s.wert = w;
                s.slotNummer = static_cast<uint8_t>(nr);
                s.ordnungsNummer = static_cast<uint8_t>(ordnung++);
                s.punkte = static_cast<uint8_t>(Karte::getPunkte(static_cast<Wert>(w)));
                s.trumpfRang = static_cast<uint8_t>(berechneTrumpfRang(spielart, f, w, mitDullen, dullenVerschoben));
                (s.trumpfRang == 0 ? plain : trumpf).push_back(&s);
            }
    // Both copies of a card compare equal and end up side by side, here and in the trump list.
    // Each pair therefore takes bits 2k and 2k + 1, which lets ersteKopieMaske, with its even
    // bits, pick one card of every pair.
    std::sort(plain.begin(), plain.end(), [](auto* a, auto* b) { return a->farbe * 6 + a->wert < b->farbe * 6 + b->wert; });
    std::sort(trumpf.begin(), trumpf.end(), [](auto* a, auto* b) { return a->trumpfRang < b->trumpfRang; });
    int bit = 0;
    for (auto* list : {&plain, &trumpf})
        for (auto* s : *list) {
            s->bitNummer = static_cast<uint8_t>(bit++);
            s->maske = 1ULL << s->bitNummer;
            if (s->trumpfRang)
                trumpfMaske |= s->maske;
            else
                farbMaske[s->farbe] |= s->maske;
        }
    // The powers 2^0 to 2^47 all leave different remainders modulo 53, so no entry overwrites
    // another. Bit 6 is 64, and 64 % 53 = 11, so entry 11 holds 6.
    for (int j = 0; j < 48; ++j)
        bitLookup[(1ULL << j) % 53] = static_cast<uint8_t>(j);
    // With 40 cards, positions 40 to 47 of slotNachBit stay null.
    for (auto& s : slots)
        if (s.slotNummer != 255)
            slotNachBit[s.bitNummer] = &s;
}

SpielKartenTabelle::SpielKartenTabelle(const SpielKartenTabelle& o) { repoint(o); }

SpielKartenTabelle& SpielKartenTabelle::operator=(const SpielKartenTabelle& o) {
    // Besides saving work, this keeps std::copy from being given the same array as source and
    // target.
    if (this != &o)
        repoint(o);
    return *this;
}

void SpielKartenTabelle::repoint(const SpielKartenTabelle& o) {
    std::copy(std::begin(o.slots), std::end(o.slots), std::begin(slots));
    kartenAnzahl = o.kartenAnzahl;
    trumpfMaske = o.trumpfMaske;
    std::copy(std::begin(o.farbMaske), std::end(o.farbMaske), std::begin(farbMaske));
    std::copy(std::begin(o.bitLookup), std::end(o.bitLookup), std::begin(bitLookup));
    ersteKopieMaske = o.ersteKopieMaske;
    // A plain pointer copy would point into the other table's slots and dangle once that table is
    // gone. The offset from o.slots is the slot index, applied here to this table's own array.
    for (int i = 0; i < 48; ++i)
        slotNachBit[i] = o.slotNachBit[i] ? &slots[o.slotNachBit[i] - o.slots] : nullptr;
}

} // namespace model
