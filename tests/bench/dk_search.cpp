// Figures of the computer seat's card search: iterations per second and per
// decision, time per decision and the memory one search holds, at the first
// card of a deal and at mid-deal. Iterations that reuse a finished deal's stored result
// play nothing out: they are counted apart from full play-outs. Prints figures; checks nothing.
#include "ki/KISuche.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

using model::KISuche;
using model::SuchEingabe;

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
    int amZug = 0, pos = 0;
    uint8_t stich[4];
    int stichSeat[4];
    for (int n = 0; n < gespielt; ++n) {
        uint64_t erlaubt = hand[amZug];
        if (pos) {
            uint64_t m = erlaubt & t.klasseVonBit[stich[0]];
            if (m) erlaubt = m;
        }
        int k = std::rand() % std::popcount(erlaubt);
        while (k--) erlaubt &= erlaubt - 1;
        int bit = std::countr_zero(erlaubt);
        hand[amZug] &= ~(uint64_t(1) << bit);
        d.eingabe.addGespielt(t.slotVonBit[bit], amZug);
        stich[pos] = uint8_t(bit);
        stichSeat[pos] = amZug;
        if (++pos == 4) {
            amZug = stichSeat[KISuche::stichGewinner(t, stich)];
            pos = 0;
        } else {
            amZug = (amZug + 1) & 3;
        }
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

}  // namespace

int main(int argc, char** argv) {
    // bench_dk_search [decisions] [bound]: "bound" runs only the search to the bounds.
    int deals = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const bool nurGrenze = argc > 2 && std::string(argv[2]) == "bound";
    if (!nurGrenze) {
        run("first card", 0, deals);
        run("mid-deal", 22, deals);
    }
    run("first card, to the bounds", 0, deals, true);
    return 0;
}
