// Game types, the trump-rank table and its compact form for the search.
#pragma once
#include <cstdint>
#include <string>

namespace model {

enum Spielart : int {
    Keine = 0,
    Normalspiel = 1,
    Hochzeit = 2,
    StillesSolo = 3,
    NormalesSolo = 4,
    KaroSolo = 5,
    HerzSolo = 6,
    PikSolo = 7,
    KreuzSolo = 8,
    DamenSolo = 9,
    BubenSolo = 10,
    Fleischloser = 11,
    KoenigeSolo = 12,
    Koehler = 13,
    BubenDamenSolo = 14,
    ReinesKaroSolo = 15,
    ReinesHerzSolo = 16,
    ReinesPikSolo = 17,
    ReinesKreuzSolo = 18,
    ZehnenSolo = 19,
    KoenigeDamenSolo = 20,
    KoenigeBubenSolo = 21,
};
constexpr int SPIELART_ANZAHL = 22;

// [game type][suit][kind][variant], variant = (with Dullen ? 2 : 0) + (Dullen shifted ? 1 : 0)
extern int TrumpfRangTabelle[SPIELART_ANZAHL][4][6][4];
void fillTrumpfRangTabelle();
// rank straight from the rule (no table needed); 0 for game types outside 0-21
int berechneTrumpfRang(int spielart, int farbe, int wert, bool mitDullen, bool dullenVerschoben);
// table lookup (fills the table on first use)
int trumpfRang(int spielart, int farbe, int wert, bool mitDullen, bool dullenVerschoben);
// Dulle test for a Zehn of the suit
bool istDulle(int spielart, int farbe, int wert, bool mitDullen, bool dullenVerschoben);
// trump suit of the game type, -1 when none
int trumpfFarbe(int spielart);

struct SpielKartenSlot {
    int farbe = 0;
    int wert = 0;
    uint8_t slotNummer = 255;
    uint8_t ordnungsNummer = 255;
    uint8_t bitNummer = 255;
    uint8_t trumpfRang = 0;
    uint8_t punkte = 0;
    uint64_t maske = 0;
};

class SpielKartenTabelle {
public:
    SpielKartenTabelle(int spielart, bool ohneNeunen, bool mitDullen, bool dullenVerschoben);
    SpielKartenTabelle(const SpielKartenTabelle& o);
    SpielKartenTabelle& operator=(const SpielKartenTabelle& o);

    SpielKartenSlot slots[48];
    int kartenAnzahl = 48;
    uint64_t trumpfMaske = 0;
    uint64_t farbMaske[4] = {0, 0, 0, 0};
    uint8_t bitLookup[53] = {};
    SpielKartenSlot* slotNachBit[48] = {};
    uint64_t ersteKopieMaske = 0x0000555555555555ULL;

    // bit number of a single-bit mask
    int bitVon(uint64_t einzelBit) const { return bitLookup[einzelBit % 53]; }

private:
    void repoint(const SpielKartenTabelle& o);
};

} // namespace model
