// Frame figures of the Doppelkopf program's real screens, drawn headless on the software
// renderer from the archive of this build: the main menu, the table mid-trick (a match
// played from a fixed deal, tours off, until the user is to play to an opened trick, so
// nothing moves) and from there all 48 cards in flight, at 1024x768 and 1920x1080. For each: the whole pass
// when the frame must be drawn (update, the walk, SDL's raster, present), the pass when
// nothing changed (update and the walk only), and for the flights the program's own CPU
// per frame (update plus the walk through every draw, without SDL's raster calls). Each
// size runs once with every pass drawn anew (as the loop did before it skipped unchanged
// frames) and once as the program runs now.
//
//   bench_engine_frame [frames] [program folder] [flights]
// With "flights" only the cards in flight are measured, as the program runs now (for profiling).
// With "window" the program draws into a window of $DISPLAY at 1280x1024, the way it runs
// for a user: first with SDL's GL renderer, then with the renderer the program picks.
#include "app/ProgramScreens.h"
#include "app/QuendalDoppelkopfNeuApplication.h"
#include "ingame/IngameScreens.h"

#include "TestHarness.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovSpriteRenderer.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"
#include "ki/KISuche.h"
#include "model/HumanPlayer.h"
#include "model/KartenStapel.h"
#include "model/Partie.h"
#include "model/Spiel.h"
#include "model/SpielState.h"
#include "profile/ProfilManager.h"
#include "view/PartieView.h"
#include "BenchSetup.h"
#include "DoppelkopfProfil.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// This thread's CPU time: on a shared machine the wall time also counts other programs' turns.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Figures {
    double min = 0, median = 0, p95 = 0, mean = 0;
};

Figures figures(std::vector<double> ms) {
    Figures f;
    if (ms.empty())
        return f;
    std::sort(ms.begin(), ms.end());
    f.min = ms.front();
    double sum = 0;
    for (double v : ms)
        sum += v;
    f.median = ms[ms.size() / 2];
    f.p95 = ms[ms.size() * 95 / 100];
    f.mean = sum / double(ms.size());
    return f;
}

void print(const char* what, const Figures& f) {
    // the minimum: what a pass costs when no other program takes turns on the core
    std::printf("    %-44s median %7.3f ms, p95 %7.3f ms, mean %7.3f ms, min %7.3f ms\n", what, f.median, f.p95, f.mean,
                f.min);
}

// Sends every card to the next group of stacks so that all 48 fly again.
void sendAllCards(model::Partie& p, int round) {
    const std::vector<model::Karte*>& karten = p.getAlleKarten();
    for (std::size_t i = 0; i < karten.size(); ++i) {
        const int seat = int(i % 4);
        const int ziel = round % 3 == 0 ? 4 + seat : round % 3 == 1 ? 8 + seat : 22;
        p.moveKarte(karten[i], p.getStapel(ziel));
    }
}

int movingCards(view::PartieView& v) {
    int moving = 0;
    v.forEachKarteView([&](view::KarteView& k) { moving += k.isMoving() ? 1 : 0; });
    return moving;
}

struct Program {
    Program(int w, int h, bool reuse) {
        profile::ProfilManager::destroyInstance();
        writeBenchProfile(std::getenv("XDG_DATA_HOME"));
        TovEngine::TovApplicationSettings settings;
        settings.skipUnchangedFrames = reuse;
        settings.reuseStillLayers = reuse;
        app = std::make_unique<QuendalDoppelkopfNeuApplication>(TovTest::headlessSettings(w, h, settings));
        harness = std::make_unique<TovTest::TestHarness>(*app, &clock);
        harness->frames(60);
    }
    ~Program() {
        harness->finish();
        harness.reset();
        app.reset();
    }

    // Whole passes that must draw; their CPU time goes to cpuMs.
    std::vector<double> drawnPasses(int frames, const std::function<void()>& before = {}) {
        std::vector<double> ms;
        cpuMs.clear();
        for (int i = 0; i < frames; ++i) {
            if (before)
                before();
            app->requestRedraw();
            const double cpu0 = threadCpuMs();
            const auto t0 = Clock::now();
            harness->frame(16);
            ms.push_back(msSince(t0));
            cpuMs.push_back(threadCpuMs() - cpu0);
        }
        return ms;
    }
    std::vector<double> cpuMs;
    // Passes of an unchanged screen: nothing drawn.
    std::vector<double> stillPasses(int frames) {
        harness->frames(3);
        std::vector<double> ms;
        const uint64_t presented = app->getPresentedFrames();
        for (int i = 0; i < frames; ++i) {
            const auto t0 = Clock::now();
            harness->frame(16);
            ms.push_back(msSince(t0));
        }
        if (app->getPresentedFrames() != presented)
            std::printf("    (the screen was not still: %llu frames presented)\n",
                        static_cast<unsigned long long>(app->getPresentedFrames() - presented));
        return ms;
    }
    // The program's own work of a frame: update and the walk through every draw, no raster.
    std::vector<double> programPasses(int frames, const std::function<void()>& before) {
        std::vector<double> ms;
        TovEngine::TovSpriteRenderer* sr = app->getSpriteRenderer();
        for (int i = 0; i < frames; ++i) {
            before();
            const auto t0 = Clock::now();
            app->update(1.0 / 60.0);
            sr->beginSignature();
            app->render(app->getRenderContext());
            sr->resetState();
            sr->endSignature();
            ms.push_back(msSince(t0));
        }
        return ms;
    }

