// The in-game extras on the started program: pausing, restarting, saving, the score
// table, the last trick, the chat and the hints, with a small stand-in for the table.

#include "ingame_extras/IngameExtras.h"

#include "LabelText.h"
#include "ChatList.h"
#include "TestHarness.h"
#include "../support/DkProgramFolder.h"
#include "app/QuendalDoppelkopfNeuApplication.h"
#include "core/TovFileSystem.h"
#include "core/TovLocalization.h"
#include "gfx/TovRenderContext.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovScrollView.h"
#include "ingame/ChatView.h"
#include "ingame/PunkteTabelleView.h"
#include "model/Partie.h"
#include "model/Player.h"
#include "model/SimpleChat.h"
#include "model/Spiel.h"
#include "model/SpielState.h"
#include "profile/KartenTexturSet.h"
#include "profile/ProfilManager.h"
#include "profile/Spielstand.h"
#include "view/PartieView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace TovEngine;
namespace fs = std::filesystem;
using ingame_extras::IngameExtras;
using ingame_extras::Speichern;

namespace {


// What the in-game screens do for these tests: the table's menu and root window,
// and a match with its table view that the application owns.
void installTable(QuendalDoppelkopfNeuApplication& app) {
    app.hooks.builders["buildIngameMenu"] = [&app] {
        auto* menu = new TovMenu("MENU_INGAME");
        app.getMenuManager()->addMenu(menu);
        auto* root = new TovWindow("WND_INGAME");
        TovWindowDesign d;
        for (const char* n : {"normal", "normal_hori"})
            root->addDesign(d, n);
        d.opacity = 0.0;
        for (const char* n : {"blendout", "blendout_hori"})
            root->addDesign(d, n);
        root->setDesign("normal");
        menu->bindRootWindow(root);
        app.menuIngame = menu;
    };
    app.hooks.startIngame = [&app](const profile::Spielstand* saved, bool fresh) {
        app.inGame = true;
        app.switchToMenu("MENU_INGAME");
        if (profile::ProfilDaten* p = app.currentProfil())
            for (int i = 0; i < 4; ++i)
                p->spielerOptionen.seatKind[i] = i == 0 ? 1 : 0;
        app.partie = new model::Partie(app.getSoundManager(), saved, fresh);
        app.partie->setLocalization(app.getLocalization());
        app.partieView = new view::PartieView(nullptr, app.partie, app.kartenTexturSet, app.getSoundManager());
        app.paused = false;
        // as the table's set-up does: every in-game panel starts out of view
        for (const char* panel : {"PANEL_INGAME_PUNKTETABELLE", "PANEL_INGAME_LETZTERSTICH", "PANEL_INGAME_CHAT"})
            if (TovWindow* w = app.getMenuManager()->findWindow(panel))
                w->setDesign(app.hori("outside"));
    };
    app.hooks.endMatch = [&app] {
        app.inGame = false;
        delete app.partieView;
        app.partieView = nullptr;
        delete app.partie;
        app.partie = nullptr;
    };
}

// The first card of every hand, as one complete trick.
model::Stich stich0(const model::Partie& partie) {
    model::Stich stich;
    for (int s = 0; s < 4; ++s)
        stich.karten.push_back(partie.getPlayer(s)->getHand().getKarten().front());
    return stich;
}

class ExtrasTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!folder.enter("dkextras"))
            GTEST_SKIP() << "data archive not built (target doppelkopf-data)";
        home = folder.home;
        userFolder = home + "/Doppelkopf";
        QuendalDoppelkopfNeuApplication::screenInstaller() = [](QuendalDoppelkopfNeuApplication& a) {
            installTable(a);
            IngameExtras::install(a);
        };
    }
    void TearDown() override {
        harness.reset();
        app.reset();
        QuendalDoppelkopfNeuApplication::screenInstaller() = nullptr;
        folder.leave();
    }

    void start(int w = 768, int h = 1024, bool animate = false) {
        app = std::make_unique<QuendalDoppelkopfNeuApplication>(TovTest::headlessSettings(w, h));
        harness = std::make_unique<TovTest::TestHarness>(*app, &clock);
        harness->frames(5);
        profil().allgemeineOptionen.animateMenus = animate;
        extras = IngameExtras::of(*app);
        ASSERT_NE(extras, nullptr);
    }
    void quitProgram() {
        harness.reset();
        app.reset();
        profile::ProfilManager::destroyInstance();
    }
    void startMatch(const profile::Spielstand* saved = nullptr) {
        app->startIngame(saved, false);
        harness->frames(3);
    }
    // Steps the match until every seat holds its dealt hand.
    void dealCards() {
        for (int i = 0; i < 2000 && !dealt(); ++i)
            app->partie->update(0.1);
        ASSERT_TRUE(dealt());
    }
    bool dealt() const {
        for (int s = 0; s < 4; ++s)
            if (app->partie->getPlayer(s)->getHandGroesse() != 12)
                return false;
        return true;
    }
    std::vector<int> hands() const {
        std::vector<int> ids;
        for (int s = 0; s < 4; ++s)
            for (model::Karte* k : app->partie->getPlayer(s)->getHand().getKarten())
                ids.push_back(k->getKartenId() * 10 + s);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The click slot with a button of that name (the real one when it is built).
    void press(const std::string& name) {
        if (auto* b = dynamic_cast<TovButton*>(menus().findWindow(name))) {
            app->onButtonClicked(*b);
        } else {
            TovButton stand(name, TovButton::Push);
            app->onButtonClicked(stand);
        }
        harness->frames(2);
    }
    // A real mouse click on the middle of the named window.
    void click(const std::string& name) {
        TovWindow* w = menus().findWindow(name);
        ASSERT_NE(w, nullptr) << name;
        const TovRect root(0.f, 0.f, float(app->getLogicalWidth()), float(app->getLogicalHeight()));
        const TovRect r = w->screenContentRect(root);
        harness->click(int((r.left + r.right) / 2), int((r.top + r.bottom) / 2));
        harness->frames(3);
    }
    std::string shown() {
        TovWindow* w = app->menuIngame ? app->menuIngame->getShownWindow() : nullptr;
        return w ? w->getName() : "";
    }
    std::string labelText(const std::string& name) {
        auto* l = dynamic_cast<TovLabel*>(menus().findWindow(name));
        return l ? l->getText() : "<none>";
    }
    std::string text(const std::string& key) { return app->getLocalization()->getText(key); }
    TovMenuManager& menus() { return *app->getMenuManager(); }
    profile::ProfilDaten& profil() { return *profile::ProfilManager::instance()->current; }
    model::SpielState* state() { return app->partie->getSpiel()->getStateMachine()->getCurrentState(); }

    TovTest::DkProgramFolder folder;
    std::string home, userFolder;
    TovTest::FakeClock clock;
    std::unique_ptr<QuendalDoppelkopfNeuApplication> app;
    std::unique_ptr<TovTest::TestHarness> harness;
    IngameExtras* extras = nullptr;
};

} // namespace

