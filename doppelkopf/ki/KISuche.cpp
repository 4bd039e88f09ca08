#include "ki/KISuche.h"

#include "model/Spielart.h"

#include <SDL.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include <sys/mman.h>
#include <time.h>

#include <immintrin.h>

namespace model {

namespace {

constexpr uint32_t kKein = 0xffffffffu;
constexpr uint8_t kErgebnis = 1;
// Forced cards below a node are kept in the node itself (see SuchKnoten): bits 1-3 of
// its flags count them.
constexpr int kKetteShift = 1;
constexpr int kKetteMax = 7;
// Visits below which a node's subtree is taken to be out of the cache.
constexpr uint32_t kKalterKnoten = 1024;

inline int kette(const SuchKnoten& n) {
    return (n.flags >> kKetteShift) & kKetteMax;
}

KISuche::Uhr& standardUhr() {
    static KISuche::Uhr uhr;
    return uhr;
}

// Flat array of plain records addressed by index. The whole bound is reserved
// as address space once (pages are committed only when touched), so the arena
// never moves or copies. While the search memory is held (SuchSpeicherHalter) the
// touched pages stay for the next search; otherwise they go back to the system
// after each search, but for a small head.
template <class T>
class PodArena {
public:
    explicit PodArena(uint32_t maxAnzahl) : maxAnzahl(maxAnzahl) {
        // Reserve a big page more and trim both ends, so the arena starts on a big
        // page and every page of it can be one.
        const size_t groesse = abbildGroesse() + kGrossseite;
        void* p = mmap(nullptr, groesse, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED)
            return;
        char* roh = static_cast<char*>(p);
        char* start = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(roh) + kGrossseite - 1) & ~(kGrossseite - 1));
        if (start > roh)
            munmap(roh, size_t(start - roh));
        char* ende = start + abbildGroesse();
        if (roh + groesse > ende)
            munmap(ende, size_t(roh + groesse - ende));
        daten = reinterpret_cast<T*>(start);
        // Big pages: the walk through the tree touches it all over, and page faults and
        // TLB misses would cost more than the search itself.
        madvise(start, abbildGroesse(), MADV_HUGEPAGE);
    }
    ~PodArena() {
        if (daten)
            munmap(daten, abbildGroesse());
    }
    PodArena(const PodArena&) = delete;
    PodArena& operator=(const PodArena&) = delete;

    // Index of the first of k new records, kKein when the arena is exhausted.
    uint32_t neu(uint32_t k) {
        if (!daten || uint64_t(anzahl) + k > maxAnzahl)
            return kKein;
        uint32_t i = anzahl;
        anzahl += k;
        beruehrt = std::max(beruehrt, anzahl);
        return i;
    }
    T& operator[](uint32_t i) { return daten[i]; }
    // Bytes in the pages touched by the current search.
    uint64_t bytes() const { return seitenBytes(anzahl); }
    uint64_t beruehrteBytes() const { return seitenBytes(beruehrt); }

    // Empties the arena for the next search; its pages stay committed when `behalten`.
    void leeren(bool behalten) {
        anzahl = 0;
        if (behalten)
            return;
        const size_t benutzt = size_t(seitenBytes(beruehrt));
        if (daten && benutzt > kGrossseite)
            madvise(reinterpret_cast<char*>(daten) + kGrossseite, benutzt - kGrossseite, MADV_DONTNEED);
        beruehrt = std::min<uint32_t>(beruehrt, uint32_t(kGrossseite / sizeof(T)));
    }

private:
    static constexpr size_t kGrossseite = size_t(2) << 20;

    static uint64_t seitenBytes(uint32_t n) { return (uint64_t(n) * sizeof(T) + 4095) / 4096 * 4096; }
    // Four records of slack past the last one: the selection reads children four at a time.
    size_t abbildGroesse() const { return (size_t(maxAnzahl) + 4) * sizeof(T); }

    T* daten = nullptr;
    uint32_t anzahl = 0;
    uint32_t beruehrt = 0;  // records whose pages may be committed
    uint32_t maxAnzahl;
};

inline uint64_t bitMaske(int bit) { return uint64_t(1) << bit; }

// ln(n) for the selection rule; deep nodes have few visits, so small n come from a table.
// Filled before main, so the walk reads it without a guard.
const std::array<float, 2048> kLogTabelle = [] {
    std::array<float, 2048> t{};
    for (size_t i = 1; i < t.size(); ++i)
        t[i] = float(std::log(double(i)));
    return t;
}();
// e ln 2 for the shift e of larger counts, the same products the walk would form.
const std::array<double, 33> kLogZweiVielfache = [] {
    std::array<double, 33> t{};
    for (size_t e = 0; e < t.size(); ++e)
        t[e] = double(e) * 0.6931471805599453;
    return t;
}();

// As a float for the selection. ln(m * 2^e) = ln(m) + e ln 2 with m the top eleven bits:
// an error below 0.001 is far finer than the exploration term needs. A small count has
// e = 0 and gets its table entry unchanged (adding zero in double is exact), without a
// branch that the mix of deep and shallow nodes on every walk would mispredict.
float logBesuche(uint32_t n) {
    const int e = std::max(int(std::bit_width(n)) - 11, 0);
    return float(double(kLogTabelle[n >> e]) + kLogZweiVielfache[size_t(e)]);
}

// Results are 16 bits and reward sums 32 bits; with doubling both could run
// over, so they saturate instead of wrapping to the other sign.
inline int16_t clamp16(int v) {
    return int16_t(std::clamp(v, -32768, 32767));
}

inline int32_t addiereSatt(int32_t summe, int wert) {
    int32_t t;
    if (__builtin_add_overflow(summe, wert, &t)) [[unlikely]]
        return wert > 0 ? INT32_MAX : INT32_MIN;
    return t;
}

// The child the selection rule takes among k visited children: value =
// m * sqrt(ln N / n) + (m * W) / n in float, the first of equal values wins. Four
// children at once: the nodes are 16 bytes, so four loads shuffled give the visits
// and the sums as vectors. Every step is the correctly rounded IEEE operation of the
// one-child formula (m * W is exact in double), so the values are bit for bit those
// of computing one child at a time. For m of 1 or 2 the sum is rounded to float
// directly: an int's conversion is correctly rounded, and doubling is exact.
// The number of groups of four is a template argument, so the loops unroll, end
// without a mispredicted exit and keep the values in registers.
//
// Below a rarely visited node the tree is out of the cache, and every level of the walk
// would wait for its own miss: while the choice is worked out, the children of each child
// are fetched (a block may cross a line). Only here: a walk that takes an unvisited child
// ends there.
template <bool ueberDouble, int kGruppen>
[[gnu::always_inline]] inline int besterSohnVon(const SuchKnoten* soehne, int k, float lnN, int mitglieder,
                                                const SuchKnoten* feld, bool kalt) {
    if (kalt) {
#pragma GCC unroll 12
        for (int i = 0; i < 4 * kGruppen; ++i) {
            // Places past k are the arena's slack or other nodes: they fetch their own line.
            const SuchKnoten& c = soehne[i];
            // Chosen by a mask: a branch on the children's shape would often be mispredicted.
            const uintptr_t innen = -uintptr_t((i < k) & (c.anzahlSoehne != 0));
            const uintptr_t eigen = reinterpret_cast<uintptr_t>(&c);
            const uintptr_t enkel = reinterpret_cast<uintptr_t>(feld) + uintptr_t(c.index) * sizeof(SuchKnoten);
            const uintptr_t ziel = eigen ^ ((eigen ^ enkel) & innen);
            _mm_prefetch(reinterpret_cast<const char*>(ziel), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(ziel) + 64, _MM_HINT_T0);
        }
    }
    __m128 werte[kGruppen];
    const __m128 lnNv = _mm_set1_ps(lnN);
    const __m128 eins = _mm_set1_ps(1.0f);
    const __m128 mitgliederF = _mm_set1_ps(float(mitglieder));
    const __m128d mitgliederD = _mm_set1_pd(double(mitglieder));
    const __m128 minusUnendlich = _mm_set1_ps(-INFINITY);
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i kv = _mm_set1_epi32(k);
    __m128 hoechster = minusUnendlich;
#pragma GCC unroll 3
    for (int g = 0; g < kGruppen; ++g) {
        const int i = g * 4;
        // Lanes past k read the arena's slack or other nodes; they are set to -inf and
        // never win.
        const float* q = reinterpret_cast<const float*>(soehne + i);
        const __m128 vorn = _mm_shuffle_ps(_mm_loadu_ps(q), _mm_loadu_ps(q + 4), _MM_SHUFFLE(1, 0, 1, 0));
        const __m128 hinten = _mm_shuffle_ps(_mm_loadu_ps(q + 8), _mm_loadu_ps(q + 12), _MM_SHUFFLE(1, 0, 1, 0));
        const __m128i besuche = _mm_castps_si128(_mm_shuffle_ps(vorn, hinten, _MM_SHUFFLE(2, 0, 2, 0)));
        const __m128i summeI = _mm_castps_si128(_mm_shuffle_ps(vorn, hinten, _MM_SHUFFLE(3, 1, 3, 1)));
        const __m128 inv = _mm_div_ps(eins, _mm_cvtepi32_ps(besuche));
        const __m128 erkunden = _mm_mul_ps(mitgliederF, _mm_sqrt_ps(_mm_mul_ps(lnNv, inv)));
        __m128 summeF;
        if constexpr (ueberDouble) {
            const __m128 summeLo = _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtepi32_pd(summeI), mitgliederD));
            const __m128 summeHi =
                _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(summeI, 0xee)), mitgliederD));
            summeF = _mm_movelh_ps(summeLo, summeHi);
        } else {
            summeF = _mm_mul_ps(_mm_cvtepi32_ps(summeI), mitgliederF);
        }
        const __m128 w = _mm_add_ps(erkunden, _mm_mul_ps(summeF, inv));
        if (g + 1 < kGruppen) {
            werte[g] = w;  // a full group: k lies beyond it
        } else {
            const __m128 gueltig = _mm_castsi128_ps(_mm_cmplt_epi32(_mm_add_epi32(lanes, _mm_set1_epi32(i)), kv));
            werte[g] = _mm_or_ps(_mm_and_ps(gueltig, w), _mm_andnot_ps(gueltig, minusUnendlich));
        }
        hoechster = _mm_max_ps(hoechster, werte[g]);
    }
    // The first child holding the highest value: the values are finite (every child has
    // visits), so equality with the maximum marks exactly the children a scan by ">"
    // would not pass over, and the lowest of them is the one it keeps.
    hoechster = _mm_max_ps(hoechster, _mm_shuffle_ps(hoechster, hoechster, _MM_SHUFFLE(2, 3, 0, 1)));
    hoechster = _mm_max_ps(hoechster, _mm_shuffle_ps(hoechster, hoechster, _MM_SHUFFLE(1, 0, 3, 2)));
    unsigned treffer = 0;