    bool click(const std::string& name) {
        if (!harness->clickWindow(name))
            return false;
        harness->frames(20);
        return true;
    }

    model::HumanPlayer* human() const {
        ingame::IngameScreens* screens = ingame::IngameScreens::of(*app);
        return screens ? screens->human() : nullptr;
    }

    bool usersTurn() const {
        model::Spiel* spiel = app->partie ? app->partie->getSpiel() : nullptr;
        model::HumanPlayer* h = human();
        return spiel && h && spiel->getStateMachine() &&
               spiel->getStateMachine()->getCurrentIndex() == model::SpielStateMachine::Stechen &&
               spiel->getAktuellerSpieler() == h;
    }

    // Plays the match as a user would (no reservation, no solo, the first allowed card)
    // until the user is to play to a trick that others have opened and nothing moves.
    bool untilMidTrick() {
        for (int pass = 0; pass < 2000; ++pass) {
            model::Partie* partie = app->partie;
            if (!partie)
                return false;
            // The computer seats' turns need no drawing; a frame hands over the clicks.
            for (int step = 0; step < 200 && !app->matchWaitsForTheUsersAnswer() && !app->auswertungShown &&
                               !app->matchWaitsForTheUsersCard();
                 ++step)
                app->update(0.05);
            harness->frame(16);
            if (app->matchWaitsForTheUsersAnswer()) {
                if (app->pendingFrage123)
                    click("BUTTON_INGAME_SPIELABFRAGE_123_1");
                else if (app->pendingFrageJaNein)
                    click("BUTTON_INGAME_SPIELABFRAGE_JANEIN_NO");
                else if (app->spielwahlShown)
                    click("BUTTON_INGAME_SPIELWAHL_START");
                continue;
            }
            if (app->auswertungShown) {
                click("BUTTON_INGAME_AUSWERTUNG_CLOSE");
                continue;
            }
            if (!app->matchWaitsForTheUsersCard() || !usersTurn())
                continue;
            model::KartenStapel* trick = partie->getStapel(20);
            if (trick && !trick->empty())
                return true;
            model::HumanPlayer* h = human();
            const model::KartenStapel& hand = h->getHand();
            for (unsigned i = 0; i < hand.size() && !h->gewaehlteKarte; ++i)
                if (h->isKarteErlaubt(hand.getKarte(i)))
                    h->gewaehlteKarte = hand.getKarte(i);
        }
        return false;
    }

    TovTest::FakeClock clock;
    std::unique_ptr<QuendalDoppelkopfNeuApplication> app;
    std::unique_ptr<TovTest::TestHarness> harness;
};

void run(int w, int h, int frames, bool reuse, bool onlyFlights) {
    std::printf("  %dx%d, %s\n", w, h,
                reuse ? "unchanged passes skipped, still layer reused" : "every pass and layer drawn anew");
    Program p(w, h, reuse);
    if (!onlyFlights)
        print("main menu, drawn", figures(p.drawnPasses(frames)));
    if (reuse && !onlyFlights)
        print("main menu, unchanged", figures(p.stillPasses(frames)));

    p.app->startIngame(nullptr, true);
    model::Partie* partie = p.app->partie;
    view::PartieView* view = p.app->partieView;
    if (!partie || !view || !p.untilMidTrick()) {
        std::printf("    no match reached the user's turn mid-trick\n");
        return;
    }
    p.harness->frames(30);
    if (!onlyFlights)
        print("table mid-trick, drawn", figures(p.drawnPasses(frames)));
    if (reuse && !onlyFlights)
        print("table mid-trick, unchanged", figures(p.stillPasses(frames)));

    int round = 0;
    auto keepFlying = [&] {
        if (movingCards(*view) < 48)
            sendAllCards(*partie, round++);
    };
    double inFlight = 0;
    auto count = [&] {
        keepFlying();
        inFlight += movingCards(*view);
    };
    print("table, 48 cards in flight, drawn", figures(p.drawnPasses(frames, count)));
    print("table, 48 cards in flight, drawn, CPU time", figures(p.cpuMs));
    std::printf("    (cards in flight per frame: %.1f)\n", inFlight / frames);
    print("table, 48 cards in flight, program CPU", figures(p.programPasses(frames, keepFlying)));
}

