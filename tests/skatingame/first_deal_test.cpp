// A new user's first deal: on fresh starts, the program paced and sleeping as it runs for
// the user reaches the bid question by itself (a first deal once stood still until a click).

#include "../skatapp/SkatProgramTest.h"

#include "TestHarness.h"
#include "model/SkatPartie.h"
#include "model/SkatPlayer.h"
#include "model/SkatSpiel.h"
#include "model/SkatSpielState.h"
#include "view/PartieView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class FirstDeal : public SkatProgram {
protected:
    void TearDown() override {
        model::SkatPartie::zufallsSeed() = [] { return uint32_t(std::rand()); };
        SkatProgram::TearDown();
    }

    // The loop waits for input when nothing moves, as for the user; the fake clock moves
    // by its pacing and its sleeps alone.
    void startAsTheUser(int w, int h) {
        TovEngine::TovApplicationSettings s =
            TovTest::headlessSettings(w, h, TovEngine::TovApplicationSettings::lurvenko());
        s.waitWhenIdle = true;
        app = std::make_unique<LurvenkoApplication>(s);
        harness = std::make_unique<TovTest::TestHarness>(*app, &clock);
    }
    // Passes until done() holds or maxMs of the program's time have gone by.
    bool passUntil(const std::function<bool()>& done, uint32_t maxMs) {
        const uint32_t from = clock.now();
        for (int passes = 0; passes < 20000 && clock.now() - from <= maxMs; ++passes) {
            if (done())
                return true;
            harness->frame(0);
        }
        return done();
    }
    // The first deal waits for the user: a bid to say or to hold, or the game to choose.
    bool usersTurn() {
        model::SkatSpiel* spiel = app->partie ? app->partie->getSpiel() : nullptr;
        return app->bidQuestionOpen || app->gameChoiceOpen ||
               (spiel && spiel->aktuellerSpieler && spiel->aktuellerSpieler->isMensch() &&
                spiel->getStateIndex() > model::SkatSpielStateMachine::Reizen);
    }
};

// A scripted user on fresh starts (a new user folder each, as at a first start): Neues
// Spiel at once or once the menu stands, the pointer resting or moving over the table, in
// both orientations; the bid question comes within its time every time: the loop that
// sleeps while nothing moves wakes for the deal's next step.
TEST_F(FirstDeal, AFreshStartReachesTheFirstBidQuestionByItself) {
    struct Start {
        int width, height;
        bool clickAtOnce;   // Neues Spiel while the main menu still comes in
        bool pointerMoves;  // the pointer wanders over the table during the deal
        uint32_t seed;
    };
    const Start starts[] = {{288, 384, true, false, 11u}, {384, 288, false, true, 12u}};
    // The deal's own pace brings these deals' first question 16.4 and 17.6 s after the
    // click; slept a quarter second a step, it came after 20 to 23 s.
    constexpr uint32_t kItsTimeMs = 19000;
    for (const Start& s : starts) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height) + " seed " + std::to_string(s.seed) +
                     (s.clickAtOnce ? " at once" : " after the menu stood") + (s.pointerMoves ? " pointer moving" : ""));
        model::SkatPartie::zufallsSeed() = [seed = s.seed] { return seed; };
        ASSERT_FALSE(fs::exists(profile::SkatProfilManager::profileFileName(userFolder, 0)));
        startAsTheUser(s.width, s.height);
        harness->frames(2, 0);
        if (!s.clickAtOnce)
            ASSERT_TRUE(passUntil([&] { return atRest() && current() == "MENU_MAIN"; }, 10000));
        // the button takes the click once the menu lets it
        ASSERT_TRUE(passUntil(
            [&] {
                if (!app->partie && current() == "MENU_MAIN")
                    clickWindow("BUTTTON_MAIN_SINGLEPLAYER");
                return app->partie != nullptr;
            },
            10000));
        const uint32_t clicked = clock.now();
        int step = 0;
        const bool asked = passUntil(
            [&] {
                ++step;
                if (s.pointerMoves && step % 7 == 0)
                    harness->mouseMove(step * 13 % s.width, s.height / 3 + step * 7 % (s.height / 2));
                return usersTurn();
            },
            kItsTimeMs);
        model::SkatSpiel* spiel = app->partie ? app->partie->getSpiel() : nullptr;
        EXPECT_TRUE(asked) << "the first deal stood " << clock.now() - clicked << " ms without asking; state "
                           << (spiel ? spiel->getStateIndex() : -1) << ", cards moving "
                           << (app->partieView && app->partieView->anyMoving()) << ", paused " << app->gamePaused
                           << ", menu " << current() << ", presented " << app->getPresentedFrames();
        harness.reset();
        app.reset();
        TearDown();
        SetUp();
    }
}

} // namespace
