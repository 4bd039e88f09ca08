// Once a deal is set up, the steps that move cards (dealer choice, shuffle,
// dealing, pick-up, trick play) allocate nothing.
#include <gtest/gtest.h>

#include "AllocationCount.h"

#include "SkatTestTisch.h"

using namespace model;

TEST(SkatSpeicher, KartenschritteAllozierenNichts)
{
    skattest::ProfilUmgebung umgebung;
    SkatPartie partie;
    skattest::Skript skript;
    skript.spritzen = false;
    skattest::Fahrer fahrer(partie, skript);
    long schritte = 0;
    for (int frame = 0; frame < 20000 && partie.anzSpieleGespielt < 6; ++frame) {
        fahrer.schritt();
        SkatSpiel* s = partie.getSpiel();
        const int state = s ? s->getStateIndex() : -1;
        const bool kartenSchritt = state == SkatSpielStateMachine::GeberBestimmen ||
                                   state == SkatSpielStateMachine::KartenMischen ||
                                   state == SkatSpielStateMachine::KartenGeben ||
                                   state == SkatSpielStateMachine::KartenAufnehmen ||
                                   state == SkatSpielStateMachine::Stechen;
        TovTest::resetAllocationCount();
        TovTest::countAllocations(kartenSchritt);
        partie.update(10.0);
        TovTest::countAllocations(false);
        // the evaluation at the deal's end builds its texts; a finished trick play is over
        const bool ausgewertet = s && partie.getSpiel() == s && state == SkatSpielStateMachine::Stechen &&
                                 static_cast<const StechenState*>(s->getStateMachine().getState(state))->phase == 4;
        if (kartenSchritt && !ausgewertet) {
            ++schritte;
            EXPECT_EQ(TovTest::allocationsCounted(), 0) << "state " << state << " frame " << frame;
        }
    }
    EXPECT_GT(schritte, 300);
}
