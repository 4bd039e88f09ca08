// Test helpers of the card search: random positions, a plain alpha-beta
// written straight from the search's rules (trying every card, strongest
// first, no tables) and a minimax without any pruning.
#pragma once
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <random>

#include "ki/SkatSuche.h"

namespace skatki {

using model::SuchRegeln;
using model::SuchStellung;

// Indexed by card id / 4, so the four cards of a rank have consecutive ids. Id 27 gives 27 / 4 =
// 6, a card of 10 points. The table adds up to 30 a suit, 120 for the pack, the width of the
// search window below.
constexpr int kAugen[8] = {0, 0, 0, 2, 3, 4, 10, 11};

// A bit's place follows the card order of the game kind, so it is turned back into the card id
// before the points are looked up.
inline int augenVonBit(const SuchRegeln& r, int bit) { return kAugen[r.kartenId[static_cast<size_t>(bit)] / 4]; }

// Cards the mover may play: those that follow the led card, else all.
inline uint32_t erlaubteKarten(const SuchRegeln& r, uint32_t hand, uint32_t ausgespielt)
{
    if (!ausgespielt)
        return hand;
    // The early return above keeps zero out of countr_zero, which would give 32 and read past the
    // table.
    const uint32_t f = r.folge[static_cast<size_t>(std::countr_zero(ausgespielt))];
    return (hand & f) ? hand & f : hand;
}

// Game kinds the tests walk through: 0..3 suit, 4 Grand, 5 Null, 6 Ramsch.
inline const char* artName(int art)
{
    static const char* namen[] = {"Karo", "Herz", "Pik", "Kreuz", "Grand", "Null", "Ramsch"};
    return namen[art];
}

// A random deal of the kind, played on at random for `gespielt` cards; the
// searching player is whoever moves then.
// A fresh random deal of the kind: ten cards a hand, the Skat left out;
// the declarer is drawn unless given (none in Ramsch).
inline SuchStellung zufallsGeben(std::mt19937& rng, int art, int alleinspieler = -1)
{
    SuchStellung s;
    s.ramsch = art == 6;
    // Ramsch borrows the card order of Grand (4), so spielart alone cannot tell the two apart;
    // later code has to ask ramsch as well.
    s.spielart = art == 6 ? 4 : art;
    const SuchRegeln& r = SuchRegeln::fuer(s.spielart);
    std::array<int, 32> ids{};
    for (int i = 0; i < 32; ++i)
        ids[static_cast<size_t>(i)] = i;
    std::shuffle(ids.begin(), ids.end(), rng);
    // Places 0 to 9 of the shuffled ids go to seat 0, 10 to 19 to seat 1, 20 to 29 to seat 2; the
    // last two places stay out.
    for (int i = 0; i < 30; ++i)
        s.haende[static_cast<size_t>(i / 10)] |= 1u << r.bitVonId[static_cast<size_t>(ids[static_cast<size_t>(i)])];
    // The declarer's draw comes after the shuffle, so a given declarer leaves the cards of a seed
    // unchanged, though the generator stands one draw earlier afterwards.
    s.alleinspieler = s.ramsch ? -1 : alleinspieler >= 0 ? alleinspieler : static_cast<int>(rng() % 3);
    return s;
}

// Plays legal random cards from a fresh deal, with seat 0 leading the first trick, then derives
// the open trick, the sides and the points so far. gespielt may be at most 30: with empty hands
// the random pick would divide by zero.
inline SuchStellung zufallsStellung(std::mt19937& rng, int art, int gespielt, int alleinspieler = -1)
{
    SuchStellung s = zufallsGeben(rng, art, alleinspieler);
    const SuchRegeln& r = SuchRegeln::fuer(s.spielart);
    int ausspieler = 0;
    std::array<uint32_t, 3> stich{};
    // Two lists in one array: the winner of trick t at t, its points at 10 + t. The points can be
    // credited only at the end, when the searching side is known.
    std::array<int, 30> gewinner{};
    int stiche = 0;
    for (int d = 0; d < gespielt; ++d) {
        const int p = d % 3;
        const int zieher = (ausspieler + p) % 3;
        // At the start of a trick stich[0] still holds the previous trick's lead, so zero is
        // passed to leave the choice free.
        uint32_t erlaubt = erlaubteKarten(r, s.haende[static_cast<size_t>(zieher)], p ? stich[0] : 0);
        // Picks one set bit evenly: clearing the lowest bit k times makes the wanted card the
        // lowest. With erlaubt 10110 in binary and k = 1, 10100 remains, and isolating its lowest
        // bit gives 00100.
        int k = static_cast<int>(rng() % static_cast<unsigned>(std::popcount(erlaubt)));
        while (k--)
            erlaubt &= erlaubt - 1;
        const uint32_t karte = erlaubt & (~erlaubt + 1);
        s.haende[static_cast<size_t>(zieher)] &= ~karte;
        stich[static_cast<size_t>(p)] = karte;
        if (p == 2) {
            // stichGewinner answers with a place in the trick, not a seat. Led by seat 2 and won
            // by the third card, the trick goes to (2 + 2) % 3 = seat 1.
            ausspieler = (ausspieler + r.stichGewinner(stich[0], stich[1], stich[2])) % 3;
            gewinner[static_cast<size_t>(stiche)] = ausspieler;
            int augen = 0;
            for (uint32_t c : stich)
                augen += augenVonBit(r, std::countr_zero(c));
            gewinner[static_cast<size_t>(10 + stiche)] = augen;
            ++stiche;
        }
    }
    s.kartenGespielt = gespielt;
    s.stichKarten = gespielt % 3;
    s.ausspieler = ausspieler;
    s.stich = {stich[0], stich[1]};
    // Cards of the last full trick are still in stich. After 7 cards one card lies open, and the
    // second entry belongs to the trick before.
    if (s.stichKarten < 2)
        s.stich[1] = 0;
    if (s.stichKarten < 1)
        s.stich[0] = 0;
    s.ich = s.amZug();
    s.partner = -1;
    // The seats 0, 1 and 2 add up to 3, so seat 0 searching against declarer 2 has partner 3 - 0 -
    // 2 = 1. A declarer keeps -1, which matches no seat.
    if (!s.ramsch && s.ich != s.alleinspieler)
        s.partner = 3 - s.ich - s.alleinspieler;
    // Where points are bad, the side's own points count as negative; tricks of the other side add
    // nothing in either case.
    const bool negativ = s.spielart == 5 || s.ramsch;
    for (int t = 0; t < stiche; ++t) {
        const int w = gewinner[static_cast<size_t>(t)];
        if (w == s.ich || w == s.partner)
            s.bonus += negativ ? -gewinner[static_cast<size_t>(10 + t)] : gewinner[static_cast<size_t>(10 + t)];
    }
    return s;
}

// What a reference search found: card bit (-1 none) and its value.
struct Wahl {
    int bit = -1;
    int wert = 0;
};

// The search's rules, literally: every card tried from the strongest down,
// equal values replace the best at the root, no tables and no shortcuts.
class Referenz {
public:
    explicit Referenz(const SuchStellung& s) : st(s), r(SuchRegeln::fuer(s.spielart))
    {
        haende = s.haende;
        gespielt.fill(0);
        von.fill(-1);
        // gespielt and von are indexed by the card's number in the whole game, so trick t starts
        // at 3 * t. With 7 cards played and 1 open, the open trick starts at 6. Earlier tricks
        // stay empty because the search does not read them.
        const int start = s.kartenGespielt - s.stichKarten;
        for (int i = 0; i < s.stichKarten; ++i) {
            gespielt[static_cast<size_t>(start + i)] = s.stich[static_cast<size_t>(i)];
            von[static_cast<size_t>(start + i)] = (s.ausspieler + i) % 3;
        }
        zieher = s.ich;
        negativ = s.spielart == 5 || s.ramsch;
        null = s.spielart == 5 && !s.ramsch;
    }

