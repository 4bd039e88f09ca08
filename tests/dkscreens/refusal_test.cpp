// A click on a card the rules do not allow now leaves it in the hand and shakes it.

#include "ScreenWalk.h"

#include "ki/KISuche.h"
#include "model/Karte.h"
#include "model/Partie.h"
#include "model/Spiel.h"
#include "model/SpielState.h"
#include "view/PartieView.h"

using namespace dkscreens;

namespace {

class RefusalTest : public ScreenWalk {
protected:
    void TearDown() override {
        ScreenWalk::TearDown();
        model::KISuche::setStandardUhr(nullptr);
    }

    // A visible point (screen fractions) of a card of the hand, not under the user's panels.
    bool visiblePoint(view::KarteView* v, TovPoint& at) {
        const TovRect r = v->getLastDraw().destRect;
        for (int i = 1; i < 10; ++i)
            for (int j = 1; j < 4; ++j) {
                // The last drawn rectangle is in screen fractions.
                const TovPoint q(r.left + (r.right - r.left) * i / 10.0, r.top + (r.bottom - r.top) * j / 4.0);
                bool blocked = false;
                for (const char* n : {"WND_INGAME_PLAYER0", "WND_INGAME_PLAYER0_MINI", "PANEL_INGAME_PLAYER0_BUTTONBAR"})
                    if (TovWindow* w = menus().findWindow(n))
                        blocked = blocked || w->containsPoint(q);
                if (!blocked && app->partieView->findKarteViewAt(q, nullptr) == v) {
                    at = q;
                    return true;
                }
            }
        return false;
    }
};

} // namespace

TEST_P(RefusalTest, ACardThatMayNotBePlayedShakesAndStays) {
    // The computer players think in a moment of fake time.
    auto ticks = std::make_shared<uint32_t>(0);
    model::KISuche::setStandardUhr([ticks] { return *ticks += 50; });
    start();
    tours().enabled = false;
    app->startIngame(nullptr, true);
    auto* screens = ingame::IngameScreens::of(*app);
    ASSERT_NE(screens, nullptr);
    bool refused = false;
    for (int frame = 0; frame < 6000 && !refused; ++frame) {
        // Played without drawing; the table is drawn once before the click.
        app->suspended = true;
        harness->frame(200);
        app->suspended = false;
        if (!app->partie)
            continue;
        if (app->pendingFrage123) {
            screens->answer123(1);
            continue;
        }
        if (app->pendingFrageJaNein) {
            screens->answerJaNein(false);
            continue;
        }
        if (app->spielwahlShown) {
            screens->startSpielart();
            continue;
        }
        if (app->auswertungShown) {
            screens->closeAuswertung();
            continue;
        }
        model::HumanPlayer* h = screens->human();
        model::Spiel* spiel = app->partie->getSpiel();
        if (!h || !spiel || !spiel->getStateMachine() ||
            spiel->getStateMachine()->getCurrentIndex() != model::SpielStateMachine::Stechen ||
            spiel->getAktuellerSpieler() != h || h->gewaehlteKarte || h->karteGesperrt)
            continue;
        model::Karte* illegal = nullptr;
        model::Karte* legal = nullptr;
        for (model::Karte* k : h->getHand().getKarten()) {
            const bool ok = spiel->isKarteErlaubt(k, h->getSortierung(), spiel->getAktuellerStich());
            (ok ? legal : illegal) = k;
        }
        view::KarteView* v = illegal ? app->partieView->getKarteView(illegal) : nullptr;
        if (v && !v->isMoving())
            harness->frame(16);
        TovPoint at;
        if (v && !v->isMoving() && visiblePoint(v, at)) {
            const size_t before = h->getHand().size();
            harness->click(int(at.x * width), int(at.y * height));
            harness->frame(16);
            EXPECT_GT(v->shakeTimer, 0.0) << "no refusal shake";
            EXPECT_EQ(h->getHand().size(), before);
            EXPECT_EQ(h->gewaehlteKarte, nullptr);
            refused = true;
        } else if (legal) {
            h->chooseKarte(legal);
        }
    }
    EXPECT_TRUE(refused) << "no turn with a card that may not be played";
}

INSTANTIATE_TEST_SUITE_P(Screens, RefusalTest, ::testing::Values(Variant{false, 0}, Variant{true, 0}), variantName);
