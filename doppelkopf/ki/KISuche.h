#pragma once
// Monte-Carlo tree search over a bit-mask model of one Doppelkopf deal.
// Every card is one bit (its place in the strength order of the game type),
// a hand is a 64-bit mask; tree nodes live in one flat arena, and a tree
// lives only while one search runs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

namespace model {

class Karte;
class KIPlayer;

// Flat look-up arrays over the game type's card table (SpielKartenTabelle):
// slot = kartenId (copy*24 + kind*4 + suit), bit = place in the strength order
// (plain cards low, trumps above them). Schweine are not part of it: inside the
// search they are ordinary Karo-Asse.
struct SuchKartenTabelle {
    static constexpr uint8_t kLeer = 0xff;

    int spielart = -1;
    int kartenAnzahl = 48;
    uint8_t bitVonSlot[48];
    uint8_t slotVonBit[48];
    uint8_t augenVonBit[48];
    uint8_t farbeVonBit[48];
    uint8_t wertVonBit[48];
    uint8_t rangVonBit[48];
    uint64_t klasseVonBit[48];  // trump mask for trumps, else the card's suit mask
    // The same class as a number: the suit 0..3, kTrumpfKlasse, or kKeineKlasse for bits
    // outside the deck (a class no card belongs to).
    static constexpr uint8_t kTrumpfKlasse = 4;
    static constexpr uint8_t kKeineKlasse = 5;
    static constexpr int kKlassen = 6;
    uint8_t klasseNummerVonBit[64];  // 48 to 63: kKeineKlasse
    uint64_t trumpfMaske = 0;
    uint64_t farbMaske[4] = {0, 0, 0, 0};
    uint64_t ersteKopieMaske = 0;
    // Each class's cards are one run of bits (plain suits in order, trumps above them):
    // bits klasseAb[c] <= bit < klasseBis[c], as 16 equal signed bytes each (the bound
    // below less one), so a play-out compares a whole list with them at once. Unset
    // when some class is not one run.
    bool klassenAlsBereiche = false;
    alignas(16) int8_t klasseAbWeniger1[kTrumpfKlasse + 1][16];
    alignas(16) int8_t klasseBis[kTrumpfKlasse + 1][16];

    void baue(int spielart, bool ohneNeunen, bool mitDullen, bool dullenBeiFarbsolo);
};

// What a card choice hands to the setup: slots of every hand, cards played so far.
struct SuchEingabe {
    uint8_t hand[4][12];
    uint8_t handAnzahl[4] = {0, 0, 0, 0};
    uint8_t gespielt[48];
    uint8_t gespieltVon[48];
    uint8_t anzahlGespielt = 0;
    int ersterAusspieler = 0;
    int spielart = 1;
    bool hochzeitGeklaert = false;

    void addHandKarte(int seat, int slot);
    void addGespielt(int slot, int seat);
};

// One state of the deal model.
struct SuchZustand {
    bool mitDullen = true;
    bool dullenBeiFarbsolo = false;
    bool ohneNeunen = false;
    int spielart = -1;
    bool punkteVerdoppeln = false;
    bool schneiderModus = false;
    bool zusatzpunkt = true;
    SuchKartenTabelle tabelle;

    uint8_t stichKarte[4];
    uint8_t stichSpieler[4];
    uint8_t position = 0;
    uint8_t stichNummer = 0;
    uint8_t amZug = 0;

    uint8_t cursor[4];
    uint64_t hand[4];
    uint8_t liste[4][12];
    uint8_t augen[4];
    uint8_t partei[4];  // 1 = Re
    uint8_t stiche[4];

    int reAngesagt = 0;     // 2 when Re was announced
    int reAbsage = 0;       // 0..4
    int kontraAngesagt = 0; // 1 when Kontra was announced
    int kontraAbsage = 0;   // 0..4
    bool teamMode = false;

