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
#include "ingame_extras/IngameExtras.h"

#include "TestHarness.h"
#include "model/Partie.h"
#include "profile/ProfilManager.h"
#include "DoppelkopfProfil.h"
#include "ProgrammOrdner.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

uint64_t presentedDuringRun = 0;

// Runs the loop's passes for the given wall time; returns the share of one core used.
double runFor(QuendalDoppelkopfNeuApplication& app, double seconds) {
    const uint64_t presented = app.getPresentedFrames();
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    const double cpu0 = processCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end)
        app.runPass();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    presentedDuringRun = app.getPresentedFrames() - presented;
    return 100.0 * (processCpuSeconds() - cpu0) / wall;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;
    const std::string dir = programFolder(argc, argv, 2, "doppelkopf", "doppelkopf.gob");
    if (dir.empty())
        return 0;
    std::filesystem::current_path(dir);
    const std::string home = TovTest::makeTempDir("dkapp-idle-bench");
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    writeBenchProfile(home);
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_WARN);
    registerProgramScreens();

    const char* display = std::getenv("DISPLAY");
    const bool inWindow = argc > 3 && std::string(argv[3]) == "window" && display && *display;
    if (inWindow)
        setenv("SDL_VIDEODRIVER", "x11", 1);
    // The program's settings, headless; the loop waits when idle as the program's does.
    TovEngine::TovApplicationSettings settings = TovTest::headlessSettings(1024, 768);
    settings.waitWhenIdle = true;
    QuendalDoppelkopfNeuApplication app(settings);
    app.beginRun();
    SDL_RendererInfo renderer{};
    SDL_GetRendererInfo(app.getRenderer(), &renderer);
    std::printf("Doppelkopf, still screens, real clock, %s renderer 1024x768 on %s, %.0f s each (goal <= 3 %%)\n",
                renderer.name ? renderer.name : "no", SDL_GetCurrentVideoDriver(), seconds);
    runFor(app, 2.0); // the menu settles
    {
        const double share = runFor(app, seconds);
        std::printf("  main menu                        %6.2f %% of one core, %llu frames presented\n", share,
                    static_cast<unsigned long long>(presentedDuringRun));
    }

    app.startIngame(nullptr, true);
    // Deal and the computer seats' cards until the user is to play (their searches run here).
    runFor(app, 20.0);
    {
        const double share = runFor(app, seconds);
        std::printf("  table, waiting for the user      %6.2f %% of one core, %llu frames presented\n", share,
                    static_cast<unsigned long long>(presentedDuringRun));
    }

    if (auto* extras = ingame_extras::IngameExtras::of(app)) {
        extras->openPause();
        runFor(app, 2.0);
        {
            const double share = runFor(app, seconds);
            std::printf("  match paused                     %6.2f %% of one core, %llu frames presented\n", share,
                        static_cast<unsigned long long>(presentedDuringRun));
        }
        extras->resume();
        runFor(app, 2.0);
    }

    // The table's tour, moved on to its first step with an arrow (the menu button's).
    if (TutorialManager* tours = app.tutorialManager) {
        tours->enabled = true;
        if (tours->startTutorial("TUTSEQ_INGAMEMENU0")) {
            runFor(app, 2.0);
            if (tours->currentStep() && tours->currentStep()->getArrows().empty()) {
                const double share = runFor(app, seconds);
                std::printf("  table, tutorial window, no arrow %6.2f %% of one core, %llu frames presented\n", share,
                            static_cast<unsigned long long>(presentedDuringRun));
            }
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
                const double share = runFor(app, seconds);
                std::printf("  table, tutorial arrow swinging   %6.2f %% of one core, %llu frames presented, %s%s\n",
                            share, static_cast<unsigned long long>(presentedDuringRun),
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
