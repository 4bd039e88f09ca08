// The card search on its own: stop rules, memory bound, scoring and team mode.
#include "DkaiHelfer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

using model::KISuche;
using model::SuchEingabe;

namespace {

KISuche neueSuche(int spielart, bool verdoppeln = false, bool schneider = false) {
    return KISuche(spielart, false, true, false, verdoppeln, schneider, true);
}

void bereite(KISuche& s, const SuchEingabe& e, const bool re[4]) {
    for (int i = 0; i < 4; ++i) s.setPartei(i, re[i]);
    s.setupBeide(e);
}

bool inHand(const SuchEingabe& e, int seat, int slot) {
    for (int i = 0; i < e.handAnzahl[seat]; ++i)
        if (e.hand[seat][i] == slot) return true;
    return false;
}

}  // namespace

// The budget test comes before the clock reading that precedes iteration 11,
// so even a search whose clock has run out at the first reading makes a choice.
TEST(KISucheTest, EverySearchRunsElevenIterationsAndChoosesAHandCard) {
    struct Fall { int spielart; int gespielt; };
    const Fall faelle[] = {{1, 0}, {1, 13}, {1, 30}, {1, 44}, {4, 0}, {11, 21}, {19, 38}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << "spielart " << f.spielart << ", played " << f.gespielt);
        SuchEingabe e;
        bool re[4];
        dkai::zufallsDeal(77 + unsigned(f.gespielt), f.spielart, f.gespielt, e, re);
        KISuche s(f.spielart, false, true, false, false, false, true);
        uint32_t t = 0;
        s.setUhr([&t] { return t += 100000; });
        bereite(s, e, re);
        uint8_t slot = 0, seat = 0;
        s.search(0.25, slot, seat);
        EXPECT_EQ(s.getStatistik().iterationen, 11u);
        EXPECT_EQ(seat, s.getWurzel().amZug);
        ASSERT_NE(slot, KISuche::kKeineKarte);
        EXPECT_TRUE(inHand(e, seat, slot));
    }
}

// Searches whose trees reach the bound before the work bound stop at these iteration
// counts with these cards (a normal game without team mode, a solo with it). The memory
// is held, so the repeated search reuses the first one's pages and must not see what the
// first left there.
TEST(KISucheTest, MemoryBoundStopsTheSearchJustPastFiftyMiB) {
    struct Fall { unsigned seed; int spielart; int slot; uint32_t iterationen; };
    const Fall faelle[] = {{20, 1, 22, 479280}, {26, 4, 46, 465761}, {20, 1, 22, 479280}};
    auto speicher = std::make_unique<model::SuchSpeicherHalter>();
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << "seed " << f.seed << ", spielart " << f.spielart);
        SuchEingabe e;
        bool re[4];
        dkai::zufallsDeal(f.seed, f.spielart, 0, e, re);
        KISuche s = neueSuche(f.spielart);
        s.setUhr([] { return 42u; });  // the clock stands still: only the bound can stop it
        bereite(s, e, re);
        uint8_t slot = 0, seat = 0;
        s.search(1.0, slot, seat);
        const auto& st = s.getStatistik();
        const uint64_t proKind = sizeof(model::SuchKnoten) + sizeof(model::SuchSnapshot);
        EXPECT_TRUE(st.speicherGrenze);
        EXPECT_GE(st.geschaetzteBytes, KISuche::kSpeicherGrenze);
        EXPECT_LT(st.geschaetzteBytes, KISuche::kSpeicherGrenze + 12 * proKind);
        // what the arena really touched stays within the bound plus the root and a page
        EXPECT_LE(st.belegteBytes, KISuche::kSpeicherGrenze + 12 * proKind + 3 * 4096);
        // the bound counts a snapshot per leaf, but a leaf's state is rebuilt on the walk:
        // only the nodes (fewer than counted, forced cards have none) take memory
        EXPECT_LE(st.belegteBytes, uint64_t(st.knoten) * sizeof(model::SuchKnoten) + 2 * 4096);
        EXPECT_EQ(st.iterationen, f.iterationen);
        EXPECT_EQ(slot, f.slot);
        EXPECT_TRUE(inHand(e, seat, slot));
        EXPECT_GE(KISuche::gehalteneBytes(), st.belegteBytes);
    }
    // The last holder gone, all but a big page of each arena goes back to the system.
    speicher.reset();
    EXPECT_LE(KISuche::gehalteneBytes(), uint64_t(4) << 20);
}

