// Figures of the computer seat's card search: iterations per second and per
// decision, time per decision and the memory one search holds, at the first
// card of a deal and at mid-deal. Iterations that reuse a finished deal's stored result
// play nothing out: they are counted apart from full play-outs. Prints figures; checks nothing.
#include "ki/KISuche.h"
#include "../dkai/StichLauf.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using model::KISuche;
using model::SuchEingabe;
using dkai::StichLauf;

namespace {

struct Deal {
    SuchEingabe eingabe;
    bool re[4];
};

// A random normal-game deal; `gespielt` cards are first played at random (legal).
Deal makeDeal(unsigned seed, int gespielt) {
    std::srand(seed);
    int slots[48];
    for (int i = 0; i < 48; ++i) slots[i] = i;
    for (int i = 47; i > 0; --i) std::swap(slots[i], slots[std::rand() % (i + 1)]);
    Deal d;
    model::SuchKartenTabelle t;
    t.baue(1, false, true, false);
    uint64_t hand[4] = {0, 0, 0, 0};
    for (int i = 0; i < 48; ++i) hand[i / 12] |= uint64_t(1) << t.bitVonSlot[slots[i]];
    for (int s = 0; s < 4; ++s) {
        d.re[s] = false;
        for (int i = 0; i < 12; ++i)
            if (slots[s * 12 + i] % 24 == 2 * 4 + 3) d.re[s] = true;  // a Kreuz-Dame
    }
    d.eingabe.ersterAusspieler = 0;
    d.eingabe.spielart = 1;
    StichLauf lauf;
    for (int n = 0; n < gespielt; ++n) {
        uint64_t erlaubt = lauf.erlaubt(t, hand[lauf.amZug]);
        int k = std::rand() % std::popcount(erlaubt);
        while (k--) erlaubt &= erlaubt - 1;
        lauf.spiele(t, hand, d.eingabe, std::countr_zero(erlaubt));
    }
    for (int s = 0; s < 4; ++s)
        for (uint64_t m = hand[s]; m; m &= m - 1) d.eingabe.addHandKarte(s, t.slotVonBit[std::countr_zero(m)]);
    return d;
}

// bisZurGrenze: the search clock stands still, so only the bounds (memory or work) stop the
// search: the same work in every run whatever the load, and the decision time of an idle machine.
void run(const char* name, int gespielt, int deals, bool bisZurGrenze = false) {
    double sumIt = 0, sumMs = 0, maxMs = 0, sumIps = 0, sumCpuMs = 0, sumFull = 0, sumCached = 0, sumBytes = 0;
    uint64_t peakBytes = 0, peakEstimate = 0;
    int bounded = 0, workBounded = 0;
    double firstCpuMs = 0, worstCpuMs = 0;
    unsigned worstSeed = 0;
    uint32_t fewestIterations = UINT32_MAX;
    std::vector<std::string> wahlen;
    // As a computer seat does: the search memory stays from one decision to the next, so
    // only the first decision has its pages freshly zeroed.
    model::SuchSpeicherHalter speicher;
    for (int i = 0; i < deals; ++i) {
        Deal d = makeDeal(1000 + unsigned(i), gespielt);
        KISuche suche(1, false, true, false, false, false, true);
        if (bisZurGrenze)
            suche.setUhr([] { return 0u; });
        for (int s = 0; s < 4; ++s) suche.setPartei(s, d.re[s]);
        suche.setupBeide(d.eingabe);
        int karten = d.eingabe.handAnzahl[suche.getWurzel().amZug];
        double x = karten / 12.0;
        double faktor = x + 0.25 * (1 - x);
        uint8_t slot, seat;
        auto t0 = std::chrono::steady_clock::now();
        const std::clock_t c0 = std::clock();
        suche.search(faktor, slot, seat);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        const double cpuMs = double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC;
        sumCpuMs += cpuMs;
        if (i == 0)
            firstCpuMs = cpuMs;
        if (cpuMs > worstCpuMs) {
            worstCpuMs = cpuMs;
            worstSeed = 1000 + unsigned(i);
        }
        const auto& st = suche.getStatistik();
        sumIt += st.iterationen;
        sumFull += st.ausspiele;
        sumCached += st.gecachteErgebnisse;
        sumBytes += double(st.geschaetzteBytes);
        sumMs += ms;
        maxMs = std::max(maxMs, ms);
        sumIps += st.iterationen / (ms / 1000.0);
        peakBytes = std::max(peakBytes, st.belegteBytes);
        peakEstimate = std::max(peakEstimate, st.geschaetzteBytes);
        bounded += st.speicherGrenze ? 1 : 0;
        workBounded += st.arbeitsGrenze ? 1 : 0;
        fewestIterations = std::min(fewestIterations, st.iterationen);
        wahlen.push_back(std::to_string(slot) + "/" + std::to_string(st.iterationen) + "/" + std::to_string(st.ausspiele) +
                         "/" + std::to_string(int(cpuMs + 0.5)));
    }
    std::printf("%-10s cards played %2d, %d decisions\n", name, gespielt, deals);
    std::printf("  iterations/s          %10.0f\n", sumIps / deals);
    std::printf("  iterations/cpu second %10.0f (the load of other processes left out)\n", sumIt / (sumCpuMs / 1000.0));
    std::printf("  full play-outs/s      %10.0f (per cpu second %.0f)\n", sumFull / (sumMs / 1000.0),
                sumFull / (sumCpuMs / 1000.0));
    std::printf("  cached results/s      %10.0f (%.0f %% of the iterations)\n", sumCached / (sumMs / 1000.0),
                100.0 * sumCached / sumIt);
    std::printf("  iterations/decision   %10.0f\n", sumIt / deals);
    std::printf("  bytes/iteration       %10.1f (tree and snapshots counted by the bound)\n", sumBytes / sumIt);
    std::printf("  time/decision (mean)  %10.1f ms (max %.1f ms, cpu %.1f ms)\n", sumMs / deals, maxMs, sumCpuMs / deals);
    std::printf("  first decision cpu    %10.1f ms (fresh pages)\n", firstCpuMs);
    std::printf("  peak memory of search %10.1f MiB touched, %.1f MiB counted by the bound\n",
                peakBytes / 1048576.0, peakEstimate / 1048576.0);
    std::printf("  stopped by memory     %d of %d, by work %d of %d\n", bounded, deals, workBounded, deals);
    // the goals are the first card's, the longest decision of a deal; with the clock
    // running, a loaded machine's wall time cuts the iterations short
    const char* ziel = gespielt == 0 ? "goal under 600 ms" : "no goal mid-deal";
    std::printf("  worst decision cpu    %10.1f ms (seed %u; %s)\n", worstCpuMs, worstSeed, ziel);
    std::printf("  fewest iterations     %10u (%s)\n", fewestIterations,
                gespielt == 0 ? "goal at least 400000" : "no goal mid-deal");
    std::printf("  choices (slot/iterations/play-outs/cpu ms)");
    for (const std::string& w : wahlen) std::printf(" %s", w.c_str());
    std::printf("\n");
    std::printf("  node %zu bytes, snapshot %zu bytes\n", sizeof(model::SuchKnoten), sizeof(model::SuchSnapshot));
}

// One decision of a whole deal: the cards in the mover's hand and the search's CPU.
struct Entscheidung {
    int karten;
    double cpuMs;
};

// A normal game dealt from the seed and played to its end, every card chosen by the search
// as a computer seat does (its last card and a forced card without one). doppelt[seat]
// gives that seat twice the standard bounds. Returns the four seats' results; the clock
// stands still when stillstehend, so only the bounds stop a search.
model::KISuche::Ergebnis spieleDeal(unsigned seed, const bool doppelt[4], bool stillstehend,
                                    std::vector<Entscheidung>* entscheidungen) {
    Deal d = makeDeal(seed, 0);
    model::SuchKartenTabelle t;
    t.baue(1, false, true, false);
    uint64_t hand[4] = {0, 0, 0, 0};
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < d.eingabe.handAnzahl[s]; ++i) hand[s] |= uint64_t(1) << t.bitVonSlot[d.eingabe.hand[s][i]];
    SuchEingabe gespielt;
    gespielt.ersterAusspieler = 0;
    gespielt.spielart = 1;
    StichLauf lauf;
    int& amZug = lauf.amZug;
    std::srand(seed * 7919u + 13u);
    for (int n = 0; n < 48; ++n) {
        const uint64_t erlaubt = lauf.erlaubt(t, hand[amZug]);
        int bit = std::countr_zero(erlaubt);
        if (std::popcount(erlaubt) > 1) {
            SuchEingabe e = gespielt;
            for (int s = 0; s < 4; ++s)
                for (uint64_t m = hand[s]; m; m &= m - 1) e.addHandKarte(s, t.slotVonBit[std::countr_zero(m)]);
            KISuche suche(1, false, true, false, false, false, true);
            if (stillstehend)
                suche.setUhr([] { return 0u; });
            if (doppelt[amZug])
                suche.setGrenzen(2 * KISuche::kArbeitsGrenze, 2 * KISuche::kIterationsGrenze);
            for (int s = 0; s < 4; ++s) suche.setPartei(s, d.re[s]);
            suche.setupBeide(e);
            const int karten = std::popcount(hand[amZug]);
            const double x = karten / 12.0;
            uint8_t slot = KISuche::kKeineKarte, seat = 0;
            const std::clock_t c0 = std::clock();
            suche.search(x + 0.25 * (1 - x), slot, seat);
            const double cpuMs = double(std::clock() - c0) * 1000.0 / CLOCKS_PER_SEC;
            if (entscheidungen)
                entscheidungen->push_back({karten, cpuMs});
            if (slot != KISuche::kKeineKarte && (erlaubt >> t.bitVonSlot[slot] & 1))
                bit = t.bitVonSlot[slot];
        }
        lauf.spiele(t, hand, gespielt, bit);
    }
    KISuche wertung(1, false, true, false, false, false, true);
    for (int s = 0; s < 4; ++s) wertung.setPartei(s, d.re[s]);
    wertung.setupBeide(gespielt);
    return wertung.score();
}

