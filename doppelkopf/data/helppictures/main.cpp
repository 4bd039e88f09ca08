// Renders the help page's pictures of the program's own screens: the real program,
// started offscreen against an archive of this build, shows the main menu, the
// table after the deal and the table with its button bar open; each frame is
// written as a PNG the help page loads.
//
//   dk_helppictures <folder holding doppelkopf.gob> <output folder> <language 0|1> [portrait]

#include "app/ProgramScreens.h"
#include "app/QuendalDoppelkopfNeuApplication.h"
#include "app/TutorialManager.h"
#include "core/TovClock.h"
#include "gfx/TovTextCache.h"
#include "gui/TovMenuManager.h"
#include "gui/TovTutorialManager.h"
#include "gui/TovWindow.h"
#include "ingame/IngameScreens.h"
#include "model/Partie.h"
#include "profile/ProfilManager.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

uint32_t fakeNow = 1000;

// The presented frame, scaled to the picture size the help page shows.
bool savePicture(SDL_Renderer* renderer, const std::string& path) {
    int w = 0, h = 0;
    if (!renderer || SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0)
        return false;
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!frame)
        return false;
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(renderer, &lw, &lh);
    if (lw > 0)
        SDL_RenderSetLogicalSize(renderer, 0, 0);
    SDL_RenderSetViewport(renderer, nullptr);
    const SDL_Rect all{0, 0, w, h};
    bool ok = SDL_RenderReadPixels(renderer, &all, SDL_PIXELFORMAT_ARGB8888, frame->pixels, frame->pitch) == 0;
    if (lw > 0)
        SDL_RenderSetLogicalSize(renderer, lw, lh);
    // Halved: the help page shows them at most half the screen wide.
    SDL_Surface* small = ok ? SDL_CreateRGBSurfaceWithFormat(0, w / 2, h / 2, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
    if (small) {
        SDL_Rect to{0, 0, w / 2, h / 2};
        SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
        ok = SDL_BlitScaled(frame, nullptr, small, &to) == 0 && IMG_SavePNG(small, path.c_str()) == 0;
        SDL_FreeSurface(small);
    } else {
        ok = false;
    }
    SDL_FreeSurface(frame);
    if (!ok)
        std::fprintf(stderr, "dk_helppictures: cannot write %s: %s\n", path.c_str(), SDL_GetError());
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: dk_helppictures <program folder> <output folder> <language 0|1> [portrait]\n");
        return 1;
    }
    const std::filesystem::path programFolder = std::filesystem::absolute(argv[1]);
    const std::filesystem::path out = std::filesystem::absolute(argv[2]);
    const int language = std::atoi(argv[3]) == 1 ? 1 : 0;
    const std::string suffix = language == 1 ? "_eng" : "";

    // A throw-away user folder with a profile that skips the welcome and its tours.
    const std::filesystem::path home = out / ("user" + std::to_string(language));
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "Doppelkopf");
    std::ofstream(home / "Doppelkopf" / "profile0.yaml")
        << "AnimateMenus: 0\nFirstAppStart: 0\nTutorialsEnabled: 0\nLanguage: " << language << "\n";
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::filesystem::current_path(programFolder);

    // Every pass is 16 ms of a clock of our own, so the pictures do not depend on the machine.
    TovEngine::setTovTickSource([] { return fakeNow; });
    TovEngine::setTovDelayFunction([](uint32_t ms) { fakeNow += ms; });
    TovEngine::TovTextCache::instance().setClock([]() -> double { return TovEngine::tovTicks(); });

    // One deal for every build, so the pictures are the same each time.
    model::Partie::zufallsSeed() = [] { return uint32_t(4242); };
    registerProgramScreens();
    TovEngine::TovApplicationSettings settings;
    const bool portrait = argc == 5 && std::string(argv[4]) == "portrait";
    settings.initialWidth = portrait ? 768 : 1024;
    settings.initialHeight = portrait ? 1024 : 768;
    settings.waitWhenIdle = false;
    int status = 0;
    {
        QuendalDoppelkopfNeuApplication app(settings);
        if (!app.startupError.empty()) {
            std::fprintf(stderr, "dk_helppictures: the program did not start: %s\n", app.startupError.c_str());
            return 1;
        }
        auto passes = [&](int count) {
            for (int i = 0; i < count; ++i) {
                fakeNow += 16;
                app.runPass();
            }
        };
        auto picture = [&](const std::string& name) {
            if (!savePicture(app.getRenderer(), (out / (name + suffix + ".png")).string()))
                status = 1;
        };
        app.beginRun();
        if (app.tutorialManager)
            app.tutorialManager->enabled = false;
        passes(30);
        picture("help_image0");

        app.startIngame(nullptr, true);
        // Dealt without drawing (the slow part) until the user is asked for a reservation;
        // answered healthy, the table shows the deal itself.
        app.suspended = true;
        for (int i = 0; i < 2000 && app.pendingFrage123 == 0; ++i)
            passes(1);
        if (auto* screens = ingame::IngameScreens::of(app); screens && app.pendingFrage123 != 0)
            screens->answer123(1);
        passes(60);
        app.suspended = false;
        passes(3);
        picture("help_image1");

        if (TovEngine::TovWindow* open = app.getMenuManager()->findWindow("BUTTON_INGAME_PLAYER0_BUTTONBAR_OPEN")) {
            int w = 0, h = 0;
            SDL_GetWindowSize(app.getWindow(), &w, &h);
            const TovEngine::TovRect r = open->screenContentRect(
                TovEngine::TovRect(0.f, 0.f, float(app.getLogicalWidth()), float(app.getLogicalHeight())));
            const int x = int((r.left + r.right) / 2 * w / app.getLogicalWidth());
            const int y = int((r.top + r.bottom) / 2 * h / app.getLogicalHeight());
            SDL_Event e{};
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = SDL_GetWindowID(app.getWindow());
            e.motion.x = x;
            e.motion.y = y;
            SDL_PushEvent(&e);
            for (bool down : {true, false}) {
                SDL_Event b{};
                b.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                b.button.windowID = SDL_GetWindowID(app.getWindow());
                b.button.button = SDL_BUTTON_LEFT;
                b.button.state = down ? SDL_PRESSED : SDL_RELEASED;
                b.button.clicks = 1;
                b.button.x = x;
                b.button.y = y;
                SDL_PushEvent(&b);
            }
        }
        passes(40);
        picture("help_image3");
        if (app.inGame)
            app.endMatch();
        app.endRun();
    }
    profile::ProfilManager::destroyInstance();
    std::filesystem::remove_all(home);
    return status;
}
