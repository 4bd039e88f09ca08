// Every card lies on the blank of the current wear level, in its hand and in flight:
// nothing but the texture set creates the blanks, so a blank it leaves out is missing.

#include "IngameFixture.h"

#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"
#include "model/KartenStapel.h"
#include "model/Partie.h"
#include "profile/KartenTexturSet.h"
#include "view/PartieView.h"

using dkingame::IngameApp;

TEST(CardBlank, EveryCardDrawsItsBlankAtEachWearLevelAtRestAndInFlight) {
    IngameApp a(640, 480);
    a.app->startIngame(nullptr, true);
    a.settle(150);
    ASSERT_NE(a.app->partie, nullptr);
    ASSERT_NE(a.app->partieView, nullptr);
    model::Partie& partie = *a.app->partie;
    for (int stufe = 2; stufe >= 0; --stufe) {
        SCOPED_TRACE(stufe);
        a.app->kartenTexturSet->setAlterStufe(stufe);
        // a card of a seat's hand flies to the trick
        for (int seat = 0; seat < 4; ++seat)
            if (model::KartenStapel* hand = partie.getStapel(4 + seat); hand && !hand->empty()) {
                partie.moveKarte(hand->getKarte(0), partie.getStapel(20));
                break;
            }
        a.settle(2);
        int flying = 0, ready = 0, cards = 0;
        a.app->partieView->forEachKarteView([&](view::KarteView& k) {
            ++cards;
            flying += k.isMoving() ? 1 : 0;
            const TovEngine::TovTexture* blank = k.ageBaseRegion ? k.ageBaseRegion->getTexture() : nullptr;
            ready += blank && blank->isReady() ? 1 : 0;
        });
        EXPECT_GT(flying, 0);
        EXPECT_EQ(ready, cards);
    }
}