// The program in a window of the display the bench runs on, at the size users play at:
// the renderer, window path and present are the program's own. The deal (every frame
// drawn, cards flying to the hands) and 48 cards in flight, whole passes.
void runInWindow(int frames, const char* driver) {
    if (driver)
        setenv("SDL_RENDER_DRIVER", driver, 1);
    else
        unsetenv("SDL_RENDER_DRIVER");
    Program p(1280, 1024, true);
    std::printf("  1280x1024 window on %s, %s renderer (%s)\n", SDL_GetCurrentVideoDriver(),
                BenchSetup::rendererName(p.app->getRenderer(), "none").c_str(), driver ? "named by the bench, as before" : "the program's choice");
    p.app->startIngame(nullptr, true);
    model::Partie* partie = p.app->partie;
    view::PartieView* view = p.app->partieView;
    if (!partie || !view) {
        std::printf("    no match started\n");
        return;
    }
    // The deal begins once the match has set up the table.
    for (int i = 0; i < 600 && movingCards(*view) == 0; ++i)
        p.harness->frame(16);
    std::vector<double> deal, dealCpu, dealProcessCpu;
    while (movingCards(*view) > 0 && deal.size() < 600) {
        const double cpu0 = threadCpuMs(), process0 = processCpuMs();
        const auto t0 = Clock::now();
        p.harness->frame(16);
        deal.push_back(msSince(t0));
        dealCpu.push_back(threadCpuMs() - cpu0);
        dealProcessCpu.push_back(processCpuMs() - process0);
    }
    print("deal, whole pass (goal 16.7 ms)", figures(deal));
    print("deal, this thread's CPU", figures(dealCpu));
    print("deal, CPU of all threads (GL's too)", figures(dealProcessCpu));
    std::printf("    (%zu passes while cards moved)\n", deal.size());
    int round = 0;
    const double process0 = processCpuMs();
    print("48 cards in flight, whole pass (goal 16.7)",
          figures(p.drawnPasses(frames, [&] {
              if (movingCards(*view) < 48)
                  sendAllCards(*partie, round++);
          })));
    print("48 cards in flight, this thread's CPU", figures(p.cpuMs));
    std::printf("    48 cards in flight, CPU of all threads (GL's too) mean %7.3f ms\n",
                (processCpuMs() - process0) / frames);
    unsetenv("SDL_RENDER_DRIVER");
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(20, std::atoi(argv[1])) : 300;
    const std::string dir = BenchSetup::enterProgramFolder(argc, argv, 2, "doppelkopf", "doppelkopf.gob");
    if (dir.empty())
        return 0;
    BenchSetup::freshUserFolder("engine-frame-bench");
    // Every run deals the same hands: the scenes are the same from run to run.
    model::Partie::zufallsSeed() = [] { return 1u; };
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_WARN);
    // Computer seats think with a bounded search so the table frames are what is measured.
    uint32_t searchClock = 0;
    model::KISuche::setStandardUhr([&searchClock] { return searchClock += 1000; });
    registerProgramScreens();
    std::printf("Doppelkopf frames, software renderer, %d frames each, archive %s/doppelkopf.gob\n", frames,
                dir.c_str());
    const bool onlyFlights = argc > 3 && std::string(argv[3]) == "flights";
    if (argc > 3 && std::string(argv[3]) == "window") {
        if (!BenchSetup::windowAsked(argc, argv, 3)) {
            std::printf("no display: the window figures need DISPLAY (e.g. Xvfb)\n");
            return 0;
        }
        // The real window path: SDL's GL renderer as the program used it before, then the
        // renderer the program picks for this display, back to back.
        std::printf("Doppelkopf frames in a window on %s, %d frames each\n", std::getenv("DISPLAY"), frames);
        for (const char* driver : {"opengl", static_cast<const char*>(nullptr)})
            runInWindow(frames, driver);
        return 0;
    }
    for (auto [w, h] : {std::pair{1024, 768}, std::pair{1920, 1080}})
        for (bool reuse : {false, true})
            if (reuse || !onlyFlights)
                run(w, h, frames, reuse, onlyFlights);
    return 0;
}
