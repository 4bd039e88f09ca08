#pragma once
// What the benches of the card programs on the SDL engine (Doppelkopf,
// Lurvenko) do before they start one: its folder entered, a user folder of
// their own, the window asked for on the command line; and what a still
// screen costs, as they measure it.

#include "core/TovApplication.h"

#include "MachineFigures.h"
#include "ProgrammOrdner.h"
#include "TestFiles.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace BenchSetup {

// Enters the program's folder: the one given as argument argIndex, else this
// build's. Empty (with a line saying why) when its archive is not built there.
inline std::string enterProgramFolder(int argc, char** argv, int argIndex, const char* program, const char* archive) {
    const std::string dir = programFolder(argc, argv, argIndex, program, archive);
    if (!dir.empty())
        std::filesystem::current_path(dir);
    return dir;
}

// A fresh user folder for the program's profile and saves: no run finds what another left.
inline std::string freshUserFolder(const char* name) {
    const std::string home = TovTest::makeTempDir(name);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    return home;
}

// True when argument argIndex is "window" and a display is set: the program then
// draws into a window of $DISPLAY with the renderer it picks there, as for a user.
inline bool windowAsked(int argc, char** argv, int argIndex) {
    const char* display = std::getenv("DISPLAY");
    const bool inWindow = argc > argIndex && std::string(argv[argIndex]) == "window" && display && *display;
    if (inWindow)
        setenv("SDL_VIDEODRIVER", "x11", 1);
    return inWindow;
}

// SDL's name of the renderer; the text given when there is none.
inline std::string rendererName(SDL_Renderer* renderer, const char* none) {
    SDL_RendererInfo info{};
    return renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.name ? info.name : none;
}

// The share of one core the process took while the program's own loop ran
// for the wall time given (or until done says so), and the frames it presented.
struct StillShare {
    double percent = 0;
    uint64_t presented = 0;
};

inline StillShare runFor(TovEngine::TovApplication& app, double seconds, const std::function<bool()>& done = nullptr) {
    const uint64_t presented = app.getPresentedFrames();
    const auto t0 = std::chrono::steady_clock::now();
    const auto end = t0 + std::chrono::duration<double>(seconds);
    const double cpu0 = processCpuSeconds();
    while (std::chrono::steady_clock::now() < end && !(done && done()))
        app.runPass();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return {100.0 * (processCpuSeconds() - cpu0) / std::max(wall, 1e-6), app.getPresentedFrames() - presented};
}

} // namespace BenchSetup
