// Click to changed picture in Rommé: the program as built, on its own data and its own
// loop on the real clock, on the GL device the program gets here (X11 when a display is
// set, else SDL's offscreen driver; llvmpipe where no GPU renders), clicked through its
// screens by SDL mouse input: every main-menu page and back, the options with both tabs, a
// volume arrow and OK (a save), and the single game's start. The engine presents a frame
// only when its draws differ from the frame on screen, so the first frame presented after
// the click is the first changed picture. Each click prints that time; the worst per click
// is listed last beside the goal.
//
//   bench_romme_clicks [rounds through the menus] [width] [height]
#include "Engine.h"
#include "GUIMenu.h"
#include "GUISystem.h"
#include "GUIWindow.h"
#include "MachineFigures.h"
#include "RommeBenchProgram.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace Velkor;

namespace {

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Reading {
    bool changed = false;
    bool wasStill = true;
    double changeMs = 0, cpuMs = 0, restMs = 0;
};

class RommeClicker {
public:
    // Passes until no frame was presented for quietMs, at most maxMs.
    bool settle(double quietMs = 400, double maxMs = 6000) {
        VelkorEngine& engine = VelkorEngine::instance();
        const double start = nowMs();
        double lastPresent = start;
        while (nowMs() - start < maxMs && engine.isRunning()) {
            const uint64_t before = engine.presentedFrames();
            engine.runPass();
            const double t = nowMs();
            if (engine.presentedFrames() != before)
                lastPresent = t;
            else if (t - lastPresent >= quietMs)
                return true;
        }
        return false;
    }

    Reading clickWindow(const std::wstring& name) {
        GUIWindow* w = find(name);
        if (!w) {
            std::printf("  (%ls is not on the screen)\n", name.c_str());
            return {};
        }
        const FloatRect& r = w->rect();
        const int x = int((r.left + r.right) / 2), y = int((r.top + r.bottom) / 2);
        push(SDL_MOUSEMOTION, x, y);
        Reading reading;
        reading.wasStill = settle();
        VelkorEngine& engine = VelkorEngine::instance();
        const uint64_t shown = engine.presentedFrames();
        const double cpu0 = processCpuMs(), t0 = nowMs();
        push(SDL_MOUSEBUTTONDOWN, x, y);
        push(SDL_MOUSEBUTTONUP, x, y);
        double lastPresent = t0;
        while (nowMs() - t0 < 15000 && engine.isRunning()) {
            const uint64_t before = engine.presentedFrames();
            engine.runPass();
            const double t = nowMs();
            if (engine.presentedFrames() != before) {
                lastPresent = t;
                if (!reading.changed && engine.presentedFrames() > shown) {
                    reading.changed = true;
                    reading.changeMs = t - t0;
                    reading.cpuMs = processCpuMs() - cpu0;
                }
            } else if (reading.changed && t - lastPresent >= 400) {
                break;
            }
        }
        reading.restMs = lastPresent - t0;
        return reading;
    }

    void timed(const std::string& label, const std::wstring& window) {
        const Reading r = clickWindow(window);
        std::vector<Reading>& all = readings_[label];
        if (all.empty()) order_.push_back(label);
        all.push_back(r);
        if (r.changed)
            std::printf("  %-34s %8.1f ms  cpu %8.1f ms  at rest after %8.1f ms%s\n", label.c_str(), r.changeMs,
                        r.cpuMs, r.restMs, r.wasStill ? "" : "  (the screen was moving before)");
        else
            std::printf("  %-34s no changed picture\n", label.c_str());
        std::fflush(stdout);
    }

