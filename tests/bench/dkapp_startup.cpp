// Start-up time of the Doppelkopf program: from starting a fresh process to the first
// presented main menu, with every screen of the program registered and the window and
// renderer created as the program does it (headless: dummy video, software renderer).
// Each sample is a new process, so nothing is warm but the system's file cache; the
// first sample is reported apart from the rest. A second series decodes every image when
// its group is loaded instead of on first use, to show what the deferral saves.
//
//   bench_dkapp_startup [samples] [program folder]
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
    QuendalDoppelkopfNeuApplication app(TovTest::headlessSettings(1024, 768));
    app.beginRun();
    std::string menu;
    for (int pass = 0; pass < 100; ++pass) {
        app.runPass();
        TovEngine::TovMenu* current = app.getMenuManager()->getCurrentMenu();
        menu = current ? current->getName() : std::string();
        if (app.getPresentedFrames() > 0 && !menu.empty())
            break;
    }
    std::printf("%.3f %.3f %s\n", monotonicMs(), cpuMs(), menu.c_str());
    std::fflush(stdout);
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
    if (dir.empty())
        return 0;
    setenv("XDG_DATA_HOME", TovTest::makeTempDir("dkapp-bench").c_str(), 1);
    TovTest::prepareHeadlessEnvironment();
    char self[4096];
    const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0)
        return 1;
    self[len] = '\0';

    for (const bool decodeAtLoad : {false, true}) {
        std::printf("process start to the first presented main menu, every screen registered, 1024x768, %s%s\n",
                    decodeAtLoad ? "images decoded when loaded, " : "", dir.c_str());
        std::vector<double> later;
        for (int i = 0; i < samples; ++i) {
            const Sample s = runChild(self, decodeAtLoad ? "--child-decode-at-load" : "--child", dir);
            if (!s.ok) {
                std::printf("  sample %d: the program did not reach a presented menu\n", i + 1);
                return 1;
            }
            std::printf("  %s start: %8.1f ms wall, %8.1f ms CPU (menu %s)\n", i == 0 ? "first" : "next ", s.wallMs,
                        s.cpuMs, s.menu.c_str());
            if (i > 0)
                later.push_back(s.wallMs);
        }
        if (!later.empty()) {
            std::sort(later.begin(), later.end());
            std::printf("  later starts: median %.1f ms, max %.1f ms\n", later[later.size() / 2], later.back());
        }
    }
    return 0;
}
