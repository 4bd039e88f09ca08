// Reusing what did not change must not change what is shown: at the main menu, with
// cards flying to the trick, at the table mid-trick, over an evaluation, on the user's
// turn and with all cards flying over each other, the frame on screen (unchanged passes
// skipped, the still layers reused) equals the same state drawn anew with both switched off.

#include "IngameFixture.h"
#include "SdlMenuLooks.h"

#include "app/TutorialManager.h"

#include "model/HumanPlayer.h"
#include "model/KartenStapel.h"
#include "model/Partie.h"
#include "model/SpielAuswertung.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

using dkingame::IngameApp;

namespace {

std::vector<uint32_t> grab(IngameApp& a) {
    std::vector<uint32_t> pixels;
    SDL_Surface* f = a.harness->readFrame();
    if (!f)
        return pixels;
    pixels.resize(size_t(f->w) * size_t(f->h));
    for (int y = 0; y < f->h; ++y)
        std::memcpy(&pixels[size_t(y) * size_t(f->w)], static_cast<uint8_t*>(f->pixels) + size_t(y) * size_t(f->pitch),
                    size_t(f->w) * 4);
    SDL_FreeSurface(f);
    return pixels;
}

// Differing pixels between the frame on screen and the same state drawn anew without reuse.
size_t differenceToAFreshDraw(IngameApp& a, const std::string& name) {
    const std::vector<uint32_t> shown = grab(a);
    a.app->setFrameReuse(false, false);
    a.app->skipFrameTime();  // the same state: nothing advances in this pass
    a.harness->frame(0);
    const std::vector<uint32_t> fresh = grab(a);
    a.app->setFrameReuse(true, true);
    if (shown.empty() || shown.size() != fresh.size()) {
        ADD_FAILURE() << name << ": no frame to compare";
        return 0;
    }
    size_t differing = 0;
    for (size_t k = 0; k < shown.size(); ++k)
        differing += shown[k] != fresh[k] ? 1 : 0;
    if (differing)
        a.harness->saveFrame("frame_reuse_" + name + "_fresh");
    return differing;
}

}  // namespace

TEST(FrameReuse, TheFrameOnScreenEqualsAFreshDrawOfTheSameState) {
    IngameApp a(1024, 768);
    a.profil()->allgemeineOptionen.animateMenus = false;
    a.settle(5);
    const uint64_t presented = a.app->getPresentedFrames();
    a.settle(5);
    EXPECT_EQ(a.app->getPresentedFrames(), presented);  // a still menu is not drawn again
    EXPECT_EQ(differenceToAFreshDraw(a, "main_menu"), 0u);

    a.app->startIngame(nullptr, true);
    a.settle(150);
    model::Partie* p = a.app->partie;
    ASSERT_NE(p, nullptr);
    for (int seat : {1, 2})
        if (model::KartenStapel* hand = p->getStapel(4 + seat); hand && !hand->empty())
            p->moveKarte(hand->getKarte(0), p->getStapel(20));
    a.settle(6);
    EXPECT_EQ(differenceToAFreshDraw(a, "cards_flying"), 0u);
    a.settle(60);
    EXPECT_EQ(differenceToAFreshDraw(a, "table_mid_trick"), 0u);

    model::SimpleSpielAuswertung ausw;
    for (size_t i = 0; i < ausw.texte.size(); ++i)
        ausw.texte[i] = "Zeile " + std::to_string(i);
    a.screens->onSpielAuswertung(ausw);
    a.settle(20);
    EXPECT_EQ(differenceToAFreshDraw(a, "evaluation"), 0u);
    a.screens->closeAuswertung();
    a.settle(5);

    // The user's turn in a played deal: the resting hand and trick are copied back from a
    // layer, and a pass that must draw (something above changed) shows them as drawn anew.
    ASSERT_TRUE(a.bisZumZug());
    a.settle(10);
    a.app->requestRedraw();
    a.app->skipFrameTime();
    a.harness->frame(0);
    EXPECT_EQ(differenceToAFreshDraw(a, "users_turn"), 0u);

    // All cards at once to the seats' tricks piles: they fly over each other, and what later
    // cards cover of the ones below is left out of drawing them.
    const std::vector<model::Karte*>& karten = p->getAlleKarten();
    for (size_t i = 0; i < karten.size(); ++i)
        p->moveKarte(karten[i], p->getStapel(8 + int(i % 4)));
    a.settle(8);
    EXPECT_EQ(differenceToAFreshDraw(a, "all_cards_flying"), 0u);
}