#pragma GCC unroll 3
    for (int g = 0; g < kGruppen; ++g)
        treffer |= unsigned(_mm_movemask_ps(_mm_cmpeq_ps(werte[g], hoechster))) << (4 * g);
    return std::countr_zero(treffer);
}

// A child's number the compiler cannot see through, so it stays a jump target below.
template <int I>
[[gnu::always_inline]] inline int sprungZiel() {
    int nummer = I;
    asm volatile("" : "+r"(nummer));
    return nummer;
}

// The pick as a jump rather than a number: the processor follows the predicted target at
// once and starts the next level's loads while the values are still being worked out.
// Without it every level of the walk waits for its division and square root; a wrong
// guess costs little more than that wait.
[[gnu::always_inline]] inline int alsSprung(int pick) {
    switch (pick) {
    case 0: return sprungZiel<0>();
    case 1: return sprungZiel<1>();
    case 2: return sprungZiel<2>();
    case 3: return sprungZiel<3>();
    case 4: return sprungZiel<4>();
    case 5: return sprungZiel<5>();
    case 6: return sprungZiel<6>();
    case 7: return sprungZiel<7>();
    case 8: return sprungZiel<8>();
    case 9: return sprungZiel<9>();
    case 10: return sprungZiel<10>();
    default: return sprungZiel<11>();  // at most twelve children
    }
}

template <bool ueberDouble>
int besterSohnUeber(const SuchKnoten* soehne, int k, float lnN, int mitglieder, const SuchKnoten* feld, bool kalt) {
    switch ((k + 3) >> 2) {
    case 1: return besterSohnVon<ueberDouble, 1>(soehne, k, lnN, mitglieder, feld, kalt);
    case 2: return besterSohnVon<ueberDouble, 2>(soehne, k, lnN, mitglieder, feld, kalt);
    default: return besterSohnVon<ueberDouble, 3>(soehne, k, lnN, mitglieder, feld, kalt);  // at most twelve children
    }
}

int besterSohn(const SuchKnoten* soehne, int k, float lnN, int mitglieder, const SuchKnoten* feld, bool kalt) {
    return mitglieder <= 2 ? besterSohnUeber<false>(soehne, k, lnN, mitglieder, feld, kalt)
                           : besterSohnUeber<true>(soehne, k, lnN, mitglieder, feld, kalt);
}

}  // namespace

// One tree at a time exists (searches run on the main thread and do not nest),
// so all searches share one arena; a nested search gets its own.
struct KISuche::Baum {
    struct Arenen {
        // A little headroom beyond the bound so the last expansion always fits.
        PodArena<SuchKnoten> knoten{uint32_t(kSpeicherGrenze / sizeof(SuchKnoten) + 64)};
        bool belegt = false;
        int halter = 0;  // SuchSpeicherHalter alive

        void leeren() { knoten.leeren(halter > 0); }
    };
    static Arenen& gemeinsam() {
        static Arenen a;
        return a;
    }

    Baum() : eigene(gemeinsam().belegt ? std::make_unique<Arenen>() : nullptr), a(eigene ? *eigene : gemeinsam()) {
        a.belegt = true;
    }
    ~Baum() {
        a.leeren();
        a.belegt = false;
    }
    Baum(const Baum&) = delete;
    Baum& operator=(const Baum&) = delete;

    std::unique_ptr<Arenen> eigene;
    Arenen& a;
    PodArena<SuchKnoten>& knoten = a.knoten;
};

SuchSpeicherHalter::SuchSpeicherHalter() {
    ++KISuche::Baum::gemeinsam().halter;
}

uint64_t KISuche::gehalteneBytes() {
    const Baum::Arenen& a = Baum::gemeinsam();
    return a.knoten.beruehrteBytes();
}

SuchSpeicherHalter::~SuchSpeicherHalter() {
    KISuche::Baum::Arenen& a = KISuche::Baum::gemeinsam();
    if (--a.halter == 0 && !a.belegt)
        a.leeren();
}

// --- card table --------------------------------------------------------------

void SuchKartenTabelle::baue(int art, bool ohneNeunen, bool mitDullen, bool dullenBeiFarbsolo) {
    const SpielKartenTabelle quelle(art, ohneNeunen, mitDullen, dullenBeiFarbsolo);
    spielart = art;
    kartenAnzahl = quelle.kartenAnzahl;
    std::memset(bitVonSlot, kLeer, sizeof bitVonSlot);
    std::memset(slotVonBit, kLeer, sizeof slotVonBit);
    std::memset(augenVonBit, 0, sizeof augenVonBit);
    std::memset(farbeVonBit, 0, sizeof farbeVonBit);
    std::memset(wertVonBit, 0, sizeof wertVonBit);
    std::memset(rangVonBit, 0, sizeof rangVonBit);
    std::memset(klasseVonBit, 0, sizeof klasseVonBit);
    std::memset(klasseNummerVonBit, kKeineKlasse, sizeof klasseNummerVonBit);
    trumpfMaske = quelle.trumpfMaske;
    for (int f = 0; f < 4; ++f)
        farbMaske[f] = quelle.farbMaske[f];
    ersteKopieMaske = quelle.ersteKopieMaske;
    for (const SpielKartenSlot& s : quelle.slots) {
        if (s.slotNummer == 255 || s.bitNummer >= 48)
            continue;
        const int bit = s.bitNummer;
        bitVonSlot[s.slotNummer] = uint8_t(bit);
        slotVonBit[bit] = s.slotNummer;
        augenVonBit[bit] = s.punkte;
        farbeVonBit[bit] = uint8_t(s.farbe);
        wertVonBit[bit] = uint8_t(s.wert);
        rangVonBit[bit] = s.trumpfRang;
    }
    for (int bit = 0; bit < 48; ++bit)
        if (slotVonBit[bit] != kLeer) {
            const bool trumpf = rangVonBit[bit] > 0;
            klasseVonBit[bit] = trumpf ? trumpfMaske : farbMaske[farbeVonBit[bit]];
            klasseNummerVonBit[bit] = trumpf ? kTrumpfKlasse : uint8_t(farbeVonBit[bit] & 3);
        }
    klassenAlsBereiche = true;
    for (int klasse = 0; klasse <= kTrumpfKlasse; ++klasse) {
        int ab = 0, bis = 0;
        for (int bit = 0; bit < 48; ++bit)
            if (klasseNummerVonBit[bit] == klasse) {
                if (bis == 0)
                    ab = bit;
                else if (bis != bit)
                    klassenAlsBereiche = false;  // a gap in the run
                bis = bit + 1;
            }
        std::memset(klasseAbWeniger1[klasse], ab - 1, 16);
        std::memset(klasseBis[klasse], bis, 16);
    }
}

