// Click to changed picture in Doppelkopf: the program as the user starts it (menu
// animations on, as a new profile has them), on the renderer it gets here,
// clicked through its screens: the main menu tour's OK, every main-menu page and back, the
// options with each tab, a slider arrow and OK (a save), the options again in a portrait
// window, Start, and the score list opened and closed at the dealt table. Each click prints the time to the first presented frame whose pixels differ
// and to the first frame with the coming screen whole; the worst per click is listed last
// beside the goal, and the menu changes with both times.
//
//   bench_dkapp_clicks [rounds through the menus] [width] [height] [program folder]
#include "app/ProgramScreens.h"
#include "app/QuendalDoppelkopfNeuApplication.h"
#include "app/TutorialManager.h"

#include "ClickPicture.h"
#include "BenchSetup.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr const char* kTourOks[] = {"BUTTON_TUTORIAL_WND_CENTER_OK", "BUTTON_TUTORIAL_WND_CENTER_SMALL_OK",
                                    "BUTTON_TUTORIAL_WND_BOTTOM_OK", "BUTTON_TUTORIAL_WND_UP_OK"};

// Clicks the OK of each tour window shown, one after the other.
void closeTours(ClickPicture::Clicker& clicker, QuendalDoppelkopfNeuApplication& app) {
    for (int shown = 0; shown < 12; ++shown) {
        clicker.settle(400, 3000);
        const char* ok = nullptr;
        for (const char* name : kTourOks)
            if (ClickPicture::clickable(app, name))
                ok = name;
        if (!ok || !app.tutorialManager || !app.tutorialManager->isShowing())
            return;
        clicker.timedWindow("tutorial OK", ok);
    }
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    const int width = argc > 2 ? std::atoi(argv[2]) : 1280;
    const int height = argc > 3 ? std::atoi(argv[3]) : 1024;
    const std::string dir = BenchSetup::enterProgramFolder(argc, argv, 4, "doppelkopf", "doppelkopf.gob");
    if (dir.empty())
        return 0;
    const std::string home = BenchSetup::freshUserFolder("dkapp-clicks-bench");
    // A user who has started the program before: no first-start greeting, all else as new
    // but the tours (one is shown below).
    std::filesystem::create_directories(home + "/Doppelkopf");
    std::ofstream(home + "/Doppelkopf/profile0.yaml") << "FirstAppStart: 0\nTutorialsEnabled: 0\n";
    ClickPicture::chooseVideo();
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_WARN);
    registerProgramScreens();
    {
        TovEngine::TovApplicationSettings settings;
        settings.initialWidth = width;
        settings.initialHeight = height;
        QuendalDoppelkopfNeuApplication app(settings);
        ClickPicture::Clicker clicker(app);
        clicker.harness().frame(0);
        std::printf("Doppelkopf, click to changed picture, %dx%d, %s, load %s\n", width, height,
                    ClickPicture::rendererName(app.getRenderer()).c_str(), loadAverage().c_str());
        clicker.settle(600, 30000);
        // The main menu's tour, on the still menu; the tours are off otherwise, as the
        // later ones point with swinging arrows (the picture changes without a click).
        if (TutorialManager* tours = app.tutorialManager) {
            tours->enabled = true;
            if (tours->startTutorial("TUTSEQ_INTRO"))
                closeTours(clicker, app);
            clicker.settle(600, 6000);
            tours->enabled = false;
        }
        ClickPicture::visitMenuPages(clicker, app, rounds, width, height);
        std::printf(" the match\n");
        clicker.timedWindow("Start", "BUTTTON_MAIN_SINGLEPLAYER");
        // The score list, opened and closed over the dealt table while the user is asked.
        if (clicker.runUntil([&] { return app.pendingFrage123 != 0 || app.matchWaitsForTheUsersCard(); }, 60000)) {
            for (int round = 0; round < rounds; ++round) {
                clicker.timedWindow("score list", "BUTTON_INGAME_MENUBAR_POINTS");
                clicker.timedWindow("score list closed", "BUTTON_INGAME_PUNKTETABELLE_CLOSE");
            }
        } else {
            std::printf("  (the table never asked the user)\n");
        }
        clicker.summary("Doppelkopf");
        clicker.changeSummary("Doppelkopf", {{"Start", "Neues Spiel -> table"},
                                             {"Options Cancel (portrait)", "Options X -> main menu"},
                                             {"Options OK (saves)", "Options OK -> main menu"},
                                             {"Statistics", "main menu -> Statistik"},
                                             {"Statistics back", "Statistik -> main menu"}});
        clicker.harness().finish();
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}