// At the table the loop may sleep until input only while the deal waits for the user's card;
// a speech bubble due to close sooner shortens the sleep, and a moving deal keeps the pacing.
TEST(FrameReuse, AtTheTableTheLoopSleepsOnlyWhileTheUsersCardIsAwaited) {
    IngameApp a(1024, 768);
    a.app->startIngame(nullptr, true);
    a.run(2, 0.016);
    EXPECT_EQ(a.app->idleWaitMs(), 0u);  // dealing: cards fly

    ASSERT_TRUE(a.bisZumZug());
    // When the user leads, the trick's short opening pause may still be running.
    for (int i = 0; i < 100 && !a.app->matchWaitsForTheUsersCard(); ++i)
        a.run(1, 0.016);
    EXPECT_TRUE(a.app->matchWaitsForTheUsersCard());
    EXPECT_GT(a.app->idleWaitMs(), 0u);
    for (auto& timers : a.app->speechBubbleTimers)
        timers.fill(-1.0);  // the seats' earlier calls have closed
    EXPECT_EQ(a.app->idleWaitMs(), 250u);
    a.app->speechBubbleTimers[0][2] = 0.1;
    EXPECT_EQ(a.app->idleWaitMs(), 100u);
    a.app->speechBubbleTimers[0][2] = -1.0;

    model::HumanPlayer* human = a.screens->human();
    ASSERT_NE(human, nullptr);
    human->karteGesperrt = true;  // the hand is locked: something else must happen first
    EXPECT_EQ(a.app->idleWaitMs(), 0u);
    human->karteGesperrt = false;

    // The user plays a card: the computer seats take over and the pacing returns.
    const model::KartenStapel& hand = human->getHand();
    for (unsigned i = 0; i < hand.size() && !human->gewaehlteKarte; ++i)
        if (human->isKarteErlaubt(hand.getKarte(i)))
            human->gewaehlteKarte = hand.getKarte(i);
    ASSERT_NE(human->gewaehlteKarte, nullptr);
    EXPECT_EQ(a.app->idleWaitMs(), 0u);
}

// A tutorial arrow moves as long as its step is shown, from place to place, four a second:
// a pass in which it kept its place draws nothing new, and the loop sleeps after it only
// until the arrow's next place (a quarter second made it jump); once the tour ends it sleeps
// as before.
TEST(FrameReuse, AtTheTableTheLoopKeepsItsPacingWhileATutorialArrowSwings) {
    IngameApp a(1024, 768);
    a.app->startIngame(nullptr, true);
    ASSERT_TRUE(a.bisZumZug());
    for (int i = 0; i < 100 && !a.app->matchWaitsForTheUsersCard(); ++i)
        a.run(1, 0.016);
    ASSERT_TRUE(a.app->matchWaitsForTheUsersCard());
    EXPECT_GT(a.app->idleWaitMs(), 0u);

    TovEngine::TovTutorialManager& tours = *a.app->tutorialManager;
    tours.enabled = true;
    ASSERT_TRUE(tours.startTutorial("TUTSEQ_INGAMEMENU0"));
    a.run(60, 0.016);
    ASSERT_NE(tours.currentStep(), nullptr);
    ASSERT_TRUE(tours.currentStep()->getArrows().empty()) << "the tour's first step has no arrow";
    EXPECT_GT(a.app->idleWaitMs(), 0u);

    tours.getCurrentSequence()->advance();
    a.run(60, 0.016);
    ASSERT_NE(tours.currentStep(), nullptr);
    ASSERT_FALSE(tours.currentStep()->getArrows().empty());
    // Each pass comes when the loop would run it: after a pass that showed nothing new, once
    // idleWaitMs has passed (at least the pacing); else at the pacing.
    const TovEngine::TovTutorialArrow& arrow = tours.currentStep()->getArrows()[0];
    a.harness->frame(16);
    ASSERT_TRUE(arrow.drawn);
    TovEngine::TovRect last = arrow.drawnRect;
    uint32_t step = 16, elapsed = 0;
    int stillPasses = 0;
    const uint64_t presentedBefore = a.app->getPresentedFrames();
    for (int pass = 0; pass < 150; ++pass) {
        const uint64_t presented = a.app->getPresentedFrames();
        a.harness->frame(step);
        const bool still = a.app->getPresentedFrames() == presented;
        stillPasses += still;
        step = still ? std::max<uint32_t>(16, a.app->idleWaitMs()) : 16;
        ASSERT_TRUE(arrow.drawn);
        // one place on: a quarter of its 64 px a second, never a sleep's length
        EXPECT_LE(std::abs(arrow.drawnRect.left - last.left), 17.f) << "pass " << pass;
        EXPECT_LE(std::abs(arrow.drawnRect.top - last.top), 17.f) << "pass " << pass;
        last = arrow.drawnRect;
        elapsed += step;
    }
    EXPECT_GT(stillPasses, 0) << "no pass in which the arrow stayed on its place";
    // four places a second and the turns at either end
    EXPECT_LE(double(a.app->getPresentedFrames() - presentedBefore), 6.0 * elapsed / 1000.0 + 2.0)
        << "frames presented in " << elapsed << " ms";

    tours.finish();
    a.run(60, 0.016);
    EXPECT_EQ(tours.currentStep(), nullptr);
    EXPECT_GT(a.app->idleWaitMs(), 0u);
}

