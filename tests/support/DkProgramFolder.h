#pragma once
// A test's stay in the Doppelkopf program's working folder (where the build
// puts the archive) with a fresh user folder, so no test sees another's profile.

#include "TestHarness.h"
#include "profile/ProfilManager.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace TovTest {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DkProgramFolder {
public:
    static std::string workDir() { return std::string(CG_BINARY_DIR) + "/bin/doppelkopf"; }

    // False (and nothing changed) while the archive is not built.
    bool enter(const std::string& tag) {
        if (!std::filesystem::exists(workDir() + "/doppelkopf.gob"))
            return false;
        oldDir = std::filesystem::current_path();
        std::filesystem::current_path(workDir());
        home = makeTempDir(tag);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        userFolder = home + "/Doppelkopf/";
        profile::ProfilManager::destroyInstance();
        return true;
    }

    void leave() {
        profile::ProfilManager::destroyInstance();
        if (!oldDir.empty())
            std::filesystem::current_path(oldDir);
        oldDir.clear();
    }

    std::string home, userFolder;

private:
    std::filesystem::path oldDir;
};

} // namespace TovTest
