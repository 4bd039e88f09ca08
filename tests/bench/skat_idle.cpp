// CPU a still Lurvenko screen costs: the program's own loop on the real clock (it sleeps
// and waits for input as the program does), measured as the process's CPU time over a
// stretch of wall time at the main menu and at the table waiting for the user's bid.
// Goal: at most 3 % of one core each. With "window" the program draws into a window of
// $DISPLAY at 1280x1024 with the renderer it picks there, as for a user.
//
//   bench_skat_idle [seconds per screen] [program folder] [window]
#include "app/LurvenkoApplication.h"

#include "BenchSetup.h"
#include "TestHarness.h"
#include "model/SkatPartie.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using BenchSetup::runFor;

void print(const char* screen, const BenchSetup::StillShare& share) {
    std::printf("  %-28s %6.2f %% of one core (goal <= 3: %s), %llu frames presented\n", screen, share.percent,
                share.percent <= 3.0 ? "met" : "MISSED", static_cast<unsigned long long>(share.presented));
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;
    const std::string dir = BenchSetup::enterProgramFolder(argc, argv, 2, "lurvenko", "skat.gob");
    if (dir.empty())
        return 0;
    const std::string home = BenchSetup::freshUserFolder("skat-idle-bench");
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_WARN);
    model::SkatPartie::zufallsSeed() = [] { return 20261214u; };
    BenchSetup::windowAsked(argc, argv, 3);
    // The program's settings, headless; the loop waits when idle as the program's does.
    TovEngine::TovApplicationSettings settings =
        TovTest::headlessSettings(1280, 1024, TovEngine::TovApplicationSettings::lurvenko());
    settings.waitWhenIdle = true;
    {
        LurvenkoApplication app(settings);
        app.beginRun();
        std::printf("Lurvenko, still screens, real clock, %s renderer 1280x1024 on %s, %.0f s each\n",
                    BenchSetup::rendererName(app.getRenderer(), "no").c_str(), SDL_GetCurrentVideoDriver(), seconds);
        runFor(app, 2.0); // the menu settles
        print("main menu", runFor(app, seconds));

        app.startIngame(nullptr);
        // The deal and the computer seats' bids until the user is asked.
        runFor(app, 60.0, [&] { return app.bidQuestionOpen; });
        if (app.bidQuestionOpen) {
            runFor(app, 2.0);
            print("table, the user's bid asked", runFor(app, seconds));
        } else {
            std::printf("  the table never asked the user's bid\n");
        }
        app.endRun();
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}
