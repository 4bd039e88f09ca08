// The card search allocates nothing: not on positions of its own, not when
// it reads a deal of the match.
#include <gtest/gtest.h>

#include "AllocationCount.h"

#include "../skatmodel/SkatTestTisch.h"
#include "SucheHelfer.h"

#include <fstream>

namespace {

TEST(SkatSucheSpeicher, SuchenAlloziertNichts)
{
    using namespace skattest;
    ProfilUmgebung umgebung;
    model::KISuche suche;
    std::mt19937 rng(11);
    long gefunden = 0;
    for (int art = 0; art < 7; ++art) {
        for (int fall = 0; fall < 6; ++fall) {
            const model::SuchStellung s = skatki::zufallsStellung(rng, art, fall * 5);
            TovTest::countAllocations(true);
            gefunden += suche.suche(s).bit >= 0;
            TovTest::countAllocations(false);
        }
    }
    EXPECT_EQ(gefunden, 42);

    // a deal of the match: the position is read from its stacks and tricks
    Tisch t;
    for (int id = 0; id < 30; ++id)
        t.gib(id % 3, id);
    t.alleinspieler(1, SpielartKreuz);
    t.spiel->getStateMachine().switchTo(SkatSpielStateMachine::Stechen);
    t.partie->moveKarte(t.karte(0), &t.partie->getStich());
    TovTest::countAllocations(true);
    Karte* karte = suche.kiSucheKarte(t.spiel);
    TovTest::countAllocations(false);
    EXPECT_NE(karte, nullptr);
    EXPECT_EQ(TovTest::allocationsCounted(), 0);
}

// Resident memory of the process in bytes (0 where it cannot be read).
long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096;
}

// Making the first search of the process (the computer players of the first match) leaves
// the search table's pages untouched: writing all of it held up the click that starts the
// first match by a tenth of a second and more. The searches make the pages they reach.
TEST(SkatSucheSpeicher, DieErsteSucheSchreibtIhreTabelleNichtGanz)
{
    const long vorher = residentBytes();
    ASSERT_GT(vorher, 0);
    model::KISuche suche;
    const long danach = residentBytes();
    EXPECT_LT(danach - vorher, long(model::KISuche::tabellenBytes() / 4))
        << "the table of " << model::KISuche::tabellenBytes() << " bytes was written when made";
    std::mt19937 rng(3);
    EXPECT_GE(suche.suche(skatki::zufallsStellung(rng, 0, 0)).bit, 0);
}

} // namespace