    void summary() const {
        std::printf("Rommé, worst click to changed picture (goal: under 100 ms quiet, under 250 ms at load twice the cores)\n");
        double worst = 0;
        for (const std::string& label : order_) {
            double ms = 0, cpu = 0;
            bool missed = false;
            for (const Reading& r : readings_.at(label)) {
                missed = missed || !r.changed;
                ms = std::max(ms, r.changeMs);
                cpu = std::max(cpu, r.cpuMs);
            }
            worst = std::max(worst, ms);
            std::printf("  %-34s %8.1f ms  cpu %8.1f ms  (%zu clicks)%s%s\n", label.c_str(), ms, cpu,
                        readings_.at(label).size(), missed ? "  some changed nothing" : "",
                        ms >= 100 ? "  over 100" : "");
        }
        std::printf("  worst of all %.1f ms\n", worst);
    }

private:
    static GUIWindow* find(const std::wstring& name) {
        std::vector<GUIWindow*> windows;
        GUISystem::instance().collectAllWindows(windows);
        for (GUIWindow* w : windows)
            if (w->getUserId() == name) return w;
        return nullptr;
    }
    static uint32_t windowId() {
        for (uint32_t id = 1; id < 64; ++id)
            if (SDL_GetWindowFromID(id)) return id;
        return 0;
    }
    static void push(uint32_t type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = windowId();
            // The program's mouse also counts the movement, as a real pointer reports it.
            static int lastX = 0, lastY = 0;
            e.motion.x = x;
            e.motion.y = y;
            e.motion.xrel = x - lastX;
            e.motion.yrel = y - lastY;
            lastX = x;
            lastY = y;
        } else {
            e.button.windowID = windowId();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }

    std::map<std::string, std::vector<Reading>> readings_;
    std::vector<std::string> order_;
};

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    const unsigned width = argc > 2 ? unsigned(std::atoi(argv[2])) : 1280;
    const unsigned height = argc > 3 ? unsigned(std::atoi(argv[3])) : 1024;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (!RommeBench::dataBuilt()) return 1;
    const std::string folder = RommeBench::freshFolder("romme_clicks");
    if (!RommeBench::prepareProcess(folder, width, height, RommeBench::kTableProfile)) return 1;
    // The program's own path on a desktop: X11 when a display is set.
    if (std::getenv("DISPLAY") && !std::getenv("CG_BENCH_OFFSCREEN")) setenv("SDL_VIDEODRIVER", "x11", 1);

    RommeProgramOptions options;
    options.app.slideshowMs = 0;
    options.app.seed = 12345;
    options.drive = [&](QuendalRommeKiv&) {
        VelkorEngine& engine = VelkorEngine::instance();
        if (!engine.beginRun()) return -1;
        RommeClicker clicker;
        std::printf("Rommé, click to changed picture, %ux%u, GL device, video driver %s, load %s\n", width, height,
                    SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?", loadAverage().c_str());
        clicker.settle(600, 30000);
        for (int round = 0; round < rounds; ++round) {
            std::printf(" round %d\n", round + 1);
            clicker.timed("Options", L"H_Optionen");
            clicker.timed("Options tab Optik", L"O_ReiterOptikButton");
            clicker.timed("Options tab Allgemein", L"O_ReiterAllgButton");
            clicker.timed("volume arrow", L"O_Sound_LEFT");
            clicker.timed("Options OK (saves)", L"O_OKButton");
            struct Page {
                const char* label;
                const wchar_t* open;
                const wchar_t* back;
            };
            const Page pages[] = {{"Profiles", L"H_Profile", L"P_OKButton"},
                                  {"Statistics", L"H_Statistik", L"ST_ZurueckButton"},
                                  {"Help", L"H_Hilfe", L"H_HilfeZurueckButton"},
                                  {"Credits", L"H_Credits", L"C_ZurueckButton"},
                                  {"Single game", L"H_Einzelspieler", L"E_Abbrechen"}};
            for (const Page& page : pages) {
                clicker.timed(page.label, page.open);
                clicker.timed(std::string(page.label) + " back", page.back);
            }
        }
        std::printf(" the match\n");
        clicker.timed("Single game", L"H_Einzelspieler");
        clicker.timed("Start", L"E_Start");
        clicker.summary();
        engine.requestExit(0);
        return engine.endRun();
    };
    const int result = runRommeProgram("", options);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result == 0 ? 0 : 1;
}
