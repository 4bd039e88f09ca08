// Click to changed picture in Lurvenko: the program as the user starts it, on the renderer
// it gets here, clicked through its screens: the first Neues Spiel after the start and the
// score list opened and closed at its first bid question, back to the main menu, every
// main-menu page and back, the options with each tab, a slider arrow and OK (a save), the
// options again in a portrait window, the single game's start once more, the bids and
// taking up the Skat. Each click prints the time to the first presented frame whose pixels
// differ; the worst per click is listed last beside the goal. The deal is the same from run
// to run (a fixed seed the user wins the bidding with).
//
//   bench_skat_clicks [rounds through the menus] [width] [height] [program folder]
#include "app/LurvenkoApplication.h"

#include "ClickPicture.h"
#include "BenchSetup.h"
#include "model/SkatKarte.h"
#include "model/SkatPartie.h"
#include "model/SkatPlayer.h"
#include "view/PartieView.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace TovEngine;

namespace {

// A point of the window where the table finds this card on top; false when there is none.
bool pointOnCard(LurvenkoApplication& app, model::Karte* k, int& x, int& y) {
    view::KarteView* v = app.partieView ? app.partieView->getKarteView(k) : nullptr;
    if (!v)
        return false;
    const TovPoint c = v->getPosition(app.isLandscape());
    for (double dx : {0.0, -0.02, -0.04, 0.02, 0.04})
        for (double dy : {0.0, -0.03, 0.03}) {
            const TovPoint p(c.x + dx, c.y + dy);
            if (app.partieView->findKarteViewAt(p, nullptr) == v) {
                x = int(p.x * app.getWindowWidth());
                y = int(p.y * app.getWindowHeight());
                return true;
            }
        }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    const int width = argc > 2 ? std::atoi(argv[2]) : 1280;
    const int height = argc > 3 ? std::atoi(argv[3]) : 1024;
    const std::string dir = BenchSetup::enterProgramFolder(argc, argv, 4, "lurvenko", "skat.gob");
    if (dir.empty())
        return 0;
    const std::string home = BenchSetup::freshUserFolder("skat-clicks-bench");
    ClickPicture::chooseVideo();
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_WARN);
    model::SkatPartie::zufallsSeed() = [] { return 4242u; };
    {
        TovApplicationSettings settings = TovApplicationSettings::lurvenko();
        settings.initialWidth = width;
        settings.initialHeight = height;
        LurvenkoApplication app(settings);
        ClickPicture::Clicker clicker(app);
        clicker.harness().frame(0);
        std::printf("Lurvenko, click to changed picture, %dx%d, %s, load %s\n", width, height,
                    ClickPicture::rendererName(app.getRenderer()).c_str(), loadAverage().c_str());
        clicker.settle(600, 30000);

        // What a new user does first: a match, and the score list at the first question.
        std::printf(" the first match after the start\n");
        clicker.timedWindow("Neues Spiel (first after the start)", "BUTTTON_MAIN_SINGLEPLAYER");
        if (clicker.runUntil([&] { return app.bidQuestionOpen || app.gameChoiceOpen || !app.partie; }, 120000) &&
            app.partie && clicker.settle(400, 10000)) {
            for (int round = 0; round < rounds; ++round) {
                clicker.timedWindow("score list", "BUTTON_INGAME_MENUBAR_POINTS");
                clicker.timedWindow("score list closed", "BUTTON_INGAME_PUNKTETABELLE_CLOSE");
            }
        } else {
            std::printf("  (the table never asked the user)\n");
        }
        clicker.timedWindow("pause menu", "BUTTON_INGAME_MENUBAR_MENU");
        clicker.timedWindow("pause menu: Hauptmenue", "BUTTON_INGAME_PAUSE_BUTTON6");
        clicker.settle(600, 10000);

        ClickPicture::visitMenuPages(clicker, app, rounds, width, height);

        std::printf(" the match\n");
        clicker.timedWindow("Neues Spiel (again)", "BUTTTON_MAIN_SINGLEPLAYER");
        // Every bid is held until the user has won the bidding.
        const bool choice = clicker.runUntil(
            [&] {
                if (app.bidQuestionOpen && clicker.settle(300, 5000) && app.bidQuestionOpen)
                    clicker.timedWindow("bid answer", "BUTTON_INGAME_REIZENFRAGE_YES");
                return app.gameChoiceOpen || !app.partie;
            },
            120000);
        model::KartenStapel* skat = app.partie ? &app.partie->getSkat() : nullptr;
        int x = 0, y = 0;
        if (choice && app.gameChoiceOpen && skat && skat->size() > 0 && clicker.settle(400, 10000) &&
            pointOnCard(app, skat->getKarte(0), x, y))
            clicker.timed("taking the Skat", [&] { return clicker.clickAt(x, y); });
        else
            std::printf("  (the game choice with the Skat did not come)\n");
        clicker.summary("Lurvenko");
        clicker.harness().finish();
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}