    int gespielteKarten() const { return stichNummer * 4 + position; }
};

// A position of the deal: enough to set a play-out up (the trick's seats follow
// from the seat to move and the position). The search rebuilds a leaf's on its
// walk down; the memory bound still counts one for every leaf.
struct SuchSnapshot {
    uint64_t hand[4];
    uint8_t stichKarte[4];
    uint8_t augen[4];
    uint8_t stiche[4];
    uint8_t position;
    uint8_t stichNummer;
    uint8_t amZug;
    uint8_t pad;
};

// 16 bytes, so a block of twelve children fills three cache lines: the selection
// walk reads every child of each node on its path and is bound by those loads.
struct SuchKnoten {
    uint32_t besuche;
    // Reward sum of the party of the seat that played this node's card (1 = Re when
    // that seat is Re): the selection at the parent reads only that party's sum, and
    // every seat of a party gets the same result. Unused at the root.
    int32_t summe;
    // Index of the first child once the node is expanded (children are contiguous);
    // at an end of the deal the results of Kontra (low half) and Re (high half).
    uint32_t index;
    uint8_t anzahlSoehne;
    int8_t karte;          // card bit that led here, -1 at the root
    uint8_t amZug;
    uint8_t flags;         // bit 0: index holds the cached end result;
                           // bits 1-3: forced cards played below the node in place of
                           // nodes of their own (index, children count and seat to move
                           // are then those of the last one);
                           // high nibble: first child that may still be unvisited
};
static_assert(sizeof(SuchKnoten) == 16);

struct SuchStatistik {
    uint32_t iterationen = 0;
    uint32_t ausspiele = 0;       // iterations that played the deal out
    uint32_t gecachteErgebnisse = 0;  // iterations that reused a finished deal's stored result
    uint32_t knoten = 0;          // children created
    uint32_t snapshots = 0;       // counted as the memory bound counts them
    uint64_t geschaetzteBytes = 0;
    uint64_t belegteBytes = 0;    // arena pages the search touched
    uint32_t millis = 0;          // by the search clock
    bool speicherGrenze = false;
    uint64_t arbeit = 0;          // card moves, see kArbeitsGrenze
    bool arbeitsGrenze = false;
    bool rechenzeitGrenze = false;  // stopped by kRechenzeitGrenzeMs
};

// While one of these exists, the searches keep their tree memory (up to the bound)
// from one search to the next and reuse its pages instead of having fresh ones
// zeroed. A computer seat holds one for its lifetime; when the last one goes, the
// pages go back to the system.
class SuchSpeicherHalter {
public:
    SuchSpeicherHalter();
    ~SuchSpeicherHalter();
    SuchSpeicherHalter(const SuchSpeicherHalter&) = delete;
    SuchSpeicherHalter& operator=(const SuchSpeicherHalter&) = delete;
};

// rand() for the length of one search without the C library's lock: the library's
// generator state (the additive feedback one every glibc rand() runs on) is taken over
// and handed back at the end, so the process's sequence continues exactly as if every
// number had come from rand(). Anything else falls back to rand() itself; one made while
// another exists draws from that one. No other thread may draw meanwhile.
class SuchZufall {
public:
    SuchZufall();
    ~SuchZufall();
    SuchZufall(const SuchZufall&) = delete;
    SuchZufall& operator=(const SuchZufall&) = delete;

    int operator()() {
        if (!zustand)
            return aussen ? (*aussen)() : std::rand();
        const uint32_t wert = uint32_t(zustand[vorn]) + uint32_t(zustand[hinten]);
        zustand[vorn] = int32_t(wert);
        if (++vorn >= kGrad) {
            vorn = 0;
            ++hinten;
        } else if (++hinten >= kGrad) {
            hinten = 0;
        }
        return int(wert >> 1);
    }

private:
    static constexpr int kGrad = 31;
    static constexpr int kAbstand = 3;
    static constexpr int kTypen = 5;
    static constexpr int kTyp = 3;

    int32_t* zustand = nullptr;  // the library's 31 words while taken over
    int vorn = 0, hinten = 0;
    char* alt = nullptr;
    SuchZufall* aussen = nullptr;  // the one that had the state first
    static SuchZufall* aktiv;
    // Stands in as the library's state meanwhile (the trivial generator type).
    int32_t platzhalter[2] = {0, 0};
};

class KISuche {
public:
    using Uhr = std::function<uint32_t()>;
    // Processor time in milliseconds.
    using Rechenzeituhr = std::function<double()>;
    using Ergebnis = std::array<int16_t, 4>;
    static constexpr uint64_t kSpeicherGrenze = 52428800;  // 50 MiB
    // Work one search may do, in card moves: every iteration takes the deal from the root
    // to its end, by walking the tree or by playing out, so each costs about the cards
    // left at the root whatever it ends on (a deep walk costs what the shorter play-out
    // saves). Iterations that end on a stored result or a forced card add nothing to the
    // memory count, and without this bound a search whose tree stops growing ran on until
    // the clock. 480,000 iterations from the first card: the slowest first cards were the
    // ones that ran longest, well past half a second, and stopping earlier changes a choice
    // only where two cards are all but equal.
    static constexpr uint64_t kArbeitsGrenze = 480000ull * 48;
    // Iterations one search may run. Mid-deal an iteration costs fewer card moves, so the
    // work bound alone let it run up to twice as many iterations as a first card, and each
    // one walks a deeper tree: the longest mid-deal decisions took longer than any first card.
    static constexpr uint32_t kIterationsGrenze = 480000;
    // Processor time one search may take on the player's machine, so that a decision stays
    // under 0.6 s however slow the machine; the bounds above end it first on a fast one.
    // A search clock set in place of the machine's leaves it out (it stands for all time),
    // unless a processor-time clock is set as well.
    static constexpr double kRechenzeitGrenzeMs = 540.0;
    static constexpr uint8_t kKeineKarte = 0xff;

