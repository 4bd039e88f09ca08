// Time of the Skat computer's card search per decision: seeded deals of suit
// games, Grand, Null and Ramsch played to the end with every card chosen by
// the search, as three computer seats do. Prints figures; checks nothing.
// Usage: bench_skat_search [deals per game kind, default 150]
#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <time.h>
#include <vector>

#include "ki/SkatSuche.h"
#include "../skat_ki/SucheHelfer.h"

using model::KISuche;
using model::SuchRegeln;
using model::SuchStellung;

namespace {

// the thread's own CPU time: what the search costs apart from other load on the core
double cpuMs()
{
    timespec t{};
    // This clock counts only the calling thread, so work done on another thread would not show in
    // the CPU figures.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1.0e6;
}

// Wall time in ms from a clock that never runs backwards; its zero point is arbitrary, so only
// differences of two readings mean anything.
double jetztMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Filled once per group by spieleDeal and then merged into a total by main. The worst wall time
// and the worst CPU time may belong to different decisions, so each keeps its own game kind, card
// and deal.
struct Messung {
    // alle and cpu get one entry per decision in the same order, erste one per deal.
    std::vector<double> alle, erste, cpu;
    double schlimmsteMs = 0;
    int schlimmsteArt = 0, schlimmsteKarte = 0;
    unsigned schlimmsterDeal = 0;
    // the same by CPU time, which other load on the machine hardly moves
    double schlimmsteCpuMs = 0;
    int schlimmsteCpuArt = 0, schlimmsteCpuKarte = 0;
    unsigned schlimmsterCpuDeal = 0;
    uint64_t schlimmsteCpuKnoten = 0;
    // every chosen card folded in: a faster search must choose the same cards
    uint64_t wahlen = 14695981039346656037ull;
    int gekuerzt = 0; // decisions whose deepest pass hit the node bound
    uint64_t knoten = 0;
    uint64_t meisteKnoten = 0;
    double summeMs = 0;
};

// kind 0..3 suit, 4 Grand, 5 Null, 6 Ramsch
void spieleDeal(KISuche& suche, std::mt19937& rng, int art, unsigned dealNummer, Messung& m)
{
    // Deals are drawn one after another from the caller's generator, so a given deal comes up
    // again only after the same deals before it.
    SuchStellung s = skatki::zufallsGeben(rng, art);
    const SuchRegeln& r = SuchRegeln::fuer(s.spielart);
    std::array<int, 3> augen{};
    std::array<uint32_t, 3> stich{};
    // Ten tricks of three cards: d = 7 gives p = 1, the second card of the third trick.
    for (int d = 0; d < 30; ++d) {
        const int p = d % 3;
        s.kartenGespielt = d;
        s.stichKarten = p;
        // stich still holds the previous trick's cards when a new one starts; the tests on p keep
        // those out of the position.
        s.stich = {p > 0 ? stich[0] : 0u, p > 1 ? stich[1] : 0u};
        s.ich = s.amZug();
        // Seat numbers add up to 3, so the third seat is what remains: ich 0 and alleinspieler 2
        // give partner 1. The declarer, and everyone in Ramsch, has none (-1).
        s.partner = (s.ramsch || s.ich == s.alleinspieler) ? -1 : 3 - s.ich - s.alleinspieler;
        const bool negativ = s.spielart == 5 || s.ramsch;
        s.bonus = 0;
        // Points already taken by the side to move: 20 and 15 for two partners give 35, or -35
        // where points count against the taker. A partner of -1 matches no seat.
        for (int i = 0; i < 3; ++i)
            if (i == s.ich || i == s.partner)
                s.bonus += negativ ? -augen[static_cast<size_t>(i)] : augen[static_cast<size_t>(i)];
        // Only the search lies between the readings; preparing the position and playing the card
        // stay outside.
        const double start = jetztMs();
        const double cpuStart = cpuMs();
        const auto e = suche.suche(s);
        const double ms = jetztMs() - start;
        const double cpu = cpuMs() - cpuStart;
        m.cpu.push_back(cpu);
        if (cpu > m.schlimmsteCpuMs) {
            m.schlimmsteCpuMs = cpu;
            m.schlimmsteCpuArt = art;
            m.schlimmsteCpuKarte = d;
            m.schlimmsterCpuDeal = dealNummer;
            m.schlimmsteCpuKnoten = e.knoten;
        }
        m.gekuerzt += e.gekuerzt ? 1 : 0;
        // Multiplying after each xor makes the digest depend on the order of choices. The raw
        // result is folded in, before any replacement card is picked below; the + 1 turns a -1
        // into 0.
        m.wahlen = (m.wahlen ^ static_cast<uint64_t>(e.bit + 1)) * 1099511628211ull;
        m.alle.push_back(ms);
        if (ms > m.schlimmsteMs) {
            m.schlimmsteMs = ms;
            m.schlimmsteArt = art;
            m.schlimmsteKarte = d;
            m.schlimmsterDeal = dealNummer;
        }
        if (d == 0)
            m.erste.push_back(ms);
        m.knoten += e.knoten;
        m.meisteKnoten = std::max(m.meisteKnoten, e.knoten);
        m.summeMs += ms;
        int bit = e.bit;
        if (bit < 0) {
            // no line reaches the window (only a lost Null): any legal card
            uint32_t h = s.haende[static_cast<size_t>(s.ich)];
            // The leader has no suit to follow, so the mask is 0 and the whole hand is open.
            // Otherwise the lowest matching card is taken, or the lowest of the hand if none
            // matches, which keeps runs repeatable.
            const uint32_t f = p ? r.folge[static_cast<size_t>(std::countr_zero(stich[0]))] : 0u;
            bit = std::countr_zero((h & f) ? h & f : h);
        }
        const uint32_t b = 1u << bit;
        s.haende[static_cast<size_t>(s.ich)] &= ~b;
        stich[static_cast<size_t>(p)] = b;
        if (p == 2) {
            // The winner comes as an offset from the leader: leader 2 and offset 2 give seat 1.
            // That seat gets the trick's points and leads the next one.
            const int w = (s.ausspieler + r.stichGewinner(stich[0], stich[1], stich[2])) % 3;
            for (uint32_t c : stich)
                augen[static_cast<size_t>(w)] += skatki::augenVonBit(r, std::countr_zero(c));
            s.ausspieler = w;
        }
    }
}

double quantil(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

void zeige(const char* name, const std::vector<double>& v)
{
    std::printf("%-28s n=%-6zu median %.3f  p90 %.3f  p99 %.3f  worst %.3f ms\n", name, v.size(), quantil(v, 0.5),
                quantil(v, 0.9), quantil(v, 0.99), quantil(v, 1.0));
}

} // namespace

int main(int argc, char** argv)
{
    // Text that is no number reads as 0 and is raised to 1 deal.
    const int deals = argc > 1 ? std::max(1, std::atoi(argv[1])) : 150;
    // One search object serves all groups, so anything it keeps between decisions is part of what
    // is timed.
    KISuche suche;
    Messung gesamt;
    static const char* namen[] = {"suit (Karo..Kreuz)", "Grand", "Null", "Ramsch"};
    for (int gruppe = 0; gruppe < 4; ++gruppe) {
        Messung m;
        // Each group has its own seed, so its deals do not depend on how many numbers the groups
        // before it drew.
        std::mt19937 rng(0x5EED0000u + static_cast<unsigned>(gruppe));
        for (int i = 0; i < deals; ++i) {
            // The suit group cycles through kinds 0 to 3, so 150 deals give 38, 38, 37 and 37;
            // groups 1 to 3 map to kinds 4 to 6.
            const int art = gruppe == 0 ? i % 4 : gruppe + 3;
            spieleDeal(suche, rng, art, static_cast<unsigned>(i), m);
        }
        std::printf("%s\n", namen[gruppe]);
        zeige("  every decision", m.alle);
        zeige("  first card of a deal", m.erste);
        gesamt.alle.insert(gesamt.alle.end(), m.alle.begin(), m.alle.end());
        gesamt.erste.insert(gesamt.erste.end(), m.erste.begin(), m.erste.end());
        gesamt.cpu.insert(gesamt.cpu.end(), m.cpu.begin(), m.cpu.end());
        gesamt.knoten += m.knoten;
        gesamt.meisteKnoten = std::max(gesamt.meisteKnoten, m.meisteKnoten);
        if (m.schlimmsteMs > gesamt.schlimmsteMs) {
            gesamt.schlimmsteMs = m.schlimmsteMs;
            gesamt.schlimmsteArt = m.schlimmsteArt;
            gesamt.schlimmsteKarte = m.schlimmsteKarte;
            gesamt.schlimmsterDeal = m.schlimmsterDeal;
        }
        gesamt.summeMs += m.summeMs;
        if (m.schlimmsteCpuMs > gesamt.schlimmsteCpuMs) {
            gesamt.schlimmsteCpuMs = m.schlimmsteCpuMs;
            gesamt.schlimmsteCpuArt = m.schlimmsteCpuArt;
            gesamt.schlimmsteCpuKarte = m.schlimmsteCpuKarte;
            gesamt.schlimmsterCpuDeal = m.schlimmsterCpuDeal;
            gesamt.schlimmsteCpuKnoten = m.schlimmsteCpuKnoten;
        }
        // Folds the four group digests in group order, so the total also changes if the groups are
        // reordered.
        gesamt.wahlen = (gesamt.wahlen ^ m.wahlen) * 1099511628211ull;
        gesamt.gekuerzt += m.gekuerzt;
    }
    std::printf("all kinds\n");
    zeige("  every decision", gesamt.alle);
    zeige("  first card of a deal", gesamt.erste);
    zeige("  every decision, CPU time", gesamt.cpu);
    static const char* arten[] = {"Karo", "Herz", "Pik", "Kreuz", "Grand", "Null", "Ramsch"};
    // The deal number counts from 0 within its group, the card from 1: "Herz deal 5" is i = 5 of
    // the suit group.
    std::printf("slowest decision: %s deal %u, card %d of the deal, %.3f ms\n", arten[gesamt.schlimmsteArt],
                gesamt.schlimmsterDeal, gesamt.schlimmsteKarte + 1, gesamt.schlimmsteMs);
    std::printf("worst decision by CPU time: %.3f ms (goal under 50 ms), %s deal %u, card %d, %llu nodes\n",
                gesamt.schlimmsteCpuMs, arten[gesamt.schlimmsteCpuArt], gesamt.schlimmsterCpuDeal,
                gesamt.schlimmsteCpuKarte + 1, static_cast<unsigned long long>(gesamt.schlimmsteCpuKnoten));
    std::printf("choice digest %016llx, %d of %zu decisions decided by a shallower pass (node bound)\n",
                static_cast<unsigned long long>(gesamt.wahlen), gesamt.gekuerzt, gesamt.alle.size());
    // Nodes per wall-clock ms divided by 1000 are millions per second: 5,000,000 nodes in 2000 ms
    // give 2.5.
    std::printf("nodes %llu (most in one decision %llu), %.2f M nodes/s\n", static_cast<unsigned long long>(gesamt.knoten),
                static_cast<unsigned long long>(gesamt.meisteKnoten),
                gesamt.summeMs > 0 ? static_cast<double>(gesamt.knoten) / gesamt.summeMs / 1000.0 : 0.0);
    // sizeof covers the object itself, not memory it may hold elsewhere.
    std::printf("memory: shared table %zu bytes (%.1f MiB), search state %zu bytes\n", KISuche::tabellenBytes(),
                static_cast<double>(KISuche::tabellenBytes()) / (1024.0 * 1024.0), sizeof(KISuche));
    std::printf("skat-search decisions=%zu p99_ms=%.3f worst_ms=%.3f\n", gesamt.alle.size(), quantil(gesamt.alle, 0.99),
                quantil(gesamt.alle, 1.0));
    return 0;
}
