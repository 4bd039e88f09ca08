// The options card preview and the in-game set-up of a match.

#include "gfx/TovRenderContext.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindowDesign.h"
#include "model/Partie.h"
#include "model/ProfilZugriff.h"
#include "model/RegelOptionen.h"
#include "profile/ProfilManager.h"
#include "profile/Spielstand.h"
#include "view/IngameSetup.h"
#include "view/OptionsKartenView.h"

#include <gtest/gtest.h>
#include <set>

using view::OptionsKartenView;

// Checks that the card back preview keeps its single card, by pointer, however long it runs.
TEST(OptionsKartenView, BackPreviewShowsOneFaceDownCardAndNeverDealsAgain) {
    model::resetProfilZugriff();
    OptionsKartenView v("WND_OPTIONS_GFX_CARDBACK_BACK", nullptr, true);
    ASSERT_EQ(v.getSample()->size(), 1u);
    model::Karte* k = v.getSample()->getKarte(0);
    EXPECT_FALSE(k->aufgedeckt);
    v.update(0.016);
    const view::KarteView* kv = v.getKarteView(k);
    ASSERT_NE(kv, nullptr);
    // The view holds one position and scale per orientation, index 0 for landscape and 1 for
    // portrait, and both must be set at the same time.
    for (bool land : {true, false}) {
        EXPECT_EQ(kv->getPosition(land), view::TovPoint(0.5, 0.5));
        EXPECT_DOUBLE_EQ(kv->scale[land ? 0 : 1].value(), 3.7);
    }
    // A hundred seconds is far beyond the 5 to 7 second interval of the card set preview, so a
    // timer running here would have dealt again.
    for (int i = 0; i < 100; ++i)
        v.update(1.0);
    EXPECT_EQ(v.getSample()->getKarte(0), k);
    EXPECT_EQ(v.getKarteView(nullptr), nullptr);
}

// Steps through 60 deals under each setting of the nines rule and collects the waiting times on
// the way.
TEST(OptionsKartenView, CardSetPreviewDealsFourFaceUpCardsEveryFewSeconds) {
    for (bool ohneNeunen : {false, true}) {
        SCOPED_TRACE(ohneNeunen);
        model::resetProfilZugriff();
        // The rule has to be set before the view is built, because the first four cards are
        // already there before any update.
        model::aktuelleRegeln().SpielOhneNeunen = ohneNeunen;
        OptionsKartenView v("WND_OPTIONS_GFX_CARDSETS_BACK", nullptr, false);
        std::set<int> delays;
        for (int deal = 0; deal < 60; ++deal) {
            const double wait = v.getNextDeal();
            // The cast drops the fraction, so the set gathers whole seconds. Sixty deals make it
            // very unlikely that one of 5, 6 and 7 is missed if they come up about equally often.
            delays.insert(int(wait));
            ASSERT_EQ(v.getSample()->size(), 4u);
            for (model::Karte* k : v.getSample()->getKarten()) {
                EXPECT_TRUE(k->aufgedeckt);
                if (ohneNeunen)
                    EXPECT_NE(k->wert, model::Neun);
            }
            v.update(0.016); // the deal stands in its fan in the next frame
            EXPECT_EQ(v.getStapelView()->placementKind, view::Fan);
            EXPECT_FALSE(v.getKarteView(v.getSample()->getKarte(0))->isMoving());
            // The wait was read before the short update above, so the two steps together add up to
            // wait + 0.016 and surely pass the timer.
            v.update(wait); // passes the timer: a new deal
        }
        EXPECT_EQ(delays, (std::set<int>{5, 6, 7}));
    }
    // The last pass leaves the rule without nines switched on, so the profile access is reset
    // again for the tests that follow.
    model::resetProfilZugriff();
}

// Uses the view rectangle stored in a card as evidence of drawing, so neither a renderer nor a
// texture set is needed.
TEST(OptionsKartenView, DrawsIntoItsWindowOnlyWhileVisible) {
    model::resetProfilZugriff();
    OptionsKartenView v("WND_OPTIONS_GFX_CARDSETS_BACK", nullptr, false);
    v.rect.setNow(TovEngine::TovRect(0.25f, 0.25f, 0.75f, 0.75f));
    TovEngine::TovRenderContext ctx;
    ctx.setSizes(1000, 800, 1000, 800);
    const TovEngine::TovRect screen(0, 0, 1000, 800);
    const view::KarteView* kv = v.getKarteView(v.getSample()->getKarte(0));
    // Transparent has to come first: the card's rectangle still starts at 0 then, and an earlier
    // visible pass would have left 0.25 in it.
    for (double alpha : {0.0, 1.0}) {
        v.opacity.setNow(alpha);
        v.render(ctx, 0, screen, TovEngine::TovColor(), 1.0);
        EXPECT_EQ(kv->getViewRect().left, alpha > 0 ? 0.25f : 0.f) << alpha;
    }
}