TEST_F(ExtrasTest, PauseHoldsTheMatchUntilContinue) {
    start();
    startMatch();
    harness->frames(10);
    ASSERT_NE(app->partie->getSpiel(), nullptr);
    press("BUTTON_INGAME_MENUBAR_MENU");
    EXPECT_TRUE(app->paused);
    EXPECT_EQ(shown(), "WND_OVERLAY_INGAME_PAUSE");
    const int index = app->partie->getSpiel()->getStateMachine()->getCurrentIndex();
    const double elapsed = state()->elapsed;
    harness->frames(20, 50);
    EXPECT_EQ(app->partie->getSpiel()->getStateMachine()->getCurrentIndex(), index);
    EXPECT_DOUBLE_EQ(state()->elapsed, elapsed);

    // A real click on "continue" lets the deal run on.
    click("BUTTON_INGAME_PAUSE_BUTTON0");
    EXPECT_FALSE(app->paused);
    EXPECT_EQ(shown(), "");
    harness->frames(5, 50);
    EXPECT_TRUE(app->partie->getSpiel()->getStateMachine()->getCurrentIndex() != index ||
                state()->elapsed != elapsed);

    // Continue keeps holding the match while a holding window is open.
    struct Case { bool scoreTable, lastTrick, held; };
    for (const Case& c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true},
                          Case{true, true, true}}) {
        app->punkteTabelleShown = c.scoreTable;
        app->letzterStichShown = c.lastTrick;
        press("BUTTON_INGAME_MENUBAR_MENU");
        press("BUTTON_INGAME_PAUSE_BUTTON0");
        EXPECT_EQ(app->paused, c.held) << c.scoreTable << c.lastTrick;
    }
}

