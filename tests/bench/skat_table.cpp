// Frame time of the Lurvenko card table at 1024 x 768 and 1280 x 1024 (or the size given)
// on SDL's software renderer:
// the whole program's update plus render per frame, while the 32 cards are dealt
// and then mid-trick (the user passes, the computer seats play until it is the
// user's turn). Only frames that were really drawn count: a frame whose picture
// was unchanged and so not drawn again is counted apart. The dealing phase runs
// until the deal is over, not for a fixed number of frames. Prints median, p95
// and maximum per phase (and the median in this thread's CPU time, steadier on a shared
// machine) with the drawn and skipped counts, how often the still layers
// were made anew (and why: other stacks in it or the same stacks drawn otherwise) or
// copied back, how many drawn frames took over 16.7 ms (apart: those that ran the computer's
// card search, which may take longer), and in how many drawn frames the user's hand lay in
// the still part. Each frame over 16.7 ms is listed with what it did. The deals are the same
// from run to run (a fixed seed). Before the deal, the main menu stands until it has nothing
// left to do, as a user looks at it before clicking, and the work of the click that starts
// the match is timed on its own.
// Usage: bench_skat_table [frames for mid-trick] [program folder] [WIDTHxHEIGHT]

#include "app/LurvenkoApplication.h"

#include "gfx/TovStillLayer.h"

#include "BenchSetup.h"
#include "TestHarness.h"
#include "gui/TovButton.h"
#include "gui/TovMenuManager.h"
#include "model/SkatPartie.h"
#include "model/SkatPlayer.h"
#include "model/SkatSpiel.h"
#include "model/SkatSpielState.h"
#include "ki/SkatSuche.h"
#include "model/SkatProfil.h"
#include "view/PartieView.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include <time.h>

using namespace TovEngine;

