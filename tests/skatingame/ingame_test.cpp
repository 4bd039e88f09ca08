// The Lurvenko table played headless by clicks and drags: whole matches, the
// bidding question, the game choice with the Skat, the evaluation, the
// match-finished window, and mouse input at awkward moments.

#include "SdlLogCapture.h"
#include "../skatapp/SkatProgramTest.h"
#include "app/TischFenster.h"

#include "TestFiles.h"
#include "TestHarness.h"
#include "core/TovLocalization.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovTextTexture.h"
#include "gfx/TovTexture.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovScrollView.h"
#include "gui/TovWindow.h"
#include "model/PunkteTabelle.h"
#include "model/SimpleChat.h"
#include "model/SkatKarte.h"
#include "model/SkatPartie.h"
#include "model/SkatPlayer.h"
#include "model/SkatProfil.h"
#include "model/SkatSpiel.h"
#include "model/SkatSpielState.h"
#include "profile/KartenTexturSet.h"
#include "view/KartenBilder.h"
#include "view/PartieView.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <memory>
#include <vector>

using namespace TovEngine;
namespace fs = std::filesystem;

namespace {

class SkatTable : public SkatProgram {
protected:
    void SetUp() override {
        SkatProgram::SetUp();
        model::SkatPartie::zufallsSeed() = [this] { return seed; };
    }
    void TearDown() override {
        model::SkatPartie::zufallsSeed() = [] { return uint32_t(std::rand()); };
        SkatProgram::TearDown();
    }

    void start(int w = 288, int h = 384) {
        SkatProgram::start(w, h);
        // one Runde: three deals
        profile::aktuellesSkatProfil().regelOptionen.MaxRunden = 1;
    }
    TovPoint toWindow(const TovPoint& fraction) {
        return TovPoint(fraction.x * app->getWindowWidth(), fraction.y * app->getWindowHeight());
    }
    // The table keeps moving: a click lets two short frames run, not until rest.
    void click(const std::string& name) {
        clickWindow(name);
        harness->frames(2, 50);
    }
    view::KarteView* viewOf(model::Karte* k) { return app->partieView ? app->partieView->getKarteView(k) : nullptr; }
    // A point of the screen (fractions) where the table finds this card on top.
    bool pointOn(model::Karte* k, TovPoint& out) {
        view::KarteView* v = viewOf(k);
        if (!v)
            return false;
        const TovPoint c = v->getPosition(app->isLandscape());
        for (double dx : {0.0, -0.02, -0.04, -0.06, -0.08, -0.1, 0.02, 0.04})
            for (double dy : {0.0, -0.03, 0.03, -0.06, -0.09}) {
                const TovPoint p(c.x + dx, c.y + dy);
                // the user's panel and button bar keep their clicks
                bool covered = false;
                for (const char* w : {"WND_INGAME_PLAYER0", "PANEL_INGAME_PLAYER0_BUTTONBAR"})
                    covered = covered || menus().findWindow(w)->containsPoint(p);
                if (!covered && app->partieView->findKarteViewAt(p, nullptr) == v) {
                    out = p;
                    return true;
                }
            }
        ADD_FAILURE() << "no point on card " << k->id << " at " << c.x << "," << c.y << " stack "
                      << (k->stapel ? k->stapel->getId() : -1) << " hit " << (app->partieView->findKarteViewAt(c, nullptr) ? 1 : 0);
        return false;
    }
    // Lets the cards come to rest where they are going.
    void restCards() {
        for (int i = 0; i < 60 && app->partieView && app->partieView->anyMoving(); ++i)
            harness->frame(50);
        harness->frame(16);
    }
    bool clickCard(model::Karte* k) {
        restCards();
        TovPoint p;
        if (!pointOn(k, p))
            return false;
        const TovPoint w = toWindow(p);
        harness->click(int(w.x), int(w.y));
        harness->frame(16);
        return true;
    }
    // Press on the card, move in steps to the target (fractions), release.
    bool dragCard(model::Karte* k, const TovPoint& to) {
        restCards();
        TovPoint from;
        if (!pointOn(k, from))
            return false;
        const TovPoint a = toWindow(from), b = toWindow(to);
        harness->mouseMove(int(a.x), int(a.y));
        harness->mouseButton(int(a.x), int(a.y), true);
        harness->frame(16);
        pickedLast = app->draggedCard != nullptr;
        for (int i = 1; i <= 5; ++i) {
            harness->mouseMove(int(a.x + (b.x - a.x) * i / 5), int(a.y + (b.y - a.y) * i / 5));
            harness->frame(16);
        }
        harness->mouseMove(int(b.x), int(b.y));
        harness->mouseButton(int(b.x), int(b.y), false);
        harness->frame(16);
        return true;
    }
    TovPoint centre(const TovRect& r) { return TovPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

    model::SkatSpiel* spiel() { return app->partie ? app->partie->getSpiel() : nullptr; }
    model::HumanPlayer* human() { return app->humanPlayer(); }
    int state() { return spiel() ? spiel()->getStateIndex() : -1; }
    bool humanToPlay() {
        return spiel() && state() == model::SkatSpielStateMachine::Stechen && spiel()->aktuellerSpieler == human() &&
               human() && !human()->gewaehlteKarte && !human()->karteGewaehlt &&
               !(app->partieView && app->partieView->anyMoving());
    }
    // Plays the first allowed card of the user's hand by a click.
    void playAllowedCard() {
        for (model::Karte* k : human()->hand.getKarten())
            if (human()->isKarteErlaubt(k)) {
                ASSERT_TRUE(clickCard(k));
                return;
            }
        // nothing to play (the trick is full): time goes on
        harness->frame(250);
    }

    // Runs the match, answering what it asks, until done() holds; false when it did not.
    bool playUntil(const std::function<bool()>& done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done())
                return true;
            if (eachStep)
                eachStep();
            if (app->bidQuestionOpen && atRest())
                click(bidYes ? "BUTTON_INGAME_REIZENFRAGE_YES" : "BUTTON_INGAME_REIZENFRAGE_NO");
            else if (app->gameChoiceOpen && onGameChoice)
                onGameChoice();
            else if (app->gameChoiceOpen)
                click("BUTTON_INGAME_SPIELWAHL_START");
            else if (app->evaluationOpen && closeEvaluations && atRest())
                click("BUTTON_INGAME_AUSWERTUNG_CLOSE");
            else if (humanToPlay())
                playAllowedCard();
            else
                harness->frame(idleStepMs);
        }
        return done();
    }
    bool matchFinished() {
        TovWindow* w = menus().findWindow("PANEL_INGAME_PARTY_FINISHED");
        return w && w->getDesignName().rfind("inside", 0) == 0;
    }
    std::vector<int> dealtHand() {
        std::vector<int> ids;
        if (human())
            for (model::Karte* k : human()->hand.getKarten())
                ids.push_back(k->id);
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    bool pickedLast = false;
    // The time step while the program plays on its own.
    uint32_t idleStepMs = 400;
    uint32_t seed = 4242;
    bool bidYes = true;
    bool closeEvaluations = true;
    std::function<void()> onGameChoice;
    // Runs before every step of playUntil (a script's own moves and observations).
    std::function<void()> eachStep;
};

} // namespace

// A user looks at the main menu before clicking: by then the chosen cards' pictures are
// decoded, also after another set is chosen, and the click that starts the match decodes
// none. The table flattens its card faces over its first frames, not in one.
TEST_F(SkatTable, TheCardsAreDecodedWhileTheMainMenuStandsAndFlattenedAFewAFrame) {
    start();
    profile::KartenTexturSet& set = *app->kartenTexturSet;
    auto undecodedCards = [&] {
        size_t undecoded = 0;
        for (const TovTexture* t : view::kartenTexturen(set, model::kKartenImSpiel))
            undecoded += t->isDecoded() ? 0 : 1;
        return undecoded;
    };
    // The decoding runs beside the frames, in real time: frames until the menu has nothing
    // left to do, bounded by the wall clock, as a loaded machine may hold the worker back.
    auto standStill = [&] {
        const Uint64 until = SDL_GetTicks64() + 20000;
        while (app->idleWaitMs() == 0 && SDL_GetTicks64() < until) {
            harness->frame(16);
            SDL_Delay(1);
        }
    };
    standStill();
    EXPECT_EQ(undecodedCards(), 0u);
    const int setBefore = set.getSelectedSetIndex();
    set.selectKartenSet(setBefore + 1);
    if (set.getSelectedSetIndex() == setBefore)
        set.selectKartenSet(setBefore - 1);
    ASSERT_NE(set.getSelectedSetIndex(), setBefore);
    ASSERT_GT(undecodedCards(), 0u);
    standStill();
    EXPECT_EQ(undecodedCards(), 0u);

    click("BUTTTON_MAIN_SINGLEPLAYER");
    ASSERT_NE(app->partieView, nullptr);
    EXPECT_FALSE(app->partieView->flatPicturesPrepared());
    int frames = 0;
    for (; frames < 100 && !app->partieView->flatPicturesPrepared(); ++frames)
        harness->frame(16);
    EXPECT_TRUE(app->partieView->flatPicturesPrepared());
    EXPECT_GT(frames, 1);
    // once all is made, nothing of it keeps the loop from waiting for input
    harness->frames(400, 50);
    EXPECT_EQ(undecodedCards(), 0u);
    // (a bubble closing or a step of the match due keeps the pace for its moment)
    for (int i = 0; i < 100 && app->idleWaitMs() == 0; ++i)
        harness->frame(50);
    EXPECT_GT(app->idleWaitMs(), 0u);
}

// The score list sliding in keeps the loop at its pace until it stands, also in its first
// passes, in which it has not yet moved a pixel: it shows at the next frame, not a quarter
// second later (it came in nearly in place after the loop's sleep).
TEST_F(SkatTable, TheLoopKeepsItsPaceWhileTheScoreListSlidesIn) {
    start();
    click("BUTTTON_MAIN_SINGLEPLAYER");
    ASSERT_TRUE(playUntil([&] { return app->bidQuestionOpen && atRest(); }, 3000));
    for (int i = 0; i < 200 && app->idleWaitMs() == 0; ++i)
        harness->frame(50);
    ASSERT_GT(app->idleWaitMs(), 0u);
    clickWindow("BUTTON_INGAME_MENUBAR_POINTS");
    harness->frame(16);
    ASSERT_TRUE(app->scoreTableOpen);
    EXPECT_EQ(app->idleWaitMs(), 0u) << "the loop sleeps while the score list slides in";
    settle();
    EXPECT_GT(app->idleWaitMs(), 0u);  // it stands: the loop sleeps again
}

// The table's windows first drawn while the menus blend find their pictures decoded: the
// frame that first shows them decodes none.
TEST_F(SkatTable, TheTablesPicturesAreDecodedBeforeItsWindowsFirstShow) {
    start();
    TovMenu* table = menus().findMenu("MENU_INGAME");
    ASSERT_NE(table, nullptr);
    auto shown = [](const TovTweenValue& v) { return v.value() > 0.0 || v.target() > 0.0; };
    auto showing = [&] { return table->isActive() && table->getRootWindow()->opacity.value() > 0.0; };
    auto shownPictures = [&] {
        std::set<const TovTexture*> pictures;
        std::vector<const TovWindow*> open{table->getRootWindow()};
        while (!open.empty()) {
            const TovWindow* w = open.back();
            open.pop_back();
            if (!w || !shown(w->visible) || !shown(w->opacity))
                continue;
            for (const auto& [name, region] : w->layers)
                if (region.getTexture())
                    pictures.insert(region.getTexture());
            open.insert(open.end(), w->getChildren().begin(), w->getChildren().end());
        }
        return pictures;
    };
    // Pictures the main menu shares are given back as it goes and made anew.
    std::set<const TovTexture*> shared;
    for (const TovTexture* t : shownPictures())
        if (t->isDecoded())
            shared.insert(t);
    click("BUTTTON_MAIN_SINGLEPLAYER");
    std::set<const TovTexture*> undecoded;
    for (int i = 0; i < 200 && !showing(); ++i) {
        undecoded.clear();
        for (const TovTexture* t : shownPictures())
            if (!t->isDecoded() && !shared.count(t))
                undecoded.insert(t);
        harness->frame(16);
    }
    ASSERT_TRUE(showing());
    size_t decodedByTheFirstFrame = 0, decoded = 0;
    for (const TovTexture* t : shownPictures()) {
        decoded += t->isDecoded() ? 1 : 0;
        if (t->isDecoded() && undecoded.count(t)) {
            ++decodedByTheFirstFrame;
            ADD_FAILURE() << t->getName() << " decoded by the frame that first shows the table";
        }
    }
    EXPECT_GT(decoded, 10u);
    EXPECT_EQ(decodedByTheFirstFrame, 0u);
}

