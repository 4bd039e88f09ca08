// Start-up of the Rummy program to its first drawn menu: the whole start-up
// of the program (archive, config defaults, window, GL device on SDL's
// offscreen driver, data, menus, game) with the intro skipped and no branding
// pictures. Each sample is a fresh process in a fresh folder.
#include "Engine.h"
#include "GUIMenu.h"
#include "RommeBenchProgram.h"
#include "StartupMessung.h"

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
    if (!RommeBench::prepareProcess(folder, 1024, 768, nullptr)) return 120;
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
        std::printf("%.3f %.3f %s\n", monotonicMs(), cpuMs(), menu.c_str());
        std::fflush(stdout);
        engine.requestExit(0);
        return engine.endRun();
    };
    return runRommeProgram("", options) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--child") return child(argv[2]);
    const int samples = argc > 1 ? std::atoi(argv[1]) : 5;
    if (!RommeBench::dataBuilt()) return 1;
    std::vector<double> wall, cpu;
    std::string menu;
    for (int i = 0; i < samples; ++i) {
        const std::string folder = RommeBench::freshFolder("romme_startup");
        const Sample s = runChild(argv[0], "--child", folder);
        std::filesystem::remove_all(folder);
        if (!s.ok) {
            std::printf("sample %d failed\n", i);
            continue;
        }
        wall.push_back(s.wallMs);
        cpu.push_back(s.cpuMs);
        menu = s.menu;
    }
    if (wall.empty()) return 1;
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("romme start-up to the first drawn menu (%s), %zu samples: median %.1f ms (min %.1f, max %.1f), "
                "CPU median %.1f ms; goal < 1000 ms\n",
                menu.c_str(), wall.size(), wall[wall.size() / 2], wall.front(), wall.back(), cpu[cpu.size() / 2]);
    return 0;
}