// A deal whose tree soon stops growing (its walks end on stored results and forced
// cards) ran on past a million iterations before the memory bound stopped it: every
// iteration counts as work, so it stops at the work bound, far inside the memory.
TEST(KISucheTest, WorkBoundStopsASearchWhoseTreeStopsGrowing) {
    SuchEingabe e;
    bool re[4];
    dkai::zufallsDeal(1001, 1, 0, e, re);
    KISuche s = neueSuche(1);
    s.setUhr([] { return 42u; });  // the clock stands still: only the bounds can stop it
    bereite(s, e, re);
    uint8_t slot = 0, seat = 0;
    s.search(1.0, slot, seat);
    const auto& st = s.getStatistik();
    EXPECT_TRUE(st.arbeitsGrenze);
    EXPECT_FALSE(st.speicherGrenze);
    EXPECT_LT(st.geschaetzteBytes, KISuche::kSpeicherGrenze);
    EXPECT_EQ(st.iterationen, KISuche::kArbeitsGrenze / 48);
    EXPECT_GT(st.gecachteErgebnisse, 0u);
    EXPECT_TRUE(inHand(e, seat, slot));
}

// A search also ends at its processor-time bound, so a slow machine's decision stays under
// 0.6 s: with the wall clock standing still and the processor clock read every hundred
// iterations, it stops at the first reading that reaches the bound, far inside the others,
// and the card is a hand card.
TEST(KISucheTest, ASearchEndsAtItsProcessorTimeBound) {
    struct Fall { double msProLesung; uint32_t lesungen; };
    const Fall faelle[] = {{1.0, 540}, {2.5, 216}, {7.0, 78}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.msProLesung << " ms per reading");
        SuchEingabe e;
        bool re[4];
        dkai::zufallsDeal(3, 1, 0, e, re);
        KISuche s = neueSuche(1);
        s.setUhr([] { return 42u; });
        uint32_t lesungen = 0;
        double gelesen = 0;
        s.setRechenzeituhr([&] { return gelesen = 1000.0 + f.msProLesung * lesungen++; });
        bereite(s, e, re);
        uint8_t slot = 0, seat = 0;
        s.search(1.0, slot, seat);
        const auto& st = s.getStatistik();
        EXPECT_TRUE(st.rechenzeitGrenze);
        EXPECT_FALSE(st.arbeitsGrenze);
        EXPECT_FALSE(st.speicherGrenze);
        // the start's reading and one every hundred iterations after it
        EXPECT_EQ(lesungen, f.lesungen + 1);
        EXPECT_EQ(st.iterationen, 100 * f.lesungen);
        EXPECT_GE(gelesen - 1000.0, KISuche::kRechenzeitGrenzeMs);
        EXPECT_TRUE(inHand(e, seat, slot));
    }
}

// A first card's search stops after 400,000 to 480,000 iterations, whichever bound stops
// it: deals whose trees stop growing (normal games and solos) ran on to 640,000, the
// slowest decisions of all.
TEST(KISucheTest, FirstCardSearchStopsBetween400And480ThousandIterations) {
    struct Fall { unsigned seed; int spielart; };
    const Fall faelle[] = {{3, 1}, {1001, 1}, {23, 4}, {26, 4}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << "seed " << f.seed << ", spielart " << f.spielart);
        SuchEingabe e;
        bool re[4];
        dkai::zufallsDeal(f.seed, f.spielart, 0, e, re);
        KISuche s = neueSuche(f.spielart);
        s.setUhr([] { return 42u; });  // the clock stands still: only the bounds can stop it
        bereite(s, e, re);
        uint8_t slot = 0, seat = 0;
        s.search(1.0, slot, seat);
        const auto& st = s.getStatistik();
        EXPECT_GE(st.iterationen, 400000u);
        EXPECT_LE(st.iterationen, 480000u);
        EXPECT_TRUE(inHand(e, seat, slot));
    }
}