    Wahl suche()
    {
        // The window spans all 120 points, below zero where points are bad. If no root card
        // reaches alpha, beste stays -1 and the value is alpha itself, whereas Minimax reports the
        // lower value it found.
        const int alpha = negativ ? -120 : 0;
        const int wert = alphaBeta(12, alpha, alpha + 120);
        return Wahl{beste, wert};
    }

private:
    bool seite(int pos) const { return pos == st.ich || pos == st.partner; }

    int alphaBeta(int rest, int alpha, int beta)
    {
        const int d = st.kartenGespielt + (12 - rest);
        const int t = d / 3, p = d % 3;
        // Stops only between tricks, at the last trick end within 12 cards. From 7 cards played, d
        // = 15 has rest 4 and goes on, d = 18 has rest 1 and ends.
        if (d >= 1 && p == 0 && (rest <= 2 || d >= 30))
            return 0;
        const bool wurzel = rest == 12;
        const bool maxi = seite(zieher);
        int lo = alpha, hi = beta;
        const int mover = zieher;
        for (int k = 31; k >= 0; --k) {
            const uint32_t b = 1u << k;
            if (!(haende[static_cast<size_t>(mover)] & b))
                continue;
            if (p > 0) {
                // A card that does not follow the lead is skipped only while the hand still holds
                // one that does.
                const uint32_t f = r.folge[static_cast<size_t>(std::countr_zero(gespielt[static_cast<size_t>(3 * t)]))];
                if (!(b & f) && (haende[static_cast<size_t>(mover)] & f))
                    continue;
            }
            haende[static_cast<size_t>(mover)] &= ~b;
            gespielt[static_cast<size_t>(d)] = b;
            von[static_cast<size_t>(d)] = mover;
            int v = 0;
            bool endet = false;
            if (p < 2) {
                zieher = (mover + 1) % 3;
            } else {
                const auto a = static_cast<size_t>(3 * t);
                // The winner's place in the trick is looked up in von, which is why the
                // constructor also fills it for cards already on the table.
                const int w = von[a + static_cast<size_t>(r.stichGewinner(gespielt[a], gespielt[a + 1], gespielt[a + 2]))];
                if (seite(w)) {
                    int augen = 0;
                    for (size_t i = 0; i < 3; ++i)
                        augen += augenVonBit(r, std::countr_zero(gespielt[a + i]));
                    v = negativ ? -augen : augen;
                    // Reached only when the declarer is the searching player, since seite(w) must
                    // hold. For a searching defender the declarer's trick counts 0 and play goes
                    // on.
                    if (null && w == st.alleinspieler) {
                        v = -120;
                        endet = true;
                    }
                }
                zieher = w;
            }
            if (!endet) {
                // The root passes its full window, not lo. A worse card cut off at lo could return
                // exactly lo, look like a tie and replace the best card. The bonus is added here
                // once, not in deeper calls.
                if (wurzel)
                    v = v + alphaBeta(rest - 1, alpha - v, beta - v) + st.bonus;
                else if (maxi)
                    v = v + alphaBeta(rest - 1, lo - v, beta - v);
                else
                    v = v + alphaBeta(rest - 1, alpha - v, hi - v);
            }
            // The deeper call moved zieher on; it and the trick entries must be restored before
            // the next card is tried.
            zieher = mover;
            gespielt[static_cast<size_t>(d)] = 0;
            von[static_cast<size_t>(d)] = -1;
            haende[static_cast<size_t>(mover)] |= b;
            if (maxi) {
                // Equal values pass, so with cards tried from the top bit down the root ends on
                // the weakest of the best. The root also never cuts off, or later ties would be
                // missed.
                if (v < lo)
                    continue;
                lo = v;
                if (wurzel)
                    beste = k;
                if (v >= beta && !wurzel)
                    return v;
            } else {
                if (v > hi)
                    continue;
                hi = v;
                if (v <= alpha && !wurzel)
                    return v;
            }
        }
        return maxi ? lo : hi;
    }

