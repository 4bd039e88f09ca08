// Click to changed picture in Rommé: the program as built, on its own data and its own
// loop on the real clock, on the GL device the program gets here (X11 when a display is
// set, else SDL's offscreen driver; llvmpipe where no GPU renders), clicked through its
// screens by SDL mouse input: the first single game after the start, every main-menu page
// and back, the options with both tabs, a volume arrow and OK (a save), and the single
// game's start. A click's time runs to the first presented frame whose pixels differ from
// the picture shown before the click: the window's picture as the display shows it (read
// from the X server), or off screen the device's back buffer. The read-backs are not
// counted. Each click prints that time beside the goal; the worst per click is listed last.
//
//   bench_romme_clicks [rounds through the menus] [width] [height]
#include "Engine.h"
#include "GUIMenu.h"
#include "GUISystem.h"
#include "GUIWindow.h"
#include "EngineManagers.h"
#include "MachineFigures.h"
#include "RenderDevice.h"
#include "RommeBenchProgram.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

#include <sys/wait.h>
#include <unistd.h>

using namespace Velkor;

namespace {

double nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Reading {
    bool changed = false;
    bool wasStill = true;
    double changeMs = 0, cpuMs = 0, restMs = 0;
    int framesToChange = 0; // frames presented up to and including the differing one
};

// The picture the user sees: the window's pixels from the X server where the
// program draws into a window (what a screenshot shows), else the device's back
// buffer. Empty when neither can be read.
void readPicture(std::vector<uint8_t>& out) {
    out.clear();
    SDL_Window* window = nullptr;
    for (uint32_t id = 1; id < 64 && !window; ++id) window = SDL_GetWindowFromID(id);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        XImage* image = w > 0 && h > 0 ? XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, unsigned(w),
                                                   unsigned(h), AllPlanes, ZPixmap)
                                       : nullptr;
        if (!image) return;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                for (int shift = 0; shift < 24; shift += 8) out.push_back(uint8_t(pixel >> shift));
            }
        XDestroyImage(image);
        return;
    }
    if (platform::RenderDevice* device = D3DInterface::instance().getDevice()) {
        device->finish();
        if (!device->readPixels(out)) out.clear();
    }
}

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
        std::vector<uint8_t> shown, now;
        readPicture(shown);
        double readBackMs = 0, readBackCpu = 0;
        const double cpu0 = processCpuMs(), t0 = nowMs();
        push(SDL_MOUSEBUTTONDOWN, x, y);
        push(SDL_MOUSEBUTTONUP, x, y);
        double lastPresent = t0;
        while (nowMs() - t0 - readBackMs < 15000 && engine.isRunning()) {
            const uint64_t before = engine.presentedFrames();
            engine.runPass();
            const double t = nowMs();
            if (engine.presentedFrames() != before) {
                lastPresent = t;
                reading.restMs = t - t0 - readBackMs;
                if (reading.changed) continue;
                ++reading.framesToChange;
                reading.changeMs = t - t0 - readBackMs;
                const double c = processCpuMs();
                reading.cpuMs = c - cpu0 - readBackCpu;
                readPicture(now);
                readBackMs += nowMs() - t;
                readBackCpu += processCpuMs() - c;
                reading.changed = now != shown;
            } else if (reading.changed && t - lastPresent >= 400) {
                break;
            }
        }
        return reading;
    }

    void timed(const std::string& label, const std::wstring& window) {
        const Reading r = clickWindow(window);
        std::vector<Reading>& all = readings_[label];
        if (all.empty()) order_.push_back(label);
        all.push_back(r);
        if (r.changed)
            std::printf("  %-34s %8.1f ms  cpu %8.1f ms  %2d frames  at rest after %8.1f ms  (goal under 100 ms quiet, "
                        "under 250 ms at load twice the cores; load %s)%s\n",
                        label.c_str(), r.changeMs, r.cpuMs, r.framesToChange, r.restMs,
                        loadAverage().substr(0, loadAverage().find(' ')).c_str(),
                        r.wasStill ? "" : "  (the screen was moving before)");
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
        std::printf("  worst of all %.1f ms (load %s)\n", worst, loadAverage().c_str());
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

namespace {

// One start of the program: with optionsFirst the options' look tab is the first
// screen needing the deck after the start, else the single game; then the rounds
// through the menus (only after the single game) and the match's start.
int clickThrough(bool optionsFirst, int rounds, unsigned width, unsigned height) {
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
        if (optionsFirst) {
            // The options' look tab first after the start: the deck's preview is not decoded yet.
            std::printf(" after the start, the options first\n");
            clicker.timed("Options (first after the start)", L"H_Optionen");
            clicker.timed("Options tab Optik (first after the start)", L"O_ReiterOptikButton");
            clicker.timed("Options tab Allgemein", L"O_ReiterAllgButton");
            clicker.timed("Options OK (saves)", L"O_OKButton");
            clicker.timed("Single game", L"H_Einzelspieler");
            clicker.timed("Start", L"E_Start");
            clicker.summary();
            engine.requestExit(0);
            return engine.endRun();
        }
        // The first single game after the start: its deck is not decoded yet.
        std::printf(" after the start, the single game first\n");
        clicker.timed("Single game (first after the start)", L"H_Einzelspieler");
        clicker.timed("Single game back", L"E_Abbrechen");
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

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    const unsigned width = argc > 2 ? unsigned(std::atoi(argv[2])) : 1280;
    const unsigned height = argc > 3 ? unsigned(std::atoi(argv[3])) : 1024;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (!RommeBench::dataBuilt()) return 1;
    // Each start in a process of its own: nothing decoded by the one before.
    int failures = 0;
    for (const bool optionsFirst : {false, true}) {
        const pid_t child = fork();
        if (child == 0) std::_Exit(clickThrough(optionsFirst, rounds, width, height));
        int status = 1;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failures;
    }
    return failures == 0 ? 0 : 1;
}