TEST_F(ExtrasTest, RestartRepeatsTheDealWithTheSameHands) {
    start();
    startMatch();
    dealCards();
    const std::vector<int> first = hands();
    const int dealer = app->partie->getErsterGeber();

    // The whole match again: the same shuffles and dealer.
    press("BUTTON_INGAME_MENUBAR_MENU");
    press("BUTTON_INGAME_PAUSE_BUTTON1");
    EXPECT_EQ(shown(), "WND_OVERLAY_INGAME_RESTART");
    press("BUTTON_INGAME_RESTART_BUTTON1");
    EXPECT_EQ(shown(), "");
    EXPECT_FALSE(app->paused);
    ASSERT_NE(app->partie, nullptr);
    EXPECT_EQ(app->partie->getPlayer(0)->getHandGroesse(), 0);
    dealCards();
    EXPECT_EQ(hands(), first);
    EXPECT_EQ(app->partie->getErsterGeber(), dealer);

    // Only this deal again: the restart state gathers the cards and deals them anew.
    press("BUTTON_INGAME_MENUBAR_MENU");
    press("BUTTON_INGAME_PAUSE_BUTTON1");
    press("BUTTON_INGAME_RESTART_BUTTON0");
    EXPECT_FALSE(app->paused);
    for (int i = 0; i < 200 && app->partie->getPlayer(0)->getHandGroesse() != 0; ++i)
        app->partie->update(0.1);
    EXPECT_EQ(app->partie->getPlayer(0)->getHandGroesse(), 0);
    dealCards();
    EXPECT_EQ(hands(), first);

    // Back returns to the pause overlay while the match is held.
    press("BUTTON_INGAME_MENUBAR_MENU");
    press("BUTTON_INGAME_PAUSE_BUTTON1");
    press("BUTTON_INGAME_RESTART_BUTTON2");
    EXPECT_EQ(shown(), "WND_OVERLAY_INGAME_PAUSE");

    // With the score table open the match is not restarted.
    model::Partie* before = app->partie;
    app->punkteTabelleShown = true;
    press("BUTTON_INGAME_RESTART_BUTTON1");
    EXPECT_EQ(app->partie, before);
}

TEST_F(ExtrasTest, ScoreTableShowsEveryDealAndScrolls) {
    start();
    startMatch();
    model::PunkteTabelle& t = app->partie->getPunkteTabelle();
    for (int r = 0; r < 13; ++r)
        t.addRow(std::vector<int>{r % 3 == 0 ? 0 : -3, 3, r == 1 ? 12 : 0, -3});
    press("BUTTON_INGAME_MENUBAR_POINTS");
    EXPECT_TRUE(app->punkteTabelleShown);
    EXPECT_TRUE(app->paused);
    auto* v = dynamic_cast<view::PunkteTabelleView*>(menus().findWindow("SCROLLABLE_INGAME_PUNKTETABELLE"));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->getChildren().size(), 13u * 5u);
    struct Cell { const char* label; std::string text; };
    for (const Cell& c : {Cell{"LABEL_INGAME_PUNKTETABELLE_ROW0_COL0", "1."},
                          Cell{"LABEL_INGAME_PUNKTETABELLE_ROW12_COL0", "13."},
                          Cell{"LABEL_INGAME_PUNKTETABELLE_ROW0_COL1", "-"},
                          Cell{"LABEL_INGAME_PUNKTETABELLE_ROW1_COL1", "(-3) -3"},
                          Cell{"LABEL_INGAME_PUNKTETABELLE_ROW1_COL3", "(12) 12"},
                          Cell{"LABEL_INGAME_PUNKTETABELLE_ROW12_COL2", "(3) 39"}})
        EXPECT_EQ(labelText(c.label), c.text) << c.label;
    EXPECT_EQ(labelText("LABEL_INGAME_PUNKTETABELLE_HEADLINE1"), app->partie->getPlayer(0)->getName());
    // 13 rows are 1.183 views tall; the newest rows are scrolled into view, the last one
    // ending at the view's bottom (a row takes 0.8 of its pitch).
    const TovRect r = v->relativeRect();
    EXPECT_NEAR(r.bottom - r.top, 13 * 0.091, 1e-4);
    EXPECT_LT(r.top, -0.1f);
    EXPECT_NEAR(r.top + (r.bottom - r.top) * (1.0 - 0.2 / 13), 1.0, 1e-3);
    auto* scroll = dynamic_cast<TovScrollView*>(menus().findWindow("SCROLLVIEW_INGAME_PUNKTETABELLE"));
    ASSERT_NE(scroll, nullptr);
    scroll->scrollBy(0.0, 0.5);
    scroll->clampContent();
    EXPECT_NEAR(v->relativeRect().top, 0.0, 1e-3);

    press("BUTTON_INGAME_PUNKTETABELLE_CLOSE");
    EXPECT_FALSE(app->punkteTabelleShown);
    EXPECT_FALSE(app->paused);
    // A further deal shows up at the next opening.
    t.addRow(std::vector<int>{1, 1, -1, -1});
    press("BUTTON_INGAME_MENUBAR_POINTS");
    EXPECT_EQ(v->getChildren().size(), 14u * 5u);

    // Leaving the match lets go of its table: no rows remain to be drawn.
    press("BUTTON_INGAME_PAUSE_BUTTON6");
    EXPECT_EQ(v->getPunkteTabelle(), nullptr);
    EXPECT_TRUE(v->getChildren().empty());
    harness->frames(5);
}

