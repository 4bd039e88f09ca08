// The search's card choices over fixed seeded positions, recorded from the
// straightforward search before its play-outs and tree were made cheaper. Any
// change that keeps the search's meaning must choose the same cards given the
// same iteration count (the clock is a counter, so every run makes exactly as
// many iterations as the recording did).
#include "DkaiHelfer.h"

#include <cstdio>
#include <cstdlib>

using model::KISuche;
using model::SuchEingabe;

namespace {

// One recorded case: the inputs that rebuild the position, then the card and iteration count the
// search gave for it.
struct Position {
    int spielart;
    // Cards already on the table or in tricks; 22 means five full tricks and two cards of the
    // sixth.
    int gespielt;
    int reAbsage, kontraAbsage;  // announcements: -1 none, 0 Re/Kontra, 1..4 Absagen
    bool verdoppeln, schneider, ohneNeunen;
    // Used twice, for the deal and, scrambled, for the search's own random numbers.
    unsigned seed;
    int erwarteterSlot;
    uint32_t erwarteteIterationen;
};

// clang-format off
const Position kPositionen[] = {
    // spielart, played, re, kontra, doubling, schneider, without nines, seed, chosen slot, iterations
    {1, 0, 2, -1, false, false, false, 1000, 39, 12501},
    {1, 0, 1, -1, false, false, false, 1037, 2, 12501},
    {1, 0, 0, 3, true, true, false, 1074, 41, 12501},
    {1, 7, 0, 1, false, true, true, 1111, 32, 12501},
    {1, 7, -1, 0, false, true, false, 1148, 14, 12501},
    {1, 7, 1, -1, false, false, false, 1185, 26, 12501},
    {1, 22, -1, 3, false, false, false, 1222, 38, 12501},
    {1, 22, -1, -1, false, true, false, 1259, 34, 12501},
    {1, 22, 2, 1, false, false, false, 1296, 16, 12501},
    {1, 35, 2, 0, false, false, false, 1333, 33, 12501},
    {1, 35, -1, 1, true, false, false, 1370, 0, 12501},
    {1, 35, 2, -1, false, false, false, 1407, 18, 12501},
    {2, 5, -1, -1, false, true, false, 1444, 22, 12501},
    {2, 5, 2, 1, true, false, false, 1481, 19, 12501},
    {2, 5, 0, 3, true, false, true, 1518, 17, 12501},
    {3, 7, 1, 1, false, false, false, 1555, 45, 12501},
    {3, 7, -1, -1, true, true, false, 1592, 24, 12501},
    {3, 7, 0, 1, true, false, false, 1629, 24, 12501},
    {4, 22, 0, -1, false, false, false, 1666, 1, 12501},
    {4, 22, 0, -1, false, false, false, 1703, 20, 12501},
    {4, 22, 2, -1, true, false, false, 1740, 27, 12501},
    {5, 35, 0, -1, false, false, false, 1777, 12, 12501},
    {5, 35, 0, -1, true, false, false, 1814, 47, 12501},
    {5, 35, -1, -1, true, false, false, 1851, 23, 12501},
    {8, 0, 0, -1, true, false, false, 1888, 20, 12501},
    {8, 0, 2, -1, false, false, true, 1925, 20, 12501},
    {8, 0, -1, -1, false, false, false, 1962, 18, 12501},
    {9, 7, 0, -1, false, false, false, 1999, 21, 12501},
    {9, 7, 0, -1, true, false, false, 2036, 21, 12501},
    {9, 7, -1, 0, false, true, false, 2073, 35, 12501},
    {10, 22, -1, 0, false, false, false, 2110, 10, 12501},
    {10, 22, -1, 0, false, false, false, 2147, 42, 12501},
    {10, 22, 1, 0, false, false, false, 2184, 32, 12501},
    {11, 35, 0, 3, false, false, false, 2221, 1, 12501},
    {11, 35, -1, -1, true, false, false, 2258, 10, 12501},
    {11, 35, -1, 3, false, true, false, 2295, 45, 12501},
    {13, 0, 2, 1, false, false, true, 2332, 21, 12501},
    {13, 0, 0, 0, true, false, false, 2369, 16, 12501},
    {13, 0, 0, -1, false, false, false, 2406, 44, 12501},
    {15, 7, 0, 1, false, false, false, 2443, 42, 12501},
    {15, 7, -1, 0, false, false, false, 2480, 35, 12501},
    {15, 7, 2, 0, true, true, false, 2517, 33, 12501},
    {19, 22, -1, -1, false, false, false, 2554, 39, 12501},
    {19, 22, -1, 1, false, false, false, 2591, 41, 12501},
    {19, 22, 2, 3, false, false, false, 2628, 1, 12501},
    {21, 35, 1, 1, true, false, false, 2665, 47, 12501},
    {21, 35, 1, 0, true, false, false, 2702, 40, 12501},
    {21, 35, -1, 0, true, true, true, 2739, 15, 12501},
};
// clang-format on

struct Wahl {
    int slot;
    uint32_t iterationen;
};

// Rebuilds the position from its seed alone and runs one search on it, so the result does not
// depend on which positions ran before.
Wahl suche(const Position& p) {
    SuchEingabe e;
    bool re[4];
    // Seeds std::rand itself and draws from it. The sequence for a given seed differs between C
    // libraries, so the recorded slots belong to the library they were recorded with.
    dkai::zufallsDeal(p.seed, p.spielart, p.gespielt, e, re);
    if (p.ohneNeunen) {
        // Drop the nines from every hand (slots of kind 0) so the 40-card deck is searched.
        SuchEingabe ohne = e;
        // The hands are emptied in the copy and refilled from the original, while the cards
        // already played stay as they are. Afterwards the hands may differ in size.
        for (int s = 0; s < 4; ++s) {
            ohne.handAnzahl[s] = 0;
            // The kind is (slot % 24) / 4: slot 27 gives 3 / 4 = 0 and is dropped, slot 28 gives 1
            // and stays.
            for (int i = 0; i < e.handAnzahl[s]; ++i)
                if ((e.hand[s][i] % 24) / 4 != 0) ohne.addHandKarte(s, e.hand[s][i]);
        }
        e = ohne;
    }
    // The Dullen and shifting options repeat those zufallsDeal used for its table, so the position
    // was played out under the rules it is searched with.
    KISuche s(p.spielart, p.ohneNeunen, true, false, p.verdoppeln, p.schneider, true);
    for (int i = 0; i < 4; ++i) s.setPartei(i, re[i]);
    // Splits one number into Ansage and Absage: -1 becomes 0 and 0, a Re value of 0 becomes 2 and
    // 0, a Kontra value of 3 becomes 1 and 3.
    s.setAnsagen(p.reAbsage >= 0 ? 2 : 0, std::max(0, p.reAbsage), p.kontraAbsage >= 0 ? 1 : 0,
                 std::max(0, p.kontraAbsage));
    s.setupBeide(e);
    uint32_t jetzt = 0;
    // Each reading adds 2 ms, so 1250 readings make 2500 ms. The time is a local captured by
    // reference and has to live until the search is done.
    s.setUhr([&jetzt] { return jetzt += 2; });  // 1250 readings: 12,500 iterations at full budget
    // Reseeded after the deal, so the search's draws do not depend on how many numbers dealing
    // used up. Unsigned arithmetic keeps a large product well defined.
    std::srand(p.seed * 7919u + 13u);
    uint8_t slot = 0, seat = 0;
    // Slot and seat are filled by reference; the seat is not compared.
    s.search(1.0, slot, seat);
    return {slot, s.getStatistik().iterationen};
}

}  // namespace