    SuchStellung st;
    const SuchRegeln& r;
    std::array<uint32_t, 3> haende{};
    std::array<uint32_t, 30> gespielt{};
    std::array<int, 30> von{};
    int zieher = 0;
    bool negativ = false, null = false;
    int beste = -1;
};

// Every line to the same horizon without pruning; the root takes the best
// value and, among equal ones, the weakest card.
class Minimax {
public:
    explicit Minimax(const SuchStellung& s) : st(s), r(SuchRegeln::fuer(s.spielart))
    {
        haende = s.haende;
        // Rounds down to a trick end, matching the stop in Referenz: from 7 cards, 19 / 3 * 3 =
        // 18; from 27, 39 is capped at 30.
        ende = std::min(30, (s.kartenGespielt + 12) / 3 * 3);
        negativ = s.spielart == 5 || s.ramsch;
        null = s.spielart == 5 && !s.ramsch;
    }

    Wahl suche()
    {
        Wahl w;
        int best = -100000;
        uint32_t erlaubt = erlaubteKarten(r, haende[static_cast<size_t>(st.ich)], st.stichKarten ? st.stich[0] : 0);
        std::array<uint32_t, 3> stich{st.stich[0], st.stich[1], 0};
        for (int k = 0; k < 32; ++k) {
            if (!(erlaubt >> k & 1u))
                continue;
            bool endet = false;
            int v = zug(st.kartenGespielt, st.ausspieler, stich, k, endet);
            if (!endet)
                v += st.bonus;
            // Counting upward, strictly greater keeps the lowest bit among equals, the same card
            // Referenz settles on.
            if (v > best) {
                best = v;
                w.bit = k;
            }
        }
        w.wert = best;
        // A Null loss after the current trick still gets the bonus: -120 with -10 gives -130,
        // below the floor, so no card is named. A loss in the current trick stays at -120 and is
        // allowed.
        if (best < (negativ ? -120 : 0))
            w.bit = -1;
        return w;
    }

private:
    bool seite(int pos) const { return pos == st.ich || pos == st.partner; }