// The last-trick panel holds its four cards and their players' names, each name under its
// card, and is not much larger than they are, in both orientations.
TEST_F(ExtrasTest, LastTrickPanelIsSizedToItsCards) {
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        if (app) {
            app->endMatch();
            harness.reset();
            app.reset();
        }
        start(landscape ? 1024 : 768, landscape ? 768 : 1024);
        startMatch();
        dealCards();
        app->buttonBarOpen = true;
        model::Stich stich;
        for (int s = 0; s < 4; ++s)
            stich.karten.push_back(app->partie->getPlayer(s)->getHand().getKarten().front());
        app->partie->getSpiel()->getStiche().push_back(stich);
        press("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON1");
        harness->frames(30, 50);

        const TovRect screen(0.f, 0.f, float(app->getLogicalWidth()), float(app->getLogicalHeight()));
        const TovRect panel = menus().findWindow("PANEL_INGAME_LETZTERSTICH")->screenContentRect(screen);
        TovRect content(1e9f, 1e9f, -1e9f, -1e9f);
        for (int i = 0; i < 4; ++i) {
            const TovRect card = extras->letzterStichViews[size_t(i)]->getLastDraw().pixelRect;
            const int seat = stich.karten[size_t(i)]->getBesitzer()->getSeat();
            const TovRect name =
                menus().findWindow("LABEL_INGAME_LETZTERSTICH_PLAYERNAME" + std::to_string(seat))->screenContentRect(screen);
            for (const TovRect& r : {card, name}) {
                EXPECT_TRUE(r.left >= panel.left && r.right <= panel.right && r.top >= panel.top &&
                            r.bottom <= panel.bottom)
                    << "seat " << seat << " " << r.left << "," << r.top << " " << r.right << "," << r.bottom;
                content = TovRect(std::min(content.left, r.left), std::min(content.top, r.top),
                                  std::max(content.right, r.right), std::max(content.bottom, r.bottom));
            }
            EXPECT_NEAR((name.left + name.right) / 2, (card.left + card.right) / 2, 2.0) << "seat " << seat;
            EXPECT_GE(name.top, card.bottom) << "seat " << seat;
        }
        // Room for the title above the cards and a frame around, no more.
        EXPECT_LT((panel.right - panel.left) - (content.right - content.left), 0.08f * screen.right);
        EXPECT_LT((panel.bottom - panel.top) - (content.bottom - content.top), 0.2f * screen.bottom);
        press("BUTTON_INGAME_LETZTERSTICH_CLOSE");
    }
}