// Over the evaluation the deal only waits for the user to close it: the loop sleeps as at
// any still screen, and the next deal goes on at the pacing once it is closed.
TEST(FrameReuse, AtTheTableTheLoopSleepsWhileTheEvaluationIsOpen) {
    IngameApp a(1024, 768);
    a.app->startIngame(nullptr, true);
    // The user plays his first allowed card each turn until the deal is over.
    for (int turn = 0; turn < 40 && !a.app->auswertungShown; ++turn) {
        ASSERT_TRUE(a.bisZumZug() || a.app->auswertungShown);
        if (a.app->auswertungShown)
            break;
        model::HumanPlayer* h = a.screens->human();
        for (model::Karte* k : h->getHand().getKarten())
            if (h->isKarteErlaubt(k)) {
                h->chooseKarte(k);
                break;
            }
        a.runUntilUserAction(400, 0.05);
    }
    ASSERT_TRUE(a.app->auswertungShown) << "the deal did not come to its evaluation";
    a.settle(60);
    EXPECT_GT(a.app->idleWaitMs(), 0u);
    const uint64_t presented = a.app->getPresentedFrames();
    a.settle(20);
    EXPECT_EQ(a.app->getPresentedFrames(), presented);  // nothing moves

    ASSERT_TRUE(a.click("BUTTON_INGAME_AUSWERTUNG_CLOSE"));
    a.run(5, 0.016);
    EXPECT_EQ(a.app->idleWaitMs(), 0u);  // the cards are gathered and dealt anew
}

// The score list shows in the frame after its button's click, though that pass after a
// still screen moves it by no time at all; the loop keeps its pace until it stands.
TEST(FrameReuse, TheScoreListShowsInTheNextFrameAndTheLoopKeepsItsPaceWhileItSlidesIn) {
    IngameApp a(1024, 768);
    a.profil()->allgemeineOptionen.animateMenus = true;
    a.app->startIngame(nullptr, true);
    ASSERT_TRUE(a.bisZumZug());
    for (int i = 0; i < 100 && !a.app->matchWaitsForTheUsersCard(); ++i)
        a.run(1, 0.016);
    a.settle(20);
    ASSERT_GT(a.app->idleWaitMs(), 0u);
    const TovTest::ScreenPicture before = TovTest::framePicture(*a.harness);
    ASSERT_TRUE(a.harness->clickWindow("BUTTON_INGAME_MENUBAR_POINTS"));
    a.harness->frame(0);
    ASSERT_TRUE(a.app->punkteTabelleShown);
    const size_t changedBesideTheButton = TovTest::changedOutside(
        before, TovTest::framePicture(*a.harness), TovTest::windowPixels(*a.app, "BUTTON_INGAME_MENUBAR_POINTS").shrunk(-2));
    EXPECT_GT(changedBesideTheButton, 1000u) << "the frame after the click shows no score list";
    a.harness->frame(16);
    EXPECT_EQ(a.app->idleWaitMs(), 0u) << "the loop sleeps while the score list slides in";
    a.settle(60);
    EXPECT_GT(a.app->idleWaitMs(), 0u);  // it stands: the loop sleeps again
}