TEST(KISucheAbgleichTest, ChoosesTheRecordedCardsAtTheRecordedIterationCounts) {
    // Only the presence of the variable counts, not its value. When it is set the test checks
    // nothing and prints the table instead.
    const bool aufzeichnen = std::getenv("CG_RECORD_SEARCH_CHOICES") != nullptr;
    for (const Position& p : kPositionen) {
        const Wahl w = suche(p);
        if (aufzeichnen) {
            // Prints the fields in the order of the struct, so the output can replace the rows of
            // kPositionen directly.
            std::printf("    {%d, %d, %d, %d, %s, %s, %s, %u, %d, %u},\n", p.spielart, p.gespielt, p.reAbsage,
                        p.kontraAbsage, p.verdoppeln ? "true" : "false", p.schneider ? "true" : "false",
                        p.ohneNeunen ? "true" : "false", p.seed, w.slot, w.iterationen);
            continue;
        }
        SCOPED_TRACE(testing::Message() << "spielart " << p.spielart << ", played " << p.gespielt << ", seed "
                                        << p.seed);
        // Compared before the card: if the count differs, the search did a different amount of
        // work and a different card says nothing about its meaning. Neither check stops the loop,
        // so one run shows every position that changed.
        EXPECT_EQ(w.iterationen, p.erwarteteIterationen);
        EXPECT_EQ(w.slot, p.erwarteterSlot);
    }
}