TEST_F(ExtrasTest, LastTrickShowsThePreviousTrickAndGivesItBack) {
    start();
    startMatch();
    dealCards();
    app->buttonBarOpen = true;

    // Before the first complete trick: the warning and no cards.
    press("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON1");
    EXPECT_TRUE(app->letzterStichShown);
    EXPECT_TRUE(app->paused);
    EXPECT_EQ(labelText("LABEL_INGAME_LETZTERSTICH_EMPTYWARNING"), text("TEXT_LASTTRICK_EMPTY_WARNING"));
    for (auto* v : extras->letzterStichViews)
        EXPECT_EQ(v, nullptr);
    press("BUTTON_INGAME_LETZTERSTICH_CLOSE");
    EXPECT_FALSE(app->paused);

    // A trick led by seat 2: one card of every hand, two of them face down.
    model::Stich stich;
    const int order[4] = {2, 3, 0, 1};
    for (int s : order) {
        model::Karte* k = app->partie->getPlayer(s)->getHand().getKarten().front();
        k->setAufgedeckt(s % 2 == 0);
        stich.karten.push_back(k);
    }
    app->partie->getSpiel()->getStiche().push_back(stich);

    press("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON1");
    EXPECT_EQ(labelText("LABEL_INGAME_LETZTERSTICH_EMPTYWARNING"), "");
    struct Expect { int seat; double x, y, xh, yh; };
    // seat -> place 1, 0, 2, 3 in the row; seat 0 a band lower, seat 2 one higher
    const Expect places[4] = {{2, 0.57, 0.38, 0.5625, 0.417}, {3, 0.71, 0.42, 0.6875, 0.465},
                              {0, 0.43, 0.46, 0.4375, 0.513}, {1, 0.29, 0.42, 0.3125, 0.465}};
    for (int i = 0; i < 4; ++i) {
        auto* v = extras->letzterStichViews[size_t(i)];
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->getKarte(), stich.karten[size_t(i)]);
        EXPECT_TRUE(v->getKarte()->isAufgedeckt());
        EXPECT_NEAR(v->positionTarget(false).x, places[i].x, 1e-6);
        EXPECT_NEAR(v->positionTarget(false).y, places[i].y, 1e-6);
        EXPECT_NEAR(v->positionTarget(true).x, places[i].xh, 1e-6);
        EXPECT_NEAR(v->positionTarget(true).y, places[i].yh, 1e-6);
        const int s = places[i].seat;
        EXPECT_EQ(labelText("LABEL_INGAME_LETZTERSTICH_PLAYERNAME" + std::to_string(s)),
                  app->partie->getPlayer(s)->getName() + "  (" + std::to_string(i + 1) + ".)");
    }
    EXPECT_TRUE(extras->letzterStichZeichnen());
    // The held match does not stop the cards' flight into the panel.
    harness->frames(30, 50);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(extras->letzterStichViews[size_t(i)]->getPosition(false).x, places[i].x, 1e-3);
        EXPECT_NEAR(extras->letzterStichViews[size_t(i)]->getPosition(false).y, places[i].y, 1e-3);
    }

    press("BUTTON_INGAME_LETZTERSTICH_CLOSE");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stich.karten[size_t(i)]->isAufgedeckt(), order[i] % 2 == 0) << i;
    EXPECT_EQ(labelText("LABEL_INGAME_LETZTERSTICH_PLAYERNAME0"), "");

    // Open it, leave the match, start a new one: nothing of the old table is kept.
    press("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON1");
    press("BUTTON_INGAME_MENUBAR_MENU");
    press("BUTTON_INGAME_PAUSE_BUTTON6");
    EXPECT_EQ(app->partie, nullptr);
    for (auto* v : extras->letzterStichViews)
        EXPECT_EQ(v, nullptr);
    startMatch();
    harness->frames(5);
    EXPECT_FALSE(app->letzterStichShown);
    EXPECT_FALSE(extras->letzterStichZeichnen());

    // A match replaced without the extras being told (even at the same addresses)
    // leaves nothing behind that the next refresh could touch.
    dealCards();
    app->partie->getSpiel()->getStiche().push_back(stich0(*app->partie));
    press("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON1");
    ASSERT_NE(extras->letzterStichViews[0], nullptr);
    delete app->partieView;
    delete app->partie;
    app->partie = new model::Partie(app->getSoundManager(), nullptr, false);
    app->partieView = new view::PartieView(nullptr, app->partie, app->kartenTexturSet, app->getSoundManager());
    app->letzterStichShown = false;
    extras->refreshLetzterStich();
    for (auto* v : extras->letzterStichViews)
        EXPECT_EQ(v, nullptr);
    harness->frames(3);
}