void SuchEingabe::addHandKarte(int seat, int slot) {
    if (seat < 0 || seat > 3 || slot < 0 || slot > 47 || handAnzahl[seat] >= 12)
        return;
    hand[seat][handAnzahl[seat]++] = uint8_t(slot);
}

void SuchEingabe::addGespielt(int slot, int seat) {
    if (seat < 0 || seat > 3 || slot < 0 || slot > 47 || anzahlGespielt >= 48)
        return;
    gespielt[anzahlGespielt] = uint8_t(slot);
    gespieltVon[anzahlGespielt] = uint8_t(seat);
    ++anzahlGespielt;
}

// --- search object -----------------------------------------------------------

SuchZufall* SuchZufall::aktiv = nullptr;

SuchZufall::SuchZufall() : aussen(aktiv) {
    aktiv = this;
#ifdef __GLIBC__
    if (aussen)
        return;
    // Installing a trivial state hands back the library's own, its read position stored
    // in the word before it (type + 5 * rear index).
    alt = setstate(reinterpret_cast<char*>(platzhalter));
    if (!alt)
        return;
    int32_t* info = reinterpret_cast<int32_t*>(alt);
    if (info[0] % kTypen != kTyp || info[0] / kTypen >= kGrad) {
        setstate(alt);
        alt = nullptr;
        return;
    }
    zustand = info + 1;
    hinten = info[0] / kTypen;
    vorn = (hinten + kAbstand) % kGrad;
#endif
}

SuchZufall::~SuchZufall() {
    aktiv = aussen;
#ifdef __GLIBC__
    if (!zustand)
        return;
    reinterpret_cast<int32_t*>(alt)[0] = hinten * kTypen + kTyp;
    setstate(alt);
#endif
}

KISuche::KISuche(int spielart, bool ohneNeunen, bool mitDullen, bool dullenBeiFarbsolo,
                 bool punkteVerdoppeln, bool schneiderModus, bool zusatzpunkt) {
    for (SuchZustand* z : {&wurzel, &arbeit}) {
        z->mitDullen = mitDullen;
        z->dullenBeiFarbsolo = dullenBeiFarbsolo;
        z->ohneNeunen = ohneNeunen;
        z->spielart = spielart;
        z->punkteVerdoppeln = punkteVerdoppeln;
        z->schneiderModus = schneiderModus;
        z->zusatzpunkt = zusatzpunkt;
        z->tabelle.baue(spielart, ohneNeunen, mitDullen, dullenBeiFarbsolo);
        std::memset(z->stichKarte, 0xff, 4);
        std::memset(z->stichSpieler, 0xff, 4);
        z->position = z->stichNummer = z->amZug = 0;
        std::memset(z->cursor, 0, 4);
        std::memset(z->hand, 0, sizeof z->hand);
        std::memset(z->liste, 0xff, sizeof z->liste);
        std::memset(z->augen, 0, 4);
        std::memset(z->partei, 0, 4);
        std::memset(z->stiche, 0, 4);
        z->reAngesagt = z->reAbsage = z->kontraAngesagt = z->kontraAbsage = 0;
        z->teamMode = false;
    }
}

KISuche::~KISuche() = default;

void KISuche::setStandardUhr(Uhr uhr) { standardUhr() = std::move(uhr); }

namespace {

// Processor time of the calling thread in milliseconds.
double rechenzeitMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1.0e6;
}

} // namespace

uint32_t KISuche::liesUhr() const {
    if (eigeneUhr)
        return eigeneUhr();
    if (standardUhr())
        return standardUhr()();
    return SDL_GetTicks();
}

void KISuche::setAnsagen(int reAngesagt, int reAbsage, int kontraAngesagt, int kontraAbsage) {
    for (SuchZustand* z : {&wurzel, &arbeit}) {
        z->reAngesagt = reAngesagt;
        z->reAbsage = reAbsage;
        z->kontraAngesagt = kontraAngesagt;
        z->kontraAbsage = kontraAbsage;
    }
}

void KISuche::setPartei(int seat, bool re) {
    if (seat < 0 || seat > 3)
        return;
    wurzel.partei[seat] = re ? 1 : 0;
    arbeit.partei[seat] = re ? 1 : 0;
}

namespace {

constexpr uint32_t fakultaet(int n) { return n <= 1 ? 1u : uint32_t(n) * fakultaet(n - 1); }

// The permutation drawn from one value r: for i from n-1 down to 1, swap place i with
// place r mod (i+1), then divide r by i+1. With n known at compile time every divisor is
// a constant, which turns eleven divisions into multiplications.
template <int N, class Zufall>
inline void mischeFest(uint8_t* l, Zufall& zufall) {
    constexpr uint32_t grenze = (uint32_t(RAND_MAX) + 1u) / fakultaet(N) * fakultaet(N);
    uint32_t r;
    do {
        r = uint32_t(zufall());
    } while (r >= grenze);
    [&]<int... I>(std::integer_sequence<int, I...>) {
        ((std::swap(l[N - 1 - I], l[r % uint32_t(N - I)]), r /= uint32_t(N - I)), ...);
    }(std::make_integer_sequence<int, N - 1>{});
}

// The first n places of a list in a random order. One rand() value read as a mixed-radix
// number gives a whole uniform permutation of up to 12 cards (12! * 4 < RAND_MAX); values
// above the last full multiple are drawn again so no order is favoured.
template <class Zufall>
void mischePlaetze(uint8_t* l, int n, Zufall& zufall) {
    switch (n) {
    case 2: mischeFest<2>(l, zufall); break;
    case 3: mischeFest<3>(l, zufall); break;
    case 4: mischeFest<4>(l, zufall); break;
    case 5: mischeFest<5>(l, zufall); break;
    case 6: mischeFest<6>(l, zufall); break;
    case 7: mischeFest<7>(l, zufall); break;
    case 8: mischeFest<8>(l, zufall); break;
    case 9: mischeFest<9>(l, zufall); break;
    case 10: mischeFest<10>(l, zufall); break;
    case 11: mischeFest<11>(l, zufall); break;
    case 12: mischeFest<12>(l, zufall); break;
    default: break;
    }
}

// One seat's cards in a random order, 0xff past them; returns how many.
template <class Zufall>
int mischeInListe(uint8_t* l, uint64_t maske, Zufall& zufall) {
    std::memset(l, 0xff, 12);
    int n = 0;
    while (maske && n < 12) {
        l[n++] = uint8_t(std::countr_zero(maske));
        maske &= maske - 1;
    }
    mischePlaetze(l, n, zufall);
    return n;
}

// The same for a play-out's row, where a place past the cards may hold any bit above the
// deck's (here 63): no branch per card, whose loop exit would be mispredicted in every call.
template <class Zufall>
int mischeInReihe(uint8_t* l, uint64_t maske, Zufall& zufall) {
    int n = 0;
#pragma GCC unroll 12
    for (int i = 0; i < 12; ++i) {
        l[i] = uint8_t(std::countr_zero(maske | (uint64_t(1) << 63)));
        n += maske != 0 ? 1 : 0;
        maske &= maske - 1;
    }
    mischePlaetze(l, n, zufall);
    return n;
}

}  // namespace

void KISuche::mischeListe(SuchZustand& z, int seat, uint64_t maske) {
    auto zufall = [] { return std::rand(); };
    mischeInListe(z.liste[seat], maske, zufall);
    z.cursor[seat] = 0;
}

