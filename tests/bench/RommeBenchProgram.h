#pragma once
// The Rommé program as its benchmarks start it: the built archive in a fresh
// folder, SDL's offscreen video (llvmpipe, two threads unless set) and dummy
// audio, a user folder of its own, a display with one mode and the intro
// skipped.

#include "IntroVideo.h"
#include "Logger.h"
#include "RommeProgram.h"
#include "StandInDisplay.h"
#include "TestFiles.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace RommeBench {

inline const std::string kProgramDir = CG_BINARY_DIR "/bin/romme";

// False, with a line saying so, when the data is not built.
inline bool dataBuilt() {
    if (std::filesystem::exists(kProgramDir + "/romme.gob")) return true;
    std::printf("romme.gob missing (build romme-data)\n");
    return false;
}

// A fresh folder holding the program's archive.
inline std::string freshFolder(const char* name) {
    const std::string folder = TovTest::makeTempDir(name);
    std::filesystem::copy_file(kProgramDir + "/romme.gob", folder + "/romme.gob");
    return folder;
}

// The user's profile of a table benchmark: shadows on, three computer seats.
inline constexpr const char* kTableProfile =
    "<PROFILE ACTIVE_PROFIL=\"Bank\"><PROFIL NAME=\"Bank\" SCHATTEN=\"1\" E_SPIELER_ANZ_CPU=\"3\"/></PROFILE>";

// Makes this process ready to run the program in the folder, at the size
// given; with a profile, the user folder starts with it. In a window, the
// program draws into a window of $DISPLAY as it does for a user; on the real
// display adapter, at the size its own mode choice gives. False when the folder
// cannot be entered.
inline bool prepareProcess(const std::string& folder, unsigned width, unsigned height, const char* profile,
                           bool inWindow = false, bool realAdapter = false) {
    using namespace Velkor;
    if (chdir(folder.c_str()) != 0) return false;
    setenv("SDL_VIDEODRIVER", inWindow ? "x11" : "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!inWindow) setenv("LP_NUM_THREADS", "2", 0);
    setenv("XDG_DATA_HOME", (folder + "/xdg").c_str(), 1);
    if (profile) {
        std::filesystem::create_directories(folder + "/xdg/Romme");
        std::ofstream(folder + "/xdg/Romme/profile.prf") << profile;
    }
    Logger::instance().setQuiet(true);
    if (!realAdapter) TovTest::useStandInAdapter({{width, height}}, width, height);
    IntroVideo::setPlayerFactory([] { return std::make_unique<FakeIntroPlayer>(0); });
    return true;
}

} // namespace RommeBench