namespace {

// Stands in for the application and counts the calls the test asks about; questions to a human
// player are ignored.
struct Anwendung : view::IIngameAnwendung {
    void setActivePlayer(model::Player*) override { ++markerRefreshes; }
    void resetOverlays() override { ++overlayResets; }
    void onHumanQuestion(int, model::HumanPlayer&) override {}
    int markerRefreshes = 0;
    int overlayResets = 0;
};

// "MENU_INGAME" with the player labels and face panels and the overlays the set-up touches.
struct IngameMenus {
    // Builds the smallest window tree the set-up can work on: four name labels and a face panel
    // per seat, plus the panel for choosing the game. Windows are passed on as raw pointers and
    // later reached only by name through the manager.
    IngameMenus() {
        auto* menu = new TovEngine::TovMenu("MENU_INGAME");
        auto* root = new TovEngine::TovWindow("WND_INGAME");
        auto designs = [](TovEngine::TovWindow* w, std::initializer_list<const char*> names) {
            for (const char* n : names) {
                TovEngine::TovWindowDesign d;
                d.name = n;
                w->addDesign(d, n);
                // Each design is registered under a plain and a "_hori" name, so the test can tell
                // from the design name which one was picked.
                w->addDesign(d, std::string(n) + "_hori");
            }
        };
        for (int i = 0; i < 4; ++i) {
            const std::string s = "PLAYER" + std::to_string(i);
            for (const char* suffix : {"_NAME", "_NAME_ROT", "_MINI_NAME", "_MINI_NAME_ROT"})
                root->addChild(new TovEngine::TovLabel("LABEL_INGAME_" + s + suffix, ""));
            auto* face = new TovEngine::TovWindow("PANEL_INGAME_" + s + "_FACE");
            // Only two pictures are needed: 3 is the one in the profile and 7 the one in the saved
            // match.
            designs(face, {"IMAGE_PROFILBILD3", "IMAGE_PROFILBILD7"});
            root->addChild(face);
        }
        auto* panel = new TovEngine::TovWindow("PANEL_INGAME_SPIELWAHL");
        designs(panel, {"outside", "inside"});
        root->addChild(panel);
        menu->bindRootWindow(root);
        manager.addMenu(menu);
    }
    std::string text(const std::string& name) {
        // The name must be that of one of the labels added above, since neither the lookup nor the
        // cast is checked.
        return static_cast<TovEngine::TovLabel*>(manager.findWindow(name))->getText();
    }
    std::string design(const std::string& name) { return manager.findWindow(name)->getDesignName(); }
    TovEngine::TovMenuManager manager;
};

} // namespace

TEST(IngameSetup, StartsFromASavedMatchWithItsNamesAndPictures) {
    model::resetProfilZugriff();
    profile::ProfilDaten* profil = profile::ProfilManager::instance()->current;
    ASSERT_NE(profil, nullptr);
    // These values are the opposite of what is expected later: every seat kind flips and picture 3
    // becomes 7. A start that left the profile's values in place would therefore fail.
    profil->spielerOptionen.seatKind = {0, 1, 1, 1};
    profil->spielerOptionen.playerImageIndex = {3, 3, 3, 3};
    IngameMenus menus;
    // The layout is chosen before the match starts, because the start picks the face designs that
    // depend on it.
    menus.manager.setHorizontalLayout(true);
    Anwendung app;
    view::IngameSetup setup(app, &menus.manager, nullptr, nullptr, nullptr);

    profile::Spielstand saved;
    saved.maxRunden = 1;
    saved.playerName = {"Anna", "Bert", "Carla", "Dirk"};
    saved.playerImageIndex = {7, 7, 7, 7};
    setup.startPartie(&saved, true);

    ASSERT_NE(setup.getPartie(), nullptr);
    ASSERT_NE(setup.getPartieView(), nullptr);
    EXPECT_TRUE(setup.pendingMarkerRefresh);
    EXPECT_EQ(profil->spielerOptionen.seatKind, (std::array<int32_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(menus.text("LABEL_INGAME_PLAYER2_NAME"), "Carla");
    EXPECT_EQ(menus.text("LABEL_INGAME_PLAYER3_MINI_NAME_ROT"), "Dirk");
    // in landscape seats 1-3 take the "_hori" picture, seat 0 the plain one
    EXPECT_EQ(menus.design("PANEL_INGAME_PLAYER0_FACE"), "IMAGE_PROFILBILD7");
    EXPECT_EQ(menus.design("PANEL_INGAME_PLAYER1_FACE"), "IMAGE_PROFILBILD7_hori");
    // the screens take every overlay off the table once per started match
    EXPECT_EQ(app.overlayResets, 1);

    // the deferred marker refresh runs once per started match
    const int before = app.markerRefreshes;
    // Only the difference to the earlier count matters, as starting the match may already have set
    // the active player. The first call uses up the pending refresh and the second must add
    // nothing.
    setup.refreshIngameMarkers();
    setup.refreshIngameMarkers();
    EXPECT_EQ(app.markerRefreshes, before + 1);

    // Ending the match has to clear both the view and the model while the set-up object itself
    // lives on.
    setup.endPartie();
    EXPECT_EQ(setup.getPartieView(), nullptr);
    EXPECT_EQ(setup.getPartie(), nullptr);
}
