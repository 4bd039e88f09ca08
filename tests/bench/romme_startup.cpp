// Start-up of the Rummy program to its first drawn menu, as the program starts:
// the archive, config defaults, its window on the screen with the display's own
// modes, the GL device there, data, menus and game; no intro file beside the
// archive (so no intro, as without one) and no branding pictures. Each sample is
// a fresh process in a fresh folder, so every start is a first start; the
// median is printed beside the goal.
//
//   bench_romme_startup [samples]   (on a 1280x1024 screen)
#include "EngineWindow.h"
#include "Engine.h"
#include "GUIMenu.h"
#include "Logger.h"
#include "RommeBenchProgram.h"
#include "StartupMessung.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace Velkor;

namespace {

struct FirstFrame : sigslot::has_slots {
    bool drawn = false;
    void onRender() { drawn = true; }
};

int child(const std::string& folder) {
    if (chdir(folder.c_str()) != 0) return 120;
    setenv("XDG_DATA_HOME", (folder + "/xdg").c_str(), 1);
    Logger::instance().setQuiet(true);
    RommeProgramOptions options;
    options.app.slideshowMs = 0;
    std::string menu = "none";
    options.drive = [&](QuendalRommeKiv&) {
        VelkorEngine& engine = VelkorEngine::instance();
        FirstFrame frame;
        engine.onRender.connect(&frame, &FirstFrame::onRender);
        if (!engine.beginRun()) return -1;
        while (!frame.drawn && engine.runPass()) {
        }
        if (GUIMenuN* active = GUIMenuManagerN::instance().getActiveMenu())
            menu = std::string(active->getName().begin(), active->getName().end());
        const char* driver = SDL_GetCurrentVideoDriver();
        printChildFigures(menu, engine.getWindow().getWidth(), engine.getWindow().getHeight(),
                          (std::string("GL-device-on-") + (driver ? driver : "none")).c_str());
        engine.requestExit(0);
        return engine.endRun();
    };
    return runRommeProgram("", options) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--child") return child(argv[2]);
    const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (!RommeBench::dataBuilt() || !displayGiven()) return 1;
    std::printf("Rommé: process start to the first drawn menu frame, the program's window and GL device\n");
    std::vector<Sample> taken;
    for (int i = 0; i < samples; ++i) {
        const std::string folder = RommeBench::freshFolder("romme_startup");
        const Sample s = runChild(argv[0], "--child", folder);
        std::filesystem::remove_all(folder);
        if (!s.ok) {
            std::printf("  sample %d: the program did not reach a drawn menu\n", i + 1);
            continue;
        }
        taken.push_back(s);
    }
    if (taken.empty()) return 1;
    printSeries("first start (fresh user folder):", taken);
    return 0;
}
