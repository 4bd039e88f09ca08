/*
 * Chooses a card for the player to move by searching the rest of the deal with all three hands
 * known. `kiSucheKarte` lets `stellungAus` turn the running deal into bit masks, `suche` runs
 * passes of growing depth over that position, and the bit found is turned back into a card. Within
 * a pass `wurzelZug`, `setzeKarte` and `knoten` work down the tree, changing hands, trick and
 * leader in the object and putting them back on the way up. Positions at trick starts are kept in
 * one table shared by the search objects, so two searches must not overlap.
 */
#include "ki/SkatSuche.h"

#include <SDL_log.h>
#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "model/SkatPartie.h"
#include "model/SkatPlayer.h"
#include "model/SkatSpiel.h"

namespace model {
inline namespace skat {

namespace {

constexpr int kAugen[8] = {0, 0, 0, 2, 3, 4, 10, 11};

// Lays out the 32 cards so that, among the cards that answer the same lead, a higher bit beats a
// lower one. Tricks can then be decided by comparing masks as plain numbers.
SuchRegeln baueRegeln(int spielart)
{
    SuchRegeln r;
    r.kartenId.fill(-1);
    r.bitVonId.fill(-1);
    const bool null = spielart == 5;
    for (int farbe = 0; farbe < 4; ++farbe) {
        for (int wert = 0; wert < 8; ++wert) {
            int bit;
            if (null) {
                // 7 8 9 Zehn Bube Dame Koenig Ass
                static constexpr int kNullStelle[8] = {0, 1, 2, 4, 5, 6, 3, 7};
                bit = 8 * farbe + kNullStelle[wert];
            } else if (wert == 3) {
                bit = 28 + farbe;
            } else {
                // Values above the jack move down one place to close the gap it leaves. Farbe 2
                // with wert 6 gets bit 14 + 5 = 19, while its id is 6 * 4 + 2 = 26.
                bit = 7 * farbe + (wert < 3 ? wert : wert - 1);
            }
            const int id = wert * 4 + farbe;
            r.kartenId[static_cast<size_t>(bit)] = static_cast<int8_t>(id);
            r.bitVonId[static_cast<size_t>(id)] = static_cast<int8_t>(bit);
            r.augen[static_cast<size_t>(bit)] = static_cast<int8_t>(kAugen[wert]);
        }
    }
    // The four jacks are trumps in each of these games, joined by seven cards of the trump suit:
    // spielart 1 gives 0xF0003F80. Null keeps the mask at 0, so no card counts as a trump there.
    if (spielart >= 0 && spielart <= 3)
        r.trumpf = 0xF0000000u | (0x7Fu << (7 * spielart));
    else if (spielart == 4)
        r.trumpf = 0xF0000000u;
    // Sums the points for each pattern of each byte, so that `augenVon` gets by with four lookups.
    // The largest sum is 36, in the top byte with the four jacks and Dame, Koenig, Zehn and Ass of
    // the last suit, so uint8_t is wide enough.
    for (int byte = 0; byte < 4; ++byte)
        for (int wert = 0; wert < 256; ++wert)
            for (int i = 0; i < 8; ++i)
                if (wert >> i & 1)
                    r.augenVonByte[static_cast<size_t>(byte)][static_cast<size_t>(wert)] +=
                        static_cast<uint8_t>(r.augen[static_cast<size_t>(8 * byte + i)]);
    for (int bit = 0; bit < 32; ++bit) {
        const uint32_t b = 1u << bit;
        // A jack outside Null gets an empty suit mask here, which has no effect: it is a trump in
        // those games and the next line gives it the trump mask.
        uint32_t farbMaske = null ? 0xFFu << (8 * (bit / 8)) : bit >= 28 ? 0u : 0x7Fu << (7 * (bit / 7));
        r.folge[static_cast<size_t>(bit)] = (b & r.trumpf) ? r.trumpf : farbMaske;
    }
    return r;
}

// The mask must not be empty: 0 would give -1, which is no valid shift or index. The callers test
// for that first.
int hoechstesBit(uint32_t m) { return 31 - std::countl_zero(m); }

} // namespace

const SuchRegeln& SuchRegeln::fuer(int spielart)
{
    // Built once on first use and then shared read-only. A spielart outside 0 to 5 is clamped to
    // the nearest table instead of reading past the array.
    static const SuchRegeln tabellen[6] = {baueRegeln(0), baueRegeln(1), baueRegeln(2),
                                           baueRegeln(3), baueRegeln(4), baueRegeln(5)};
    return tabellen[std::clamp(spielart, 0, 5)];
}

int SuchRegeln::stichGewinner(uint32_t a, uint32_t b, uint32_t c) const
{
    // Cards outside the deciding suit are masked to 0 and so cannot win. With one trump in the
    // trick that suit is the trumps, otherwise it is the suit of the led card.
    const uint32_t m = ((a | b | c) & trumpf) ? trumpf : folge[static_cast<size_t>(std::countr_zero(a))];
    const uint32_t ma = a & m, mb = b & m, mc = c & m;
    if (ma > mb)
        return mc >= ma ? 2 : 0;
    // `ma` and `mb` are equal just when both are 0, and then `c` holds the only trump and must
    // win. That is why the test is `mc < mb` and not the reverse.
    return mc < mb ? 1 : 2;
}

bool SuchStellung::stimmig() const
{
    if (spielart < 0 || spielart > 5 || ausspieler < 0 || ausspieler > 2 || stichKarten < 0 || stichKarten > 2)
        return false;
    // A position with all 30 cards played has nothing left to choose, and the cards of the open
    // trick must agree with the total.
    if (kartenGespielt < 0 || kartenGespielt >= 30 || kartenGespielt % 3 != stichKarten)
        return false;
    if (ich != amZug() || haende[static_cast<size_t>(ich)] == 0)
        return false;
    uint32_t gesehen = 0;
    for (int i = 0; i < 3; ++i) {
        const uint32_t h = haende[static_cast<size_t>(i)];
        if (h & gesehen)
            return false;
        gesehen |= h;
        // a seat that already laid a card in this trick holds one card fewer
        const int gelegt = (i - ausspieler + 3) % 3 < stichKarten ? 1 : 0;
        // After 13 cards there are four full tricks and one card on the table: the leader must
        // hold five cards, the other two six each.
        if (std::popcount(h) != 10 - kartenGespielt / 3 - gelegt)
            return false;
    }
    for (int i = 0; i < stichKarten; ++i) {
        const uint32_t k = stich[static_cast<size_t>(i)];
        if (std::popcount(k) != 1 || (k & gesehen))
            return false;
        gesehen |= k;
    }
    // -1 is accepted for both, as it stands for a player who has no partner or for a deal without
    // a soloist.
    if (partner == ich || partner > 2 || alleinspieler > 2)
        return false;
    return true;
}

// ------------------------------------------------------------- table

struct KISuche::Eintrag {
    // The three hands and the leader identify a trick start completely. Points scored earlier are
    // left out because the bounds value only the tricks still to come, so both fit into int8_t.
    uint32_t h0, h1, h2;
    uint16_t marke; // generation << 2 | the player to lead
    int8_t unten, oben;
};

namespace {
constexpr size_t kTabellenGroesse = size_t(1) << 19;
// The generation shares 16 bits with two bits for the player, which leaves 14 bits for it.
constexpr uint16_t kGenerationen = 0x3FFF;

struct Freigabe {
    // The table comes from calloc, so it has to be given back with free and not with delete.
    void operator()(KISuche::Eintrag* e) const { std::free(e); }
};

struct Tabelle {
    std::unique_ptr<KISuche::Eintrag[], Freigabe> eintraege;
    uint16_t generation = 0;
};

// One table for every search of the process, made with the first search state. Taken
// zeroed from the system: its pages are made as the searches first reach them, not all
// at once (writing the whole table held up the click that starts the first match).
Tabelle& gemeinsameTabelle()
{
    static Tabelle t;
    // A zeroed slot has generation 0, while searches count from 1, so an untouched slot cannot be
    // taken for a stored position.
    if (!t.eintraege) {
        t.eintraege.reset(static_cast<KISuche::Eintrag*>(std::calloc(kTabellenGroesse, sizeof(KISuche::Eintrag))));
        if (!t.eintraege)
            throw std::bad_alloc();
    }
    return t;
}
} // namespace

// The table is allocated once and not moved afterwards, so each search object can hold a plain
// pointer to it without owning it.
KISuche::KISuche() { tabelle = gemeinsameTabelle().eintraege.get(); }

size_t KISuche::tabellenBytes() { return kTabellenGroesse * sizeof(Eintrag); }

KISuche::Uhr& KISuche::uhr()
{
    // The function pointer is returned by reference: `uhr()()` reads the clock, and an assignment
    // to `uhr()` replaces it for every search.
    static Uhr u = [] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    return u;
}

// ------------------------------------------------------------- search

// Legal cards of the mover, one of each run of equal cards, best first for
// the mover. Two cards are equal when the same player holds them, they
// follow the same cards, carry the same points and no card still in play
// lies between them: either gives the same value, and the weaker is kept.
int KISuche::ordne(int platz, int zieher, uint32_t erlaubt, int* zuege)
{
    const int p = platz % 3;
    const uint32_t h = haende[static_cast<size_t>(zieher)];
    int bewertung[10];
    int n = 0;
    const bool max = maximiert[static_cast<size_t>(zieher)];
    for (uint32_t rest = erlaubt; rest;) {
        const int bit = hoechstesBit(rest);
        rest &= ~(1u << bit);
        // Example in Grand: with 7, 8 and 9 of a suit in hand, the 9 finds the 8 directly below it
        // and the 8 finds the 7, all worth 0, so just the 7 is tried. A live card of another
        // player in between, or one on the table, keeps both neighbours in the list.
        const uint32_t unter = lebend & regeln->folge[static_cast<size_t>(bit)] & ((1u << bit) - 1u);
        if (unter) {
            const int naechster = hoechstesBit(unter);
            if ((h >> naechster & 1u) && regeln->augen[static_cast<size_t>(naechster)] == regeln->augen[static_cast<size_t>(bit)])
                continue;
        }
        int score;
        if (p == 2) {
            // The third card settles the trick, so it is ranked by what the trick really brings.
            // The sign is turned for the minimising side so that a higher score means better for
            // the mover in either case.
            const int w = (ausspieler + regeln->stichGewinner(stich[0], stich[1], 1u << bit)) % 3;
            const int augen = regeln->augen[static_cast<size_t>(std::countr_zero(stich[0]))] +
                              regeln->augen[static_cast<size_t>(std::countr_zero(stich[1]))] + regeln->augen[static_cast<size_t>(bit)];
            int v = 0;
            if (maximiert[static_cast<size_t>(w)])
                v = nullVerlust ? -120 : vorzeichen * augen;
            score = max ? v : -v;
        } else {
            // For the first two cards the outcome is open, so the cards that proved best earlier
            // for this side come first.
            score = geschichte[max ? 1 : 0][static_cast<size_t>(bit)];
            if (p == 1) {
                // second card: beating the led card is worth trying first where tricks score for oneself
                const uint32_t b = 1u << bit;
                const bool schlaegt = regeln->stichGewinner(stich[0], b, 0u) == 1;
                // In games where points count for the taker a beating card gets the extra weight;
                // in Null and Ramsch, where `vorzeichen` is -1, a card that stays below the led
                // one gets it.
                if (schlaegt == (vorzeichen > 0))
                    score += 1 << 24;
            }
        }
        // Insertion into descending order. Equal scores stay in the order of the scan, the higher
        // bit first.
        int j = n++;
        while (j > 0 && bewertung[j - 1] < score) {
            bewertung[j] = bewertung[j - 1];
            zuege[j] = zuege[j - 1];
            --j;
        }
        bewertung[j] = score;
        zuege[j] = bit;
    }
    return n;
}

// Puts the card on the trick (the mover's hand no longer holds it) and values
// the rest of the deal from there; a completed trick scores and passes the lead.
// `endgueltig` tells a lost Null, whose -120 stands for the whole deal.
inline int KISuche::setzeKarte(int platz, int zieher, int bit, int alpha, int beta, bool& endgueltig)
{
    const int p = platz % 3;
    const uint32_t b = 1u << bit;
    // The trick is still open, so the window is passed on unchanged and the next seat plays.
    // `stich[p]` needs no restoring, since the next card tried at this place overwrites it.
    if (p < 2) {
        stich[static_cast<size_t>(p)] = b;
        return knoten(platz + 1, (zieher + 1) % 3, alpha, beta);
    }
    const int w = (ausspieler + regeln->stichGewinner(stich[0], stich[1], b)) % 3;
    int v = 0;
    // Only tricks of the searching side change the value; those of the other side count 0. In Null
    // and Ramsch the points are taken off, so that side tries to leave tricks to others. A soloist
    // in Null who takes any trick has lost at once.
    if (maximiert[static_cast<size_t>(w)]) {
        if (nullVerlust) {
            endgueltig = true;
            return -120;
        }
        v = vorzeichen * (regeln->augen[static_cast<size_t>(std::countr_zero(stich[0]))] +
                          regeln->augen[static_cast<size_t>(std::countr_zero(stich[1]))] +
                          regeln->augen[static_cast<size_t>(bit)]);
    }
    // The tricks below overwrite all of these. They must be put back because the caller goes on to
    // try other third cards on the same two cards.
    const int vorher = ausspieler;
    const uint32_t s0 = stich[0], s1 = stich[1];
    const uint32_t lebendVorher = lebend;
    const int augenVorher = lebendAugen;
    lebend &= ~(s0 | s1 | b);
    lebendAugen = regeln->augenVon(lebend);
    ausspieler = w;
    // The window is moved by the points of this trick, as the rest is valued from zero. With alpha
    // 30, beta 31 and a trick of 21 points the rest is searched between 9 and 10.
    const int wert = v + knoten(platz + 1, w, alpha - v, beta - v);
    ausspieler = vorher;
    lebend = lebendVorher;
    lebendAugen = augenVorher;
    stich[0] = s0;
    stich[1] = s1;
    return wert;
}

int KISuche::knoten(int platz, int zieher, int alpha, int beta)
{
    const int p = platz % 3;
    // Tricks beyond the depth of this pass are valued at nothing. The end is a multiple of three,
    // so no trick is cut in the middle.
    if (p == 0 && platz >= ende)
        return 0;
    // The 0 returned here is no value. `abgebrochen` tells all callers up to `suche` to throw the
    // result away.
    if (++ergebnis.knoten > knotenGrenze) {
        abgebrochen = true;
        return 0;
    }
    {
        // what the rest can still be worth: the points of the cards in play at most
        const int augen = lebendAugen;
        // In point games the rest is worth between 0 and the live points, in Null and Ramsch
        // between minus those points and 0. A soloist in Null can still fall to -120 whatever the
        // points. If this range lies outside the window, no card needs trying.
        const int unten = vorzeichen > 0 ? 0 : nullVerlust ? -120 : -augen;
        const int oben = vorzeichen > 0 ? augen : 0;
        if (unten >= beta)
            return unten;
        if (oben <= alpha)
            return oben;
    }
    const auto z = static_cast<size_t>(zieher);
    const uint32_t h = haende[z];
    Eintrag* e = nullptr;
    uint16_t marke = 0;
    // Only trick starts are stored, since an entry has no room for cards on the table.
    if (p == 0) {
        uint64_t x = ((uint64_t(haende[0]) << 32) | haende[1]) * 0x9E3779B97F4A7C15ull;
        x ^= ((uint64_t(haende[2]) << 2) | unsigned(zieher)) * 0xC2B2AE3D27D4EB4Full;
        // The slot number is taken from the low bits, so higher bits are mixed into them first.
        x ^= x >> 29;
        e = &tabelle[x & (kTabellenGroesse - 1)];
        marke = static_cast<uint16_t>(generation << 2 | zieher);
        // Different positions can share a slot, so the hands are compared in full before the
        // bounds are used.
        if (e->marke == marke && e->h0 == haende[0] && e->h1 == haende[1] && e->h2 == haende[2]) {
            if (e->unten == e->oben || e->unten >= beta)
                return e->unten;
            if (e->oben <= alpha)
                return e->oben;
            // Bounds that do not settle the question still narrow the window, and the code below
            // works with the narrowed one.
            alpha = std::max<int>(alpha, e->unten);
            beta = std::min<int>(beta, e->oben);
        } else {
            e->marke = marke;
            e->h0 = haende[0];
            e->h1 = haende[1];
            e->h2 = haende[2];
            // The newer position takes over the slot. The open bounds lie outside the range of
            // real values, so they cannot cause a cut.
            e->unten = -128;
            e->oben = 127;
        }
    }
    uint32_t erlaubt = h;
    if (p > 0) {
        const uint32_t f = regeln->folge[static_cast<size_t>(std::countr_zero(stich[0]))];
        // A player who cannot follow may lay any card, so the mask stays the whole hand.
        if (h & f)
            erlaubt = h & f;
    }
    int zuege[10];
    const int n = ordne(platz, zieher, erlaubt, zuege);
    const bool max = maximiert[z];
    const int alphaStart = alpha, betaStart = beta;
    int best = max ? -kUnendlich : kUnendlich;
    int bestZug = -1;
    for (int i = 0; i < n; ++i) {
        const int bit = zuege[i];
        const uint32_t b = 1u << bit;
        haende[z] = h & ~b;
        bool endgueltig = false;
        int wert;
        if (i == 0) {
            wert = setzeKarte(platz, zieher, bit, alpha, beta, endgueltig);
        } else {
            // A later card only has to show it beats the best so far: a window of one
            // point answers that with fewer nodes, and only a card that does is searched again.
            wert = max ? setzeKarte(platz, zieher, bit, alpha, alpha + 1, endgueltig)
                       : setzeKarte(platz, zieher, bit, beta - 1, beta, endgueltig);
            // With a window of one point there is no whole number strictly inside, so a second
            // search happens only where the window is wider. The flag is cleared because the
            // second call sets it anew.
            if (wert > alpha && wert < beta) {
                endgueltig = false;
                wert = setzeKarte(platz, zieher, bit, alpha, beta, endgueltig);
            }
        }
        haende[z] = h;
        if (max) {
            if (wert > best) {
                best = wert;
                bestZug = bit;
                if (best > alpha) {
                    alpha = best;
                    if (alpha >= beta)
                        break;
                }
            }
        } else if (wert < best) {
            best = wert;
            bestZug = bit;
            if (best < beta) {
                beta = best;
                if (alpha >= beta)
                    break;
            }
        }
    }
    // Leaves before the history and the table are touched, so that a half-finished node cannot
    // mislead later ones.
    if (abgebrochen)
        return 0;
    // Cards that were best far from the end weigh more: 12 cards before the end adds 144, 3 cards
    // before it adds 9. Third cards are left out because `ordne` ranks them by the trick itself.
    if (bestZug >= 0 && p < 2)
        geschichte[max ? 1 : 0][static_cast<size_t>(bestZug)] += (ende - platz) * (ende - platz);
    // Positions deeper in the tree use the same table and may have taken this slot meanwhile. In
    // that case their entry is left alone.
    if (e && n > 0 && e->marke == marke && e->h0 == haende[0] && e->h1 == haende[1] && e->h2 == haende[2]) {
        const int wert = std::clamp(best, -127, 126);
        // At or below the starting alpha the result is just an upper bound, at or above the
        // starting beta just a lower one, and in between it is exact. A search between 9 and 10
        // that ends at 4 proves "at most 4".
        if (best <= alphaStart)
            e->oben = static_cast<int8_t>(std::min<int>(e->oben, wert));
        else if (best >= betaStart)
            e->unten = static_cast<int8_t>(std::max<int>(e->unten, wert));
        else
            e->unten = e->oben = static_cast<int8_t>(wert);
    }
    return best;
}

int KISuche::wurzelZug(int bit, int alpha, int beta)
{
    const auto z = static_cast<size_t>(ich);
    const uint32_t h = haende[z];
    const uint32_t b = 1u << bit;
    haende[z] = h & ~b;
    bool endgueltig = false;
    // The tree knows nothing of tricks already won, so the window is shifted down by the bonus and
    // the result back up. With bonus 40 the question "more than 55?" is searched between 15 and
    // 16.
    const int wert = setzeKarte(startPlatz, ich, bit, alpha - bonus, beta - bonus, endgueltig);
    haende[z] = h;
    // a lost Null ends the deal at -120 whatever was scored before
    return endgueltig ? wert : bonus + wert;
}

SuchErgebnis KISuche::suche(const SuchStellung& s)
{
    ergebnis = SuchErgebnis{};
    // Later steps rely on this check: the mover has at least one card and at most ten, which the
    // fixed arrays of ten need. A position that fails returns with bit -1.
    if (!s.stimmig())
        return ergebnis;
    regeln = &SuchRegeln::fuer(s.spielart);
    haende = s.haende;
    stich = {s.stichKarten > 0 ? s.stich[0] : 0u, s.stichKarten > 1 ? s.stich[1] : 0u, 0u};
    ausspieler = s.ausspieler;
    lebend = haende[0] | haende[1] | haende[2] | stich[0] | stich[1];
    lebendAugen = regeln->augenVon(lebend);
    startPlatz = s.kartenGespielt;
    bonus = s.bonus;
    // Looks 10 to 12 cards ahead, so that the end falls on a full trick. From card 0 it is 12,
    // from card 13 it is 25 / 3 * 3 = 24, and from card 18 on it is the end of the deal.
    ende = std::min(30, (s.kartenGespielt + 10 + 2) / 3 * 3);
    ich = s.ich;
    for (int i = 0; i < 3; ++i)
        maximiert[static_cast<size_t>(i)] = i == s.ich || i == s.partner;
    // Null and Ramsch share the negative sign, but the loss at the first trick applies only when
    // the searching player is the soloist of a Null.
    const bool null = s.spielart == 5 && !s.ramsch;
    vorzeichen = null || s.ramsch ? -1 : 1;
    nullVerlust = null && s.ich == s.alleinspieler;
    // The history is indexed by bit, and a bit can mean another card in another game, so it starts
    // empty for each decision.
    for (auto& seite : geschichte)
        seite.fill(0);

    const auto z = static_cast<size_t>(ich);
    uint32_t erlaubt = haende[z];
    if (s.stichKarten > 0) {
        const uint32_t f = regeln->folge[static_cast<size_t>(std::countr_zero(stich[0]))];
        if (erlaubt & f)
            erlaubt &= f;
    }
    int zuege[10];
    int werte[10];
    const int n = ordne(startPlatz, ich, erlaubt, zuege);
    // shallower searches first: their values order the root and their cut-offs the history
    const int zielEnde = ende;
    int best = -kUnendlich, bestBit = -1;
    abgebrochen = false;
    knotenGrenze = ~uint64_t(0);
    // Starts at most three tricks short of the goal, and not before the end of the current trick.
    // From card 0 the passes end at 3, 6, 9 and 12; from card 25 at 27 and 30.
    for (int versuchEnde = std::max(zielEnde - 9, (startPlatz / 3 + 1) * 3); versuchEnde <= zielEnde; versuchEnde += 3) {
        ende = versuchEnde;
        Tabelle& t = gemeinsameTabelle();
        // Stored bounds hold just for one end, one game and one searching side, so each pass gets
        // its own generation. When the numbers run out the table is cleared, as old entries would
        // otherwise match the reused ones.
        if (++t.generation > kGenerationen) {
            std::memset(static_cast<void*>(t.eintraege.get()), 0, kTabellenGroesse * sizeof(Eintrag));
            t.generation = 1;
        }
        generation = t.generation;
        const int bestVorher = best, bestBitVorher = bestBit;
        best = -kUnendlich;
        bestBit = -1;
        for (int i = 0; i < n && !abgebrochen; ++i) {
            const int bit = zuege[i];
            int wert;
            if (bestBit < 0) {
                wert = wurzelZug(bit, -kUnendlich, kUnendlich);
            } else {
                // only a better card, or an equal one that is weaker, can replace the best
                const int schwelle = bit < bestBit ? best - 1 : best;
                wert = wurzelZug(bit, schwelle, schwelle + 1);
                if (wert > schwelle)
                    wert = wurzelZug(bit, schwelle, kUnendlich);
            }
            werte[i] = wert;
            if (wert > best || (wert == best && bit < bestBit)) {
                best = wert;
                bestBit = bit;
            }
        }
        // The unfinished pass has seen only some of the cards at this depth, so its best is
        // dropped for that of the pass before.
        if (abgebrochen) {
            best = bestVorher;
            bestBit = bestBitVorher;
            ergebnis.gekuerzt = true;
            break;
        }
        // the first pass always finishes: from here on a pass may be given up
        knotenGrenze = knotenGrenzeDerSuche;
        // best first for the next depth, ties in the order they had
        for (int i = 1; i < n; ++i) {
            const int w = werte[i], b = zuege[i];
            int j = i;
            // Among equal values the smaller bit goes first, which is the card that would win the
            // tie.
            while (j > 0 && (werte[j - 1] < w || (werte[j - 1] == w && zuege[j - 1] > b))) {
                werte[j] = werte[j - 1];
                zuege[j] = zuege[j - 1];
                --j;
            }
            werte[j] = w;
            zuege[j] = b;
        }
    }
    const int untereGrenze = vorzeichen < 0 ? -120 : 0;
    // a line that ends at once (Null lost) carries no bonus, every other one does
    if (bestBit >= 0 && best >= untereGrenze) {
        ergebnis.bit = bestBit;
        ergebnis.wert = best;
    }
    return ergebnis;
}

// ------------------------------------------------------------- the deal

bool KISuche::stellungAus(SkatSpiel& spiel, SuchStellung& s)
{
    s = SuchStellung{};
    if (spiel.spielart < 0 || spiel.spielart > 5)
        return false;
    Player* positionen[3];
    for (int i = 0; i < 3; ++i) {
        positionen[i] = spiel.getSpielerAnPosition(i);
        if (!positionen[i])
            return false;
    }
    // Gives -1 for no player and for one who holds none of the three positions.
    auto positionVon = [&](const Player* p) {
        for (int i = 0; i < 3; ++i)
            if (p && positionen[i] == p)
                return i;
        return -1;
    };
    s.spielart = spiel.spielart;
    s.ramsch = spiel.ramsch;
    const SuchRegeln& r = SuchRegeln::fuer(s.spielart);
    auto bitVon = [&](const Karte* k) { return 1u << r.bitVonId[static_cast<size_t>(k->id & 31)]; };
    for (int i = 0; i < 3; ++i)
        for (const Karte* k : positionen[i]->hand.getKarten())
            s.haende[static_cast<size_t>(i)] |= bitVon(k);
    s.ich = positionVon(spiel.aktuellerSpieler);
    if (s.ich < 0)
        return false;
    s.partner = positionVon(spiel.getPartner(spiel.aktuellerSpieler));
    s.alleinspieler = positionVon(spiel.getAlleinspieler());
    const std::vector<Stich>& stiche = spiel.getStiche();
    // If no trick is open, the player whose turn it is leads the next one.
    s.ausspieler = s.ich;
    if (!stiche.empty())
        s.kartenGespielt = 3 * (static_cast<int>(stiche.size()) - 1) + stiche.back().anzahl;
    const bool negativ = s.spielart == 5 || s.ramsch;
    for (const Stich& st : stiche) {
        if (st.anzahl == 3) {
            int pos[3];
            for (int i = 0; i < 3; ++i) {
                if (!st.karten[static_cast<size_t>(i)])
                    return false;
                pos[i] = positionVon(st.karten[static_cast<size_t>(i)]->besitzer);
            }
            // The winner is worked out from the owners of the cards with the search's own rules,
            // so the bonus agrees with how the search scores later tricks.
            const int w = pos[r.stichGewinner(bitVon(st.karten[0]), bitVon(st.karten[1]), bitVon(st.karten[2]))];
            if (w >= 0 && (w == s.ich || w == s.partner)) {
                const int augen = st.karten[0]->getAugen() + st.karten[1]->getAugen() + st.karten[2]->getAugen();
                s.bonus += negativ ? -augen : augen;
            }
        } else if (&st == &stiche.back() && st.anzahl > 0) {
            s.stichKarten = st.anzahl;
            for (int i = 0; i < st.anzahl; ++i) {
                if (!st.karten[static_cast<size_t>(i)])
                    return false;
                s.stich[static_cast<size_t>(i)] = bitVon(st.karten[static_cast<size_t>(i)]);
            }
            s.ausspieler = positionVon(st.karten[0]->besitzer);
        } else {
            return false;
        }
    }
    return s.stimmig();
}

Karte* KISuche::kiSucheKarte(SkatSpiel* spiel)
{
    ergebnis = SuchErgebnis{};
    if (!spiel)
        return nullptr;
    const double start = uhr()();
    SuchStellung s;
    if (stellungAus(*spiel, s))
        suche(s);
    const double ms = uhr()() - start;
    Karte* karte = nullptr;
    // The bit is translated with the table of the same spielart that made the masks, since the
    // layouts of Null and the other games differ.
    if (ergebnis.bit >= 0) {
        const int id = SuchRegeln::fuer(s.spielart).kartenId[static_cast<size_t>(ergebnis.bit)];
        for (Karte* k : spiel->getPartie()->getAlleKarten())
            if (k->id == id)
                karte = k;
    }
    // The level is tested first so that the card's name is not built when debug messages are off.
    if (SDL_LogGetPriority(SDL_LOG_CATEGORY_APPLICATION) <= SDL_LOG_PRIORITY_DEBUG)
        SDL_LogDebug(SDL_LOG_CATEGORY_APPLICATION, "Skat search: %.3f ms, %llu nodes, card %s, value %d", ms,
                     static_cast<unsigned long long>(ergebnis.knoten), karte ? karte->getBezeichnung().c_str() : "none",
                     ergebnis.wert);
    return karte;
}

} // namespace skat
} // namespace model
