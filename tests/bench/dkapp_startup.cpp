// Start-up time of the Doppelkopf program: from starting a fresh process to the first
// presented frame of the main menu, with every screen of the program registered and the
// application made as the program makes it (its own window on the screen, the renderer it
// picks there, sound as the machine has it; the intro skipped). Each sample is a new
// process, so nothing is warm but the system's file cache. First starts (a fresh user
// folder each) and later starts (the folder the first start left) are reported apart,
// each median beside the goal. A third series decodes every image when its group is
// loaded instead of on first use, to show what the deferral saves.
//
//   bench_dkapp_startup [samples] [program folder]   (on a 1280x1024 screen)
#include "app/ProgramScreens.h"
#include "app/QuendalDoppelkopfNeuApplication.h"

#include "StartupMessung.h"
#include "TestHarness.h"
#include "gfx/TovTexture.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "ProgrammOrdner.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The measured process: start the program's application and run passes until the main
// menu has been presented. Prints the monotonic time of that moment and the CPU used.
int child(const std::string& dir, bool decodeAtLoad) {
    if (decodeAtLoad)
        TovEngine::TovImageTexture::setDecodeOnFirstUse(false);
    std::filesystem::current_path(dir);
    registerProgramScreens();
    QuendalDoppelkopfNeuApplication app;
    app.beginRun();
    std::string menu;
    for (int pass = 0; pass < 200; ++pass) {
        app.runPass();
            TovEngine::TovMenu* current = app.getMenuManager()->getCurrentMenu();
        menu = current ? current->getName() : std::string();
        if (app.getPresentedFrames() > 0 && menu == "MENU_MAIN")
            break;
    }
    int width = 0, height = 0;
    SDL_GetWindowSize(app.getWindow(), &width, &height);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(app.getRenderer(), &info);
    printChildFigures(menu, width, height, info.name);
    // Leaving is not measured.
    std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--child")
        return child(argv[2], false);
    if (argc > 2 && std::string(argv[1]) == "--child-decode-at-load")
        return child(argv[2], true);
    const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string dir = programFolder(argc, argv, 2, "doppelkopf", "doppelkopf.gob");
    if (dir.empty() || !displayGiven())
        return 0;
    const std::string home = TovTest::makeTempDir("dkapp-bench");
    char self[4096];
    const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0)
        return 1;
    self[len] = '\0';

    std::printf("Doppelkopf: process start to the first presented main-menu frame, the program's window and "
                "renderer, %s\n",
                dir.c_str());
    struct Series {
        const char* title;
        const char* flag;
        bool freshFolder;
    };
    const Series series[] = {{"first start (fresh user folder):", "--child", true},
                             {"later start:", "--child", false},
                             {"later, images decoded when loaded:", "--child-decode-at-load", false}};
    int folder = 0;
    std::string kept;
    for (const Series& each : series) {
        std::vector<Sample> taken;
        for (int i = 0; i < samples; ++i) {
            // A later start finds the folder a first start left.
            if (each.freshFolder || kept.empty())
                kept = home + "/user" + std::to_string(folder++);
            setenv("XDG_DATA_HOME", kept.c_str(), 1);
            const Sample s = runChild(self, each.flag, dir);
            if (!s.ok) {
                std::printf("  sample %d: the program did not reach a presented menu\n", i + 1);
                return 1;
            }
            taken.push_back(s);
        }
        printSeries(each.title, taken);
    }
    return 0;
}