double quantil(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

// Every decision of whole deals, the first card and every one after it, with the search's
// clock running as in the program.
void jedeEntscheidung(int deals) {
    const bool keinerDoppelt[4] = {false, false, false, false};
    std::vector<Entscheidung> alle;
    for (int i = 0; i < deals; ++i)
        spieleDeal(5000 + unsigned(i), keinerDoppelt, false, &alle);
    std::vector<double> erste, spaeter, jede;
    double schlimmste = 0;
    int schlimmsteKarten = 0, ueber = 0;
    for (const Entscheidung& e : alle) {
        (e.karten == 12 ? erste : spaeter).push_back(e.cpuMs);
        jede.push_back(e.cpuMs);
        ueber += e.cpuMs >= 600.0 ? 1 : 0;
        if (e.cpuMs > schlimmste) {
            schlimmste = e.cpuMs;
            schlimmsteKarten = e.karten;
        }
    }
    std::printf("every decision of %d whole deals: %zu searches (%zu first cards, %zu later)\n", deals, jede.size(),
                erste.size(), spaeter.size());
    std::printf("  first card cpu  median %6.1f ms, p90 %6.1f ms, worst %6.1f ms\n", quantil(erste, 0.5),
                quantil(erste, 0.9), quantil(erste, 1.0));
    std::printf("  later cards cpu median %6.1f ms, p90 %6.1f ms, worst %6.1f ms\n", quantil(spaeter, 0.5),
                quantil(spaeter, 0.9), quantil(spaeter, 1.0));
    std::printf("  worst decision cpu      %6.1f ms with %d cards in hand (goal under 600 ms), %d at or over\n",
                schlimmste, schlimmsteKarten, ueber);
}

// The search against one with twice its bounds: seat 0 plays each deal once with the
// standard bounds and once with double ones, the other seats always with the standard
// ones; the clock stands still so only the bounds count. Prints seat 0's mean result
// (game points per deal) both ways and the paired difference with its standard error.
void staerke(int deals, unsigned ersterSeed) {
    const bool einfach[4] = {false, false, false, false}, doppelt[4] = {true, false, false, false};
    double summeA = 0, summeB = 0, summeD = 0, summeD2 = 0;
    int anders = 0;
    for (int i = 0; i < deals; ++i) {
        const unsigned seed = ersterSeed + unsigned(i);
        const double a = spieleDeal(seed, einfach, true, nullptr)[0];
        const double b = spieleDeal(seed, doppelt, true, nullptr)[0];
        summeA += a;
        summeB += b;
        summeD += b - a;
        summeD2 += (b - a) * (b - a);
        anders += a != b ? 1 : 0;
    }
    const double n = deals, mittel = summeD / n;
    const double se = n > 1 ? std::sqrt((summeD2 / n - mittel * mittel) / (n - 1)) : 0.0;
    std::printf("strength over %d deals from seed %u, seat 0 standard against double bounds (others standard)\n",
                deals, ersterSeed);
    std::printf("  seat 0 mean: standard %+.3f, double %+.3f game points per deal\n", summeA / n, summeB / n);
    std::printf("  double minus standard %+.3f +- %.3f (standard error), %d deals ended differently\n", mittel, se,
                anders);
    // sums for joining runs over other seeds
    std::printf("  sums: n %d, difference %.6f, squared %.6f\n", deals, summeD, summeD2);
}

}  // namespace

int main(int argc, char** argv) {
    // bench_dk_search [decisions] [bound|deals|strength]: "bound" runs only the search to
    // the bounds; "deals" plays the given number of whole deals (125 by default) and
    // prints every decision's CPU; "strength" weighs the standard bounds against double
    // ones over the given number of deals, from seed 9000 or the one given after it.
    int deals = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string modus = argc > 2 ? argv[2] : "";
    if (modus == "deals") {
        jedeEntscheidung(argc > 1 ? deals : 125);
        return 0;
    }
    if (modus == "strength") {
        staerke(deals, argc > 3 ? unsigned(std::strtoul(argv[3], nullptr, 10)) : 9000u);
        return 0;
    }
    if (modus != "bound") {
        run("first card", 0, deals);
        run("mid-deal", 22, deals);
    }
    run("first card, to the bounds", 0, deals, true);
    return 0;
}