namespace {

// The four cards of a trick as one word, card i in byte i. Tricks are built and read in
// registers: four byte stores read back as one word would stall the processor on every
// trick, as the load cannot be served from the pending stores.
inline uint32_t stichWort(const uint8_t k[4]) {
    uint32_t w;
    std::memcpy(&w, k, 4);
    return w;
}

// The word with byte i set to `wert` (a card, or a seat in the same layout).
inline uint32_t mitByte(uint32_t wort, int i, int wert) {
    const int shift = 8 * i;
    return (wort & ~(0xffu << shift)) | uint32_t(wert) << shift;
}

inline int byteIm(uint32_t wort, int i) {
    return int((wort >> (8 * i)) & 0xff);
}

// The trick rule below, inlined where every play-out and walk step plays a card.
[[gnu::always_inline]] inline int gewinnerImStich(const SuchKartenTabelle& t, uint32_t stich) {
    const int k0 = byteIm(stich, 0), k1 = byteIm(stich, 1), k2 = byteIm(stich, 2), k3 = byteIm(stich, 3);
    const uint64_t alle = bitMaske(k0) | bitMaske(k1) | bitMaske(k2) | bitMaske(k3);
    const uint64_t farbe = t.klasseVonBit[k0];
    const uint64_t klasse = (alle & t.trumpfMaske) ? t.trumpfMaske : farbe;
    const uint64_t imSpiel = alle & klasse;
    if (!imSpiel)
        return 0;
    // Both copies share the key (bit | 1): the highest key is held by the top card and its
    // twin, and of those the one played first wins. Without branches on the cards, which
    // are random in every play-out.
    // A card is the top card or its twin exactly when it equals the top card but for the
    // lowest bit; the lowest byte of the four that is zero after the exclusive or is
    // flagged right (a wrong flag can only stand above a true one).
    const uint32_t oben = uint32_t(std::bit_width(imSpiel) - 1) | 1u;
    const uint32_t karten = stich | 0x01010101u;
    const uint32_t gleich = karten ^ (oben * 0x01010101u);
    const uint32_t treffer = (gleich - 0x01010101u) & ~gleich & 0x80808080u;
    return std::countr_zero(treffer) >> 3;
}

inline int augenImStich(const SuchKartenTabelle& t, uint32_t stich) {
    return t.augenVonBit[byteIm(stich, 0)] + t.augenVonBit[byteIm(stich, 1)] + t.augenVonBit[byteIm(stich, 2)] +
           t.augenVonBit[byteIm(stich, 3)];
}

// The cards the seat to move may play: any when it leads, else the led card's class if
// it holds one.
[[gnu::always_inline]] inline uint64_t erlaubteKarten(const SuchKartenTabelle& t, const SuchSnapshot& s) {
    const uint64_t hand = s.hand[s.amZug];
    if (!s.position)
        return hand;
    const uint64_t bedienen = hand & t.klasseVonBit[s.stichKarte[0]];
    return bedienen ? bedienen : hand;
}

[[gnu::always_inline]] inline void spieleInSnapshot(const SuchKartenTabelle& t, SuchSnapshot& s, int bit) {
    const int seat = s.amZug;
    s.hand[seat] &= ~bitMaske(bit);
    const uint32_t stich = mitByte(stichWort(s.stichKarte), s.position, bit);
    std::memcpy(s.stichKarte, &stich, 4);
    if (s.position == 3) {
        const int w = gewinnerImStich(t, stich);
        const int sieger = (seat + 1 + w) & 3;  // the leader sits right after the fourth seat
        s.augen[sieger] = uint8_t(s.augen[sieger] + augenImStich(t, stich));
        s.stiche[sieger]++;
        s.position = 0;
        s.stichNummer++;
        s.amZug = uint8_t(sieger);
    } else {
        s.position++;
        s.amZug = uint8_t((seat + 1) & 3);
    }
}

}  // namespace

int KISuche::stichGewinner(const SuchKartenTabelle& t, const uint8_t k[4]) {
    return gewinnerImStich(t, stichWort(k));
}

void KISuche::setup(SuchZustand& z, const SuchEingabe& e) {
    if (z.spielart != e.spielart || z.tabelle.spielart != e.spielart) {
        z.spielart = e.spielart;
        z.tabelle.baue(e.spielart, z.ohneNeunen, z.mitDullen, z.dullenBeiFarbsolo);
    }
    const SuchKartenTabelle& t = z.tabelle;
    for (int s = 0; s < 4; ++s) {
        uint64_t m = 0;
        for (int i = 0; i < e.handAnzahl[s]; ++i) {
            uint8_t b = t.bitVonSlot[e.hand[s][i]];
            if (b != SuchKartenTabelle::kLeer)
                m |= bitMaske(b);
        }
        z.hand[s] = m;
        mischeListe(z, s, m);
        z.augen[s] = 0;
        z.stiche[s] = 0;
    }
    std::memset(z.stichKarte, 0xff, 4);
    std::memset(z.stichSpieler, 0xff, 4);
    z.amZug = uint8_t(e.ersterAusspieler & 3);
    int pos = 0, kreuzDamen = 0, gezaehlt = 0;
    for (int i = 0; i < e.anzahlGespielt; ++i) {
        uint8_t b = t.bitVonSlot[e.gespielt[i]];
        if (b == SuchKartenTabelle::kLeer)
            continue;
        ++gezaehlt;
        if (t.farbeVonBit[b] == 3 && t.wertVonBit[b] == 2)
            ++kreuzDamen;
        z.stichKarte[pos] = b;
        z.stichSpieler[pos] = e.gespieltVon[i] & 3;
        z.amZug = uint8_t((z.amZug + 1) & 3);
        if (++pos == 4) {
            int w = stichGewinner(t, z.stichKarte);
            int sieger = z.stichSpieler[w];
            z.augen[sieger] = uint8_t(z.augen[sieger] + t.augenVonBit[z.stichKarte[0]] + t.augenVonBit[z.stichKarte[1]] +
                                      t.augenVonBit[z.stichKarte[2]] + t.augenVonBit[z.stichKarte[3]]);
            z.stiche[sieger]++;
            z.amZug = uint8_t(sieger);
            pos = 0;
        }
    }
    z.position = uint8_t(gezaehlt % 4);
    z.stichNummer = uint8_t(gezaehlt / 4);
    if (z.spielart > 3)
        z.teamMode = true;
    else if (z.spielart == 2)
        z.teamMode = e.hochzeitGeklaert;
    else
        z.teamMode = kreuzDamen >= 2;
}

void KISuche::setupBeide(const SuchEingabe& e) {
    setup(wurzel, e);
    setup(arbeit, e);
}

void KISuche::schnappschuss(const SuchZustand& z, SuchSnapshot& s) const {
    std::memcpy(s.hand, z.hand, sizeof s.hand);
    std::memcpy(s.stichKarte, z.stichKarte, 4);
    std::memcpy(s.augen, z.augen, 4);
    std::memcpy(s.stiche, z.stiche, 4);
    s.position = z.position;
    s.stichNummer = z.stichNummer;
    s.amZug = z.amZug;
    s.pad = 0;
}

// A play-out in progress, held apart from the state: stores into the byte lists would
// otherwise make the compiler reload every field of the state after each card.
struct KISuche::Ausspiel {
    static constexpr int kSeatBits = 16;
    static constexpr uint64_t kSeatMaske = 0xffff;

    uint64_t hand[4];
    // A seat's list in a row of 16, so a place's card is read with the same offset as
    // its bit in the masks below.
    uint8_t liste[4 * kSeatBits];
    uint8_t* reihe(int seat) { return liste + seat * kSeatBits; }
    // Per seat (16 bits each) the list places still holding a card, and per card class the
    // places holding one of that class: the first legal card of the list is the lowest
    // place of one mask, found without scanning the list. One word for all seats keeps
    // the masks in registers while the cards go round.
    uint64_t frei;
    uint64_t klassenPlaetze[SuchKartenTabelle::kKlassen];
    uint8_t stichKarte[4], stichSpieler[4], augen[4], stiche[4];
    int position, stichNummer, amZug;