// Building the table takes a while; the time it took has passed when the frame after the
// click is drawn, so the menu's change shows in it rather than one frame later.
TEST(FrameReuse, NeuesSpielShowsTheMenusChangeInTheFrameAfterTheClick) {
    IngameApp a(1024, 768, {}, "AnimateMenus: 1\nFirstAppStart: 0\nTutorialsEnabled: 0\n");
    const auto startTheMatch = a.app->hooks.startIngame;
    a.app->hooks.startIngame = [&](const profile::Spielstand* saved, bool fresh) {
        a.clock.advance(40);
        startTheMatch(saved, fresh);
    };
    a.harness->frames(120, 16);
    const TovTest::ScreenPicture before = TovTest::framePicture(*a.harness);
    ASSERT_TRUE(a.harness->clickWindow("BUTTTON_MAIN_SINGLEPLAYER"));
    a.harness->frame(0);
    ASSERT_TRUE(a.app->inGame);
    const size_t changedBesideTheButton = TovTest::changedOutside(
        before, TovTest::framePicture(*a.harness), TovTest::windowPixels(*a.app, "BUTTTON_MAIN_SINGLEPLAYER").shrunk(-2));
    EXPECT_GT(changedBesideTheButton, 1000u) << "the frame after the click still shows the menu as it stood";
}

// A tutorial window holds the match: without an arrow nothing moves once the dealt cards
// have landed, and the loop sleeps as at any still screen, also where the deal would go on.
TEST(FrameReuse, AStillTutorialWindowLetsTheLoopSleepWhileTheDealWouldGoOn) {
    IngameApp a(1024, 768);
    a.app->startIngame(nullptr, true);
    a.run(2, 0.016);
    ASSERT_FALSE(a.app->matchWaitsForTheUsersCard());
    EXPECT_EQ(a.app->idleWaitMs(), 0u);  // dealing
    TovEngine::TovTutorialManager& tours = *a.app->tutorialManager;
    tours.enabled = true;
    ASSERT_TRUE(tours.startTutorial("TUTSEQ_INGAMEMENU0"));
    a.run(200, 0.016);
    ASSERT_NE(tours.currentStep(), nullptr);
    ASSERT_TRUE(tours.currentStep()->getArrows().empty());
    ASSERT_FALSE(a.app->matchWaitsForTheUsersCard() || a.app->matchWaitsForTheUsersAnswer());
    EXPECT_GT(a.app->idleWaitMs(), 0u);
    const uint64_t presented = a.app->getPresentedFrames();
    a.run(20, 0.016);
    EXPECT_EQ(a.app->getPresentedFrames(), presented);  // nothing moves

    tours.finish();
    EXPECT_EQ(a.app->idleWaitMs(), 0u);  // the deal goes on
}

