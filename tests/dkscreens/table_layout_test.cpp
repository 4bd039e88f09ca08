// The dealt table as a player sees it: the opponents' hands and the question and game-choice
// panels lie below the top bar in both orientations, with or without the players' pictures.

#include "ScreenWalk.h"

#include "model/Partie.h"
#include "model/Player.h"
#include "view/PartieView.h"

using namespace dkscreens;

class TableLayout : public ScreenWalk {};

TEST_P(TableLayout, OpponentsHandsLieBelowTheTopBar) {
    start();
    tours().enabled = false;
    while (TovWindow* shown = tours().getShownWindow())
        go(shown->findChild("BUTTON_TUTORIAL_" + shown->name().substr(std::string("WND_OVERLAY_TUTORIAL_").size()) +
                                "_OK",
                            false));
    app->startIngame(nullptr, true);
    // Dealt without drawing until the user is asked for a reservation.
    app->suspended = true;
    for (int i = 0; i < 3000 && app->pendingFrage123 == 0; ++i)
        harness->frame(16);
    app->suspended = false;
    ASSERT_NE(app->pendingFrage123, 0) << "the deal did not finish";
    settle();
    TovWindow* bar = menus().findWindow("WND_INGAME_MENUBAR");
    ASSERT_NE(bar, nullptr);
    const float barBottom = bar->screenContentRect(screen()).bottom / screen().bottom;
    int cards = 0;
    for (int seat = 1; seat <= 3; ++seat) {
        model::Player* player = app->partie->getPlayer(seat);
        ASSERT_NE(player, nullptr);
        for (model::Karte* k : player->getHand().karteListe()) {
            view::KarteView* v = app->partieView->getKarteView(k);
            ASSERT_NE(v, nullptr);
            const TovPoint c = v->getPosition(landscape);
            EXPECT_GT(c.y, barBottom) << "seat " << seat << " card centre at " << c.x << "," << c.y;
            ++cards;
        }
    }
    EXPECT_GE(cards, 30);

    // The panels that ask the player leave the top bar free.
    for (const char* name : {"PANEL_INGAME_SPIELABFRAGE_123", "PANEL_INGAME_SPIELABFRAGE_JANEIN",
                             "PANEL_INGAME_SPIELWAHL"}) {
        TovWindow* panel = menus().findWindow(name);
        ASSERT_NE(panel, nullptr) << name;
        const std::string before = panel->getDesignName();
        panel->setDesign(landscape ? "inside_hori" : "inside");
        EXPECT_GE(panel->screenContentRect(screen()).top / screen().bottom, barBottom) << name;
        panel->setDesign(before);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, TableLayout, ::testing::Combine(::testing::Bool(), ::testing::Values(0)),
                         variantName);