    // The masks of freshly shuffled lists: a seat's `karten[seat]` cards stand in the first
    // places of its row, 0xff in the rest. With classes as runs of bits, a class's places in
    // a row are those whose card lies in its run: sixteen compares at once, where a loop
    // over the places would chain every class's word through memory.
    void setzeVolleListen(const SuchKartenTabelle& t, const int karten[4]) {
        for (int seat = 0; seat < 4; ++seat)
            frei |= ((uint64_t(1) << karten[seat]) - 1) << (seat * kSeatBits);
        if (!t.klassenAlsBereiche) {
            for (int seat = 0; seat < 4; ++seat)
                for (int i = 0; i < karten[seat]; ++i)
                    klassenPlaetze[t.klasseNummerVonBit[liste[seat * kSeatBits + i]]] |=
                        uint64_t(1) << (seat * kSeatBits + i);
            return;
        }
        __m128i reihen[4];
        for (int seat = 0; seat < 4; ++seat)
            reihen[seat] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(liste + seat * kSeatBits));
#pragma GCC unroll 5
        for (int klasse = 0; klasse <= SuchKartenTabelle::kTrumpfKlasse; ++klasse) {
            const __m128i ab = _mm_load_si128(reinterpret_cast<const __m128i*>(t.klasseAbWeniger1[klasse]));
            const __m128i bis = _mm_load_si128(reinterpret_cast<const __m128i*>(t.klasseBis[klasse]));
            uint64_t plaetze = 0;
            for (int seat = 0; seat < 4; ++seat) {
                // 0xff is -1 as a signed byte: below every run.
                const __m128i drin = _mm_and_si128(_mm_cmpgt_epi8(reihen[seat], ab), _mm_cmpgt_epi8(bis, reihen[seat]));
                plaetze |= uint64_t(unsigned(_mm_movemask_epi8(drin)) & 0xfffu) << (seat * kSeatBits);
            }
            klassenPlaetze[klasse] = plaetze;
        }
    }

    // The masks of a seat's list, whose cards stand in its first `plaetze` places.
    void setzeListe(const SuchKartenTabelle& t, int seat, int plaetze) {
        for (int i = 0; i < plaetze; ++i) {
            const uint8_t bit = reihe(seat)[i];
            if (bit == 0xff)
                continue;
            const uint64_t platz = uint64_t(1) << (seat * kSeatBits + i);
            frei |= platz;
            klassenPlaetze[t.klasseNummerVonBit[bit]] |= platz;
        }
    }

    // A whole trick from its lead, when every seat still holds a card: the followers'
    // choices depend only on the led class and their own places, so the four are worked out
    // side by side instead of one after the other. False, and nothing played, otherwise.
    template <bool mitHaenden>
    [[gnu::always_inline]] inline bool ganzerStich(const SuchKartenTabelle& t, uint64_t& offen, uint32_t& stich,
                                                   uint32_t& spieler) {
        const int fuehrer = amZug;
        // The four seats' places as the lowest 16 bits of a word each.
        const uint64_t gedreht = std::rotr(offen, fuehrer * kSeatBits);
        const uint32_t e0 = uint32_t(gedreht) & kSeatMaske, e1 = uint32_t(gedreht >> 16) & kSeatMaske;
        const uint32_t e2 = uint32_t(gedreht >> 32) & kSeatMaske, e3 = uint32_t(gedreht >> 48);
        if (!(e0 && e1 && e2 && e3))
            return false;
        const int s0 = fuehrer, s1 = (fuehrer + 1) & 3, s2 = (fuehrer + 2) & 3, s3 = (fuehrer + 3) & 3;
        const int p0 = s0 * kSeatBits + __builtin_ctz(e0);
        const int b0 = liste[p0];
        const uint64_t zwang = std::rotr(klassenPlaetze[t.klasseNummerVonBit[b0]], fuehrer * kSeatBits);
        // The first place of the led class if the seat holds one, else its first place;
        // without a branch, the cards being random.
        auto folger = [&](uint32_t erlaubt, int i) {
            const uint32_t bedienen = erlaubt & uint32_t(zwang >> (16 * i)) & kSeatMaske;
            const uint32_t keine = uint32_t(bedienen == 0) - 1u;  // all ones when it can serve
            return __builtin_ctz((bedienen & keine) | (erlaubt & ~keine));
        };
        const int p1 = s1 * kSeatBits + folger(e1, 1);
        const int p2 = s2 * kSeatBits + folger(e2, 2);
        const int p3 = s3 * kSeatBits + folger(e3, 3);
        const int b1 = liste[p1], b2 = liste[p2], b3 = liste[p3];
        offen &= ~(uint64_t(1) << p0 | uint64_t(1) << p1 | uint64_t(1) << p2 | uint64_t(1) << p3);
        if constexpr (mitHaenden) {
            hand[s0] &= ~bitMaske(b0);
            hand[s1] &= ~bitMaske(b1);
            hand[s2] &= ~bitMaske(b2);
            hand[s3] &= ~bitMaske(b3);
        }
        stich = uint32_t(b0) | uint32_t(b1) << 8 | uint32_t(b2) << 16 | uint32_t(b3) << 24;
        if constexpr (mitHaenden)
            spieler = uint32_t(s0) | uint32_t(s1) << 8 | uint32_t(s2) << 16 | uint32_t(s3) << 24;
        const int sieger = (fuehrer + gewinnerVon(t, b0, b1, b2, b3)) & 3;
        augen[sieger] = uint8_t(augen[sieger] + augenImStich(t, stich));
        stiche[sieger]++;
        stichNummer++;
        amZug = sieger;
        return true;
    }

    // The trick rule of gewinnerImStich on the four cards as they arrive: each card's key is
    // its twin pair (bit | 1), above every other key for a trump, none outside the trumps
    // and the led class; the first of the highest keys wins. Fewer steps between the last
    // card and the next leader, which the whole play-out waits for.
    [[gnu::always_inline]] static int gewinnerVon(const SuchKartenTabelle& t, int b0, int b1, int b2, int b3) {
        const uint64_t zaehlt = t.trumpfMaske | t.klasseVonBit[b0];
        auto schluessel = [&](int b) {
            const uint32_t trumpf = uint32_t(t.trumpfMaske >> b) & 1u;
            const uint32_t drin = uint32_t(zaehlt >> b) & 1u;
            return ((uint32_t(b) | 1u) | trumpf << 6) & (0u - drin);
        };
        const uint32_t k0 = schluessel(b0), k1 = schluessel(b1), k2 = schluessel(b2), k3 = schluessel(b3);
        const uint32_t hoechster = std::max(std::max(k0, k1), std::max(k2, k3));
        const uint32_t gleich = uint32_t(k0 == hoechster) | uint32_t(k1 == hoechster) << 1 |
                                uint32_t(k2 == hoechster) << 2 | 8u;
        return __builtin_ctz(gleich);
    }

    // Every seat plays the first legal card of its list until the deal is over. The
    // search's play-outs leave the hands and the last trick's seats alone: nothing reads
    // them afterwards.
    template <bool mitHaenden>
    [[gnu::always_inline]] inline void spieleZuEnde(const SuchKartenTabelle& t) {
        const int gesamt = t.kartenAnzahl;
        uint64_t offen = frei;
        uint32_t stich = stichWort(stichKarte), spieler = stichWort(stichSpieler);
        // Class the followers must serve; none while a seat leads, so any card is legal.
        int farbZwang =
            position && stichKarte[0] < 48 ? t.klasseNummerVonBit[stichKarte[0]] : SuchKartenTabelle::kKeineKlasse;
        uint64_t zwang = klassenPlaetze[farbZwang];
        for (int zuege = gesamt - (stichNummer * 4 + position); zuege > 0; --zuege) {
            if (position == 0 && zuege >= 4 && ganzerStich<mitHaenden>(t, offen, stich, spieler)) {
                zuege -= 3;
                continue;
            }
            const int seat = amZug;
            const int shift = seat * kSeatBits;
            uint32_t erlaubt = uint32_t((offen >> shift) & kSeatMaske);
            if (!erlaubt)
                break;
            const uint32_t bedienen = erlaubt & uint32_t(zwang >> shift);
            erlaubt = bedienen ? bedienen : erlaubt;
            const int platz = std::countr_zero(erlaubt);
            const int bit = liste[shift + platz];
            offen &= ~(uint64_t(1) << (shift + platz));
            if constexpr (mitHaenden)
                hand[seat] &= ~bitMaske(bit);

            stich = mitByte(stich, position, bit);
            spieler = mitByte(spieler, position, seat);
            if (position == 3) {
                const int sieger = byteIm(spieler, gewinnerImStich(t, stich));
                augen[sieger] = uint8_t(augen[sieger] + augenImStich(t, stich));
                stiche[sieger]++;
                position = 0;
                stichNummer++;
                amZug = sieger;
                farbZwang = SuchKartenTabelle::kKeineKlasse;
                zwang = klassenPlaetze[farbZwang];
            } else {
                if (position == 0) {
                    farbZwang = t.klasseNummerVonBit[bit];
                    zwang = klassenPlaetze[farbZwang];
                }
                position++;
                amZug = (seat + 1) & 3;
            }
        }
        std::memcpy(stichKarte, &stich, 4);
        std::memcpy(stichSpieler, &spieler, 4);
        frei = offen;
    }
};