TEST_F(SkatTable, NewGameOpensTheTableWithNamesAndMenuBar) {
    start();
    profile::aktuellesSkatProfil().spielerOptionen.setPlayerName(1, "Wilma");
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    EXPECT_EQ(current(), "MENU_INGAME");
    ASSERT_TRUE(app->inGame);
    EXPECT_FALSE(app->gamePaused);
    auto* name = dynamic_cast<TovLabel*>(menus().findWindow("LABEL_INGAME_PLAYER1_NAME"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getText(), "Wilma");
    auto* bar = dynamic_cast<TovLabel*>(menus().findWindow("LABEL_INGAME_MENUBAR"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getText(), app->getLocalization()->getText("TEXT_ROUND") + " 1/1   " +
                                  app->getLocalization()->getText("TEXT_GAME") + " 1/3");
    // the match-finished buttons are one size, their captions drawn at one text size
    const std::pair<const char*, const char*> rowMates[] = {
        {"NEW", "REPEAT"}, {"REPEAT", "NEW"}, {"MAINMENU", "EVALUATION"}, {"EVALUATION", "MAINMENU"}};
    for (const auto& [what, mate] : rowMates) {
        TovWindow* button = menus().findWindow(std::string("BUTTON_INGAME_PARTY_FINISHED_") + what);
        TovWindow* first = menus().findWindow(std::string("BUTTON_INGAME_PARTY_FINISHED_") + mate);
        ASSERT_TRUE(button && first) << what;
        ASSERT_TRUE(button->findDesign("normal") && first->findDesign("normal")) << what;
        const TovRect r = button->findDesign("normal")->rect, r0 = first->findDesign("normal")->rect;
        EXPECT_NEAR(r.right - r.left, r0.right - r0.left, 1e-6) << what;
        EXPECT_NEAR(r.bottom - r.top, r0.bottom - r0.top, 1e-6) << what;
        auto* caption = dynamic_cast<TovLabel*>(menus().findWindow(std::string("LABEL_INGAME_PARTY_FINISHED_") + what));
        ASSERT_NE(caption, nullptr) << what;
        EXPECT_EQ(caption->sameScaleAs.size(), 3u) << what;
    }
    // Ramsch, Bock and Spritze can happen; the profile's rules decide
    EXPECT_TRUE(app->partie->ramschRundenAktiv && app->partie->bockRundenAktiv && app->partie->spritzenAktiv);
    // the deal brings ten cards into the user's hand
    ASSERT_TRUE(playUntil([&] { return human() && human()->hand.size() == 10 && !app->partieView->anyMoving(); }));
    harness->saveFrame("skatingame_dealt_portrait");
    // turned to landscape mid-drag: the held card is dropped, the hand keeps its ten cards
    restCards();
    TovPoint from;
    ASSERT_TRUE(pointOn(human()->hand.getKarte(8), from));
    const TovPoint a = toWindow(from);
    harness->mouseMove(int(a.x), int(a.y));
    harness->mouseButton(int(a.x), int(a.y), true);
    harness->frame(16);
    ASSERT_NE(app->draggedCard, nullptr);
    harness->resizeWindow(384, 288);
    harness->frames(3, 16);
    EXPECT_TRUE(app->isLandscape());
    EXPECT_EQ(app->draggedCard, nullptr);
    harness->mouseButton(int(a.x), int(a.y), false);
    restCards();
    EXPECT_EQ(human()->hand.size(), 10);
    harness->saveFrame("skatingame_dealt_landscape");
}

TEST_F(SkatTable, BidQuestionCarriesTheValueAndTheAnswer) {
    start();
    bidYes = false;
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    int asked = -1;
    bool hold = false;
    ASSERT_TRUE(playUntil([&] { return human() != nullptr; }, 100));
    boost::signals2::scoped_connection bid =
        human()->reizFrage.connect([&](model::HumanPlayer&, int v) { asked = v, hold = false; });
    boost::signals2::scoped_connection answer =
        human()->haltenFrage.connect([&](model::HumanPlayer&, int v) { asked = v, hold = true; });
    ASSERT_TRUE(playUntil([&] { return app->bidQuestionOpen && atRest(); }, 3000));
    auto* label = dynamic_cast<TovLabel*>(menus().findWindow("LABEL_INGAME_REIZENFRAGE"));
    ASSERT_NE(label, nullptr);
    ASSERT_GE(asked, 18);
    // the value asked, in the question of the user's role
    EXPECT_EQ(label->getText(), app->partie->textMitZahl(hold ? "TEXT_HALTEN_SIE__" : "TEXT_WOLLEN_SIE__SAGEN", asked));
    EXPECT_NE(label->getText().find(std::to_string(asked)), std::string::npos) << label->getText();
    harness->saveFrame("skatingame_bid_question");
    // the last-trick slot is off while the question is open
    EXPECT_EQ(menus().findWindow("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON1_WRAP")->getDesignName(), "disabled");
    click("BUTTON_INGAME_REIZENFRAGE_NO");
    settle();
    EXPECT_FALSE(app->bidQuestionOpen);
    EXPECT_EQ(menus().findWindow("PANEL_INGAME_REIZENFRAGE")->getDesignName(), "outside");
    // a NO passes: the user's seat is out of the bidding
    ASSERT_TRUE(playUntil([&] { return state() > model::SkatSpielStateMachine::Reizen; }, 3000));
    EXPECT_TRUE(human()->weg);
}

TEST_F(SkatTable, SkatTakenByClickTwoDiscardsDraggedThirdRefused) {
    start();
    bool done = false;
    onGameChoice = [&] {
        if (done)
            return click("BUTTON_INGAME_SPIELWAHL_START");
        done = true;
        settle();
        harness->saveFrame("skatingame_game_choice");
        // untouched Skat: Hand is on
        EXPECT_EQ(human()->stufe, model::StufeHand);
        model::KartenStapel& skat = app->partie->getSkat();
        ASSERT_EQ(skat.size(), 2);
        // START before the Skat is decided would be a Hand game: take the Skat by a click
        ASSERT_TRUE(clickCard(skat.getKarte(0)));
        ASSERT_TRUE(playUntil([&] { return human()->skatGenommen; }, 200));
        restCards();
        EXPECT_EQ(human()->hand.size(), 12);
        EXPECT_EQ(human()->stufe, model::StufeNormal);
        // START now needs two discards: nothing happens
        click("BUTTON_INGAME_SPIELWAHL_START");
        EXPECT_TRUE(app->gameChoiceOpen);
        const TovPoint skatZone = centre(app->skatRegion);
        // the rightmost cards: the user's panel covers the left end of the hand
        model::Karte* first = human()->hand.getKarte(11);
        model::Karte* second = human()->hand.getKarte(9);
        // the first discard is let go over the Skat and pressed again at once, before it
        // leaves the hand; it goes into the Skat while held, and letting go only ends its drag
        {
            restCards();
            TovPoint on;
            ASSERT_TRUE(pointOn(first, on));
            const TovPoint a = toWindow(on), zone = toWindow(skatZone);
            harness->mouseMove(int(a.x), int(a.y));
            harness->mouseButton(int(a.x), int(a.y), true);
            harness->frame(16);
            for (int i = 1; i <= 5; ++i) {
                harness->mouseMove(int(a.x + (zone.x - a.x) * i / 5), int(a.y + (zone.y - a.y) * i / 5));
                harness->frame(16);
            }
            harness->mouseButton(int(zone.x), int(zone.y), false);
            harness->mouseButton(int(zone.x), int(zone.y), true);
            harness->frame(16);
            ASSERT_EQ(app->draggedCard, viewOf(first));
            EXPECT_EQ(human()->drueckKarte1, first);
            for (int i = 0; i < 100 && skat.size() != 1; ++i)
                harness->frame(50);
            ASSERT_TRUE(skat.contains(first));
            harness->mouseButton(int(zone.x), int(zone.y), false);
            harness->frame(16);
            EXPECT_EQ(app->draggedCard, nullptr);
            EXPECT_TRUE(skat.contains(first));
            EXPECT_EQ(human()->drueckKarte1, first);
            EXPECT_EQ(human()->hand.size(), 11);
        }
        ASSERT_TRUE(playUntil([&] { return skat.size() == 1; }, 100));
        // the second discard is let go, and in the same moment another card is taken
        // and moved along the hand: the hand is re-ordered while the discard leaves it
        restCards();
        TovPoint from;
        ASSERT_TRUE(pointOn(second, from));
        const TovPoint s0 = toWindow(from), zone = toWindow(skatZone);
        harness->mouseMove(int(s0.x), int(s0.y));
        harness->mouseButton(int(s0.x), int(s0.y), true);
        harness->frame(16);
        for (int i = 1; i <= 5; ++i) {
            harness->mouseMove(int(s0.x + (zone.x - s0.x) * i / 5), int(s0.y + (zone.y - s0.y) * i / 5));
            harness->frame(16);
        }
        for (int i = 0; i < 40 && app->partieView->anyMoving(); ++i)
            harness->frame(50);
        ASSERT_EQ(app->draggedCard, viewOf(second));
        model::Karte* held = human()->hand.getKarte(10) == second ? human()->hand.getKarte(8)
                                                                     : human()->hand.getKarte(10);
        ASSERT_TRUE(pointOn(held, from));
        const TovPoint a = toWindow(from);
        harness->mouseButton(int(zone.x), int(zone.y), false);
        harness->mouseMove(int(a.x), int(a.y));
        harness->mouseButton(int(a.x), int(a.y), true);
        harness->mouseMove(int(a.x - app->getWindowWidth() / 40), int(a.y));
        harness->frame(16);
        ASSERT_EQ(app->draggedCard, viewOf(held));
        EXPECT_EQ(human()->drueckKarte2, second);
        for (int step = 2; step <= 8; ++step) {
            harness->mouseMove(int(a.x - step * app->getWindowWidth() / 40), int(a.y));
            harness->frame(16);
        }
        harness->mouseButton(int(a.x - app->getWindowWidth() / 5), int(a.y), false);
        harness->frame(16);
        EXPECT_EQ(held->stapel, &human()->hand);
        ASSERT_TRUE(playUntil([&] { return skat.size() == 2; }, 100))
            << skat.size() << " d1 " << (human()->drueckKarte1 ? 1 : 0) << " d2 " << (human()->drueckKarte2 ? 1 : 0)
            << " picked " << pickedLast << " open " << app->gameChoiceOpen << " state " << state() << " zone " << skatZone.x << "," << skatZone.y;
        EXPECT_TRUE(skat.contains(first) && skat.contains(second));
        int cards = 0;
        for (int st = 0; st < model::SkatPartie::kAnzahlStapel; ++st)
            if (model::KartenStapel* stapel = app->partie->getStapel(st))
                cards += stapel->size();
        EXPECT_EQ(cards, 32);
        model::Karte* third = human()->hand.getKarte(7);
        ASSERT_TRUE(dragCard(third, skatZone));
        harness->frames(10, 50);
        EXPECT_EQ(third->stapel, &human()->hand);
        EXPECT_EQ(skat.size(), 2);
        EXPECT_EQ(human()->hand.size(), 10);
        // Grand by the arrows, Schneider cannot be announced after taking the Skat
        for (int i = 0; i < 6; ++i)
            click("BUTTON_INGAME_SPIELWAHL_RIGHT");
        EXPECT_EQ(human()->spielart, model::SpielartNull);
        click("BUTTON_INGAME_SPIELWAHL_LEFT");
        EXPECT_EQ(human()->spielart, model::SpielartGrand);
        click("BUTTON_INGAME_SPIELWAHL_SCHNEIDER");
        EXPECT_EQ(human()->stufe, model::StufeNormal);
        click("BUTTON_INGAME_SPIELWAHL_START");
        EXPECT_FALSE(app->gameChoiceOpen);
    };
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    ASSERT_TRUE(playUntil([&] { return state() == model::SkatSpielStateMachine::Stechen; }, 4000));
    ASSERT_TRUE(done) << "the user did not win the bidding with this seed";
    EXPECT_EQ(spiel()->getAlleinspieler(), human());
    EXPECT_EQ(spiel()->spielart, model::SpielartGrand);
    EXPECT_EQ(app->partie->getSkat().size(), 2);
}

// The user answers the last bid with "Ja" and keeps clicking on the Skat while it and the
// game choice come up: those clicks neither take up the Skat nor touch the dialog, so the
// Hand game stays; a click on the Skat at rest takes it as always.
TEST_F(SkatTable, AQuickSecondYesOnTheLastBidTakesNothingFromTheGameChoice) {
    for (bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        if (landscape) {
            TearDown();
            SetUp();
            start(384, 288);
        } else {
            start();
        }
        click("BUTTTON_MAIN_SINGLEPLAYER");
        settle();
        bool skatUnderAnswer = false;
        for (int i = 0; i < 4000 && !app->gameChoiceOpen; ++i) {
            if (!(app->bidQuestionOpen && atRest())) {
                harness->frame(idleStepMs);
                continue;
            }
            TovWindow* yes = menus().findWindow("BUTTON_INGAME_REIZENFRAGE_YES");
            ASSERT_NE(yes, nullptr);
            const double lw = app->getLogicalWidth(), lh = app->getLogicalHeight();
            const TovRect r = yes->screenContentRect(TovRect(0.f, 0.f, float(lw), float(lh)));
            const TovPoint at((r.left + r.right) / 2 / lw, (r.top + r.bottom) / 2 / lh);
            const TovPoint w = toWindow(at);
            harness->click(int(w.x), int(w.y));
            harness->frame(16);
            // the user clicks again and again where the Skat is on its way, until the next
            // question comes
            for (int f = 0; f < 400 && !app->bidQuestionOpen; ++f) {
                harness->frame(16);
                if (!app->gameChoiceOpen || f % 4 != 0)
                    continue;
                if (!app->partieView->anyMoving() && menus().findWindow("PANEL_INGAME_SPIELWAHL")->isIdle(true))
                    break;
                model::Karte* first = app->partie->getSkat().getKarte(0);
                const TovPoint on = first ? viewOf(first)->getPosition(app->isLandscape()) : at;
                view::KarteView* under = app->partieView->findKarteViewAt(on, nullptr);
                skatUnderAnswer = skatUnderAnswer || (under && under->getKarte()->stapel == &app->partie->getSkat());
                const TovPoint c = toWindow(on);
                harness->click(int(c.x), int(c.y));
            }
        }
        ASSERT_TRUE(app->gameChoiceOpen) << "the user did not win the bidding with this seed";
        EXPECT_TRUE(skatUnderAnswer) << "no click met the Skat on its way";
        harness->frames(20, 50);
        EXPECT_FALSE(human()->skatNehmen);
        EXPECT_FALSE(human()->skatGenommen);
        EXPECT_EQ(human()->stufe, model::StufeHand);
        EXPECT_EQ(app->partie->getSkat().size(), 2);
        ASSERT_TRUE(clickCard(app->partie->getSkat().getKarte(0)));
        EXPECT_TRUE(playUntil([&] { return human()->skatGenommen; }, 200));
    }
}

TEST_F(SkatTable, OneRoundMatchToTheEndThenRepeatAndNew) {
    start();
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    ASSERT_TRUE(playUntil([&] { return human() && human()->hand.size() == 10; }, 400));
    const std::vector<int> firstHand = dealtHand();
    const auto before = profile::aktuellesSkatProfil().statistik;
    ASSERT_TRUE(playUntil([&] { return matchFinished(); }))
        << "state " << state() << " eval " << app->evaluationOpen << " bid " << app->bidQuestionOpen << " choice "
        << app->gameChoiceOpen << " rest " << atRest() << " runde " << app->partie->runde << " games "
        << app->partie->anzSpieleGespielt << " paused " << app->gamePaused << " menu " << current()
        << " turn " << (spiel() && spiel()->aktuellerSpieler ? spiel()->aktuellerSpieler->getSitz() : -1)
        << " moving " << app->partieView->anyMoving() << " chosen " << (human()->gewaehlteKarte != nullptr) << " "
        << human()->karteGewaehlt << " hand " << human()->hand.size() << " stiche " << spiel()->getStiche().size() << " trick " << app->partie->getStich().size() << " confirmed " << app->partie->auswertungBestaetigt;
    EXPECT_EQ(app->partie->getPunkteTabelle().PointsPlayer[0].size(), 3u);
    EXPECT_EQ(profile::aktuellesSkatProfil().statistik.anzSpieleGespielt, before.anzSpieleGespielt + 3);
    harness->saveFrame("skatingame_match_finished");
    // the deal does not go on, and the table still answers nothing it should not
    EXPECT_EQ(app->partie->getSpiel(), nullptr);

    click("BUTTON_INGAME_PARTY_FINISHED_REPEAT");
    settle();
    ASSERT_TRUE(playUntil([&] { return human() && human()->hand.size() == 10; }, 400));
    EXPECT_EQ(dealtHand(), firstHand);
    EXPECT_TRUE(app->partie->getPunkteTabelle().PointsPlayer[0].empty());

    // NEW deals fresh cards; the repeated match is ended on the spot to get there
    seed = 777;
    app->partie->runde = unsigned(app->partie->maxRunden);
    ASSERT_TRUE(playUntil([&] { return matchFinished(); }, 50));
    settle();
    click("BUTTON_INGAME_PARTY_FINISHED_NEW");
    settle();
    ASSERT_TRUE(playUntil([&] { return human() && human()->hand.size() == 10; }, 400));
    EXPECT_NE(dealtHand(), firstHand);
}

// The score list opened and closed, then the main menu asked for: from the match-finished
// window, and from the pause of a later match. The list blends out after its match is
// gone; the main menu stands within a second of frames.
TEST_F(SkatTable, MainMenuAfterTheScoreListComesWithinASecond) {
    start();
    // frames of 16 ms until the main menu shows (blending in, or standing); the
    // milliseconds that took
    auto mainMenuAfter = [&] {
        auto shown = [&] {
            const TovMenu* next = menus().getNextMenu();
            return current() == "MENU_MAIN" || (next && next->getName() == "MENU_MAIN" && next->isActive());
        };
        int ms = 0;
        while (ms < 1000 && !shown()) {
            harness->frame(16);
            ms += 16;
        }
        settle();
        EXPECT_EQ(current(), "MENU_MAIN");
        return ms;
    };
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    ASSERT_TRUE(playUntil([&] { return matchFinished(); }));
    settle();
    ASSERT_EQ(app->partie->getPunkteTabelle().PointsPlayer[0].size(), 3u);
    click("BUTTON_INGAME_PARTY_FINISHED_EVALUATION");
    settle();
    ASSERT_TRUE(app->scoreTableOpen);
    click("BUTTON_INGAME_PUNKTETABELLE_CLOSE");
    settle();
    clickWindow("BUTTON_INGAME_PARTY_FINISHED_MAINMENU");
    EXPECT_LT(mainMenuAfter(), 1000) << "from the match-finished window: " << current();

    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    ASSERT_TRUE(playUntil([&] { return app->partie && !app->partie->getPunkteTabelle().PointsPlayer[0].empty(); }));
    settle();
    click("BUTTON_INGAME_MENUBAR_POINTS");
    settle();
    ASSERT_TRUE(app->scoreTableOpen);
    click("BUTTON_INGAME_PUNKTETABELLE_CLOSE");
    settle();
    click("BUTTON_INGAME_MENUBAR_MENU");
    settle();
    clickWindow("BUTTON_INGAME_PAUSE_BUTTON6");
    EXPECT_LT(mainMenuAfter(), 1000) << "from the pause: " << current();
    EXPECT_EQ(app->partie, nullptr);
}

// Whole matches by clicks, the user clicking about the emptied hand row through the last
// trick of every deal (and pressing its last card with a shaky hand): each deal is
// evaluated, the match-finished window comes, and the next match plays on.
TEST_F(SkatTable, MatchesByClicksWithClicksOnTheEmptyHandDuringEachLastTrick) {
    start();
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    // points of the full hand row, empty once the hand is down to its last card
    std::vector<TovPoint> handRow;
    std::set<unsigned> dealsClicked;
    size_t nextPoint = 0;
    int shakyPresses = 0;
    auto everyCardInItsStack = [&] {
        for (model::Karte* k : app->partie->getAlleKarten())
            if (!k->stapel || !k->stapel->contains(k))
                return false;
        return true;
    };
    eachStep = [&] {
        if (state() != model::SkatSpielStateMachine::Stechen || !human() || app->evaluationOpen || app->gamePaused)
            return;
        if (human()->hand.size() == 10 && handRow.empty() && !app->partieView->anyMoving())
            for (model::Karte* k : human()->hand.getKarten())
                handRow.push_back(viewOf(k)->getPosition(app->isLandscape()));
        if (human()->hand.size() > 1 || handRow.empty())
            return;
        // the last card pressed, moved a little along the row and let go
        if (humanToPlay() && human()->hand.size() == 1) {
            TovPoint on;
            if (pointOn(human()->hand.getKarte(0), on)) {
                ++shakyPresses;
                const TovPoint w = toWindow(on);
                harness->mouseMove(int(w.x), int(w.y));
                harness->mouseButton(int(w.x), int(w.y), true);
                harness->frame(16);
                for (int dx : {3, -4, 6}) {
                    harness->mouseMove(int(w.x) + dx, int(w.y) + 1);
                    harness->frame(16);
                }
                harness->mouseButton(int(w.x) + 6, int(w.y) + 1, false);
                harness->frame(16);
            }
        }
        for (size_t tries = 0; tries < handRow.size(); ++tries) {
            const TovPoint p = handRow[nextPoint++ % handRow.size()];
            bool covered = app->partieView->findKarteViewAt(p, nullptr) != nullptr;
            for (const char* w : {"WND_INGAME_PLAYER0", "PANEL_INGAME_PLAYER0_BUTTONBAR"})
                covered = covered || menus().findWindow(w)->containsPoint(p);
            if (covered)
                continue;
            const TovPoint w = toWindow(p);
            harness->click(int(w.x), int(w.y));
            harness->frame(16);
            dealsClicked.insert(app->partie->anzSpieleGespielt);
            return;
        }
    };
    for (int match = 0; match < 2; ++match) {
        for (int deal = 1; deal <= 3; ++deal) {
            ASSERT_TRUE(playUntil([&] { return app->evaluationOpen || matchFinished(); }, 2500))
                << "match " << match << " deal " << deal << ": state " << state() << " trick "
                << app->partie->getStich().size() << " hand " << (human() ? human()->hand.size() : -1)
                << " cards in their stacks " << everyCardInItsStack();
            EXPECT_TRUE(everyCardInItsStack()) << "match " << match << " deal " << deal;
            handRow.clear();
            if (deal < 3)
                ASSERT_TRUE(playUntil([&] { return !app->evaluationOpen; }, 50));
        }
        ASSERT_TRUE(playUntil([&] { return matchFinished(); }, 400));
        settle();
        EXPECT_EQ(app->partie->getPunkteTabelle().PointsPlayer[0].size(), 3u) << match;
        EXPECT_EQ(dealsClicked, (std::set<unsigned>{0, 1, 2})) << match;
        // last cards played by the shaky press (a deal ended early or passed in has none)
        EXPECT_GT(shakyPresses, 0) << match;
        dealsClicked.clear();
        shakyPresses = 0;
        click(match == 0 ? "BUTTON_INGAME_PARTY_FINISHED_REPEAT" : "BUTTON_INGAME_PARTY_FINISHED_NEW");
        settle();
        ASSERT_TRUE(playUntil([&] { return human() && human()->hand.size() == 10; }, 400)) << match;
        EXPECT_TRUE(app->partie->getPunkteTabelle().PointsPlayer[0].empty());
    }
}

// The match-finished window's "main menu" takes the first click a user gives it, also
// while the window is still coming in: pressed where the button is drawn at that moment,
// held a short while without moving and let go.
TEST_F(SkatTable, MainMenuTakesTheFirstClickWhileTheFinishedWindowComesIn) {
    start();
    for (const int delay : {0, 1, 3, 6, 10, 20}) {
        SCOPED_TRACE("pressed " + std::to_string(delay) + " frames after the window began to come");
        click("BUTTTON_MAIN_SINGLEPLAYER");
        settle();
        ASSERT_EQ(current(), "MENU_INGAME");
        ASSERT_TRUE(playUntil([&] { return human() && human()->hand.size() == 10; }, 400));
        app->partie->runde = unsigned(app->partie->maxRunden);
        idleStepMs = 16;
        ASSERT_TRUE(playUntil([&] { return matchFinished(); }, 50));
        idleStepMs = 400;
        for (int i = 0; i < delay; ++i)
            harness->frame(16);
        TovWindow* button = menus().findWindow("BUTTON_INGAME_PARTY_FINISHED_MAINMENU");
        const TovRect screen(0.f, 0.f, float(app->getLogicalWidth()), float(app->getLogicalHeight()));
        const TovRect r = button->screenContentRect(screen);
        const int x = int((r.left + r.right) / 2 * app->getWindowWidth() / screen.right);
        const int y = int((r.top + r.bottom) / 2 * app->getWindowHeight() / screen.bottom);
        if (y < 0 || y >= app->getWindowHeight()) {
            // not on the screen yet
            settle();
            click("BUTTON_INGAME_PARTY_FINISHED_MAINMENU");
            settle();
            continue;
        }
        harness->mouseMove(x, y);
        harness->mouseButton(x, y, true);
        for (int i = 0; i < 6; ++i)
            harness->frame(16);
        harness->mouseButton(x, y, false);
        settle();
        EXPECT_EQ(current(), "MENU_MAIN") << "the click at " << x << "," << y << " did nothing";
        if (current() != "MENU_MAIN") {
            click("BUTTON_INGAME_PARTY_FINISHED_MAINMENU");
            settle();
        }
    }
    // A press made on the table before the window came, let go once its button lies under
    // the pointer, is no click on that button.
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    ASSERT_TRUE(playUntil([&] { return human() && human()->hand.size() == 10; }, 400));
    TovWindow* button = menus().findWindow("BUTTON_INGAME_PARTY_FINISHED_MAINMENU");
    TovWindow* panel = menus().findWindow("PANEL_INGAME_PARTY_FINISHED");
    const TovRect screen(0.f, 0.f, float(app->getLogicalWidth()), float(app->getLogicalHeight()));
    panel->setDesign(app->designFor("inside"));
    const TovRect r = button->screenContentRect(screen);
    panel->setDesign(app->designFor("outside"));
    const int x = int((r.left + r.right) / 2 * app->getWindowWidth() / screen.right);
    const int y = int((r.top + r.bottom) / 2 * app->getWindowHeight() / screen.bottom);
    harness->mouseMove(x, y);
    harness->mouseButton(x, y, true);
    harness->frame(16);
    app->partie->runde = unsigned(app->partie->maxRunden);
    for (int i = 0; i < 40; ++i)
        harness->frame(16);
    ASSERT_TRUE(matchFinished());
    harness->mouseButton(x, y, false);
    settle();
    EXPECT_EQ(current(), "MENU_INGAME") << "a press made before the window came clicked its button";
}

// Options or help asked for over the table while a menu switch runs never open; the
// match they would have held goes on under the table that stays.
TEST_F(SkatTable, AMenuThatNeverOpenedDoesNotHoldTheMatch) {
    start();
    clickWindow("BUTTTON_MAIN_SINGLEPLAYER");
    harness->frame(16);
    ASSERT_TRUE(menus().isSwitching());
    app->openOptionsFromGame();
    settle();
    EXPECT_EQ(current(), "MENU_INGAME");
    EXPECT_TRUE(playUntil([&] { return human() && human()->hand.size() == 10; }, 400));
    // a hold left over by any other way is let go as soon as the table is seen
    app->helpFromGame = true;
    const int handBefore = human()->hand.size();
    EXPECT_TRUE(playUntil([&] { return state() == model::SkatSpielStateMachine::Stechen; }, 4000));
    EXPECT_FALSE(app->helpFromGame);
    EXPECT_LE(human()->hand.size(), handBefore);
}

// A deal that cannot go on says so in the log, once: here the user is to play the last
// trick and his card is gone from the hand.
TEST_F(SkatTable, TrickPlayThatCannotGoOnIsLoggedOnce) {
    start();
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    ASSERT_TRUE(playUntil([&] { return humanToPlay() && human()->hand.size() == 1; }, 3000));
    int reported = 0;
    {
        SdlLogCapture log(SDL_LOG_PRIORITY_WARN);
        model::Karte* last = human()->hand.getKarte(0);
        human()->hand.removeKarte(last);
        harness->frames(100, 250);
        reported = log.linesContaining("trick 10 stays without a card");
        human()->hand.addKarte(last);
    }
    EXPECT_EQ(reported, 1);
    // with the card back the deal ends as usual
    EXPECT_TRUE(playUntil([&] { return app->evaluationOpen; }, 400));
    // a user reading the evaluation for a while is no hanging deal, also when he took the
    // last trick and so stands on turn with an empty hand
    spiel()->setAktuellerSpieler(human());
    SdlLogCapture log(SDL_LOG_PRIORITY_WARN);
    harness->frames(100, 250);
    EXPECT_TRUE(app->evaluationOpen);
    EXPECT_EQ(log.linesContaining("stays"), 0);
}

TEST_F(SkatTable, LeavingMidDragAndStartingAgainLosesNoCard) {
    start();
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    ASSERT_TRUE(playUntil([&] { return human() && human()->hand.size() == 10; }, 400));
    restCards();
    model::Karte* k = human()->hand.getKarte(8);
    TovPoint from;
    ASSERT_TRUE(pointOn(k, from));
    const TovPoint a = toWindow(from);
    harness->mouseMove(int(a.x), int(a.y));
    harness->mouseButton(int(a.x), int(a.y), true);
    harness->frame(16);
    ASSERT_NE(app->draggedCard, nullptr);
    // below the play zone: the hand is re-ordered while the card is held
    harness->mouseMove(int(a.x - 60), int(a.y + 10));
    harness->frame(16);
    EXPECT_EQ(human()->hand.size(), 10);
    // the pause menu's exit leaves the match with the card still held
    click("BUTTON_INGAME_MENUBAR_MENU");
    settle();
    click("BUTTON_INGAME_PAUSE_BUTTON6");
    settle();
    EXPECT_FALSE(app->inGame);
    EXPECT_EQ(app->draggedCard, nullptr);
    EXPECT_EQ(current(), "MENU_MAIN");
    // the old drag's release and moves reach a new table
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    harness->mouseMove(int(a.x), int(a.y));
    harness->mouseButton(int(a.x), int(a.y), false);
    harness->frame(16);
    ASSERT_TRUE(playUntil([&] { return human() && human()->hand.size() == 10; }, 400));
    int cards = 0;
    for (int s = 0; s < model::SkatPartie::kAnzahlStapel; ++s)
        if (model::KartenStapel* stapel = app->partie->getStapel(s))
            cards += stapel->size();
    EXPECT_EQ(cards, 32);
    // quitting with a card held
    restCards();
    ASSERT_TRUE(pointOn(human()->hand.getKarte(9), from));
    const TovPoint b = toWindow(from);
    harness->mouseMove(int(b.x), int(b.y));
    harness->mouseButton(int(b.x), int(b.y), true);
    harness->mouseMove(int(b.x - 30), int(b.y - 200));
    harness->frame(16);
    harness->finish();
    EXPECT_EQ(app->partie, nullptr);
}

TEST_F(SkatTable, BubbleSizeAndTimers) {
    start();
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    app->gamePaused = true; // the match holds still; only the bubbles' clocks run
    struct Fall {
        const char* text;
        bool small;
    };
    for (const Fall& f : {Fall{"123456789", true}, Fall{"1234567890", false}}) {
        app->showSpeechBubble(1, f.text, 2.0);
        EXPECT_EQ(menus().findWindow("WND_INGAME_PLAYER1_SPEACHBUBBLE_SMALL")->getDesignName(),
                  f.small ? "opened" : "closed")
            << f.text;
        EXPECT_EQ(menus().findWindow("FRAME_INGAME_PLAYER1_SPEACHBUBBLE_BIG")->getDesignName(),
                  f.small ? "closed" : "opened")
            << f.text;
        for (const char* l : {"LABEL_INGAME_PLAYER1_SPEACHBUBBLE_SMALL", "LABEL_INGAME_PLAYER1_SPEACHBUBBLE_BIG"})
            EXPECT_EQ(dynamic_cast<TovLabel*>(menus().findWindow(l))->getText(), f.text);
    }
    // the small bubble closes after its time, the big one after one and a half times it
    app->showSpeechBubble(2, "Hallo", 2.0);
    app->updateMatch(1.9);
    EXPECT_EQ(menus().findWindow("WND_INGAME_PLAYER2_SPEACHBUBBLE_SMALL")->getDesignName(), "opened");
    app->updateMatch(0.2);
    EXPECT_EQ(menus().findWindow("WND_INGAME_PLAYER2_SPEACHBUBBLE_SMALL")->getDesignName(), "closed");
    EXPECT_GE(app->bigBubbleTimer[2], 0.0);
    app->updateMatch(1.0);
    EXPECT_LT(app->bigBubbleTimer[2], 0.0);
}

TEST_F(SkatTable, SavingTellsSuccessOnlyWhenTheProfilesWereWritten) {
    start();
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    auto hintText = [&] {
        auto* l = dynamic_cast<TovLabel*>(menus().findWindow("LABEL_HINT"));
        return l ? l->getText() : std::string();
    };
    // a running deal is not saved
    app->saveMatch(false);
    EXPECT_EQ(hintText(), app->getLocalization()->getText("TEXT_CANNOT_SAVE_WHILE_NOT_AUSWERTUNG"));
    EXPECT_FALSE(profile::aktuellesSkatProfil().spielstand);
    app->evaluationOpen = true;
    profile::SkatProfilManager::instance()->setSchreiber([](const std::string&, const std::string&) { return false; });
    app->saveMatch(true);
    EXPECT_NE(hintText(), app->getLocalization()->getText("TEXT_SAVE_SUCESS"));
    EXPECT_NE(hintText().find(app->getLocalization()->getText("TEXT_PROFILE_SAVE_FAILED")), std::string::npos);
    profile::SkatProfilManager::instance()->setSchreiber(nullptr);
    app->saveMatch(true);
    EXPECT_EQ(hintText(), app->getLocalization()->getText("TEXT_SAVE_SUCESS"));
    ASSERT_TRUE(profile::aktuellesSkatProfil().spielstand);
}

TEST_F(SkatTable, LastTrickShowsItsThreeCardsAndHoldsTheDeal) {
    start();
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    click("BUTTON_INGAME_PLAYER0_BUTTONBAR_OPEN");
    settle();
    ASSERT_TRUE(app->buttonBarOpen);
    auto lastTrick = [&] { return spiel() ? spiel()->getLetzterStich() : nullptr; };
    // before the first trick the window says there is none
    ASSERT_TRUE(playUntil([&] { return state() == model::SkatSpielStateMachine::Stechen && atRest(); }, 4000));
    clickWindow("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON1");
    settle();
    ASSERT_TRUE(app->lastTrickOpen);
    EXPECT_EQ(labelText("LABEL_INGAME_LETZTERSTICH_EMPTYWARNING"), text("TEXT_LASTTRICK_EMPTY_WARNING"));
    EXPECT_EQ(app->lastTrickCards, decltype(app->lastTrickCards){});
    click("BUTTON_INGAME_LETZTERSTICH_CLOSE");
    settle();
    EXPECT_FALSE(app->lastTrickOpen);

    ASSERT_TRUE(playUntil([&] { return lastTrick() && humanToPlay(); }));
    const model::Stich shown = *lastTrick();
    const size_t tricks = spiel()->getStiche().size();
    const int handSize = human()->hand.size();
    std::array<bool, 3> faceUp{};
    for (size_t i = 0; i < 3; ++i)
        faceUp[i] = shown.karten[i]->isAufgedeckt();

    clickWindow("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON1");
    harness->frames(40, 50);
    EXPECT_TRUE(app->lastTrickOpen);
    EXPECT_TRUE(app->gamePaused);
    EXPECT_EQ(menus().findWindow("PANEL_INGAME_LETZTERSTICH")->getDesignName(), "inside");
    EXPECT_EQ(labelText("LABEL_INGAME_LETZTERSTICH_EMPTYWARNING"), "");
    for (size_t i = 0; i < 3; ++i) {
        model::Karte* k = shown.karten[i];
        EXPECT_EQ(app->lastTrickCards[i], viewOf(k));
        EXPECT_TRUE(k->isAufgedeckt());
        const int seat = k->getBesitzer()->getSitz();
        const TovPoint at = viewOf(k)->getPosition(false), want = skattisch::letzterStichPlatz(seat, false);
        EXPECT_NEAR(at.x, want.x, 1e-3) << i;
        EXPECT_NEAR(at.y, want.y, 1e-3) << i;
        EXPECT_EQ(labelText("LABEL_INGAME_LETZTERSTICH_PLAYERNAME" + std::to_string(seat)),
                  k->getBesitzer()->getName() + "  (" + std::to_string(i + 1) + ".)");
    }
    harness->saveFrame("skatingame_last_trick");
    // the deal held still, and the table took no card
    EXPECT_EQ(spiel()->getStiche().size(), tricks);
    EXPECT_EQ(human()->hand.size(), handSize);
    playAllowedCard();
    EXPECT_EQ(human()->hand.size(), handSize);

    // the bar's button closes it as well as the window's own
    clickWindow("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON1");
    harness->frame(16);
    EXPECT_FALSE(app->lastTrickOpen);
    EXPECT_FALSE(app->gamePaused);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(shown.karten[i]->isAufgedeckt(), faceUp[i]) << i;
    EXPECT_EQ(app->lastTrickCards, decltype(app->lastTrickCards){});
    // the game goes on to its evaluation
    ASSERT_TRUE(playUntil([&] { return app->evaluationOpen; }));
}

TEST_F(SkatTable, RestartDealsTheSameCardsAgain) {
    start();
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    ASSERT_TRUE(playUntil([&] { return human() && human()->hand.size() == 10 && atRest(); }, 400));
    // every seat's dealt cards: a repeated first deal draws its dealer anew
    std::array<std::vector<int>, 3> dealtBySeat;
    for (int seat = 0; seat < 3; ++seat) {
        // a computer may not have picked its cards up yet
        model::Player* p = app->partie->getPlayer(seat);
        for (const model::KartenStapel* stack : {&p->hand, &p->ausgeteilt})
            for (model::Karte* k : stack->getKarten())
                dealtBySeat[size_t(seat)].push_back(k->id);
        std::sort(dealtBySeat[size_t(seat)].begin(), dealtBySeat[size_t(seat)].end());
        ASSERT_EQ(dealtBySeat[size_t(seat)].size(), 10u) << seat;
    }
    const int dealer = spiel()->geberIndex;
    // into the trick play, with the last trick open when the restart comes
    ASSERT_TRUE(playUntil([&] { return spiel()->getLetzterStich() && humanToPlay(); }));
    const unsigned games = app->partie->anzSpieleGespielt;
    click("BUTTON_INGAME_PLAYER0_BUTTONBAR_OPEN");
    settle();
    clickWindow("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON1");
    settle();
    ASSERT_TRUE(app->lastTrickOpen);

    SkatProgram::click("BUTTON_INGAME_MENUBAR_MENU");
    SkatProgram::click("BUTTON_INGAME_PAUSE_BUTTON1");
    ASSERT_NE(menus().getCurrentMenu()->getShownWindow(), nullptr);
    EXPECT_EQ(menus().getCurrentMenu()->getShownWindow()->getName(), "WND_OVERLAY_INGAME_RESTART");
    clickWindow("BUTTON_INGAME_RESTART_BUTTON0");
    harness->frame(16);
    EXPECT_EQ(menus().getCurrentMenu()->getShownWindow(), nullptr);
    EXPECT_FALSE(app->lastTrickOpen);
    EXPECT_FALSE(app->gamePaused);
    EXPECT_EQ(menus().findWindow("PANEL_INGAME_LETZTERSTICH")->getDesignName(), "outside");
    EXPECT_EQ(app->lastTrickCards, decltype(app->lastTrickCards){});
    // the dealt cards come back to the table; the deal keeps its number
    ASSERT_TRUE(playUntil([&] { return spiel() && spiel()->getStiche().empty() && human()->hand.size() == 10 &&
                                       state() >= model::SkatSpielStateMachine::Reizen; },
                          400));
    // no card the window turned up stays open in a computer's hand
    for (int seat = 1; seat < 3; ++seat)
        for (model::Karte* k : app->partie->getPlayer(seat)->hand.getKarten())
            EXPECT_FALSE(k->isAufgedeckt()) << k->id;
    // the same shuffle: the user gets what the seat as far from the first dealer got
    const int sameOffset = (dealer - spiel()->geberIndex + 3) % 3;
    EXPECT_EQ(dealtHand(), dealtBySeat[size_t(sameOffset)]);
    EXPECT_EQ(app->partie->anzSpieleGespielt, games);
    int cards = 0;
    for (int s = 0; s < model::SkatPartie::kAnzahlStapel; ++s)
        if (model::KartenStapel* stapel = app->partie->getStapel(s))
            cards += stapel->size();
    EXPECT_EQ(cards, 32);
    // and the restarted deal plays to its evaluation; counted once, it is not restarted there
    ASSERT_TRUE(playUntil([&] { return app->evaluationOpen; }));
    const model::PunkteTabelle points = app->partie->getPunkteTabelle();
    const profile::ProfilStatistik statistics = profile::aktuellesSkatProfil().statistik;
    ASSERT_EQ(points.PointsPlayer[0].size(), 1u);
    SkatProgram::click("BUTTON_INGAME_MENUBAR_MENU");
    SkatProgram::click("BUTTON_INGAME_PAUSE_BUTTON1");
    clickWindow("BUTTON_INGAME_RESTART_BUTTON0");
    harness->frame(16);
    EXPECT_EQ(menus().getCurrentMenu()->getShownWindow(), nullptr);
    EXPECT_TRUE(app->evaluationOpen);
    EXPECT_EQ(state(), model::SkatSpielStateMachine::Stechen);
    ASSERT_TRUE(playUntil([&] { return app->partie->anzSpieleGespielt == games + 1 && human()->hand.size() == 10; }));
    EXPECT_EQ(app->partie->getPunkteTabelle(), points);
    profile::ProfilStatistik played = profile::aktuellesSkatProfil().statistik;
    played.gespielteZeitInSec = statistics.gespielteZeitInSec;
    EXPECT_EQ(played, statistics);
}

namespace {

// What the user declares when the bidding is won the first time (the later deals
// start with what the window offers).
struct Ansage {
    int spielart = -1; // -1: START at once
    bool ouvert = false;
};

enum class SpritzeRolle { Keine, Gegenspieler, Alleinspieler };

struct Szenario {
    const char* name;
    uint32_t seed;
    std::function<void(model::SkatRegelOptionen&)> regeln;
    bool bidYes;
    Ansage ansage;
    SpritzeRolle spritze;
    bool ramschLine, bockLine; // centre lines that must show in the match
};

void PrintTo(const Szenario& s, std::ostream* os) { *os << s.name; }

class SkatMatchScript : public SkatTable, public ::testing::WithParamInterface<Szenario> {
protected:
    bool lineShown(int which) {
        TovWindow* w = menus().findWindow("LABEL_INGAME_SCREEN_CENTER_MESSAGE" + std::to_string(which));
        return w && w->getDesignName().rfind("normal", 0) == 0;
    }
    void chooseSpielart(int spielart) {
        for (int i = 0; i < 8 && human()->spielart != spielart; ++i)
            click(human()->spielart > spielart ? "BUTTON_INGAME_SPIELWAHL_LEFT" : "BUTTON_INGAME_SPIELWAHL_RIGHT");
        ASSERT_EQ(human()->spielart, spielart);
    }
    // The Spritze button of the user's bar, the bar opened first.
    void pressSpritze() {
        if (!app->buttonBarOpen) {
            click("BUTTON_INGAME_PLAYER0_BUTTONBAR_OPEN");
            harness->frames(6, 50);
        }
        clickWindow("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON2");
        harness->frame(16);
    }
};

} // namespace

TEST_P(SkatMatchScript, OneRoundByClicks) {
    const Szenario& sz = GetParam();
    seed = sz.seed;
    start();
    model::SkatRegelOptionen& regeln = profile::aktuellesSkatProfil().regelOptionen;
    sz.regeln(regeln);
    bidYes = sz.bidYes;

    // cards land at once and the computer's turns come in long steps: the script
    // waits for no flight
    profile::aktuellesSkatProfil().kartenOptionen.KartenFlugGeschwindigkeit = 3;
    idleStepMs = 1000;

    bool chosen = false, declared = false;
    int declaredSpielart = -1;
    bool declaredOuvert = false, declaredHand = false, skatUntouched = false;
    onGameChoice = [&] {
        if (!chosen && sz.ansage.spielart >= 0) {
            settle();
            chooseSpielart(sz.ansage.spielart);
            if (sz.ansage.ouvert)
                click("BUTTON_INGAME_SPIELWAHL_OUVERT");
            skatUntouched = app->partie->getSkat().size() == 2;
        }
        click("BUTTON_INGAME_SPIELWAHL_START");
        chosen = chosen || !app->gameChoiceOpen;
    };
    bool ramschSeen = false, bockSeen = false, lineWithoutCause = false;
    int spritzen = 0;
    int polledDeal = -1;
    bool kontraFromPoll = false;
    eachStep = [&] {
        model::SkatSpiel* s = spiel();
        if (!s)
            return;
        // the declaration counts once the deal has taken it
        if (chosen && !declared && s->angesagt && s->getAlleinspieler() == human()) {
            declared = true;
            declaredSpielart = s->spielart;
            declaredOuvert = s->ouvert || s->stufe == model::StufeOuvert;
            declaredHand = s->stufe >= model::StufeHand;
        }
        ramschSeen = ramschSeen || (s->ramsch && lineShown(0));
        bockSeen = bockSeen || (s->bock && lineShown(1));
        lineWithoutCause = lineWithoutCause || (!s->ramsch && lineShown(0)) || (!s->bock && lineShown(1));
        if (sz.spritze == SpritzeRolle::Keine || spritzen > 0 || !s->angesagt || !human() ||
            s->spielart == model::SpielartNull)
            return;
        const bool declarer = s->getAlleinspieler() == human();
        if ((sz.spritze == SpritzeRolle::Alleinspieler) != declarer)
            return;
        if (declarer) {
            // The computer's Kontra comes from the program's own poll: the user holds the
            // first card until the poll has run. A Kontra first seen while no card of the
            // deal is played came from the poll (a computer on lead asks itself as it plays).
            for (int i = 0; i < 200 && s->spritzenAnzahl == 0 && app->spritzePollTimer > 0.0; ++i)
                harness->frame(50);
            if (s->spritzenAnzahl == 0)
                return;
            if (polledDeal != int(app->partie->anzSpieleGespielt)) {
                polledDeal = int(app->partie->anzSpieleGespielt);
                int held = 0;
                for (int seat = 0; seat < 3; ++seat)
                    held += int(app->partie->getPlayer(seat)->hand.size());
                kontraFromPoll = kontraFromPoll || held == 30;
            }
            harness->frames(2, 16);
        }
        if (!s->canPlayerSpritzen(human()))
            return;
        const int before = s->spritzenAnzahl;
        pressSpritze();
        if (s->spritzenAnzahl == before + 1 && human()->spritzeStufe == s->spritzenAnzahl)
            spritzen = s->spritzenAnzahl;
    };

    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    const auto before = profile::aktuellesSkatProfil().statistik;
    ASSERT_TRUE(playUntil([&] { return matchFinished(); }, 4000))
        << "state " << state() << " games " << (app->partie ? app->partie->anzSpieleGespielt : 0);
    EXPECT_EQ(app->partie->getPunkteTabelle().PointsPlayer[0].size(), 3u);
    EXPECT_GT(profile::aktuellesSkatProfil().statistik.anzSpieleGespielt, before.anzSpieleGespielt);
    EXPECT_EQ(ramschSeen, sz.ramschLine);
    EXPECT_EQ(bockSeen, sz.bockLine);
    EXPECT_FALSE(lineWithoutCause);
    if (sz.ansage.spielart >= 0) {
        ASSERT_TRUE(declared) << "the user never won the bidding";
        EXPECT_EQ(declaredSpielart, sz.ansage.spielart);
        EXPECT_EQ(declaredOuvert, sz.ansage.ouvert);
        EXPECT_TRUE(declaredHand && skatUntouched);
    }
    switch (sz.spritze) {
    case SpritzeRolle::Keine: break;
    case SpritzeRolle::Gegenspieler: EXPECT_EQ(spritzen, 1); break;
    case SpritzeRolle::Alleinspieler:
        EXPECT_TRUE(kontraFromPoll) << "the computer's Kontra did not come from the poll";
        EXPECT_EQ(spritzen, 2);
        break;
    }
}

// Three matches cover the scripts: a Grand Hand and the Bock deals it brings; a
// Null Ouvert and, in a later deal, the user's Re to a computer's Kontra (a deal
// whose poll brings the Kontra); an
// all-pass Ramsch and the user's Kontra as a defender.
INSTANTIATE_TEST_SUITE_P(
    Scripts, SkatMatchScript,
    ::testing::Values(
        Szenario{"GrandHandThenBockDeals", 4242,
                 [](model::SkatRegelOptionen& r) { r.BockRundeNachGrandHand = true; }, true,
                 {model::SpielartGrand, false}, SpritzeRolle::Keine, false, true},
        Szenario{"NullOuvertThenSpritzeAsDeclarer", 4,
                 [](model::SkatRegelOptionen& r) {
                     r.Spritzen = r.SpritzeBock = true;
                     r.SpritzenFairness = false;
                 },
                 true, {model::SpielartNull, true}, SpritzeRolle::Alleinspieler, false, false},
        Szenario{"AllPassRamschAndSpritzeAsDefender", 4242,
                 [](model::SkatRegelOptionen& r) {
                     r.RamschNachAlleWeg = r.Spritzen = true;
                     r.SpritzenFairness = false;
                 },
                 false, {}, SpritzeRolle::Gegenspieler, true, false}),
    [](const ::testing::TestParamInfo<Szenario>& info) { return std::string(info.param.name); });

// In Ramsch, announced with no declarer, the player who leads the first trick is shown
// as the one to move, as in every other game: the user who leads is not left before a
// table on which nobody seems to be on turn.
TEST_F(SkatTable, TheRamschLeaderIsShownOnTurn) {
    start();
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    // every deal of this match is bid as Ramsch
    app->partie->ramschSpieleZuSpielen = 30;
    ASSERT_TRUE(playUntil([&] { return humanToPlay() && spiel()->ramsch && spiel()->getStiche().empty(); }, 6000));
    harness->frames(2, 16);
    TovWindow* own = menus().findWindow("WND_INGAME_PLAYER0_PANEL");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getDesignName().rfind("active", 0), 0u) << own->getDesignName();
    for (const char* other : {"WND_INGAME_PLAYER1", "WND_INGAME_PLAYER2"}) {
        TovWindow* w = menus().findWindow(other);
        ASSERT_NE(w, nullptr);
        EXPECT_NE(w->getDesignName().rfind("active", 0), 0u) << other << " " << w->getDesignName();
    }
}

// The computers are asked for their Kontra once the poll's wait is over, also when a
// frame ends the wait exactly on zero.
TEST_F(SkatTable, TheKontraPollRunsWhenItsWaitEndsExactly) {
    start();
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    ASSERT_TRUE(playUntil([&] { return spiel() && spiel()->angesagt && spiel()->getAlleinspieler(); }));
    app->spritzePollTimer = 1.0;
    harness->frame(1000);
    harness->frame(16);
    EXPECT_EQ(app->spritzePollTimer, -1.0) << "the poll never ran";
}

class SkatSaveGame : public SkatTable {
protected:
    // Quits the program, starts it again (the profile's names changed meanwhile) and loads.
    void restartAndLoad() {
        harness->finish();
        harness.reset();
        app.reset();
        profile::SkatProfilManager::destroyInstance();
        start();
        profile::aktuellesSkatProfil().spielerOptionen.setPlayerName(1, "Otto");
        profile::aktuellesSkatProfil().spielerOptionen.playerImageIndex[1] = 2;
        SkatProgram::click("BUTTON_MAIN_LOAD");
        ASSERT_TRUE(app->inGame);
    }
    std::vector<std::string> chatLines() {
        std::vector<std::string> lines;
        for (const auto& e : app->partie->getChat()->getEntries())
            lines.push_back(e.getSender() + ": " + e.getText());
        return lines;
    }
};

TEST_F(SkatSaveGame, SavedAtAnEvaluationTheMatchComesBackAfterARestart) {
    start();
    profile::aktuellesSkatProfil().spielerOptionen.setPlayerName(1, "Wilma");
    profile::aktuellesSkatProfil().spielerOptionen.playerImageIndex[1] = 5;
    closeEvaluations = false;
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    ASSERT_TRUE(playUntil([&] { return app->evaluationOpen && atRest(); }));
    const std::string face = menus().findWindow("PANEL_INGAME_PLAYER1_FACE")->getDesignName();
    EXPECT_EQ(labelText("LABEL_INGAME_PLAYER1_NAME"), "Wilma");
    SkatProgram::click("BUTTON_INGAME_AUSWERTUNG_SAVE");
    EXPECT_EQ(labelText("LABEL_HINT"), text("TEXT_SAVE_SUCESS"));
    const model::PunkteTabelle points = app->partie->getPunkteTabelle();
    ASSERT_EQ(points.PointsPlayer[0].size(), 1u);
    const std::vector<std::string> chat = chatLines();
    ASSERT_FALSE(chat.empty());
    // the deal after the saved one, as this match deals it
    menus().getCurrentMenu()->hideWindow();
    closeEvaluations = true;
    ASSERT_TRUE(playUntil([&] { return app->partie->anzSpieleGespielt == 1 && human()->hand.size() == 10; }));
    const std::vector<int> nextHand = dealtHand();

    restartAndLoad();
    EXPECT_EQ(labelText("LABEL_INGAME_PLAYER1_NAME"), "Wilma");
    EXPECT_EQ(menus().findWindow("PANEL_INGAME_PLAYER1_FACE")->getDesignName(), face);
    EXPECT_EQ(app->partie->getPunkteTabelle(), points);
    EXPECT_EQ(chatLines(), chat);
    ASSERT_TRUE(playUntil([&] { return human() && human()->hand.size() == 10 && atRest(); }));
    EXPECT_EQ(app->partie->anzSpieleGespielt, 1u);
    EXPECT_EQ(dealtHand(), nextHand);
}

TEST_F(SkatSaveGame, SavedAtTheLastDealsEvaluationLoadsAsFinished) {
    start();
    closeEvaluations = false;
    click("BUTTTON_MAIN_SINGLEPLAYER");
    // the match's third and last deal is the one played
    ASSERT_NE(app->partie, nullptr);
    app->partie->anzSpieleGespielt = 2;
    settle();
    // an earlier save is there: the override question comes first
    profile::aktuellesSkatProfil().storeSpielstand(*app->partie);
    ASSERT_TRUE(playUntil([&] { return app->evaluationOpen && atRest(); }));
    SkatProgram::click("BUTTON_INGAME_AUSWERTUNG_SAVE");
    ASSERT_NE(menus().getCurrentMenu()->getShownWindow(), nullptr);
    EXPECT_EQ(menus().getCurrentMenu()->getShownWindow()->getName(), "WND_OVERLAY_SAVE_OVERRIDE");
    SkatProgram::click("BUTTON_SAVE_OVERRIDE_YES");
    EXPECT_EQ(labelText("LABEL_HINT"), text("TEXT_SAVE_SUCESS"));
    const model::PunkteTabelle points = app->partie->getPunkteTabelle();
    restartAndLoad();
    ASSERT_TRUE(playUntil([&] { return matchFinished(); }, 50));
    EXPECT_EQ(app->partie->getSpiel(), nullptr);
    // the menu bar names the last deal played, not one after the match
    EXPECT_EQ(labelText("LABEL_INGAME_MENUBAR"),
              text("TEXT_ROUND") + " 1/1   " + text("TEXT_GAME") + " 3/3");
    EXPECT_EQ(app->partie->getPunkteTabelle(), points);
    harness->saveFrame("skatingame_loaded_finished");
}

// Reusing what did not change must not change what is shown: at the main menu, with the
// cards in flight while dealt, at the table mid-trick (resting stacks drawn with the still
// part, the hand also over a trick card that rests or shakes) and over an evaluation, the
// frame on screen (unchanged passes skipped, the still layer reused) equals the same state
// drawn anew in the layers' own order with both switched off.
TEST_F(SkatTable, TheFrameOnScreenEqualsAFreshDrawOfTheSameState) {
    auto grab = [&] {
        std::vector<uint32_t> pixels;
        SDL_Surface* f = harness->readFrame();
        if (!f)
            return pixels;
        pixels.resize(size_t(f->w) * size_t(f->h));
        for (int y = 0; y < f->h; ++y)
            std::memcpy(&pixels[size_t(y) * size_t(f->w)],
                        static_cast<uint8_t*>(f->pixels) + size_t(y) * size_t(f->pitch), size_t(f->w) * 4);
        SDL_FreeSurface(f);
        return pixels;
    };
    auto differenceToAFreshDraw = [&](const std::string& name) {
        const std::vector<uint32_t> shown = grab();
        app->setFrameReuse(false, false);
        app->skipFrameTime(); // the same state: nothing advances in this pass
        harness->frame(0);
        const std::vector<uint32_t> fresh = grab();
        app->setFrameReuse(true, true);
        if (shown.empty() || shown.size() != fresh.size()) {
            ADD_FAILURE() << name << ": no frame to compare";
            return size_t(0);
        }
        size_t differing = 0;
        for (size_t k = 0; k < shown.size(); ++k)
            differing += shown[k] != fresh[k] ? 1 : 0;
        if (differing)
            harness->saveFrame("skat_frame_reuse_" + name + "_fresh");
        return differing;
    };

    start();
    harness->frames(5, 16);
    EXPECT_EQ(differenceToAFreshDraw("main_menu"), 0u);

    click("BUTTTON_MAIN_SINGLEPLAYER");
    for (int i = 0; i < 200 && !(app->partieView && app->partieView->anyMoving()); ++i)
        harness->frame(16);
    harness->frames(12, 16);
    ASSERT_TRUE(app->partieView && app->partieView->anyMoving());
    EXPECT_EQ(differenceToAFreshDraw("dealing"), 0u);

    closeEvaluations = false;
    ASSERT_TRUE(playUntil([&] {
        const model::Stich* stich = spiel() ? spiel()->getAktuellerStich() : nullptr;
        return stich && stich->anzahl > 0 && humanToPlay();
    }));
    harness->frames(3, 16);
    EXPECT_TRUE(app->stapelDrawnStill(view::PartieView::kHand));
    // resting cards here were turned while they still moved
    EXPECT_GT(app->partieView->flatPictures().placedAheadCount(), 0u);
    EXPECT_EQ(differenceToAFreshDraw("mid_trick"), 0u);
    // A trick card laid over the hand's middle card: resting, it goes with the still part
    // below the hand; shaking, it stays above the still part and keeps the hand above it.
    view::KartenStapelView* hand = app->partieView->getStapelView(view::PartieView::kHand);
    view::KartenStapelView* stich = app->partieView->getStapelView(view::PartieView::kStich);
    ASSERT_TRUE(hand && stich && !hand->getKarten().empty() && !stich->getKarten().empty());
    const bool land = app->isLandscape();
    view::KarteView* under = app->partieView->getKarteView(hand->getKarten()[hand->getKarten().size() / 2]);
    view::KarteView* over = app->partieView->getKarteView(stich->getKarten().front());
    over->setPositionNow(land, under->getPosition(land));
    harness->frames(3, 16);
    EXPECT_TRUE(app->stapelDrawnStill(view::PartieView::kStich) && app->stapelDrawnStill(view::PartieView::kHand));
    EXPECT_EQ(differenceToAFreshDraw("trick_card_over_hand"), 0u);
    over->startShake();
    harness->frames(2, 16);
    EXPECT_FALSE(app->stapelDrawnStill(view::PartieView::kStich) || app->stapelDrawnStill(view::PartieView::kHand));
    EXPECT_EQ(differenceToAFreshDraw("shaking_trick_card_over_hand"), 0u);

    ASSERT_TRUE(playUntil([&] { return app->evaluationOpen && atRest(); }));
    harness->frames(3, 16);
    EXPECT_EQ(differenceToAFreshDraw("evaluation"), 0u);
}

namespace {

// A card as drawn last: its four corners as fractions of the screen it was drawn on.
std::vector<TovPoint> cornersOf(const view::KarteDrawInfo& d) {
    const double w = d.pixelW, h = d.pixelH;
    const TovPoint centre((d.destRect.left + d.halfSize.x) * w, (d.destRect.top + d.halfSize.y) * h);
    const double a = d.angle * M_PI / 180.0, hw = d.halfSize.x * w, hh = d.halfSize.y * h;
    std::vector<TovPoint> out;
    for (const auto& [sx, sy] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        out.emplace_back((centre.x + sx * hw * std::cos(a) - sy * hh * std::sin(a)) / w,
                         (centre.y + sx * hw * std::sin(a) + sy * hh * std::cos(a)) / h);
    return out;
}

bool overlap(const TovRect& a, const TovRect& b) {
    return a.left < b.right - 1 && b.left < a.right - 1 && a.top < b.bottom - 1 && b.top < a.bottom - 1;
}

class SkatTableGeometry : public SkatTable {
protected:
    TovRect rectOf(const std::string& name) {
        const TovRect root(0.f, 0.f, float(app->getLogicalWidth()), float(app->getLogicalHeight()));
        TovWindow* w = menus().findWindow(name);
        return w ? w->screenContentRect(root) : TovRect();
    }
    // A card's bounds as drawn last, in pixels.
    TovRect boundsOf(model::Karte* k) {
        const double width = app->getLogicalWidth(), height = app->getLogicalHeight();
        double left = 1, right = 0, top = 1, bottom = 0;
        for (const TovPoint& c : cornersOf(viewOf(k)->getLastDraw())) {
            left = std::min(left, c.x);
            right = std::max(right, c.x);
            top = std::min(top, c.y);
            bottom = std::max(bottom, c.y);
        }
        return TovRect(float(left * width), float(top * height), float(right * width), float(bottom * height));
    }
    // The hand in both card alignments: on the screen and clear of the user's panel.
    void checkHand() {
        const double width = app->getLogicalWidth(), height = app->getLogicalHeight();
        const TovRect own = rectOf("WND_INGAME_PLAYER0_PANEL");
        const std::vector<model::Karte*> hand = human()->hand.getKarten();
        ASSERT_GE(hand.size(), 10u);
        const int alignment = profile::aktuellesSkatProfil().kartenOptionen.KartenAusrichtung;
        for (const int straight : {1, 0}) {
            SCOPED_TRACE(straight ? "straight hand" : "fanned hand");
            profile::aktuellesSkatProfil().kartenOptionen.KartenAusrichtung = straight ? 0 : 1;
            app->partieView->relayout();
            restCards();
            for (model::Karte* k : hand) {
                const TovRect r = boundsOf(k);
                EXPECT_TRUE(r.left >= 0 && r.right <= width && r.top >= 0 && r.bottom <= height)
                    << "card " << k->id << " off the screen: " << r.left << "," << r.top << " " << r.right << ","
                    << r.bottom;
                EXPECT_FALSE(overlap(r, own)) << "card " << k->id << " over the user's panel";
            }
        }
        profile::aktuellesSkatProfil().kartenOptionen.KartenAusrichtung = alignment;
        app->partieView->relayout();
        restCards();
    }
    // Every text of a shown panel has a font and lies inside its label.
    void checkTexts(const char* panel) {
        std::vector<TovWindow*> all;
        menus().findWindow(panel)->collectSubtree(all);
        TovRenderContext& ctx = *app->getRenderContext();
        const TovRect screen(0.f, 0.f, float(app->getLogicalWidth()), float(app->getLogicalHeight()));
        for (TovWindow* w : all) {
            auto* label = dynamic_cast<TovLabel*>(w);
            const std::string text = label ? label->displayString(ctx) : std::string();
            if (text.empty() || !(label->visible.value() > 0.0))
                continue;
            ASSERT_NE(label->font, nullptr) << label->name() << " holds \"" << text << "\" without a font";
            const TovRect box = label->screenContentRect(screen);
            const TovRect t = textBoundsOf(*label);
            EXPECT_TRUE(t.left >= box.left - 4 && t.right <= box.right + 4 && t.top >= box.top - 4 &&
                        t.bottom <= box.bottom + 4)
                << label->name() << " \"" << text << "\" runs out of its label";
        }
    }
    // At one stop in both orientations: the panel clear of the player windows and the menu
    // bar, its texts drawn and inside their labels, the hand (when it is still held) on the
    // screen and clear of the user's panel, the
    // Skat (while the game is chosen) in its slots, the fanned Skat (at the evaluation) in view.
    void checkStop(const std::string& stop, const char* panel) {
        for (const bool landscape : {true, false}) {
            SCOPED_TRACE(stop + (landscape ? " landscape" : " portrait"));
            harness->resizeWindow(landscape ? 512 : 384, landscape ? 384 : 512);
            harness->frames(3, 16);
            restCards();
            settle();
            harness->frame(0);
            ASSERT_EQ(app->isLandscape(), landscape);
            const double width = app->getLogicalWidth(), height = app->getLogicalHeight();
            std::vector<std::string> fixed = {"WND_INGAME_MENUBAR", "WND_INGAME_PLAYER0_PANEL", "WND_INGAME_PLAYER1",
                                              "WND_INGAME_PLAYER2"};
            for (const char* b : {"CHAT", "POINTS", "HELP", "MENU"})
                fixed.push_back(std::string("BUTTON_INGAME_MENUBAR_") + b);
            const TovRect shown = panel ? rectOf(panel) : TovRect();
            if (panel)
                EXPECT_TRUE(shown.left >= -1 && shown.top >= -1 && shown.right <= width + 1 &&
                            shown.bottom <= height + 1)
                    << panel << " off the screen";
            for (const std::string& name : fixed) {
                const TovRect r = rectOf(name);
                // upright, the menu bar's left end lies off the screen on purpose
                if (name != "WND_INGAME_MENUBAR")
                    EXPECT_TRUE(r.left >= -1 && r.top >= -1 && r.right <= width + 1 && r.bottom <= height + 8)
                        << name << " off the screen";
                if (panel)
                    EXPECT_FALSE(overlap(r, shown)) << panel << " over " << name;
            }
            if (panel)
                checkTexts(panel);
            if (human()->hand.size() > 0)
                checkHand();
            const std::string what(panel ? panel : "");
            if (what == "PANEL_INGAME_SPIELWAHL")
                for (int i = 0; i < 2; ++i) {
                    const TovRect slot = rectOf("PANEL_INGAME_SPIELWAHL_SKAT" + std::to_string(i));
                    const view::KarteDrawInfo& d = viewOf(app->partie->getSkat().getKarte(i))->getLastDraw();
                    const TovPoint c((d.destRect.left + d.halfSize.x) * width, (d.destRect.top + d.halfSize.y) * height);
                    EXPECT_TRUE(c.x > slot.left && c.x < slot.right && c.y > slot.top && c.y < slot.bottom)
                        << "Skat card " << i << " outside its slot";
                }
            if (what == "PANEL_INGAME_AUSWERTUNG" && landscape) {
                // its lines get the room between the opponents' name panels
                const float room = rectOf("WND_INGAME_PLAYER2").left - rectOf("WND_INGAME_PLAYER1").right;
                EXPECT_GE(shown.right - shown.left, 0.9f * room) << "the evaluation leaves the table's width unused";
            }
            if (what == "PANEL_INGAME_AUSWERTUNG")
                for (model::Karte* k : app->partie->getSkat().getKarten()) {
                    const TovRect r = boundsOf(k);
                    EXPECT_FALSE(overlap(r, shown)) << "Skat card " << k->id << " under the evaluation";
                    EXPECT_TRUE(r.left >= 0 && r.right <= width && r.top >= 0 && r.bottom <= height)
                        << "Skat card " << k->id << " off the screen";
                }
        }
    }
};

} // namespace

// The stops of a match in both orientations: dealt, the bid question, the game choice with
// the Skat taken (twelve cards in hand), a trick, the score table, an evaluation, the
// match finished.
// The Skat lying face down during the bidding leaves the top bar (round and deal)
// readable, and the won tricks lie wholly on the screen, in both orientations.
TEST_F(SkatTableGeometry, TheSkatKeepsOffTheTopBarAndWonTricksStayOnTheScreen) {
    start();
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    ASSERT_TRUE(playUntil([&] { return app->bidQuestionOpen; }));
    const std::vector<model::Karte*> skat = app->partie->getSkat().getKarten();
    ASSERT_EQ(skat.size(), 2u);
    for (const bool landscape : {true, false}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        harness->resizeWindow(landscape ? 512 : 384, landscape ? 384 : 512);
        harness->frames(3, 16);
        restCards();
        // the bar's whole picture: the table shows through it
        const TovRect bar = rectOf("WND_INGAME_MENUBAR");
        for (model::Karte* k : skat)
            EXPECT_FALSE(overlap(boundsOf(k), bar))
                << "Skat card " << k->id << " under the top bar: card from y " << boundsOf(k).top << ", bar to "
                << bar.bottom << " (x " << bar.left << "-" << bar.right << ")";
        // nor over the question: a Skat that reaches it lies under the question panels
        const std::vector<int>& under = app->partieView->drawLayers[0];
        const bool below = std::find(under.begin(), under.end(), 21) != under.end();
        for (model::Karte* k : skat)
            EXPECT_TRUE(below || !overlap(boundsOf(k), rectOf("PANEL_INGAME_REIZENFRAGE")))
                << "Skat card " << k->id << " over the bid question";
    }
    ASSERT_TRUE(playUntil([&] {
        for (int nr : {8, 9, 10})
            if (app->partie->getStapel(nr)->size() > 0)
                return true;
        return false;
    }));
    for (const bool landscape : {true, false}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        harness->resizeWindow(landscape ? 512 : 384, landscape ? 384 : 512);
        harness->frames(3, 16);
        restCards();
        const double width = app->getLogicalWidth(), height = app->getLogicalHeight();
        for (int nr : {8, 9, 10})
            for (model::Karte* k : app->partie->getStapel(nr)->getKarten()) {
                const TovRect r = boundsOf(k);
                EXPECT_TRUE(r.left >= 0 && r.right <= width && r.top >= 0 && r.bottom <= height)
                    << "won trick card " << k->id << " of pile " << nr << " cut: " << r.left << "," << r.top << " "
                    << r.right << "," << r.bottom;
            }
    }
}

// When the user is to play a card, what was announced before gives the table and the hand
// back: no big bubble stays open over the middle of the table or over the user's cards.
TEST_F(SkatTableGeometry, TheUsersTurnClosesTheAnnouncementsBubbles) {
    for (const bool landscape : {true, false}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        start(landscape ? 512 : 384, landscape ? 384 : 512);
        click("BUTTTON_MAIN_SINGLEPLAYER");
        settle();
        ASSERT_TRUE(playUntil([&] { return humanToPlay(); }));
        playAllowedCard();
        // announced while the others play on, long enough to last past the user's next turn
        for (int seat = 0; seat < 3; ++seat)
            app->showSpeechBubble(seat, "Ich spiele Grand.", 60.0);
        harness->frames(10, 50);
        ASSERT_TRUE(playUntil([&] { return humanToPlay(); }));
        harness->frames(10, 50);
        for (int seat = 0; seat < 3; ++seat) {
            TovWindow* bubble = menus().findWindow("FRAME_INGAME_PLAYER" + std::to_string(seat) + "_SPEACHBUBBLE_BIG");
            ASSERT_NE(bubble, nullptr);
            EXPECT_EQ(bubble->getDesignName(), "closed") << "seat " << seat << "'s announcement stays open";
        }
        app->endIngame();
        harness.reset();
        app.reset();
    }
}

// The user's own announcement ("Ich spiele Grand.") leaves his hand in view while the
// others play on: its bubble covers none of his cards, upright and in landscape.
TEST_F(SkatTableGeometry, TheUsersAnnouncementLeavesTheHandInView) {
    start();
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    ASSERT_TRUE(playUntil([&] { return app->bidQuestionOpen; }));
    for (const auto& [width, height] : {std::pair{512, 384}, {384, 512}, {768, 1024}, {1080, 1920}}) {
        const std::string what = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(what);
        harness->resizeWindow(width, height);
        harness->frames(3, 16);
        restCards();
        app->showSpeechBubble(0, "Ich spiele Grand.", 30.0);
        harness->frames(10, 50);
        const TovRect bubble = rectOf("FRAME_INGAME_PLAYER0_SPEACHBUBBLE_BIG");
        ASSERT_GT(bubble.right - bubble.left, 0.f) << "the bubble did not open";
        for (model::Karte* k : human()->hand.getKarten()) {
            const TovRect r = boundsOf(k);
            EXPECT_FALSE(overlap(r, bubble)) << "card " << k->id << " at " << r.left << "," << r.top << " " << r.right
                                             << "," << r.bottom << " under the bubble " << bubble.left << ","
                                             << bubble.top << " " << bubble.right << "," << bubble.bottom;
        }
        // the words stay inside the bubble
        auto* label = dynamic_cast<TovLabel*>(menus().findWindow("LABEL_INGAME_PLAYER0_SPEACHBUBBLE_BIG"));
        ASSERT_NE(label, nullptr);
        const TovRect t = textBoundsOf(*label);
        EXPECT_TRUE(t.left >= bubble.left && t.right <= bubble.right && t.top >= bubble.top && t.bottom <= bubble.bottom)
            << "the words run out of the bubble";
        harness->saveFrame("skatingame_own_bubble_" + what);
        app->closeSpeechBubble(0, true);
        harness->frames(10, 50);
    }
}

// An announcement wraps where its bubble needs it: drawn at the size the bubble allows,
// its lines hold as many words as fit, not one word each.
TEST_F(SkatTableGeometry, TheUsersAnnouncementWrapsOnlyWhereItMust) {
    start();
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    ASSERT_TRUE(playUntil([&] { return app->bidQuestionOpen; }));
    auto* label = dynamic_cast<TovLabel*>(menus().findWindow("LABEL_INGAME_PLAYER0_SPEACHBUBBLE_BIG"));
    ASSERT_NE(label, nullptr);
    TovRenderContext& ctx = *app->getRenderContext();
    const std::string said = "Ich spiele Rot Hand.";
    const std::vector<std::string> words = {"Ich", "spiele", "Rot", "Hand."};
    for (const auto& [width, height] : {std::pair{512, 384}, {384, 512}, {768, 1024}, {1920, 1080}}) {
        const std::string what = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(what);
        harness->resizeWindow(width, height);
        harness->frames(3, 16);
        app->showSpeechBubble(0, said, 30.0);
        harness->frames(10, 50);
        const TovRect box = label->screenContentRect(screen());
        const int32_t flags = label->flags;
        // the text's size as laid out in the label, before it is fitted in
        auto laidOut = [&](const std::string& text, bool wrap) {
            label->setText(text);
            label->flags = wrap ? flags : flags & ~TEXT_WORD_WRAP;
            const double scale = label->fitScale(ctx, box);
            const TovRect t = label->textBounds;
            label->flags = flags;
            return std::make_pair(scale, t);
        };
        // the lines as drawn: bands of rows with ink in the label's rectangle
        harness->frame(16);
        SDL_Surface* frame = harness->readFrame();
        ASSERT_NE(frame, nullptr);
        const double sx = double(frame->w) / app->getLogicalWidth(), sy = double(frame->h) / app->getLogicalHeight();
        int drawn = 0;
        bool inked = false;
        for (int y = std::max(0, int(box.top * sy)); y < std::min(frame->h, int(box.bottom * sy) + 1); ++y) {
            bool ink = false;
            const auto* row = static_cast<const Uint32*>(frame->pixels) + size_t(y) * size_t(frame->pitch / 4);
            for (int x = std::max(0, int(box.left * sx)); x < std::min(frame->w, int(box.right * sx) + 1) && !ink; ++x)
                ink = ((row[x] >> 16) & 0xFF) + ((row[x] >> 8) & 0xFF) + (row[x] & 0xFF) < 3 * 90;
            drawn += ink && !inked;
            inked = ink;
        }
        SDL_FreeSurface(frame);
        // the lines the words need at the size the text has, wrapped at the bubble's width
        const double scale = laidOut(said, true).first;
        int needed = 1;
        std::string row;
        for (const std::string& w : words) {
            const std::string longer = row.empty() ? w : row + " " + w;
            if (!row.empty() && laidOut(longer, false).second.width() * scale > box.width() + 0.5f) {
                ++needed;
                row = w;
            } else {
                row = longer;
            }
        }
        label->setText(said);
        EXPECT_LE(drawn, needed) << "\"" << said << "\" in " << drawn << " lines at " << scale
                                 << " of its size where " << needed << " would do, in " << box.width() << " x "
                                 << box.height();
        harness->saveFrame("skatingame_own_bubble_wrap_" + what);
        app->closeSpeechBubble(0, true);
        harness->frames(10, 50);
    }
}

namespace {

struct Fenster {
    int width, height;
};

void PrintTo(const Fenster& f, std::ostream* os) { *os << f.width << "x" << f.height; }

class SkatBidBubbles : public SkatTableGeometry, public ::testing::WithParamInterface<Fenster> {
protected:
    // The pixels where two frames differ inside r (the program's logical units), and the rows
    // they span. Of a text only its letters' body counts: the pixels changed by half as much
    // as the most changed one at least, not the soft edge where a letter meets its ground.
    struct Ink {
        int pixels = 0, top = -1, bottom = -1;
        int height() const { return top < 0 ? 0 : bottom - top + 1; }
    };
    Ink inkBetween(SDL_Surface* a, SDL_Surface* b, const TovRect& r, bool body) {
        const double sx = double(app->getWindowWidth()) / app->getLogicalWidth();
        const double sy = double(app->getWindowHeight()) / app->getLogicalHeight();
        const int x0 = std::max(0, int(std::floor(r.left * sx))), x1 = std::min(a->w, int(std::ceil(r.right * sx)));
        const int y0 = std::max(0, int(std::floor(r.top * sy))), y1 = std::min(a->h, int(std::ceil(r.bottom * sy)));
        auto change = [&](int x, int y) {
            const uint32_t p = TovTest::surfacePixel(a, x, y), q = TovTest::surfacePixel(b, x, y);
            int most = 0;
            for (const int shift : {0, 8, 16})
                most = std::max(most, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
            return most;
        };
        int strongest = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                strongest = std::max(strongest, change(x, y));
        const int least = body ? std::max(1, strongest / 2) : 1;
        Ink ink;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (change(x, y) >= least) {
                    ++ink.pixels;
                    ink.top = ink.top < 0 ? y : ink.top;
                    ink.bottom = y;
                }
        return ink;
    }
    // What `window` draws inside its own rectangle while `lifted` are left out of the frame.
    Ink inkOf(const std::string& window, const std::vector<std::string>& lifted = {}) {
        for (const std::string& name : lifted)
            menus().findWindow(name)->visible.setNow(0.0);
        harness->frame();
        const auto [shown, without] = harness->framesWithAndWithout({menus().findWindow(window)});
        for (const std::string& name : lifted)
            menus().findWindow(name)->visible.setNow(1.0);
        harness->frame();
        Ink ink;
        if (shown && without)
            ink = inkBetween(shown, without, rectOf(window), true);
        SDL_FreeSurface(shown);
        SDL_FreeSurface(without);
        return ink;
    }
};

const std::string kBubble[3] = {"", "WND_INGAME_PLAYER1_SPEACHBUBBLE_SMALL", "WND_INGAME_PLAYER2_SPEACHBUBBLE_SMALL"};
const std::string kBid[3] = {"", "LABEL_INGAME_PLAYER1_SPEACHBUBBLE_SMALL", "LABEL_INGAME_PLAYER2_SPEACHBUBBLE_SMALL"};

} // namespace

// The user asked to bid while both other players' bids stand in their bubbles, on the screen
// reached by his own clicks: the question's text and buttons, each bid and his hand are all
// seen whole, and a bid reads at a size that can be read.
TEST_P(SkatBidBubbles, TheBidsTheQuestionAndTheHandAreSeenWhole) {
    const Fenster f = GetParam();
    start(f.width, f.height);
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    ASSERT_TRUE(playUntil([&] { return app->bidQuestionOpen && atRest(); }));
    restCards();
    // the widest bid and a refusal, said as the computer players say them
    app->partie->getPlayer(1)->sagen("264 !");
    app->partie->getPlayer(2)->sagen(text("TEXT_REIZEN_NEIN"));
    harness->frames(5, 100);
    for (const int seat : {1, 2})
        ASSERT_EQ(menus().findWindow(kBubble[seat])->getDesignName(), "opened") << "seat " << seat;
    ASSERT_TRUE(app->bidQuestionOpen);

    // the question: its text and buttons as they are drawn without the bubbles
    for (const char* part : {"LABEL_INGAME_REIZENFRAGE", "BUTTON_INGAME_REIZENFRAGE_NO", "BUTTON_INGAME_REIZENFRAGE_YES"}) {
        const Ink alone = inkOf(part, {kBubble[1], kBubble[2]}), seen = inkOf(part);
        ASSERT_GT(alone.pixels, 0) << part << " draws nothing";
        EXPECT_EQ(seen.pixels, alone.pixels) << "the bubbles cover " << part;
    }
    // each bid as it is drawn without the question and the other bubble
    for (const int seat : {1, 2}) {
        const std::string& otherBubble = kBubble[3 - seat];
        const Ink alone = inkOf(kBid[seat], {"PANEL_INGAME_REIZENFRAGE", otherBubble});
        ASSERT_GT(alone.pixels, 0) << "seat " << seat << "'s bid draws nothing";
        EXPECT_EQ(inkOf(kBid[seat], {otherBubble}).pixels, alone.pixels)
            << "seat " << seat << "'s bid lies under the question";
        EXPECT_EQ(inkOf(kBid[seat], {"PANEL_INGAME_REIZENFRAGE"}).pixels, alone.pixels)
            << "seat " << seat << "'s bid lies under the other bubble";
        // a bid is set in the normal text size, the name beside it in the small one: the bid
        // reads clearly larger, half as tall again at least
        const int height = inkOf(kBid[seat]).height();
        const int name = inkOf("LABEL_INGAME_PLAYER" + std::to_string(seat) + "_NAME").height();
        std::printf("%dx%d: seat %d's bid %d px high, the name %d px\n", f.width, f.height, seat, height, name);
        EXPECT_GE(2 * height, 3 * name) << "seat " << seat << "'s bid shrunk to " << height << " px";
    }
    harness->saveFrame("skatingame_bid_bubbles_" + std::to_string(f.width) + "x" + std::to_string(f.height));
    // (the bids were open for every look above)
    for (const int seat : {1, 2})
        ASSERT_GT(app->smallBubbleTimer[size_t(seat)], 0.0) << "seat " << seat;
    // the hand as it is drawn without the bubbles
    {
        std::vector<TovWindow*> bubbles = {menus().findWindow(kBubble[1]), menus().findWindow(kBubble[2])};
        const auto [shown, without] = harness->framesWithAndWithout(bubbles);
        ASSERT_TRUE(shown && without);
        for (model::Karte* k : human()->hand.getKarten())
            EXPECT_EQ(inkBetween(shown, without, boundsOf(k), false).pixels, 0)
                << "a bubble lies on the hand's card " << k->id;
        SDL_FreeSurface(shown);
        SDL_FreeSurface(without);
    }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, SkatBidBubbles,
                         ::testing::Values(Fenster{384, 512}, Fenster{512, 384}, Fenster{768, 1024},
                                           Fenster{1024, 768}, Fenster{1024, 1280}, Fenster{1280, 1024},
                                           Fenster{1920, 1080}),
                         [](const ::testing::TestParamInfo<Fenster>& i) {
                             return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

// The game choice's four toggles show their words at one size, each inside its button,
// in both orientations and both languages.
TEST_F(SkatTableGeometry, GameChoiceTogglesShareOneTextSize) {
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language ? "English" : "German");
        if (language) {
            TearDown();
            SetUp();
        }
        start();
        app->getLocalization()->setLanguage(language);
        click("BUTTTON_MAIN_SINGLEPLAYER");
        settle();
        ASSERT_TRUE(playUntil([&] { return app->gameChoiceOpen; })) << "the user did not win the bidding";
        for (const bool landscape : {true, false}) {
            SCOPED_TRACE(landscape ? "landscape" : "portrait");
            harness->resizeWindow(landscape ? 512 : 384, landscape ? 384 : 512);
            harness->frames(3, 16);
            settle();
            std::vector<float> heights;
            for (const char* which : {"HAND", "SCHNEIDER", "SCHWARZ", "OUVERT"}) {
                auto* l = dynamic_cast<TovLabel*>(menus().findWindow(std::string("LABEL_INGAME_SPIELWAHL_") + which));
                ASSERT_NE(l, nullptr) << which;
                const TovRect button = rectOf(std::string("BUTTON_INGAME_SPIELWAHL_") + which);
                const TovRect t = textBoundsOf(*l);
                heights.push_back(t.bottom - t.top);
                EXPECT_TRUE(t.left >= button.left && t.right <= button.right) << which << " runs out of its button";
            }
            const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
            EXPECT_GT(*low, 0.85f * *high) << "one toggle's word is set smaller than the others': " << heights[0] << " " << heights[1] << " " << heights[2] << " " << heights[3];
        }
    }
}

// In a Ramsch deal the centre line says so while the tricks are played, in both
// orientations: where a card of the trick or the hand lies under its word, the word is
// drawn over the card and stands out from it (its pixels differ clearly from the card's).
TEST_F(SkatTableGeometry, TheRamschLineStaysReadableOverTheTrick) {
    seed = 4242;
    bidYes = false;
    start();
    profile::aktuellesSkatProfil().regelOptionen.RamschNachAlleWeg = true;
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    ASSERT_TRUE(playUntil([&] { return spiel() && spiel()->ramsch && app->partie->getStich().size() == 2; }, 4000));
    auto* line = dynamic_cast<TovLabel*>(menus().findWindow("LABEL_INGAME_SCREEN_CENTER_MESSAGE0"));
    ASSERT_NE(line, nullptr);
    std::vector<TovLabel*> texts;
    {
        std::vector<TovWindow*> all;
        line->collectSubtree(all);
        for (TovWindow* w : all)
            if (auto* l = dynamic_cast<TovLabel*>(w))
                texts.push_back(l);
    }
    for (const bool landscape : {true, false}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        harness->resizeWindow(landscape ? 512 : 384, landscape ? 384 : 512);
        harness->frames(3, 16);
        restCards();
        harness->frames(20, 50);
        ASSERT_EQ(line->getDesignName().rfind("normal", 0), 0u) << "the Ramsch line is not shown";
        const TovRect screen(0.f, 0.f, float(app->getLogicalWidth()), float(app->getLogicalHeight()));
        // where the line's text is drawn
        float wl = 1e9f, wt = 1e9f, wr = -1e9f, wb = -1e9f;
        for (TovLabel* l : texts) {
            if (!l->font)
                continue;
            const TovRect t = textBoundsOf(*l);
            wl = std::min(wl, t.left);
            wt = std::min(wt, t.top);
            wr = std::max(wr, t.right);
            wb = std::max(wb, t.bottom);
        }
        const TovRect word(wl, wt, wr, wb);
        ASSERT_GT(word.right - word.left, 4.f);
        // the frame with the word and without it (its labels without a font draw nothing)
        app->requestRedraw();
        harness->frame(16);
        SDL_Surface* with = harness->readFrame();
        std::vector<TovFontRecord*> fonts;
        for (TovLabel* l : texts) {
            fonts.push_back(l->font);
            l->font = nullptr;
        }
        app->requestRedraw();
        harness->frame(16);
        SDL_Surface* without = harness->readFrame();
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i]->font = fonts[i];
        ASSERT_TRUE(with && without);
        const double sx = double(with->w) / screen.right, sy = double(with->h) / screen.bottom;
        int covered = 0;
        for (int nr : {view::PartieView::kStich, view::PartieView::kHand, view::PartieView::kSkat})
            for (model::Karte* k : app->partie->getStapel(nr)->getKarten()) {
                const TovRect c = boundsOf(k);
                // the card's middle part under the word: its corners may be turned away
                const float left = std::max(word.left, c.left + 0.25f * (c.right - c.left));
                const float right = std::min(word.right, c.right - 0.25f * (c.right - c.left));
                const float top = std::max(word.top, c.top + 0.1f * (c.bottom - c.top));
                const float bottom = std::min(word.bottom, c.bottom - 0.1f * (c.bottom - c.top));
                if (right - left < 8 || bottom - top < 4)
                    continue;
                ++covered;
                int changed = 0, all = 0;
                for (int y = int(top * sy); y < int(bottom * sy); ++y)
                    for (int x = int(left * sx); x < int(right * sx); ++x) {
                        const uint32_t a = TovTest::surfacePixel(with, x, y), b = TovTest::surfacePixel(without, x, y);
                        int d = 0;
                        for (int shift : {0, 8, 16})
                            d += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
                        changed += d > 150 ? 1 : 0;
                        ++all;
                    }
                EXPECT_GT(changed, all / 20) << "the word Ramsch does not stand out over card " << k->id
                                             << " of stack " << nr << " (" << changed << " of " << all
                                             << " pixels changed)";
            }
        SDL_FreeSurface(with);
        SDL_FreeSurface(without);
        EXPECT_GT(covered, 0) << "no card under the word: the case is not shown";
        if (const char* folder = std::getenv("CG_SCREENSHOT_DIR")) {
            setenv("CG_TEST_OUTPUT", folder, 1);
            app->requestRedraw();
            harness->frame(16);
            harness->saveFrame(std::string("skattable_ramsch_") + (landscape ? "landscape" : "portrait"));
        }
    }
}

// The score list of a long match as the user reads it, in both orientations: every
// figure at one size whatever its length ("(-240) -240" not smaller than "-"), the row
// numbers at that size too, each row number apart from the figures beside it.
TEST_F(SkatTableGeometry, ScoreListFiguresShareOneSizeAndRowNumbersStandApart) {
    start();
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    ASSERT_TRUE(playUntil([&] { return human() && human()->hand.size() == 10; }, 400));
    model::PunkteTabelle& table = app->partie->getPunkteTabelle();
    table.clear();
    const std::vector<std::vector<int>> rows = {
        {0, 23, 0}, {-240, 0, 0}, {0, 0, 1080}, {-46, 0, 0}, {0, -192, 0}, {96, 0, 0},
        {0, 0, 0},  {0, 0, -264}, {0, 48, 0},   {-2112, 0, 0}, {0, 0, 24}, {72, 0, 0}};
    for (const std::vector<int>& r : rows)
        table.addRow(r);
    for (const bool landscape : {true, false}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        harness->resizeWindow(landscape ? 1024 : 768, landscape ? 768 : 1024);
        harness->frames(3, 16);
        click("BUTTON_INGAME_MENUBAR_POINTS");
        settle();
        ASSERT_TRUE(app->scoreTableOpen);
        // the texts as drawn, row by row (the table scrolled to each row first)
        auto* view = dynamic_cast<TovScrollView*>(menus().findWindow("SCROLLVIEW_INGAME_PUNKTETABELLE"));
        ASSERT_NE(view, nullptr);
        auto textOf = [&](int row, int col) {
            auto* l = dynamic_cast<TovLabel*>(menus().findWindow("LABEL_INGAME_PUNKTETABELLE_ROW" + std::to_string(row) +
                                                                 "_COL" + std::to_string(col)));
            EXPECT_NE(l, nullptr) << row << "," << col;
            return l ? textBoundsOf(*l) : TovRect();
        };
        // the height of a figure's digits: "-" alone has none to compare
        std::vector<float> heights;
        for (int row = 0; row < int(rows.size()); ++row) {
            const TovRect number = textOf(row, 0);
            heights.push_back(number.bottom - number.top);
            for (int seat = 0; seat < 3; ++seat) {
                if (rows[size_t(row)][size_t(seat)] == 0)
                    continue;
                const TovRect figure = textOf(row, seat + 1);
                heights.push_back(figure.bottom - figure.top);
                if (seat == 0) {
                    const float gap = figure.left - number.right;
                    EXPECT_GE(gap, 0.3f * (figure.bottom - figure.top))
                        << "row " << row + 1 << ": its number touches the figures beside it (gap " << gap << " px)";
                }
            }
        }
        const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
        EXPECT_GT(*low, 0.9f * *high) << "texts of the list set at different sizes: " << *low << " to " << *high;
        // the numbers' heading "Nr." at the size of the names' headings
        auto headingHeight = [&](const std::string& name) {
            auto* l = dynamic_cast<TovLabel*>(menus().findWindow(name));
            EXPECT_NE(l, nullptr) << name;
            if (!l)
                return 0.f;
            const TovRect t = textBoundsOf(*l);
            return t.bottom - t.top;
        };
        const float numbersHeading = headingHeight("LABEL_INGAME_PUNKTETABELLE_HEADLINE0");
        const float namesHeading = headingHeight("LABEL_INGAME_PUNKTETABELLE_HEADLINE1");
        EXPECT_GT(numbersHeading, 0.85f * namesHeading)
            << "the numbers' heading is set smaller: " << numbersHeading << " to " << namesHeading;
        if (const char* folder = std::getenv("CG_SCREENSHOT_DIR")) {
            setenv("CG_TEST_OUTPUT", folder, 1);
            harness->saveFrame(std::string("skattable_scorelist_") + (landscape ? "landscape" : "portrait"));
        }
        click("BUTTON_INGAME_PUNKTETABELLE_CLOSE");
        settle();
    }
}

// What the user must see stays free at each stage of a deal, in both orientations: the
// shuffle piles, dealer piles and dealt packets, tidy or not, leave every name panel free; the
// bid question, the game choice and the user's bid in its bubble leave the name panels, the
// face-down Skat and the fans free, and in a hand game the trick, tidy or untidy, leaves the
// name panels, the Skat and the fans free, with its cards' upper halves clear of the hand.
TEST_F(SkatTableGeometry, PilesWindowsAndTrickLeaveNamePanelsSkatAndFansFree) {
    start(512, 384);
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    std::vector<std::string> panels = {"WND_INGAME_PLAYER0_PANEL", "WND_INGAME_PLAYER1", "WND_INGAME_PLAYER2"};
    // a card's corners in pixels; it covers a rectangle when neither one's edges part them
    auto covers = [&](model::Karte* k, const TovRect& r) {
        if (!k || !viewOf(k)) {
            ADD_FAILURE() << "a card without a view";
            return false;
        }
        std::vector<TovPoint> c = cornersOf(viewOf(k)->getLastDraw());
        for (TovPoint& p : c)
            p = TovPoint(p.x * app->getLogicalWidth(), p.y * app->getLogicalHeight());
        auto apart = [&](const TovPoint& axis) {
            double lo = 1e9, hi = -1e9, rlo = 1e9, rhi = -1e9;
            for (const TovPoint& p : c) {
                lo = std::min(lo, p.x * axis.x + p.y * axis.y);
                hi = std::max(hi, p.x * axis.x + p.y * axis.y);
            }
            for (const TovPoint& p : {TovPoint(r.left, r.top), TovPoint(r.right, r.top), TovPoint(r.right, r.bottom),
                                      TovPoint(r.left, r.bottom)}) {
                rlo = std::min(rlo, p.x * axis.x + p.y * axis.y);
                rhi = std::max(rhi, p.x * axis.x + p.y * axis.y);
            }
            return hi <= rlo + 1 || rhi <= lo + 1;
        };
        for (const TovPoint& axis : {TovPoint(1, 0), TovPoint(0, 1), TovPoint(c[1].x - c[0].x, c[1].y - c[0].y),
                                     TovPoint(c[3].x - c[0].x, c[3].y - c[0].y)}) {
            const double n = std::hypot(axis.x, axis.y);
            if (n > 0 && apart(TovPoint(axis.x / n, axis.y / n)))
                return false;
        }
        return true;
    };
    auto inLandscape = [&](bool landscape) {
        harness->resizeWindow(landscape ? 512 : 384, landscape ? 384 : 512);
        harness->frames(3, 16);
        restCards();
        harness->frame(16);
    };
    // each pile with three cards in it, taken from the hands and given back
    ASSERT_TRUE(playUntil([&] {
        return app->partie && app->partie->getStapel(1)->size() == 10 && app->partie->getStapel(2)->size() == 10 &&
               human()->hand.size() == 10 && !app->partieView->anyMoving();
    }));
    for (const bool landscape : {true, false}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        inLandscape(landscape);
        // the untidy packets at their farthest pushes and turns
        for (int pile : {16, 17, 18, 12, 13, 14, 4, 5, 6})
            for (const TovPoint push : {TovPoint(-0.075, -0.075), TovPoint(0.075, -0.075), TovPoint(-0.075, 0.075),
                                        TovPoint(0.075, 0.075)})
                for (const double turn : {-15.0, 15.0}) {
                    view::KartenStapelLayout* layout = app->partieView->getStapelView(pile);
                    ASSERT_NE(layout, nullptr);
                    std::fill(layout->randomOffset.begin(), layout->randomOffset.end(), push);
                    std::fill(layout->randomAngle.begin(), layout->randomAngle.end(), turn);
                    std::vector<model::Karte*> moved;
                    for (int seat = 0; seat < 3; ++seat) {
                        moved.push_back(app->partie->getStapel(seat)->getKarte(0));
                        app->partie->moveKarte(moved.back(), app->partie->getStapel(pile));
                    }
                    restCards();
                    harness->frame(16);
                    for (model::Karte* k : moved)
                        for (const std::string& panel : panels)
                            EXPECT_FALSE(covers(k, rectOf(panel)))
                                << "pile " << pile << " pushed " << push.x << "," << push.y << " turned " << turn
                                << " covers " << panel;
                    for (size_t seat = 0; seat < 3; ++seat)
                        app->partie->moveKarte(moved[seat], app->partie->getStapel(int(seat)));
                }
    }
    restCards();
    auto fans = [&] {
        std::vector<model::Karte*> out;
        for (int seat : {1, 2})
            for (model::Karte* k : app->partie->getStapel(seat)->getKarten())
                out.push_back(k);
        return out;
    };
    auto checkWindow = [&](const char* window, bool skatToo) {
        for (const bool landscape : {true, false}) {
            SCOPED_TRACE(std::string(window) + (landscape ? " in landscape" : " in portrait"));
            inLandscape(landscape);
            settle();
            const TovRect w = rectOf(window);
            for (const std::string& panel : panels)
                EXPECT_FALSE(overlap(w, rectOf(panel))) << window << " covers " << panel;
            for (model::Karte* k : fans())
                EXPECT_FALSE(covers(k, w)) << window << " covers the fan's card " << k->id;
            if (skatToo)
                for (model::Karte* k : app->partie->getSkat().getKarten())
                    EXPECT_FALSE(covers(k, w)) << window << " covers the Skat's card " << k->id;
        }
    };
    ASSERT_TRUE(playUntil([&] { return app->bidQuestionOpen && atRest(); }));
    checkWindow("PANEL_INGAME_REIZENFRAGE", true);
    // the user's bid in its opened bubble, on common screens, clear of what he must see (the
    // other players' bids: SkatBidBubbles)
    for (const auto& [width, height] : {std::pair{768, 1024}, {1024, 768}, {1280, 1024}}) {
        harness->resizeWindow(width, height);
        harness->frames(3, 16);
        restCards();
        const std::string bubble = "WND_INGAME_PLAYER0_SPEACHBUBBLE_SMALL";
        SCOPED_TRACE(bubble + " at " + std::to_string(width) + "x" + std::to_string(height));
        app->showSpeechBubble(0, "Nein!", 60.0);
        for (int i = 0; i < 10; ++i)
            harness->frame(100);
        TovWindow* w = menus().findWindow(bubble);
        ASSERT_EQ(w->getDesignName(), "opened");
        const TovRect b = rectOf(bubble);
        for (const std::string& panel : panels)
            EXPECT_FALSE(overlap(b, rectOf(panel))) << "covers " << panel;
        std::vector<model::Karte*> hands = fans();
        for (model::Karte* k : app->partie->getStapel(0)->getKarten())
            hands.push_back(k);
        for (model::Karte* k : hands)
            EXPECT_FALSE(covers(k, b)) << "covers the hand card " << k->id << " at " << boundsOf(k).left << ","
                                       << boundsOf(k).top << "-" << boundsOf(k).right << ","
                                       << boundsOf(k).bottom << "; the bubble " << b.left << "," << b.top
                                       << "-" << b.right << "," << b.bottom;
        for (model::Karte* k : app->partie->getSkat().getKarten())
            EXPECT_FALSE(covers(k, b)) << "covers the Skat's card " << k->id;
        app->closeSpeechBubble(0, false);
    }
    bool chosen = false;
    onGameChoice = [&] {
        if (!chosen) {
            chosen = true;
            checkWindow("PANEL_INGAME_SPIELWAHL", false);
            // the Skat in the chooser's slots leaves its buttons free, on common screens
            for (const auto& [width, height] : {std::pair{1024, 768}, {1280, 1024}, {768, 1024}}) {
                harness->resizeWindow(width, height);
                harness->frames(3, 16);
                settle();
                restCards();
                harness->frame(16);
                for (const char* button : {"HAND", "SCHNEIDER", "SCHWARZ", "OUVERT", "START", "LEFT", "RIGHT"}) {
                    const std::string name = std::string("BUTTON_INGAME_SPIELWAHL_") + button;
                    const TovRect b = rectOf(name);
                    for (model::Karte* k : app->partie->getSkat().getKarten())
                        EXPECT_FALSE(covers(k, b)) << "the Skat's card " << k->id << " at " << boundsOf(k).left << ","
                                                   << boundsOf(k).top << "-" << boundsOf(k).right << ","
                                                   << boundsOf(k).bottom << " covers " << name << " " << b.left
                                                   << "," << b.top << "-" << b.right << "," << b.bottom << " at "
                                                   << width << "x" << height;
                }
            }
            inLandscape(true);
        }
        click("BUTTON_INGAME_SPIELWAHL_START");
    };
    ASSERT_TRUE(playUntil([&] { return humanToPlay() && app->partie->getStich().size() == 0; }, 4000));
    ASSERT_TRUE(chosen) << "the user did not win the bidding";
    ASSERT_EQ(app->partie->getSkat().size(), 2) << "no hand game";
    view::KartenStapelLayout* trick = app->partieView->getStapelView(view::PartieView::kStich);
    ASSERT_NE(trick, nullptr);
    const int alignment = profile::aktuellesSkatProfil().kartenOptionen.StichAusrichung;
    // the deal held while the trick is laid out by hand
    app->gamePaused = true;
    for (const bool landscape : {true, false}) {
        inLandscape(landscape);
        for (const int untidy : {0, 2})
            for (const TovPoint push : {TovPoint(-0.075, -0.075), TovPoint(0.075, -0.075), TovPoint(-0.075, 0.075),
                                        TovPoint(0.075, 0.075)})
                for (const double turn : {-15.0, 15.0}) {
                    SCOPED_TRACE(std::string(landscape ? "landscape, " : "portrait, ") + (untidy ? "untidy" : "tidy") +
                                 " trick pushed " + std::to_string(push.x) + "," + std::to_string(push.y) +
                                 " turned " + std::to_string(turn));
                    profile::aktuellesSkatProfil().kartenOptionen.StichAusrichung = untidy;
                    app->partieView->relayout();
                    std::fill(trick->randomOffset.begin(), trick->randomOffset.end(), push);
                    std::fill(trick->randomAngle.begin(), trick->randomAngle.end(), turn);
                    std::vector<model::Karte*> played;
                    std::vector<bool> faceUp;
                    for (int seat = 0; seat < 3; ++seat) {
                        played.push_back(app->partie->getStapel(seat)->getKarte(0));
                        faceUp.push_back(played.back()->isAufgedeckt());
                        played.back()->setAufgedeckt(true);
                        app->partie->moveKarte(played.back(), &app->partie->getStich());
                    }
                    for (int i = 0; i < 40; ++i)
                        app->partieView->update(0.1);
                    harness->frame(16);
                    std::vector<std::pair<std::string, TovRect>> free;
                    for (const std::string& panel : panels)
                        free.emplace_back(panel, rectOf(panel));
                    for (model::Karte* k : app->partie->getSkat().getKarten())
                        free.emplace_back("the Skat's card " + std::to_string(k->id), boundsOf(k));
                    for (model::Karte* k : played) {
                        for (const auto& [what, r] : free)
                            EXPECT_FALSE(covers(k, r)) << "trick card " << k->id << " within " << boundsOf(k).left << ","
                                                       << boundsOf(k).top << "-" << boundsOf(k).right << ","
                                                       << boundsOf(k).bottom << " covers " << what << " " << r.left << ","
                                                       << r.top << "-" << r.right << "," << r.bottom;
                        for (model::Karte* f : fans())
                            EXPECT_FALSE(covers(f, boundsOf(k)) && covers(k, boundsOf(f)))
                                << "trick card " << k->id << " covers the fan's card " << f->id;
                        // the hand lies over no tidy trick card, over an untidy one at most in its
                        // lower half: the upper corner with its index stays in view
                        const TovRect b = boundsOf(k);
                        const float shown = untidy ? (b.top + b.bottom) / 2 : b.bottom;
                        for (model::Karte* f : human()->hand.getKarten())
                            EXPECT_FALSE(covers(f, TovRect(b.left, b.top, b.right, shown)))
                                << "trick card " << k->id << " " << b.top << "-" << b.bottom << " lies under the hand's card "
                                << f->id << " from " << boundsOf(f).top;
                    }
                    if (untidy && push.x > 0 && push.y < 0 && turn > 0)
                        harness->saveFrame(std::string("skattable_handgame_trick_") +
                                           (landscape ? "landscape" : "portrait"));
                    for (size_t seat = 0; seat < 3; ++seat) {
                        app->partie->moveKarte(played[seat], app->partie->getStapel(int(seat)));
                        played[seat]->setAufgedeckt(faceUp[seat]);
                    }
                }
    }
    app->gamePaused = false;
    profile::aktuellesSkatProfil().kartenOptionen.StichAusrichung = alignment;
}

TEST_F(SkatTableGeometry, WindowsAndHandStayApartAtEveryStop) {
    start(384, 512);
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    bool chosen = false;
    onGameChoice = [&] {
        if (!chosen) {
            chosen = true;
            settle();
            if (!human()->skatGenommen)
                ASSERT_TRUE(clickCard(app->partie->getSkat().getKarte(0)));
            ASSERT_TRUE(playUntil([&] { return human()->skatGenommen && human()->hand.size() == 12; }, 200));
            // the Skat back in its slots for the check: two cards are dragged there first
            const TovPoint zone = centre(app->isLandscape() ? app->skatRegionHori : app->skatRegion);
            ASSERT_TRUE(dragCard(human()->hand.getKarte(11), zone));
            ASSERT_TRUE(playUntil([&] { return app->partie->getSkat().size() == 1; }, 100));
            ASSERT_TRUE(dragCard(human()->hand.getKarte(0), zone));
            ASSERT_TRUE(playUntil([&] { return app->partie->getSkat().size() == 2; }, 100));
            checkStop("game choice", "PANEL_INGAME_SPIELWAHL");
        }
        click("BUTTON_INGAME_SPIELWAHL_START");
    };
    const struct {
        const char* stop;
        const char* panel;
        std::function<bool()> reach;
    } stops[] = {
        {"dealt", nullptr,
         [&] {
             return playUntil(
                 [&] { return human() && human()->hand.size() == 10 && !app->partieView->anyMoving(); });
         }},
        {"bid question", "PANEL_INGAME_REIZENFRAGE",
         [&] { return playUntil([&] { return app->bidQuestionOpen && atRest(); }); }},
        {"trick", nullptr,
         [&] {
             return playUntil([&] { return app->partie->getStich().size() == 2 && humanToPlay(); }, 4000) && chosen;
         }},
        {"score table", "PANEL_INGAME_PUNKTETABELLE",
         [&] {
             click("BUTTON_INGAME_MENUBAR_POINTS");
             settle();
             return app->scoreTableOpen;
         }},
        {"evaluation", "PANEL_INGAME_AUSWERTUNG",
         [&] {
             click("BUTTON_INGAME_PUNKTETABELLE_CLOSE");
             closeEvaluations = false;
             return playUntil([&] { return app->evaluationOpen && atRest(); });
         }},
        {"match finished", "PANEL_INGAME_PARTY_FINISHED",
         [&] {
             closeEvaluations = true;
             return playUntil([&] { return matchFinished() && atRest(); }, 4000);
         }},
    };
    for (const auto& s : stops) {
        ASSERT_TRUE(s.reach()) << "did not reach " << s.stop;
        checkStop(s.stop, s.panel);
    }
}

namespace {

struct ScreenRun {
    const char* name;
    int look, width, height, language;
};

void PrintTo(const ScreenRun& r, std::ostream* os) { *os << r.name; }

class SkatTableScreens : public SkatTable, public ::testing::WithParamInterface<ScreenRun> {};

} // namespace

// Pictures of every stop of a one-round match for looking at; only with CG_SCREENSHOT_DIR set.
TEST_P(SkatTableScreens, EveryStopOfAMatch) {
    const char* folder = std::getenv("CG_SCREENSHOT_DIR");
    if (!folder || !*folder)
        GTEST_SKIP() << "CG_SCREENSHOT_DIR not set";
    setenv("CG_TEST_OUTPUT", folder, 1);
    const ScreenRun& run = GetParam();
    start(run.width, run.height);
    app->getLocalization()->setLanguage(run.language);
    app->setDesignVariant(run.look);
    settle();
    std::set<std::string> taken;
    auto shot = [&](const std::string& stop) {
        taken.insert(stop);
        harness->saveFrame(std::string("skattable_") + run.name + "_" + stop);
    };
    auto shotAtRest = [&](const std::string& stop) {
        settle();
        shot(stop);
    };
    click("BUTTTON_MAIN_SINGLEPLAYER");
    settle();
    ASSERT_TRUE(playUntil([&] { return human() && human()->hand.size() >= 4; }, 400));
    shot("deal");
    bool bubbleTaken = false;
    eachStep = [&] {
        bool bubble = false;
        for (int seat = 0; seat < 3; ++seat)
            bubble = bubble || app->smallBubbleTimer[size_t(seat)] > 0 || app->bigBubbleTimer[size_t(seat)] > 0;
        if (bubble && !bubbleTaken && state() == model::SkatSpielStateMachine::Reizen) {
            bubbleTaken = true;
            harness->frames(4, 50);
            shot("bidding_bubble");
        }
    };
    ASSERT_TRUE(playUntil([&] { return app->bidQuestionOpen && atRest(); }, 3000));
    shot("bid_question");

    onGameChoice = [&] {
        if (taken.count("game_choice"))
            return click("BUTTON_INGAME_SPIELWAHL_START");
        shotAtRest("game_choice");
        model::KartenStapel& skat = app->partie->getSkat();
        ASSERT_TRUE(clickCard(skat.getKarte(0)));
        ASSERT_TRUE(playUntil([&] { return human()->skatGenommen; }, 200));
        restCards();
        shot("skat_taken");
        const TovPoint zone = centre(app->isLandscape() ? app->skatRegionHori : app->skatRegion);
        ASSERT_TRUE(dragCard(human()->hand.getKarte(11), zone));
        ASSERT_TRUE(playUntil([&] { return skat.size() == 1; }, 100));
        ASSERT_TRUE(dragCard(human()->hand.getKarte(9), zone));
        ASSERT_TRUE(playUntil([&] { return skat.size() == 2; }, 100));
        restCards();
        shot("skat_discarded");
        click("BUTTON_INGAME_SPIELWAHL_START");
    };
    ASSERT_TRUE(playUntil([&] { return state() == model::SkatSpielStateMachine::Stechen; }, 4000));
    // the same trick of two cards laid out straight with a straight hand, then unordered
    // with a fanned one
    eachStep = [&] {
        if (taken.count("trick_unordered") || app->partie->getStich().size() != 2 || !humanToPlay())
            return;
        for (const auto& [alignment, stop] : {std::pair{0, "trick_straight"}, std::pair{2, "trick_unordered"}}) {
            profile::aktuellesSkatProfil().kartenOptionen.StichAusrichung = alignment;
            profile::aktuellesSkatProfil().kartenOptionen.KartenAusrichtung = alignment == 0 ? 0 : 1;
            app->partieView->relayout();
            restCards();
            shot(stop);
        }
    };
    ASSERT_TRUE(playUntil([&] { return spiel()->getLetzterStich() && humanToPlay() && taken.count("trick_unordered"); }));
    eachStep = nullptr;

    click("BUTTON_INGAME_PLAYER0_BUTTONBAR_OPEN");
    harness->frames(10, 50);
    shot("button_bar");
    clickWindow("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON1");
    harness->frames(40, 50);
    shot("last_trick");
    click("BUTTON_INGAME_LETZTERSTICH_CLOSE");
    harness->frames(20, 50);
    click("BUTTON_INGAME_MENUBAR_POINTS");
    shotAtRest("score_table");
    click("BUTTON_INGAME_PUNKTETABELLE_CLOSE");
    harness->frames(20, 50);
    click("BUTTON_INGAME_MENUBAR_CHAT");
    shotAtRest("chat");
    click("BUTTON_INGAME_CHAT_CLOSE");
    harness->frames(20, 50);
    click("BUTTON_INGAME_MENUBAR_MENU");
    shotAtRest("pause");
    click("BUTTON_INGAME_PAUSE_BUTTON1");
    shotAtRest("restart");
    click("BUTTON_INGAME_RESTART_BUTTON2");
    settle();
    click("BUTTON_INGAME_PAUSE_BUTTON0");
    harness->frames(20, 50);

    closeEvaluations = false;
    ASSERT_TRUE(playUntil([&] { return app->evaluationOpen && atRest(); }));
    shot("evaluation");
    click("BUTTON_INGAME_AUSWERTUNG_SAVE");
    shotAtRest("saved_hint");
    click("BUTTON_HINT_OK");
    settle();
    click("BUTTON_INGAME_AUSWERTUNG_SAVE");
    shotAtRest("save_override");
    click("BUTTON_SAVE_OVERRIDE_NO");
    settle();
    closeEvaluations = true;
    ASSERT_TRUE(playUntil([&] { return matchFinished(); }, 4000));
    shotAtRest("match_finished");
    click("BUTTON_INGAME_PARTY_FINISHED_EVALUATION");
    shotAtRest("match_finished_scores");
    EXPECT_TRUE(bubbleTaken);
}

INSTANTIATE_TEST_SUITE_P(Looks, SkatTableScreens,
                         ::testing::Values(ScreenRun{"design0_portrait_de", 0, 768, 1024, 0},
                                           ScreenRun{"design1_portrait_de", 1, 768, 1024, 0},
                                           ScreenRun{"design0_landscape_de", 0, 1024, 768, 0},
                                           ScreenRun{"design1_landscape_de", 1, 1024, 768, 0},
                                           ScreenRun{"design1_portrait_en", 1, 768, 1024, 1},
                                           ScreenRun{"design0_landscape_en", 0, 1024, 768, 1}),
                         [](const ::testing::TestParamInfo<ScreenRun>& i) { return std::string(i.param.name); });