namespace {

// Readings of the search's clock: a frame during which it was read ran a search.
uint64_t searchClockReadings = 0;
double countedSearchClock() {
    ++searchClockReadings;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct SlowFrame {
    int frame;
    double ms;
    bool search, upperMade, lowerMade;
};

struct Phase {
    explicit Phase(const char* phaseName) : name(phaseName) {}
    const char* name;
    std::vector<double> ms;    // drawn frames only
    std::vector<double> cpuMs; // the same frames in this thread's CPU time (a shared machine)
    int skipped = 0;
    int handStill = 0; // drawn frames with the hand in the still part
    int overFrame = 0;       // drawn frames over 16.7 ms that ran no search
    int overWithSearch = 0;  // those that did
    int frames = 0;          // all frames of the phase, drawn or not
    std::vector<SlowFrame> slow;
    // Why the still part was made anew: other stacks in it, or the same stacks drawn otherwise
    // (a card came, went or turned over; the lowest windows changed).
    int remadeForStacks = 0, remadeForContent = 0;
    bool complete = true;
    // Still layers over the phase: [upper, lower] x [made, copied back].
    uint64_t layers[2][2] = {};
    // Turned copies of resting cards made while they moved, and in the frame that drew them.
    uint64_t placedAhead = 0, placedInFrame = 0;
};

void listSlow(const Phase& p) {
    for (const SlowFrame& f : p.slow)
        std::printf("  %s frame %d: %.3f ms%s%s%s\n", p.name, f.frame, f.ms, f.search ? ", ran a search" : "",
                    f.upperMade ? ", still layer made" : "", f.lowerMade ? ", lower layer made" : "");
}

void report(const Phase& p) {
    if (p.ms.empty()) {
        std::printf("%-26s %7d %7d  no drawn frames\n", p.name, 0, p.skipped);
        return;
    }
    std::vector<double> v = p.ms, cpu = p.cpuMs;
    std::sort(v.begin(), v.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("%-26s %7zu %7d %9.3f %9.3f %9.3f %9.3f %6d/%-3d  %5llu/%-5llu %5llu/%-5llu %10d   %3d/%-3d   %4llu/%-4llu%s\n", p.name,
                v.size(), p.skipped, v[v.size() / 2], v[v.size() * 95 / 100], v.back(), cpu[cpu.size() / 2],
                p.overFrame, p.overWithSearch, (unsigned long long)p.layers[0][0], (unsigned long long)p.layers[0][1],
                (unsigned long long)p.layers[1][0], (unsigned long long)p.layers[1][1], p.handStill,
                p.remadeForStacks, p.remadeForContent, (unsigned long long)p.placedAhead,
                (unsigned long long)p.placedInFrame, p.complete ? "" : "  (stopped at the frame limit)");
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// One program at the size given, from the main menu through the deal and mid-trick.
void measure(int width, int height, int frames) {
    const std::string home = BenchSetup::freshUserFolder("bench-skat-table");
    TovTest::FakeClock clock;
    {
        LurvenkoApplication app(TovTest::headlessSettings(width, height, TovApplicationSettings::lurvenko()));
        TovTest::TestHarness harness(app, &clock);
        harness.frames(20, 100);
        // a user looks at the standing menu before clicking: until it has nothing left to do
        for (int i = 0; i < 5000 && app.idleWaitMs() == 0; ++i)
            harness.frame(16);
        const auto startT0 = std::chrono::steady_clock::now();
        app.startIngame(nullptr);
        const double startMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startT0).count();

        auto layerCounts = [&](uint64_t out[2][2]) {
            TovStillLayer* upper = app.getStillLayer();
            TovStillLayer* lower = upper ? &upper->lower() : nullptr;
            out[0][0] = upper ? upper->madeCount() : 0;
            out[0][1] = upper ? upper->reusedCount() : 0;
            out[1][0] = lower ? lower->madeCount() : 0;
            out[1][1] = lower ? lower->reusedCount() : 0;
        };
        auto placedCounts = [&](uint64_t out[2]) {
            out[0] = app.partieView ? app.partieView->flatPictures().placedAheadCount() : 0;
            out[1] = app.partieView ? app.partieView->flatPictures().placedInFrameCount() : 0;
        };
        std::vector<int> stillAtLastMake;
        auto timed = [&](Phase& phase) {
            uint64_t before[2][2], after[2][2];
            layerCounts(before);
            const uint64_t skippedBefore = app.getSkippedFrames();
            const uint64_t readingsBefore = searchClockReadings;
            uint64_t placedBefore[2], placedAfter[2];
            placedCounts(placedBefore);
            const double cpu0 = threadCpuMs();
            const auto t0 = std::chrono::steady_clock::now();
            harness.frame(16);
            const auto t1 = std::chrono::steady_clock::now();
            const double cpu1 = threadCpuMs();
            const bool searched = searchClockReadings != readingsBefore;
            layerCounts(after);
            placedCounts(placedAfter);
            // a table made anew during the frame starts its counts again
            if (placedAfter[0] >= placedBefore[0] && placedAfter[1] >= placedBefore[1]) {
                phase.placedAhead += placedAfter[0] - placedBefore[0];
                phase.placedInFrame += placedAfter[1] - placedBefore[1];
            }
            ++phase.frames;
            if (app.getSkippedFrames() != skippedBefore)
                ++phase.skipped;
            else {
                const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
                phase.ms.push_back(ms);
                if (ms > 16.7) {
                    ++(searched ? phase.overWithSearch : phase.overFrame);
                    phase.slow.push_back({phase.frames, ms, searched, after[0][0] != before[0][0],
                                          after[1][0] != before[1][0]});
                }
                phase.cpuMs.push_back(cpu1 - cpu0);
                phase.handStill += app.stapelDrawnStill(view::PartieView::kHand) ? 1 : 0;
            }
            std::vector<int> still;
            for (const std::vector<int>& layer : app.partieView->drawLayers)
                for (int nr : layer)
                    if (app.stapelDrawnStill(nr))
                        still.push_back(nr);
            if (after[0][0] != before[0][0]) {
                ++(still == stillAtLastMake ? phase.remadeForContent : phase.remadeForStacks);
                stillAtLastMake = still;
            }
            for (int layer = 0; layer < 2; ++layer)
                for (int kind = 0; kind < 2; ++kind)
                    phase.layers[layer][kind] += after[layer][kind] - before[layer][kind];
        };
        auto press = [&](const char* name) {
            if (auto* b = dynamic_cast<TovButton*>(app.getMenuManager()->findWindow(name)))
                app.onButton(*b);
        };
        auto spiel = [&]() -> model::SkatSpiel* { return app.partie ? app.partie->getSpiel() : nullptr; };

        // Dealing: every frame until the first question or the bidding, whichever comes
        // first; the bound only guards against a deal that never ends.
        Phase deal{"dealing 32 cards"};
        auto dealing = [&] {
            model::SkatSpiel* s = spiel();
            return !app.bidQuestionOpen && !app.gameChoiceOpen &&
                   (!s || s->getStateIndex() < model::SkatSpielStateMachine::Reizen || app.partieView->anyMoving());
        };
        for (int i = 0; i < 5000 && dealing(); ++i)
            timed(deal);
        deal.complete = !dealing();

        // Mid-trick: the user passes; frames while the computer seats play.
        Phase trick{"mid-trick (computer turns)"};
        for (int i = 0; i < 20 * frames && int(trick.ms.size()) < frames; ++i) {
            if (app.bidQuestionOpen)
                press("BUTTON_INGAME_REIZENFRAGE_NO");
            else if (app.gameChoiceOpen)
                press("BUTTON_INGAME_SPIELWAHL_START");
            else if (app.evaluationOpen)
                press("BUTTON_INGAME_AUSWERTUNG_CLOSE");
            model::SkatSpiel* s = spiel();
            const model::Stich* stich = s ? s->getAktuellerStich() : nullptr;
            const bool playing = stich && stich->anzahl > 0 && !stich->istVoll();
            if (playing)
                timed(trick);
            else
                harness.frame(16);
            // The user's turn: play the first allowed card.
            if (s && app.humanPlayer() && s->aktuellerSpieler == app.humanPlayer() && !app.humanPlayer()->gewaehlteKarte)
                for (model::Karte* k : app.humanPlayer()->hand.getKarten())
                    if (app.humanPlayer()->isKarteErlaubt(k)) {
                        app.humanPlayer()->gewaehlteKarte = k;
                        break;
                    }
        }
        std::printf("match start (the click's work before its frame): %.3f ms\n", startMs);
        // SDL_VIDEODRIVER=x11 draws into a window of $DISPLAY with the renderer the program picks there.
        std::printf("Lurvenko table %dx%d, %s renderer on %s, update + render per frame (ms; goal <= 16.7)\n", width,
                    height, BenchSetup::rendererName(app.getRenderer(), "no").c_str(), SDL_GetCurrentVideoDriver());
        std::printf("%-26s %7s %7s %9s %9s %9s %9s %12s %-11s %-11s %10s   %s   %s\n", "phase", "drawn", "skipped", "median",
                    "p95", "max", "cpu med", ">16.7/search", "still made/copied", "lower made/copied", "hand still",
                    "remade for stacks/content", "turned copies ahead/in frame");
        report(deal);
        report(trick);
        listSlow(deal);
        listSlow(trick);
        harness.finish();
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    const std::string dir = BenchSetup::enterProgramFolder(argc, argv, 2, "lurvenko", "skat.gob");
    if (dir.empty())
        return 0;
    std::vector<std::pair<int, int>> sizes = {{1024, 768}, {1280, 1024}};
    int width = 0, height = 0;
    if (argc > 3) {
        if (std::sscanf(argv[3], "%dx%d", &width, &height) != 2 || width < 320 || height < 240) {
            std::printf("size %s not understood: give it as WIDTHxHEIGHT, e.g. 1280x1024\n", argv[3]);
            return 1;
        }
        sizes = {{width, height}};
    }
    model::SkatPartie::zufallsSeed() = [] { return 20261214u; };
    model::KISuche::uhr() = countedSearchClock;
    for (const auto& [w, h] : sizes)
        measure(w, h, frames);
    return 0;
}