TEST_F(ExtrasTest, SaveQuitAndResumeRestoresTheMatch) {
    start();
    startMatch();
    // Outside the evaluation saving is refused.
    press("BUTTON_INGAME_MENUBAR_MENU");
    press("BUTTON_INGAME_PAUSE_BUTTON2");
    EXPECT_EQ(shown(), "WND_OVERLAY_HINT");
    EXPECT_EQ(labelText("LABEL_HINT"), text("TEXT_CANNOT_SAVE_WHILE_NOT_AUSWERTUNG"));
    EXPECT_EQ(profil().spielstand, nullptr);
    // The hint's OK resumes the match: no frozen table without a visible cause.
    press("BUTTON_HINT_OK");
    EXPECT_EQ(shown(), "");
    EXPECT_FALSE(app->paused);

    model::PunkteTabelle& t = app->partie->getPunkteTabelle();
    t.addRow(std::vector<int>{2, -2, 2, -2});
    t.addRow(std::vector<int>{-1, 1, 1, -1});
    app->partie->getChat()->setEntries({model::ChatEntry("Anna", "Re!")});
    app->auswertungShown = true;
    press("BUTTON_INGAME_AUSWERTUNG_SAVE");
    EXPECT_EQ(labelText("LABEL_HINT"), text("TEXT_SAVE_SUCESS"));
    ASSERT_NE(profil().spielstand, nullptr);
    auto first = profil().spielstand;

    // Saving again asks first; no leaves the saved match as it was, yes replaces it.
    press("BUTTON_INGAME_MENUBAR_MENU");
    press("BUTTON_INGAME_PAUSE_BUTTON2");
    EXPECT_EQ(shown(), "WND_OVERLAY_SAVE_OVERRIDE");
    press("BUTTON_SAVE_OVERRIDE_NO");
    EXPECT_EQ(shown(), "WND_OVERLAY_INGAME_PAUSE");
    EXPECT_EQ(profil().spielstand, first);
    t.addRow(std::vector<int>{4, -4, 4, -4});
    press("BUTTON_INGAME_PAUSE_BUTTON2");
    press("BUTTON_SAVE_OVERRIDE_YES");
    EXPECT_NE(profil().spielstand, first);
    EXPECT_EQ(labelText("LABEL_HINT"), text("TEXT_SAVE_SUCESS"));
    const model::PunkteTabelle saved = t;

    quitProgram();
    start();
    ASSERT_NE(profil().spielstand, nullptr);
    startMatch(profil().spielstand.get());
    EXPECT_EQ(app->partie->getPunkteTabelle(), saved);
    ASSERT_EQ(app->partie->getChat()->getEntries().size(), 1u);
    EXPECT_EQ(app->partie->getChat()->getEntries()[0].getText(), "Re!");
    // The resumed match's table is the one the score table shows.
    press("BUTTON_INGAME_MENUBAR_POINTS");
    EXPECT_EQ(labelText("LABEL_INGAME_PUNKTETABELLE_ROW2_COL1"), "(4) 5");
}

TEST_F(ExtrasTest, FailedSaveIsReportedAsFailed) {
    start(1024, 768);
    startMatch();
    app->auswertungShown = true;
    // The user folder is gone and a file stands in its place: nothing can be written.
    fs::remove_all(userFolder);
    std::ofstream(userFolder) << "x";
    EXPECT_EQ(extras->saveMatch(), Speichern::Fehlgeschlagen);
    harness->frames(2);
    EXPECT_EQ(shown(), "WND_OVERLAY_HINT");
    EXPECT_EQ(labelText("LABEL_HINT"), text("TEXT_SAVE_FAILED"));
    EXPECT_NE(labelText("LABEL_HINT"), text("TEXT_SAVE_SUCESS"));
    fs::remove(userFolder);
}

TEST_F(ExtrasTest, ChatListsTheRecordOfTheMatch) {
    start();
    auto* v = dynamic_cast<view::ChatView*>(menus().findWindow("SCROLLABLE_INGAME_CHAT"));
    ASSERT_NE(v, nullptr);
    // Without a match there is nothing to refresh.
    extras->refreshChatScroll();
    EXPECT_TRUE(v->getChildren().empty());

    startMatch();
    app->partie->getChat()->setEntries({model::ChatEntry("Anna", "Re!"), model::ChatEntry("Bert", "Kontra!"),
                                        model::ChatEntry("Anna", "Keine 90")});
    press("BUTTON_INGAME_MENUBAR_CHAT");
    EXPECT_TRUE(app->chatShown);
    EXPECT_EQ(labelText("LABEL_INGAME_CHAT"), "Anna:  Re!\nBert:  Kontra!\nAnna:  Keine 90\n");
    press("BUTTON_INGAME_CHAT_CLOSE");
    EXPECT_FALSE(app->chatShown);
    // An empty record gives an empty list of no height.
    app->partie->getChat()->setEntries({});
    press("BUTTON_INGAME_MENUBAR_CHAT");
    EXPECT_EQ(labelText("LABEL_INGAME_CHAT"), "");
}

struct ScreenSize {
    int width, height;
};

class ExtrasChatSizes : public ExtrasTest, public ::testing::WithParamInterface<ScreenSize> {};

