// Frame time of the Lurvenko card table at 1024 x 768 on SDL's software renderer:
// the whole program's update plus render per frame, while the 32 cards are dealt
// and then mid-trick (the user passes, the computer seats play until it is the
// user's turn). Prints median and maximum per phase.
// Usage: bench_skat_table [frames per phase] [program folder]

#include "app/LurvenkoApplication.h"

#include "ProgrammOrdner.h"
#include "TestHarness.h"
#include "gui/TovButton.h"
#include "gui/TovMenuManager.h"
#include "model/SkatPartie.h"
#include "model/SkatPlayer.h"
#include "model/SkatSpiel.h"
#include "model/SkatSpielState.h"
#include "model/SkatProfil.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

using namespace TovEngine;

namespace {

struct Phase {
    const char* name;
    std::vector<double> ms;
};

void report(const Phase& p) {
    if (p.ms.empty()) {
        std::printf("%-26s no frames\n", p.name);
        return;
    }
    std::vector<double> v = p.ms;
    std::sort(v.begin(), v.end());
    std::printf("%-26s %7zu %9.3f %9.3f %9.3f\n", p.name, v.size(), v[v.size() / 2], v[v.size() * 95 / 100],
                v.back());
}

} // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    const std::string dir = programFolder(argc, argv, 2, "lurvenko", "skat.gob");
    if (dir.empty())
        return 0;
    const std::string home = TovTest::makeTempDir("bench-skat-table");
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    std::filesystem::current_path(dir);
    TovTest::FakeClock clock;
    {
        LurvenkoApplication app(TovTest::headlessSettings(1024, 768, TovApplicationSettings::lurvenko()));
        TovTest::TestHarness harness(app, &clock);
        harness.frames(20, 100);
        app.startIngame(nullptr);

        auto timed = [&](Phase& phase) {
            const auto t0 = std::chrono::steady_clock::now();
            harness.frame(16);
            const auto t1 = std::chrono::steady_clock::now();
            phase.ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        };
        auto press = [&](const char* name) {
            if (auto* b = dynamic_cast<TovButton*>(app.getMenuManager()->findWindow(name)))
                app.onButton(*b);
        };
        auto spiel = [&]() -> model::SkatSpiel* { return app.partie ? app.partie->getSpiel() : nullptr; };

        // Dealing: every frame until the first question.
        Phase deal{"dealing 32 cards"};
        for (int i = 0; i < frames && !app.bidQuestionOpen && !app.gameChoiceOpen; ++i)
            timed(deal);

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
        std::printf("Lurvenko table 1024x768, software renderer, update + render per frame (ms)\n");
        std::printf("%-26s %7s %9s %9s %9s\n", "phase", "frames", "median", "p95", "max");
        report(deal);
        report(trick);
        harness.finish();
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}
