#pragma once
// The user profile a Doppelkopf benchmark starts with: tours and menu animations off, as a
// player who has seen them leaves them, and no first-start greeting.

#include <filesystem>
#include <fstream>
#include <string>

namespace {

inline void writeBenchProfile(const std::string& xdgDataHome) {
    const std::string folder = xdgDataHome + "/Doppelkopf";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/profile0.yaml") << "AnimateMenus: 0\nFirstAppStart: 0\nTutorialsEnabled: 0\n";
}

} // namespace