// The opened chat shows its latest line at the list's bottom edge when the record fills more
// than the list, and a short record from the list's top, at the text's natural size.
TEST_P(ExtrasChatSizes, OpenedChatShowsItsLatestLines) {
    const ScreenSize size = GetParam();
    start(size.width, size.height);
    startMatch();
    const TovRect screen(0.f, 0.f, float(app->getLogicalWidth()), float(app->getLogicalHeight()));
    float shortLine = 0.f;
    for (const size_t lines : {size_t(3), size_t(25)}) {
        std::vector<model::ChatEntry> entries;
        for (size_t i = 0; i + 1 < lines; ++i)
            entries.emplace_back("Anna", i % 2 ? "Re!" : "Kontra!");
        entries.emplace_back("Bert", "Keine 90");
        app->partie->getChat()->setEntries(entries);
        press("BUTTON_INGAME_MENUBAR_CHAT");
        ASSERT_TRUE(app->chatShown);
        auto* text = dynamic_cast<TovLabel*>(menus().findWindow("LABEL_INGAME_CHAT"));
        TovWindow* view = menus().findWindow("SCROLLVIEW_INGAME_CHAT");
        ASSERT_TRUE(text && view);
        const TovRect shown = view->screenContentRect(screen);
        const TovRect t = TovTest::measuredTextOf(*text, *app->getRenderContext(), screen);
        TovTest::expectChatShowsLatestLines(t, shown, lines,
                                            std::to_string(size.width) + "x" + std::to_string(size.height), shortLine);
        press("BUTTON_INGAME_CHAT_CLOSE");
    }
}