// A swinging tutorial arrow changes a small part of the frame: each pass draws and presents
// only its old and new place anew, and what the window shows equals the whole frame drawn
// afresh, while it swings over the resting table and when a card flies under it.
TEST(FrameReuse, ATutorialArrowsSwingRedrawsOnlyWhereItWasAndIs) {
    IngameApp a(1024, 768);
    a.app->startIngame(nullptr, true);
    ASSERT_TRUE(a.bisZumZug());
    for (int i = 0; i < 100 && !a.app->matchWaitsForTheUsersCard(); ++i)
        a.run(1, 0.016);
    TovEngine::TovTutorialManager& tours = *a.app->tutorialManager;
    tours.enabled = true;
    ASSERT_TRUE(tours.startTutorial("TUTSEQ_INGAMEMENU0"));
    a.run(60, 0.016);
    tours.getCurrentSequence()->advance();
    a.run(60, 0.016);
    ASSERT_NE(tours.currentStep(), nullptr);
    ASSERT_FALSE(tours.currentStep()->getArrows().empty());

    const double screen = 1024.0 * 768.0;
    for (int check = 0; check < 3; ++check) {
        a.run(1, 0.016);  // after a fresh draw (or the step's change) a whole frame
        const uint64_t presented = a.app->getPresentedFrames(), partial = a.app->getPartialFrames();
        a.run(17 + check, 0.016);  // past the arrow's next place (four a second)
        EXPECT_GT(a.app->getPresentedFrames(), presented) << "the arrow stood still";
        EXPECT_EQ(a.app->getPartialFrames() - partial, a.app->getPresentedFrames() - presented)
            << "a whole frame was drawn for the arrow";
        const TovRect part = a.app->getLastRedrawnPart();
        EXPECT_GT(part.width() * part.height(), 0.f);
        EXPECT_LT(part.width() * part.height(), 0.1 * screen);
        EXPECT_EQ(differenceToAFreshDraw(a, "tutorial_arrow_" + std::to_string(check)), 0u);
    }

    // A card of the user's hand flies to the trick under the swinging arrow.
    model::Partie* p = a.app->partie;
    ASSERT_NE(p, nullptr);
    model::HumanPlayer* human = a.screens->human();
    ASSERT_TRUE(human && !human->getHand().empty());
    p->moveKarte(human->getHand().getKarte(0), p->getStapel(20));
    for (int check = 0; check < 3; ++check) {
        a.run(3, 0.016);
        EXPECT_EQ(differenceToAFreshDraw(a, "tutorial_arrow_card_" + std::to_string(check)), 0u);
    }
}

// The same holds for the user's answers: while a question waits (the reservation, its
// kind, the game choice, a yes/no query), the loop sleeps until input or the next bubble
// closes; once answered, the deal moves on at the pacing.
TEST(FrameReuse, AtTheTableTheLoopSleepsWhileAQuestionToTheUserIsOpen) {
    IngameApp a(1024, 768);
    a.app->startIngame(nullptr, true);
    std::set<std::string> seen;
    for (int i = 0; i < 40; ++i) {
        a.runUntilUserAction(400, 0.05);
        ASSERT_NE(a.app->partie, nullptr);
        const bool frage123 = a.app->pendingFrage123 != 0, janein = a.app->pendingFrageJaNein != 0;
        if (!frage123 && !janein && !a.app->spielwahlShown)
            break;  // the user's card or the evaluation: covered elsewhere
        a.settle(20);
        const std::string kind = frage123 ? "123:" + std::to_string(a.app->pendingFrage123)
                                 : janein ? "janein:" + std::to_string(a.app->pendingFrageJaNein)
                                          : std::string("spielwahl");
        SCOPED_TRACE(kind);
        seen.insert(kind);
        EXPECT_TRUE(a.app->matchWaitsForTheUsersAnswer());
        EXPECT_GT(a.app->idleWaitMs(), 0u);
        for (auto& timers : a.app->speechBubbleTimers)
            timers.fill(-1.0);  // the seats' earlier calls have closed
        EXPECT_EQ(a.app->idleWaitMs(), 250u);
        a.app->speechBubbleTimers[1][1] = 0.04;
        EXPECT_EQ(a.app->idleWaitMs(), 40u);
        a.app->speechBubbleTimers[1][1] = -1.0;

        // Reserve, ask for a compulsory solo, say yes: the deal passes every kind of panel.
        if (frage123)
            ASSERT_TRUE(a.click(a.app->pendingFrage123 == 1 ? "BUTTON_INGAME_SPIELABFRAGE_123_2"
                                                             : "BUTTON_INGAME_SPIELABFRAGE_123_1"));
        else if (janein)
            ASSERT_TRUE(a.click("BUTTON_INGAME_SPIELABFRAGE_JANEIN_YES"));
        else
            ASSERT_TRUE(a.click("BUTTON_INGAME_SPIELWAHL_START"));
        EXPECT_FALSE(a.app->matchWaitsForTheUsersAnswer());
        EXPECT_EQ(a.app->idleWaitMs(), 0u);
    }
    EXPECT_TRUE(seen.count("123:1")) << "the reservation question was never asked";
    EXPECT_TRUE(seen.count("spielwahl")) << "the game choice was never shown";
}