namespace {

// A seat's list in the work state (a row of 12) or a play-out (rows of 16 in one array).
template <class T>
auto* zeile(T& x, int seat) {
    if constexpr (std::rank_v<decltype(x.liste)> == 2)
        return &x.liste[seat][0];
    else
        return &x.liste[seat * 16];
}

// Hands, lists and the trick between the work state and a play-out, either way.
template <class Ziel, class Quelle>
void uebertrageKarten(Ziel& ziel, const Quelle& quelle) {
    static_assert(sizeof ziel.hand == sizeof quelle.hand);
    std::memcpy(ziel.hand, quelle.hand, sizeof ziel.hand);
    for (int seat = 0; seat < 4; ++seat)
        std::memcpy(zeile(ziel, seat), zeile(quelle, seat), 12);
    std::memcpy(ziel.stichKarte, quelle.stichKarte, 4);
    std::memcpy(ziel.stichSpieler, quelle.stichSpieler, 4);
    std::memcpy(ziel.augen, quelle.augen, 4);
    std::memcpy(ziel.stiche, quelle.stiche, 4);
}

}  // namespace

KISuche::Ergebnis KISuche::playOut() {
    SuchZustand& z = arbeit;
    const SuchKartenTabelle& t = z.tabelle;
    Ausspiel a;
    uebertrageKarten(a, z);
    a.frei = 0;
    std::memset(a.klassenPlaetze, 0, sizeof a.klassenPlaetze);
    for (int seat = 0; seat < 4; ++seat)
        a.setzeListe(t, seat, 12);
    a.position = z.position;
    a.stichNummer = z.stichNummer;
    a.amZug = z.amZug;
    a.spieleZuEnde<true>(t);
    for (int seat = 0; seat < 4; ++seat) {
        const uint32_t frei = uint32_t((a.frei >> (seat * Ausspiel::kSeatBits)) & Ausspiel::kSeatMaske);
        for (int i = 0; i < 12; ++i)
            if (!((frei >> i) & 1))
                a.reihe(seat)[i] = 0xff;
        z.cursor[seat] = uint8_t(frei ? std::countr_zero(frei) : 12);
    }
    uebertrageKarten(z, a);
    z.position = uint8_t(a.position);
    z.stichNummer = uint8_t(a.stichNummer);
    z.amZug = uint8_t(a.amZug);
    return ergebnisVon(a.augen, a.stiche);
}

KISuche::Ergebnis KISuche::spieleAus(const SuchSnapshot& s) {
    const SuchKartenTabelle& t = arbeit.tabelle;
    Ausspiel a;
    // Each seat's cards in a random order, drawn seat by seat as the work state would be
    // set up from the snapshot.
    a.frei = 0;
    std::memset(a.klassenPlaetze, 0, sizeof a.klassenPlaetze);
    std::memset(a.liste, 0xff, sizeof a.liste);
    int karten[4];
    for (int seat = 0; seat < 4; ++seat)
        karten[seat] = mischeInReihe(a.reihe(seat), s.hand[seat], *zufall);
    a.setzeVolleListen(t, karten);
    std::memcpy(a.stichKarte, s.stichKarte, 4);
    std::memcpy(a.augen, s.augen, 4);
    std::memcpy(a.stiche, s.stiche, 4);
    const int fuehrer = (s.amZug - s.position) & 3;
    for (int i = 0; i < 4; ++i)
        a.stichSpieler[i] = uint8_t((fuehrer + i) & 3);
    a.position = s.position;
    a.stichNummer = s.stichNummer;
    a.amZug = s.amZug;
    a.spieleZuEnde<false>(t);
    return ergebnisVon(a.augen, a.stiche);
}

KISuche::Ergebnis KISuche::ergebnisVon(const uint8_t augen[4], const uint8_t stiche[4]) {
    SuchZustand& z = arbeit;
    if (ergebnisTafel) {
        int reP = 0, koP = 0, reT = 0, koT = 0;
        for (int s = 0; s < 4; ++s) {
            const bool re = z.partei[s] == 1;
            (re ? reP : koP) += augen[s];
            (re ? reT : koT) += stiche[s];
        }
        if (reP + koP == tafelAugen && reT + koT == tafelStiche) {
            const int16_t* e = &ergebnisTafel[size_t(reP * kTafelStiche + reT) * 2];
            Ergebnis r;
            for (int s = 0; s < 4; ++s)
                r[size_t(s)] = z.partei[s] == 1 ? e[0] : e[1];
            return r;
        }
    }
    std::memcpy(z.augen, augen, 4);
    std::memcpy(z.stiche, stiche, 4);
    return score(z);
}

void KISuche::baueErgebnisTafel() {
    ergebnisTafel.reset();
    const SuchZustand& z = arbeit;
    int re = -1, kontra = -1;
    for (int s = 3; s >= 0; --s)
        (z.partei[s] == 1 ? re : kontra) = s;
    tafelAugen = 0;
    for (int bit = 0; bit < 48; ++bit)
        if (z.tabelle.slotVonBit[bit] != SuchKartenTabelle::kLeer)
            tafelAugen += z.tabelle.augenVonBit[bit];
    tafelStiche = z.tabelle.kartenAnzahl / 4;
    // Without both parties, or with points a seat's counter cannot hold, every deal is scored in full.
    if (re < 0 || kontra < 0 || tafelAugen > 255 || tafelStiche >= kTafelStiche)
        return;
    SuchZustand probe = z;
    std::memset(probe.augen, 0, sizeof probe.augen);
    std::memset(probe.stiche, 0, sizeof probe.stiche);
    auto tafel = std::make_unique<int16_t[]>(size_t(tafelAugen + 1) * kTafelStiche * 2);
    for (int reP = 0; reP <= tafelAugen; ++reP)
        for (int reT = 0; reT <= tafelStiche; ++reT) {
            probe.augen[re] = uint8_t(reP);
            probe.augen[kontra] = uint8_t(tafelAugen - reP);
            probe.stiche[re] = uint8_t(reT);
            probe.stiche[kontra] = uint8_t(tafelStiche - reT);
            const Ergebnis e = score(probe);
            int16_t* eintrag = &tafel[size_t(reP * kTafelStiche + reT) * 2];
            eintrag[0] = e[size_t(re)];
            eintrag[1] = e[size_t(kontra)];
        }
    ergebnisTafel = std::move(tafel);
}