// Mid-deal an iteration costs fewer card moves, and the work bound alone let a search run
// up to twice a first card's iterations, each through a deeper tree: the longest decisions
// of all. No search runs more iterations than a first card's.
TEST(KISucheTest, AMidDealSearchRunsNoMoreIterationsThanAFirstCard) {
    for (const unsigned seed : {3u, 1001u, 23u}) {
        for (const int gespielt : {12, 22, 30}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << gespielt << " cards played");
            SuchEingabe e;
            bool re[4];
            dkai::zufallsDeal(seed, 1, gespielt, e, re);
            KISuche s = neueSuche(1);
            s.setUhr([] { return 42u; });  // the clock stands still: only the bounds can stop it
            bereite(s, e, re);
            uint8_t slot = 0, seat = 0;
            s.search(0.5, slot, seat);
            const auto& st = s.getStatistik();
            EXPECT_LE(st.iterationen, KISuche::kIterationsGrenze);
            EXPECT_TRUE(st.arbeitsGrenze || st.speicherGrenze);
            EXPECT_TRUE(inHand(e, seat, slot));
        }
    }
}

// Whatever the announcements, a solo's results sum to zero (the soloist gets three
// times the value), and so do a normal game's with two seats a side.
TEST(KISucheTest, ResultsOfEveryGameTypeSumToZero) {
    const int ansagen[][4] = {{0, 0, 0, 0}, {2, 0, 1, 0}, {2, 2, 0, 0}, {0, 0, 1, 4}, {2, 1, 1, 3}};
    for (int spielart = 1; spielart <= 21; ++spielart) {
        for (unsigned seed = 0; seed < 4; ++seed) {
            SuchEingabe e;
            bool re[4];
            dkai::zufallsDeal(seed * 31 + unsigned(spielart), spielart, 48, e, re);
            if (spielart < 3 && std::count(re, re + 4, true) != 2) continue;  // one seat holds both Kreuz-Damen
            KISuche s = neueSuche(spielart, seed % 2 == 1);
            bereite(s, e, re);
            for (const auto& a : ansagen) {
                s.setAnsagen(a[0], a[1], a[2], a[3]);
                const auto r = KISuche::score(s.getWurzel());
                EXPECT_EQ(r[0] + r[1] + r[2] + r[3], 0) << "spielart " << spielart;
                if (spielart >= 3 && r[0] != 0) EXPECT_EQ(r[0], -3 * r[1]);
            }
        }
    }
}

TEST(KISucheTest, ScoreExamples) {
    struct Fall {
        bool verdoppeln;
        int reAngesagt, kontraAngesagt;
        int reAugen;
        int erwartetRe;
    };
    const Fall faelle[] = {
        {false, 0, 0, 121, 1},   // plain win
        {false, 0, 0, 120, -1},  // Kontra wins with 120
        {false, 0, 1, 120, 3},   // Kontra alone announced: Re wins with 120, +2 for the announcement
        {true, 2, 0, 130, 4},    // doubling: inc(0) = 1, then twice for Re: 4
        {false, 0, 0, 200, 3},   // Kontra under 90 and under 60
    };
    for (const Fall& f : faelle) {
        KISuche s = neueSuche(1, f.verdoppeln);
        model::SuchZustand& z = s.getWurzel();
        std::memset(z.augen, 0, 4);
        std::memset(z.stiche, 0, 4);
        z.partei[0] = z.partei[1] = 1;
        z.partei[2] = z.partei[3] = 0;
        z.augen[0] = uint8_t(f.reAugen);
        z.augen[2] = uint8_t(240 - f.reAugen);
        z.stiche[0] = 6;
        z.stiche[2] = 6;
        s.setAnsagen(f.reAngesagt, 0, f.kontraAngesagt, 0);
        const auto r = KISuche::score(z);
        EXPECT_EQ(r[0], f.erwartetRe) << "Re Augen " << f.reAugen;
        EXPECT_EQ(r[2], -f.erwartetRe);
    }
}

TEST(KISucheTest, TeamModeFollowsTheKnownParties) {
    struct Fall {
        int spielart;
        std::vector<int> gespielt;  // slots; 11 and 35 are the Kreuz-Damen
        bool hochzeitGeklaert;
        bool teamMode;
    };
    const Fall faelle[] = {
        {1, {}, false, false},       {1, {11, 0, 1, 2}, false, false}, {1, {11, 0, 1, 35}, false, true},
        {3, {11, 35}, false, true},  {3, {11}, false, false},          {2, {}, false, false},
        {2, {}, true, true},         {4, {}, false, true},             {13, {}, false, true},
    };
    for (const Fall& f : faelle) {
        SuchEingabe e;
        e.spielart = f.spielart;
        e.hochzeitGeklaert = f.hochzeitGeklaert;
        for (size_t i = 0; i < f.gespielt.size(); ++i) e.addGespielt(f.gespielt[i], int(i % 4));
        KISuche s = neueSuche(f.spielart);
        s.setupBeide(e);
        EXPECT_EQ(s.getWurzel().teamMode, f.teamMode) << "spielart " << f.spielart << ", played " << f.gespielt.size();
    }
}

