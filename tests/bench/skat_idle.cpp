// CPU a still Lurvenko screen costs: the program's own loop on the real clock (it sleeps
// and waits for input as the program does), measured as the process's CPU time over a
// stretch of wall time at the main menu and at the table waiting for the user's bid.
// Goal: at most 3 % of one core each. With "window" the program draws into a window of
// $DISPLAY at 1280x1024 with the renderer it picks there, as for a user.
//
//   bench_skat_idle [seconds per screen] [program folder] [window]
#include "app/LurvenkoApplication.h"

#include "ProgrammOrdner.h"
#include "TestHarness.h"
#include "model/SkatPartie.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

namespace {

double processCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

struct Share {
    double percent = 0;
    uint64_t presented = 0;
};

// The loop's passes for the given wall time, or until done says so.
Share runFor(LurvenkoApplication& app, double seconds, const std::function<bool()>& done = nullptr) {
    const uint64_t presented = app.getPresentedFrames();
    const auto t0 = std::chrono::steady_clock::now();
    const auto end = t0 + std::chrono::duration<double>(seconds);
    const double cpu0 = processCpuSeconds();
    while (std::chrono::steady_clock::now() < end && !(done && done()))
        app.runPass();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return {100.0 * (processCpuSeconds() - cpu0) / std::max(wall, 1e-6), app.getPresentedFrames() - presented};
}

void print(const char* screen, const Share& share) {
    std::printf("  %-28s %6.2f %% of one core (goal <= 3: %s), %llu frames presented\n", screen, share.percent,
                share.percent <= 3.0 ? "met" : "MISSED", static_cast<unsigned long long>(share.presented));
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;
    const std::string dir = programFolder(argc, argv, 2, "lurvenko", "skat.gob");
    if (dir.empty())
        return 0;
    std::filesystem::current_path(dir);
    const std::string home = TovTest::makeTempDir("skat-idle-bench");
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_WARN);
    model::SkatPartie::zufallsSeed() = [] { return 20261214u; };

    const char* display = std::getenv("DISPLAY");
    const bool inWindow = argc > 3 && std::string(argv[3]) == "window" && display && *display;
    if (inWindow)
        setenv("SDL_VIDEODRIVER", "x11", 1);
    // The program's settings, headless; the loop waits when idle as the program's does.
    TovEngine::TovApplicationSettings settings =
        TovTest::headlessSettings(1280, 1024, TovEngine::TovApplicationSettings::lurvenko());
    settings.waitWhenIdle = true;
    {
        LurvenkoApplication app(settings);
        app.beginRun();
        SDL_RendererInfo renderer{};
        SDL_GetRendererInfo(app.getRenderer(), &renderer);
        std::printf("Lurvenko, still screens, real clock, %s renderer 1280x1024 on %s, %.0f s each\n",
                    renderer.name ? renderer.name : "no", SDL_GetCurrentVideoDriver(), seconds);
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
