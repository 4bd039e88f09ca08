#pragma once
// The program from start to end: prepares the engine, plays the intro, builds
// the application, runs the loop and saves on the way out.

#include "QuendalRommeKiv.h"

#include <functional>
#include <string>

struct RommeProgramOptions {
    RommeAppOptions app;
    // Runs in place of the engine's loop and returns the exit code (tests).
    std::function<int(QuendalRommeKiv&)> drive;
};

// The exit code: the loop's, or -1 when the window closed during the intro or
// the engine could not start.
int runRommeProgram(const std::string& commandLine, const RommeProgramOptions& options = {});

// In the user folder: the notices of damaged files a run ended before showing.
constexpr const char* kUntoldNoticesFile = "notices.ntc";