TEST(KISucheTest, PlayOutsPlayEveryCardAndCountAllPoints) {
    for (unsigned seed = 0; seed < 20; ++seed) {
        SuchEingabe e;
        bool re[4];
        dkai::zufallsDeal(seed, 1 + int(seed % 12), int(seed % 9) * 4, e, re);
        KISuche s = neueSuche(e.spielart);
        bereite(s, e, re);
        s.getArbeit() = s.getWurzel();
        s.playOut();
        const model::SuchZustand& z = s.getArbeit();
        EXPECT_EQ(z.stichNummer, 12);
        int augen = 0, stiche = 0;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(z.hand[i], 0u);
            augen += z.augen[i];
            stiche += z.stiche[i];
        }
        EXPECT_EQ(augen, 240);
        EXPECT_EQ(stiche, 12);
    }
}

// The play-outs find the trick winner with mask arithmetic; it must agree with the
// plain rule (a card's key is its mask, moved up one bit for a first copy, within the
// trick's class; a later card wins only with a strictly greater key) on any four cards,
// equal twins and cards outside the class included.
TEST(KISucheTest, TrickWinnerFollowsTheKeyRule) {
    std::srand(4711);
    for (int spielart = 1; spielart <= 21; ++spielart)
        for (bool ohneNeunen : {false, true}) {
            model::SuchKartenTabelle t;
            t.baue(spielart, ohneNeunen, true, false);
            std::vector<uint8_t> deck;
            for (int bit = 0; bit < 48; ++bit)
                if (t.slotVonBit[bit] != model::SuchKartenTabelle::kLeer) deck.push_back(uint8_t(bit));
            for (int n = 0; n < 2000; ++n) {
                uint8_t karten[4];
                for (int i = 0; i < 4; ++i) {
                    std::swap(deck[size_t(i)], deck[size_t(i + std::rand() % int(deck.size() - size_t(i)))]);
                    karten[i] = deck[size_t(i)];
                }
                uint64_t alle = 0;
                for (uint8_t k : karten) alle |= uint64_t(1) << k;
                const uint64_t klasse = (alle & t.trumpfMaske) ? t.trumpfMaske : t.klasseVonBit[karten[0]];
                auto schluessel = [&](uint8_t k) {
                    const uint64_t m = uint64_t(1) << k;
                    return ((t.ersteKopieMaske & m) ? m << 1 : m) & klasse;
                };
                int erwartet = 0;
                for (int i = 1; i < 4; ++i)
                    if (schluessel(karten[i]) > schluessel(karten[erwartet])) erwartet = i;
                ASSERT_EQ(KISuche::stichGewinner(t, karten), erwartet)
                    << "spielart " << spielart << ", cards " << int(karten[0]) << " " << int(karten[1]) << " "
                    << int(karten[2]) << " " << int(karten[3]);
            }
        }
}

// The search's unlocked draws must be the very numbers rand() would have given, and
// rand() must carry on after them as if it had given them: taken over twice in a row and
// once nested, with plain rand() calls before, between and after, across the state's
// wrap-around.
TEST(KISucheTest, SearchDrawsContinueTheRandSequenceExactly) {
    for (const unsigned seed : {1u, 77u, 123456789u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::srand(seed);
        std::vector<int> erwartet(300);
        for (int& x : erwartet) x = std::rand();

        std::srand(seed);
        std::vector<int> gezogen;
        gezogen.push_back(std::rand());
        {
            model::SuchZufall zufall;
            for (int i = 0; i < 100; ++i) gezogen.push_back(zufall());
        }
        gezogen.push_back(std::rand());
        {
            model::SuchZufall zufall;
            for (int i = 0; i < 37; ++i) gezogen.push_back(zufall());
            model::SuchZufall innen;  // as a nested search would make one
            for (int i = 0; i < 5; ++i) gezogen.push_back(innen());
            gezogen.push_back(zufall());
        }
        while (gezogen.size() < erwartet.size()) gezogen.push_back(std::rand());
        EXPECT_EQ(gezogen, erwartet);
    }
}