KISuche::Ergebnis KISuche::score(const SuchZustand& z) {
    int reP = 0, koP = 0, reT = 0, koT = 0;
    for (int s = 0; s < 4; ++s) {
        if (z.partei[s] == 1) {
            reP += z.augen[s];
            reT += z.stiche[s];
        } else {
            koP += z.augen[s];
            koT += z.stiche[s];
        }
    }
    const int T = z.tabelle.kartenAnzahl / 4;
    const bool R = z.reAngesagt != 0, K = z.kontraAngesagt != 0, S = z.schneiderModus;
    const int aR = z.reAbsage, aK = z.kontraAbsage;

    int reBraucht;
    if (K && !R && aR == 0 && aK == 0) reBraucht = 120;
    else if (R && aR == 1 && !S) reBraucht = 151;
    else if (R && aR == 2) reBraucht = 181;
    else if (R && aR == 3 && !S) reBraucht = 211;
    else if (R && aR == 4) reBraucht = 240;
    else if (K && aK == 1 && !S) reBraucht = 90;
    else if (K && aK == 2) reBraucht = 60;
    else if (K && aK == 3 && !S) reBraucht = 30;
    else if (K && aK == 4) reBraucht = 0;
    else reBraucht = 121;

    int koBraucht;
    if (K && !R && aR == 0 && aK == 0) koBraucht = 121;
    else if (K && aK == 1 && !S) koBraucht = 151;
    else if (K && aK == 2) koBraucht = 181;
    else if (K && aK == 3 && !S) koBraucht = 211;
    else if (K && aK == 4) koBraucht = 240;
    else if (R && aR == 1 && !S) koBraucht = 90;
    else if (R && aR == 2) koBraucht = 60;
    else if (R && aR == 3 && !S) koBraucht = 30;
    else if (R && aR == 4) koBraucht = 0;
    else koBraucht = 120;

    bool reGewinnt, koGewinnt;
    if (R && aR == 4) reGewinnt = reT == T && reP >= reBraucht;
    else if (K && aK == 4) reGewinnt = reT >= 1 && koT < T && reP >= reBraucht;
    else reGewinnt = reP >= reBraucht;
    if (K && aK == 4) koGewinnt = koT == T && koP >= koBraucht;
    else if (R && aR == 4) koGewinnt = koT >= 1 && reT < T && koP >= koBraucht;
    else koGewinnt = koP >= koBraucht;
    const int sieger = reGewinnt ? 1 : (koGewinnt ? 2 : 0);

    const bool doppelt = z.punkteVerdoppeln;
    auto inc = [doppelt](int& x) { x = doppelt ? (x == 0 ? 1 : 2 * x) : x + 1; };
    int A = 0, B = 0;
    if (sieger == 1) inc(A);
    else if (sieger == 2) inc(B);

    if (koP < 90 && !S) inc(A);
    if (koP < 60) inc(A);
    if (koP < 30 && !S) inc(A);
    if (koT == 0) inc(A);
    if (reP < 90 && !S) inc(B);
    if (reP < 60) inc(B);
    if (reP < 30 && !S) inc(B);
    if (reT == 0) inc(B);

    if (sieger != 0) {
        int& w = sieger == 1 ? A : B;
        if (R) { inc(w); inc(w); }
        if (K) { inc(w); inc(w); }
        if (R) {
            if (aR >= 1 && !S) inc(w);
            if (aR >= 2) inc(w);
            if (aR >= 3 && !S) inc(w);
            if (aR >= 4) inc(w);
        }
        if (K) {
            if (aK >= 1 && !S) inc(w);
            if (aK >= 2) inc(w);
            if (aK >= 3 && !S) inc(w);
            if (aK >= 4) inc(w);
        }
    }

    const int L = (S && z.zusatzpunkt) ? 120 : 90;
    if (K) {
        if (reP >= 120 && aK >= 1 && !S) inc(A);
        if (reP >= L && aK >= 2) inc(A);
        if (reP >= 60 && aK >= 3 && !S) inc(A);
        if (reP >= 30 && aK >= 4) inc(A);
    }
    if (R) {
        if (koP >= 120 && aR >= 1 && !S) inc(B);
        if (koP >= L && aR >= 2) inc(B);
        if (koP >= 60 && aR >= 3 && !S) inc(B);
        if (koP >= 30 && aR >= 4) inc(B);
    }

    const int v = clamp16(A - B);  // at most about twenty increments: A and B fit an int
    Ergebnis r{0, 0, 0, 0};
    if (z.spielart <= 0)
        return r;
    const int faktor = z.spielart >= 3 ? 3 : 1;
    for (int s = 0; s < 4; ++s)
        r[s] = z.partei[s] == 1 ? clamp16(faktor * v) : clamp16(-v);
    return r;
}

// --- the tree search ---------------------------------------------------------

// A leaf's state is not kept: after the walk the cards of its path are replayed from the
// root, and a forced card folded into a node is the only legal one where it was played.
// Snapshots in every leaf would triple the tree's memory and with it the cache misses.
namespace {

void folgeKnoten(const SuchKartenTabelle& t, SuchSnapshot& s, const SuchKnoten& n) {
    spieleInSnapshot(t, s, n.karte);
    for (int erzwungen = kette(n); erzwungen > 0; --erzwungen)
        spieleInSnapshot(t, s, std::countr_zero(erlaubteKarten(t, s)));
}

}  // namespace

void KISuche::ergebnisFuer(SuchKnoten& n, const SuchSnapshot& s, const int vertreter[2], int wert[2]) {
    if (n.flags & kErgebnis) {
        wert[0] = int16_t(uint16_t(n.index));
        wert[1] = int16_t(uint16_t(n.index >> 16));
        ++statistik.gecachteErgebnisse;
        return;
    }
    const Ergebnis r = spieleAus(s);
    ++statistik.ausspiele;
    wert[0] = r[size_t(vertreter[0])];
    wert[1] = r[size_t(vertreter[1])];
    // An end-of-deal node is never expanded: its index keeps both parties' results.
    n.index = uint32_t(uint16_t(r[size_t(vertreter[0])])) | uint32_t(uint16_t(r[size_t(vertreter[1])])) << 16;
    n.flags |= kErgebnis;
}