INSTANTIATE_TEST_SUITE_P(Chat, ExtrasChatSizes,
                         ::testing::Values(ScreenSize{1024, 768}, ScreenSize{1280, 1024}, ScreenSize{768, 1024}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// The same view serves a table of three seats: one column fewer, nothing else.
TEST(PunkteTabelleViewTest, ColumnsFollowTheSeatsOfTheTable) {
    for (int seats : {3, 4}) {
        model::PunkteTabelle t(seats);
        t.addRow(std::vector<int>(size_t(seats), 5));
        t.addRow(std::vector<int>(size_t(seats), -7));
        view::PunkteTabelleView v("SCROLLABLE", nullptr);
        v.setPunkteTabelle(&t);
        v.rebuildRows();
        EXPECT_EQ(v.getChildren().size(), size_t(2 * (seats + 1))) << seats;
        auto* last = dynamic_cast<TovLabel*>(v.findChild("LABEL_INGAME_PUNKTETABELLE_ROW1_COL" +
                                                             std::to_string(seats), false));
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->getText(), "(-7) -2");
        EXPECT_EQ(v.findChild("LABEL_INGAME_PUNKTETABELLE_ROW0_COL" + std::to_string(seats + 1), false), nullptr);
        // Detached, the view empties at its next rebuild.
        v.setPunkteTabelle(nullptr);
        v.rebuildRows();
        EXPECT_TRUE(v.getChildren().empty());
    }
}

// A match deleted while its lists stay on screen: the views hold none of it, draw what
// they built, and their next rebuild is empty.
TEST(PunkteTabelleViewTest, ListsOutlivingTheirMatchHoldNoneOfIt) {
    auto tabelle = std::make_unique<model::PunkteTabelle>(3);
    tabelle->addRow(std::vector<int>{5, 0, -5});
    auto chat = std::make_unique<model::SimpleChat>(nullptr, 3);
    chat->setEntries({model::ChatEntry("Anna", "Re!")});
    view::PunkteTabelleView liste("SCROLLABLE", nullptr);
    view::ChatView chatListe("SCROLLABLE_CHAT", nullptr);
    liste.setPunkteTabelle(tabelle.get());
    liste.rebuildRows();
    chatListe.setChat(chat.get());
    chatListe.rebuildText();
    // a copy of the table is another table
    const model::PunkteTabelle kopie = *tabelle;
    tabelle.reset();
    chat.reset();
    EXPECT_EQ(liste.getPunkteTabelle(), nullptr);
    EXPECT_EQ(chatListe.getChat(), nullptr);
    EXPECT_EQ(liste.rowCount(), 1);
    EXPECT_EQ(liste.getChildren().size(), 4u);
    liste.rebuildRows();
    chatListe.rebuildText();
    EXPECT_EQ(liste.rowCount(), 0);
    EXPECT_TRUE(liste.getChildren().empty());
    EXPECT_TRUE(chatListe.getChildren().empty());
    liste.setPunkteTabelle(&kopie);
    liste.rebuildRows();
    EXPECT_EQ(liste.rowCount(), 1);
}

// Pictures of every overlay in both languages, for looking at.
TEST_F(ExtrasTest, OverlaysAreDrawn) {
    struct Lang { int language, w, h; const char* tag; };
    for (const Lang& l : {Lang{0, 768, 1024, "de"}, Lang{1, 1024, 768, "en"}}) {
        start(l.w, l.h);
        profil().kartenOptionen.KartenFlugGeschwindigkeit = 3; // cards jump to their places
        profil().clearSpielstand();
        profil().allgemeineOptionen.language = l.language;
        app->getLocalization()->setLanguage(l.language);
        startMatch();
        dealCards();
        harness->frames(3);
        model::PunkteTabelle& t = app->partie->getPunkteTabelle();
        for (int r = 0; r < 6; ++r)
            t.addRow(std::vector<int>{r % 2 ? 2 : -2, r % 2 ? -2 : 2, r % 3 ? 0 : 4, r % 3 ? 0 : -4});
        app->partie->getChat()->setEntries({model::ChatEntry("Anna", "Re!"), model::ChatEntry("Bert", "Kontra!")});
        harness->frames(2);
        SDL_Surface* table = harness->readFrame();
        ASSERT_NE(table, nullptr);
        // Each overlay takes input, is drawn over the table in its area, and shows its
        // text (the frame is also written as a screenshot).
        auto shot = [&](const std::string& what, const std::string& window, const std::string& text) {
            harness->frames(2);
            SCOPED_TRACE(what);
            TovWindow* w = menus().findWindow(window);
            ASSERT_NE(w, nullptr) << window;
            EXPECT_TRUE(w->acceptsMouse()) << window << " is hidden";
            SDL_Surface* now = harness->readFrame();
            const TovRect r = w->screenContentRect(TovRect(0.f, 0.f, float(l.w), float(l.h)));
            int changed = 0, all = 0;
            for (int y = std::max(0, int(r.top)); y < std::min(l.h, int(r.bottom)); y += 3)
                for (int x = std::max(0, int(r.left)); x < std::min(l.w, int(r.right)); x += 3, ++all)
                    changed += TovTest::surfacePixel(table, x, y) != TovTest::surfacePixel(now, x, y);
            EXPECT_GT(changed, all / 5) << window << " is not drawn over the table";
            SDL_FreeSurface(now);
            std::vector<const TovWindow*> open{w};
            bool found = false;
            while (!open.empty() && !found) {
                const TovWindow* x = open.back();
                open.pop_back();
                if (auto* label = dynamic_cast<const TovLabel*>(x))
                    found = label->displayString(*app->getRenderContext()).find(text) != std::string::npos;
                for (const TovWindow* c : x->getChildren())
                    open.push_back(c);
            }
            EXPECT_TRUE(found) << window << " does not show \"" << text << "\"";
            EXPECT_FALSE(harness->saveFrame(std::string("dkextras_") + what + "_" + l.tag).empty());
        };
        press("BUTTON_INGAME_MENUBAR_MENU");
        shot("pause", "WND_OVERLAY_INGAME_PAUSE", this->text("TEXT_PAUSE"));
        press("BUTTON_INGAME_PAUSE_BUTTON1");
        shot("restart", "WND_OVERLAY_INGAME_RESTART", this->text("TEXT_RESTART_PARTY"));
        press("BUTTON_INGAME_RESTART_BUTTON2");
        app->auswertungShown = true;
        press("BUTTON_INGAME_PAUSE_BUTTON2");
        shot("hint", "WND_OVERLAY_HINT", this->text("TEXT_SAVE_SUCESS"));
        press("BUTTON_HINT_OK");
        press("BUTTON_INGAME_PAUSE_BUTTON2");
        shot("save_override", "WND_OVERLAY_SAVE_OVERRIDE", "");
        press("BUTTON_SAVE_OVERRIDE_NO");
        extras->showHintBig("TEXT_SAVE_OVERRIDE", nullptr, true, "");
        shot("hint_big", "WND_OVERLAY_HINTBIG", this->text("TEXT_SAVE_OVERRIDE"));
        press("BUTTON_HINTBIG_OK");
        app->auswertungShown = false;
        press("BUTTON_INGAME_PAUSE_BUTTON0");
        press("BUTTON_INGAME_MENUBAR_POINTS");
        shot("score_table", "PANEL_INGAME_PUNKTETABELLE", this->text("TEXT_PUNKTESTAND"));
        press("BUTTON_INGAME_PUNKTETABELLE_CLOSE");
        app->partie->getSpiel()->getStiche().push_back(stich0(*app->partie));
        app->buttonBarOpen = true;
        press("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON1");
        shot("last_trick", "PANEL_INGAME_LETZTERSTICH", this->text("TEXT_LASTTRICK"));
        press("BUTTON_INGAME_LETZTERSTICH_CLOSE");
        press("BUTTON_INGAME_MENUBAR_CHAT");
        shot("chat", "PANEL_INGAME_CHAT", "");
        SDL_FreeSurface(table);
        quitProgram();
    }
}