    // plays bit at place d and returns the rest's value; endet for the Null loss
    int zug(int d, int ausspieler, std::array<uint32_t, 3> stich, int bit, bool& endet)
    {
        const int p = d % 3;
        const int mover = (ausspieler + p) % 3;
        const uint32_t b = 1u << bit;
        // The hands are shared by the whole recursion and must be restored before returning; stich
        // is a copy and needs no undoing.
        haende[static_cast<size_t>(mover)] &= ~b;
        stich[static_cast<size_t>(p)] = b;
        int v = 0;
        endet = false;
        int naechsterAus = ausspieler;
        if (p == 2) {
            const int w = (ausspieler + r.stichGewinner(stich[0], stich[1], stich[2])) % 3;
            if (seite(w)) {
                int augen = 0;
                for (uint32_t c : stich)
                    augen += augenVonBit(r, std::countr_zero(c));
                v = negativ ? -augen : augen;
                if (null && w == st.alleinspieler) {
                    v = -120;
                    endet = true;
                }
            }
            naechsterAus = w;
            stich = {0, 0, 0};
        }
        if (!endet)
            v += wert(d + 1, naechsterAus, stich);
        haende[static_cast<size_t>(mover)] |= b;
        return v;
    }

    int wert(int d, int ausspieler, const std::array<uint32_t, 3>& stich)
    {
        const int p = d % 3;
        if (p == 0 && d >= ende)
            return 0;
        const int mover = (ausspieler + p) % 3;
        const bool maxi = seite(mover);
        int best = maxi ? -100000 : 100000;
        const uint32_t erlaubt = erlaubteKarten(r, haende[static_cast<size_t>(mover)], p ? stich[0] : 0);
        for (int k = 0; k < 32; ++k) {
            if (!(erlaubt >> k & 1u))
                continue;
            // endet only tells zug's direct caller to leave out the bonus. Here it is dropped, so
            // a loss deeper down reaches the root as a plain -120.
            bool endet = false;
            const int v = zug(d, ausspieler, stich, k, endet);
            best = maxi ? std::max(best, v) : std::min(best, v);
        }
        return best;
    }

    SuchStellung st;
    const SuchRegeln& r;
    std::array<uint32_t, 3> haende{};
    int ende = 30;
    bool negativ = false, null = false;
};

} // namespace skatki