    KISuche(int spielart, bool ohneNeunen, bool mitDullen, bool dullenBeiFarbsolo,
            bool punkteVerdoppeln, bool schneiderModus, bool zusatzpunkt);
    ~KISuche();
    KISuche(const KISuche&) = delete;
    KISuche& operator=(const KISuche&) = delete;

    // The computer seat's card choice (null when none could be found).
    Karte* findeKarte(KIPlayer& spieler);

    // Announcements and parties, copied into both states.
    void setAnsagen(int reAngesagt, int reAbsage, int kontraAngesagt, int kontraAbsage);
    void setPartei(int seat, bool re);
    void setup(SuchZustand& zustand, const SuchEingabe& eingabe);
    void setupBeide(const SuchEingabe& eingabe);

    void search(double budgetFactor, uint8_t& slot, uint8_t& seat);

    // Play-out machinery, public for the cross-checks.
    Ergebnis playOut();
    Ergebnis score() const { return score(arbeit); }
    static Ergebnis score(const SuchZustand& z);
    // Trick winner as offset 0..3 into the trick (cards are bits).
    static int stichGewinner(const SuchKartenTabelle& t, const uint8_t karten[4]);

    SuchZustand& getWurzel() { return wurzel; }
    SuchZustand& getArbeit() { return arbeit; }
    const SuchStatistik& getStatistik() const { return statistik; }
    // Bytes of the shared search memory that may stay committed between searches.
    static uint64_t gehalteneBytes();

    // Search clock in milliseconds; defaults to SDL_GetTicks. The process-wide
    // default lets tests drive every seat's search without waiting.
    void setUhr(Uhr uhr) { eigeneUhr = std::move(uhr); }
    // Processor-time clock for the processor-time bound; defaults to the calling thread's.
    void setRechenzeituhr(Rechenzeituhr uhr) { eigeneRechenzeituhr = std::move(uhr); }
    // Bounds other than the standard ones (benchmarks weigh a search against a longer one).
    void setGrenzen(uint64_t arbeit, uint32_t iterationen) {
        arbeitsGrenze = arbeit;
        iterationsGrenze = iterationen;
    }
    static void setStandardUhr(Uhr uhr);

private:
    friend class SuchSpeicherHalter;
    struct Baum;
    struct Ausspiel;

    uint32_t liesUhr() const;
    void schnappschuss(const SuchZustand& z, SuchSnapshot& s) const;
    // A play-out from a leaf snapshot, the hands shuffled afresh; the work state only
    // lends its rules and parties.
    Ergebnis spieleAus(const SuchSnapshot& s);
    Ergebnis ergebnisVon(const uint8_t augen[4], const uint8_t stiche[4]);
    void mischeListe(SuchZustand& z, int seat, uint64_t maske);
    // A leaf's result for the parties of the two given seats (Kontra's, Re's); an end of
    // the deal is played out once and kept in the node.
    void ergebnisFuer(SuchKnoten& n, const SuchSnapshot& s, const int vertreter[2], int wert[2]);

    void baueErgebnisTafel();

    SuchZustand wurzel;
    SuchZustand arbeit;
    // A finished deal's result depends only on Re's points and tricks (Kontra holds the
    // rest): one search's results, worked out once per pair, spare the scoring rules
    // in every play-out. Entry [rePunkte * 13 + reStiche]; unset outside a search.
    static constexpr int kTafelStiche = 13;
    std::unique_ptr<int16_t[]> ergebnisTafel;
    int tafelAugen = 0;   // points of all cards together
    int tafelStiche = 0;  // tricks of a deal
    SuchStatistik statistik;
    Uhr eigeneUhr;
    Rechenzeituhr eigeneRechenzeituhr;
    uint64_t arbeitsGrenze = kArbeitsGrenze;
    uint32_t iterationsGrenze = kIterationsGrenze;
    SuchZufall* zufall = nullptr;  // set while a search runs
};

}  // namespace model