void KISuche::search(double budgetFactor, uint8_t& slot, uint8_t& seat) {
    slot = kKeineKarte;
    seat = wurzel.amZug;
    statistik = SuchStatistik();

    const uint32_t budget = unsigned(budgetFactor * 2.5 * 1000);
    uint32_t elapsed = 0;
    uint32_t last = liesUhr();
    const uint32_t start = last;
    const bool rechenzeitBegrenzt = eigeneRechenzeituhr || (!eigeneUhr && !standardUhr());
    auto rechenzeit = [this] { return eigeneRechenzeituhr ? eigeneRechenzeituhr() : rechenzeitMs(); };
    const double rechenzeitStart = rechenzeitBegrenzt ? rechenzeit() : 0.0;
    int lesungen = 0;

    // The work state carries the root's rules, table, parties and announcements.
    arbeit = wurzel;
    const int gespielt0 = wurzel.gespielteKarten();
    const int gesamt = wurzel.tabelle.kartenAnzahl;
    const SuchKartenTabelle& t = wurzel.tabelle;

    Baum b;
    uint32_t wurzelIdx = b.knoten.neu(1);
    if (wurzelIdx == kKein)
        return;
    {
        SuchKnoten& r = b.knoten[wurzelIdx];
        std::memset(&r, 0, sizeof r);
        r.karte = -1;
        r.amZug = wurzel.amZug;
    }
    SuchSnapshot wurzelStand;
    schnappschuss(wurzel, wurzelStand);

    uint32_t pfad[64];
    // Per path entry the party (1 = Re) of the seat that played its card: the sum it adds to.
    uint8_t parteiPfad[64];
    // The positions after each node of the last replayed path (entry i after pfad[i]) and
    // the plies below the root there: consecutive walks share most of their way down, so
    // only the cards below the first node that differs are replayed. Entries 1 to
    // `gueltigeStaende` hold; a forced card folded into a node changes what follows it.
    SuchSnapshot staende[64];
    uint32_t standKnoten[64];
    int standTiefe[64];
    int gueltigeStaende = 0;
    int wahl = -1;
    int seitLesen = 0;
    // The bound counts a snapshot for every leaf an expansion adds beyond the first, as if
    // each leaf kept its state.
    uint64_t knotenZahl = 0, snapZahl = 0;
    bool gestoppt = false;
    const uint64_t arbeitJeIteration = uint64_t(std::max(1, gesamt - gespielt0));
    uint64_t kartenZuege = 0;

    // A seat of each party, to read the party's result from a play-out (none: never read).
    int vertreter[2] = {0, 0};
    for (int seat = 3; seat >= 0; --seat)
        vertreter[arbeit.partei[seat] == 1 ? 1 : 0] = seat;
    int parteiVon[4];
    for (int seat = 0; seat < 4; ++seat)
        parteiVon[seat] = arbeit.partei[seat] == 1 ? 1 : 0;

    auto endeDesSpiels = [&](const SuchKnoten& n, int tiefe, const SuchSnapshot& s) {
        if (tiefe + gespielt0 >= gesamt)
            return true;
        if (n.flags & kErgebnis)
            return true;
        return s.hand[n.amZug] == 0;
    };
    auto bewerte = [&](SuchKnoten& n, int tiefe, const SuchSnapshot& s, int wert[2]) {
        if (endeDesSpiels(n, tiefe, s)) {
            ergebnisFuer(n, s, vertreter, wert);
        } else {
            const Ergebnis r = spieleAus(s);
            ++statistik.ausspiele;
            wert[0] = r[size_t(vertreter[0])];
            wert[1] = r[size_t(vertreter[1])];
        }
    };

    // Team mode sums (exploration + mean) over the mover's party: its members all
    // hold the party's sum, so the seat's value counts its party's size times.
    int mitgliederVon[4] = {1, 1, 1, 1};
    if (arbeit.teamMode)
        for (int p = 0; p < 4; ++p) {
            mitgliederVon[p] = 0;
            for (int j = 0; j < 4; ++j)
                mitgliederVon[p] += arbeit.partei[j] == arbeit.partei[p] ? 1 : 0;
        }

    // The arena never moves: a plain pointer spares reloading it after every store.
    SuchKnoten* const knotenFeld = &b.knoten[0];

    SuchZufall eigenerZufall;
    zufall = &eigenerZufall;
    SuchZufall& ziehe = eigenerZufall;

    baueErgebnisTafel();
    while (!gestoppt) {
        if (elapsed >= budget)
            break;
        if (seitLesen == 10) {
            uint32_t now = liesUhr();
            elapsed += now - last;
            last = now;
            seitLesen = 0;
            // every hundred iterations: reading it costs more than the clock
            if (rechenzeitBegrenzt && ++lesungen == 10) {
                lesungen = 0;
                if (rechenzeit() - rechenzeitStart >= kRechenzeitGrenzeMs) {
                    statistik.rechenzeitGrenze = true;
                    break;
                }
            }
        }

        // Selection.
        int laenge = 0;
        int tiefe = 0;  // plies below the root
        uint32_t cur = wurzelIdx;
        pfad[laenge++] = cur;
        SuchSnapshot stand = wurzelStand;
        bool neu = false;
        while (knotenFeld[cur].anzahlSoehne > 0) {
            SuchKnoten& eltern = knotenFeld[cur];
            const uint32_t erster = eltern.index;
            const int k = eltern.anzahlSoehne;
            const SuchKnoten* soehne = &knotenFeld[erster];
            int pick = 0;
            // A forced card needs no choice (its value would only be compared with itself);
            // paths run through long chains of them.
            if (k > 1) {
                // Unvisited children are taken in order; the node remembers where the
                // scan stopped (only the random pick of the expansion can lie ahead).
                int i0 = eltern.flags >> 4;
                if (i0 < k) {
                    while (i0 < k && soehne[i0].besuche != 0)
                        ++i0;
                    eltern.flags = uint8_t((eltern.flags & 0x0f) | ((i0 < k ? i0 + 1 : k) << 4));
                }
                if (i0 < k) {
                    pick = i0;
                } else {
                    // Float is precise enough to rank the children and cheaper per child.
                    // The node's last forced card was expanded at the node's first visit, the
                    // one before at its second, ...: that card's node has as many visits fewer.
                    const float lnN = logBesuche(eltern.besuche - uint32_t(kette(eltern)));
                    pick = alsSprung(besterSohn(soehne, k, lnN, mitgliederVon[eltern.amZug], knotenFeld,
                                                eltern.besuche < kKalterKnoten));
                }
            }
            cur = erster + uint32_t(pick);
            parteiPfad[laenge] = uint8_t(parteiVon[eltern.amZug]);
            pfad[laenge++] = cur;
            if (knotenFeld[cur].besuche == 0) {
                neu = true;
                break;
            }
        }

        if (laenge > 1)
            wahl = int(pfad[1] - knotenFeld[wurzelIdx].index);

        int wert[2];
        SuchKnoten& blatt = knotenFeld[cur];
        // The leaf's position, unless its stored result is all that is needed (deep
        // walks to finished deals are many once the tree reaches the deal's end).
        // The depth too: only a leaf without a stored result has its end of the deal to test.
        if (!(blatt.flags & kErgebnis)) {
            int i = 1;
            const int bekannt = std::min(gueltigeStaende, laenge - 1);
            while (i <= bekannt && standKnoten[i] == pfad[i])
                ++i;
            if (i > 1) {
                stand = staende[i - 1];
                tiefe = standTiefe[i - 1];
            }
            for (; i < laenge; ++i) {
                const SuchKnoten& n = knotenFeld[pfad[i]];
                folgeKnoten(t, stand, n);
                tiefe += 1 + kette(n);
                staende[i] = stand;
                standKnoten[i] = pfad[i];
                standTiefe[i] = tiefe;
            }
            gueltigeStaende = laenge - 1;
        }
        if (neu || endeDesSpiels(blatt, tiefe, stand)) {
            bewerte(blatt, tiefe, stand, wert);
        } else {
            // Expansion: one child per legal card, lowest bit first.
            const int am = stand.amZug;
            const uint64_t erlaubt = erlaubteKarten(t, stand);
            const int k = std::popcount(erlaubt);
            if (k == 1 && cur != wurzelIdx && kette(blatt) < kKetteMax) {
                // A forced card: its node would sit alone in a block of its own, and the
                // walk would pay a cache miss to step through it. The leaf takes the card
                // in place; the node is counted as if it existed. Nothing reads the
                // skipped node's own sum (its parent never chooses) or its visits (the
                // leaf's visits less the chain length).
                spieleInSnapshot(t, stand, std::countr_zero(erlaubt));
                blatt.amZug = stand.amZug;
                blatt.flags = uint8_t(blatt.flags + (1 << kKetteShift));
                gueltigeStaende = std::min(gueltigeStaende, laenge - 2);
                knotenZahl += 1;
                (void)ziehe();  // the random pick among one child
                ++tiefe;
                bewerte(blatt, tiefe, stand, wert);
            } else {
                const uint32_t erster = b.knoten.neu(uint32_t(k));
                if (erster == kKein) {
                    statistik.speicherGrenze = true;
                    break;
                }
                // Each child's seat to move: the next seat, or the winner of the trick its
                // card completes.
                const uint32_t stich = stichWort(stand.stichKarte);
                uint64_t m = erlaubt;
                for (int i = 0; i < k; ++i) {
                    const int bit = std::countr_zero(m);
                    m &= m - 1;
                    SuchKnoten& c = knotenFeld[erster + uint32_t(i)];
                    std::memset(&c, 0, sizeof c);
                    c.karte = int8_t(bit);
                    if (stand.position == 3) {
                        c.amZug = uint8_t((am + 1 + gewinnerImStich(t, mitByte(stich, 3, bit))) & 3);
                    } else {
                        c.amZug = uint8_t((am + 1) & 3);
                    }
                }
                SuchKnoten& eltern = knotenFeld[cur];
                eltern.index = erster;
                eltern.anzahlSoehne = uint8_t(k);
                knotenZahl += uint64_t(k);
                snapZahl += uint64_t(k - 1);

                const int pick = ziehe() % k;
                parteiPfad[laenge] = uint8_t(parteiVon[knotenFeld[cur].amZug]);
                cur = erster + uint32_t(pick);
                pfad[laenge++] = cur;
                spieleInSnapshot(t, stand, knotenFeld[cur].karte);
                bewerte(knotenFeld[cur], tiefe + 1, stand, wert);
            }
        }

        // Back-propagation. A node adds the result of the party that played into it: the
        // party of the parent's seat to move.
        knotenFeld[pfad[0]].besuche++;
        for (int i = 1; i < laenge; ++i) {
            SuchKnoten& n = knotenFeld[pfad[i]];
            n.besuche++;
            n.summe = addiereSatt(n.summe, wert[parteiPfad[i]]);
        }
        ++statistik.iterationen;
        ++seitLesen;

        const uint64_t geschaetzt = knotenZahl * sizeof(SuchKnoten) + snapZahl * sizeof(SuchSnapshot);
        if (geschaetzt >= kSpeicherGrenze) {
            statistik.speicherGrenze = true;
            gestoppt = true;
        }
        kartenZuege += arbeitJeIteration;
        if (kartenZuege >= arbeitsGrenze || statistik.iterationen >= iterationsGrenze) {
            statistik.arbeitsGrenze = true;
            gestoppt = true;
        }
    }

    zufall = nullptr;
    // Parties and announcements may change before the next play-out.
    ergebnisTafel.reset();
    statistik.knoten = uint32_t(knotenZahl);
    statistik.snapshots = uint32_t(snapZahl);
    statistik.geschaetzteBytes = knotenZahl * sizeof(SuchKnoten) + snapZahl * sizeof(SuchSnapshot);
    statistik.belegteBytes = b.knoten.bytes();
    statistik.arbeit = kartenZuege;
    statistik.millis = liesUhr() - start;

    if (wahl >= 0) {
        const SuchKnoten& w = b.knoten[b.knoten[wurzelIdx].index + uint32_t(wahl)];
        slot = t.slotVonBit[uint8_t(w.karte)];
    }
}

}  // namespace model
