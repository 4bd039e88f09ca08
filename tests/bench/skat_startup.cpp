// Start-up time of the Lurvenko program: from starting a fresh process to the first
// presented frame of the main menu, the application made as the program makes it (its
// own window on the screen, the renderer it picks there). Each sample is a new process;
// first starts (a fresh user folder each) and later starts are reported apart, each
// median beside the goal. Each child
// also times opening the options and, on the options page after a moment, one switch of
// the menu look and back, then switches with nothing of the other look decoded ahead; the
// switch figures end with their medians over all samples.
//
//   bench_skat_startup [samples] [program folder]   (on a 1280x1024 screen)
#include "app/LurvenkoApplication.h"

#include "StartupMessung.h"
#include "TestHarness.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "ProgrammOrdner.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

struct SwitchTime {
    double wallMs = 0, cpuMs = 0;
};

// Each of the two figures' own median.
SwitchTime median(std::vector<SwitchTime> times) {
    if (times.empty())
        return {};
    const size_t middle = times.size() / 2;
    std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(middle), times.end(),
                     [](const SwitchTime& a, const SwitchTime& b) { return a.wallMs < b.wallMs; });
    const double wall = times[middle].wallMs;
    std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(middle), times.end(),
                     [](const SwitchTime& a, const SwitchTime& b) { return a.cpuMs < b.cpuMs; });
    return {wall, times[middle].cpuMs};
}

constexpr int kColdSwitches = 7;
// Each child adds its switch figures to this file, for the medians over all samples.
constexpr const char* kFiguresVariable = "SKAT_BENCH_SWITCH_FIGURES";

long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

