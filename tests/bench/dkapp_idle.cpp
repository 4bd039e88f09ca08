// CPU a still Doppelkopf screen costs: the program's own loop on the real clock (it sleeps
// and waits for input as the program does), headless on the software renderer, measured as
// the process's CPU time over a stretch of wall time at the main menu, at the table waiting
// for the user's card, with the match paused, and at the table with a tutorial window open
// without an arrow and with one whose arrow swings (the arrow moves for as long as the
// window is shown), each pass of the latter drawn whole and drawn only where it changed.
//
// Goal: at most 3 % of one core each. With "window" the program draws into a window of
// $DISPLAY with the renderer it picks there, as for a user.
//
//   bench_dkapp_idle [seconds per screen] [program folder] [window]
#include "app/ProgramScreens.h"
#include "app/QuendalDoppelkopfNeuApplication.h"
#include "app/TutorialManager.h"
#include "ingame/IngameScreens.h"
#include "ingame_extras/IngameExtras.h"
#include "model/HumanPlayer.h"
#include "model/Karte.h"

#include "TestHarness.h"
#include "model/Partie.h"
#include "profile/ProfilManager.h"
#include "BenchSetup.h"
#include "DoppelkopfProfil.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

using BenchSetup::runFor;

void print(const char* screen, const BenchSetup::StillShare& share) {
    std::printf("  %-32s %6.2f %% of one core (goal <= 3: %s), %llu frames presented\n", screen, share.percent,
                share.percent <= 3.0 ? "met" : "MISSED", static_cast<unsigned long long>(share.presented));
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;
    const std::string dir = BenchSetup::enterProgramFolder(argc, argv, 2, "doppelkopf", "doppelkopf.gob");
    if (dir.empty())
        return 0;
    const std::string home = BenchSetup::freshUserFolder("dkapp-idle-bench");
    writeBenchProfile(home);
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_WARN);
    registerProgramScreens();
    BenchSetup::windowAsked(argc, argv, 3);
    // The program's settings, headless; the loop waits when idle as the program's does.
    TovEngine::TovApplicationSettings settings = TovTest::headlessSettings(1024, 768);
    settings.waitWhenIdle = true;
    QuendalDoppelkopfNeuApplication app(settings);
    app.beginRun();
    std::printf("Doppelkopf, still screens, real clock, %s renderer 1024x768 on %s, %.0f s each (goal <= 3 %%)\n",
                BenchSetup::rendererName(app.getRenderer(), "no").c_str(), SDL_GetCurrentVideoDriver(), seconds);
    runFor(app, 2.0); // the menu settles
    print("main menu", runFor(app, seconds));

    app.startIngame(nullptr, true);
    // Deal and the computer seats' cards until the user is to play (their searches run here).
    runFor(app, 20.0);
    print("table, waiting for the user", runFor(app, seconds));

    if (auto* extras = ingame_extras::IngameExtras::of(app)) {
        extras->openPause();
        runFor(app, 2.0);
        print("match paused", runFor(app, seconds));
        extras->resume();
        runFor(app, 2.0);
    }

    // The deal played to its end (the user healthy, saying no, his first allowed card),
    // then its evaluation open until the user closes it.
    if (auto* screens = ingame::IngameScreens::of(app)) {
        runFor(app, 120.0, [&] {
            if (app.auswertungShown)
                return true;
            if (app.pendingFrage123)
                screens->answer123(1);
            else if (app.pendingFrageJaNein)
                screens->answerJaNein(false);
            else if (app.spielwahlShown)
                screens->startSpielart();
            else if (app.matchWaitsForTheUsersCard())
                if (model::HumanPlayer* h = screens->human())
                    for (model::Karte* k : h->getHand().getKarten())
                        if (h->isKarteErlaubt(k)) {
                            h->chooseKarte(k);
                            break;
                        }
            return false;
        });
        if (app.auswertungShown) {
            runFor(app, 2.0);
            print("table, evaluation open", runFor(app, seconds));
            screens->closeAuswertung();
            runFor(app, 20.0);
        } else {
            std::printf("  table, evaluation open        (the deal did not end)\n");
        }
    }

    // The table's tour, moved on to its first step with an arrow (the menu button's).
    if (TutorialManager* tours = app.tutorialManager) {
        tours->enabled = true;
        if (tours->startTutorial("TUTSEQ_INGAMEMENU0")) {
            runFor(app, 2.0);
            if (tours->currentStep() && tours->currentStep()->getArrows().empty())
                print("table, tutorial window, no arrow", runFor(app, seconds));
            while (tours->isShowing() && tours->getCurrentSequence() && tours->currentStep() && tours->currentStep()->getName() != "TUT_INGAME0_1") {
                tours->getCurrentSequence()->advance();
                runFor(app, 2.0);
            }
            const bool arrow = tours->currentStep() && tours->currentStep()->getName() == "TUT_INGAME0_1";
            // Each pass drawn whole, then only the part that changed (the program's way).
            for (const bool changedPart : {false, true}) {
                app.setFrameReuse(true, true, changedPart);
                runFor(app, 1.0);
                const uint64_t partial = app.getPartialFrames();
                const BenchSetup::StillShare share = runFor(app, seconds);
                std::printf("  table, tutorial arrow swinging   %6.2f %% of one core (goal <= 3: %s), %llu frames "
                            "presented, %s%s\n",
                            share.percent, share.percent <= 3.0 ? "met" : "MISSED",
                            static_cast<unsigned long long>(share.presented),
                            changedPart ? "changed part drawn" : "whole frames", arrow ? "" : " (no arrow step shown)");
                if (changedPart)
                    std::printf("    %llu of them partial, the last part %.0f x %.0f px\n",
                                static_cast<unsigned long long>(app.getPartialFrames() - partial),
                                app.getLastRedrawnPart().width(), app.getLastRedrawnPart().height());
            }
        } else {
            std::printf("  table, tutorial arrow swinging   (the tour did not start)\n");
        }
    }
    app.endRun();
    return 0;
}