int child(const std::string& dir) {
    std::filesystem::current_path(dir);
    LurvenkoApplication app;
    app.beginRun();
    std::string menu;
    for (int pass = 0; pass < 200; ++pass) {
        app.runPass();
            TovEngine::TovMenu* current = app.getMenuManager()->getCurrentMenu();
        menu = current ? current->getName() : std::string();
        if (app.getPresentedFrames() > 0 && menu == "MENU_MAIN")
            break;
    }
    const double menuAt = monotonicMs(), cpuAtMenu = cpuMs();
    int width = 0, height = 0;
    SDL_GetWindowSize(app.getWindow(), &width, &height);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(app.getRenderer(), &info);
    // Opening the options: the working copy made and the four pages filled from it, drawn.
    const double openStart = monotonicMs();
    app.openOptions();
    app.requestRedraw();
    app.runPass();
    const double openMs = monotonicMs() - openStart;
    app.discardOptions();
    // The switch of the look as the player makes it: on the options page, once the other look
    // is decoded ahead (how long that takes is reported); drawn, then back again, drawn. The
    // resident size is read around it.
    app.switchToMenu("MENU_OPTIONS");
    for (int pass = 0; pass < 200; ++pass) {
        TovEngine::TovMenu* current = app.getMenuManager()->getCurrentMenu();
        if (current && current->getName() == "MENU_OPTIONS" && !app.getMenuManager()->isSwitching())
            break;
        app.runPass();
    }
    const long rssOnPage = residentKb();
    // Passes that decode ahead must stay short: the drawing thread's own time is counted (the
    // machine may be shared, and the decoding runs on another thread).
    double slowestPass = 0;
    int passesAhead = 0;
    std::string passTimes;
    const double idleStart = monotonicMs();
    // The page is drawn first; what it shows is then listed for decoding.
    while ((passesAhead < 10 || app.otherDesignAheadPending()) && monotonicMs() < idleStart + 3000) {
        const double passStart = threadCpuMs();
        app.runPass();
        const double passMs = threadCpuMs() - passStart;
        slowestPass = std::max(slowestPass, passMs);
        if (passesAhead < 40)
            passTimes += (passesAhead ? " " : "") + std::to_string(int(passMs * 10 + 0.5) / 10.0).substr(0, 4);
        ++passesAhead;
    }
    const double aheadMs = monotonicMs() - idleStart;
    const long rssAhead = residentKb();
    // One switch of the look, drawn: the time it takes and the drawing thread's own CPU time
    // (the machine may be shared).
    auto switchTo = [&app](int look) {
        const double wall = monotonicMs(), cpu = threadCpuMs();
        app.setDesignVariant(look);
        app.requestRedraw();
        app.runPass();
        return SwitchTime{monotonicMs() - wall, threadCpuMs() - cpu};
    };
    const SwitchTime there = switchTo(0), back = switchTo(1);
    // The same switch with nothing decoded ahead (options closed, the look not in use given
    // back), as after choosing a profile of the other look: several times, the median.
    app.discardOptions();
    std::vector<SwitchTime> cold;
    for (int i = 0; i < kColdSwitches; ++i) {
        app.releaseOtherDesign();
        cold.push_back(switchTo(i % 2 == 0 ? 0 : 1));
    }
    const SwitchTime coldMedian = median(cold);
    std::fprintf(stderr, "    opening the options, drawn: %.2f ms\n", openMs);
    std::fprintf(stderr,
                 "    one design switch, drawn: %.2f ms (%.2f ms CPU); back, drawn: %.2f ms (%.2f ms CPU); "
                 "with nothing ahead, median of %d: %.2f ms (%.2f ms CPU)\n",
                 there.wallMs, there.cpuMs, back.wallMs, back.cpuMs, kColdSwitches, coldMedian.wallMs,
                 coldMedian.cpuMs);
    std::fprintf(stderr, "    options page: the other look decoded ahead in %.0f ms, %d passes, slowest %.2f ms CPU; "
                 "resident %ld -> %ld KiB\n", aheadMs, passesAhead, slowestPass, rssOnPage, rssAhead);
    std::fprintf(stderr, "    passes on the options page, ms CPU: %s\n", passTimes.c_str());
    if (const char* figures = std::getenv(kFiguresVariable))
        if (std::FILE* f = std::fopen(figures, "a")) {
            std::fprintf(f, "%f %f %f %f %f %f\n", there.wallMs, there.cpuMs, back.wallMs, back.cpuMs,
                         coldMedian.wallMs, coldMedian.cpuMs);
            std::fclose(f);
        }
    // The figures the parent reads stay on the last line of standard output.
    std::printf("%.3f %.3f %s %dx%d %s\n", menuAt, cpuAtMenu, menu.empty() ? "none" : menu.c_str(), width, height,
                info.name ? info.name : "unknown");
    std::fflush(stdout);
    std::_Exit(0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--child")
        return child(argv[2]);
    const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string dir = programFolder(argc, argv, 2, "lurvenko", "skat.gob");
    if (dir.empty() || !displayGiven())
        return 0;
    const std::string home = TovTest::makeTempDir("skat-bench");
    const std::string figures = home + "/switch-figures.txt";
    setenv(kFiguresVariable, figures.c_str(), 1);
    char self[4096];
    const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0)
        return 1;
    self[len] = '\0';

    std::printf("Lurvenko: process start to the first presented main-menu frame, the program's window and renderer, "
                "%s\n",
                dir.c_str());
    int folder = 0;
    for (const bool fresh : {true, false}) {
        std::vector<Sample> taken;
        for (int i = 0; i < samples; ++i) {
            // A later start finds the folder the last first start left.
            if (fresh)
                ++folder;
            setenv("XDG_DATA_HOME", (home + "/user" + std::to_string(folder)).c_str(), 1);
            const Sample s = runChild(self, "--child", dir);
            if (!s.ok) {
                std::printf("  sample %d: the program did not reach a presented menu\n", i + 1);
                return 1;
            }
            taken.push_back(s);
        }
        printSeries(fresh ? "first start (fresh user folder):" : "later start:", taken);
    }
    // The design switch of every sample: medians over the samples.
    std::vector<SwitchTime> there, back, cold;
    if (std::FILE* f = std::fopen(figures.c_str(), "r")) {
        SwitchTime a, b, c;
        while (std::fscanf(f, "%lf %lf %lf %lf %lf %lf", &a.wallMs, &a.cpuMs, &b.wallMs, &b.cpuMs, &c.wallMs,
                           &c.cpuMs) == 6) {
            there.push_back(a);
            back.push_back(b);
            cold.push_back(c);
        }
        std::fclose(f);
        std::remove(figures.c_str());
    }
    if (!there.empty()) {
        const SwitchTime m1 = median(there), m2 = median(back), m3 = median(cold);
        std::printf("design switch on the options page, drawn, median of %zu samples:\n", there.size());
        std::printf("  other look decoded ahead: %.1f ms (%.1f ms CPU); back: %.1f ms (%.1f ms CPU)\n", m1.wallMs,
                    m1.cpuMs, m2.wallMs, m2.cpuMs);
        std::printf("  nothing decoded ahead:    %.1f ms (%.1f ms CPU)\n", m3.wallMs, m3.cpuMs);
    }
    return 0;
}
