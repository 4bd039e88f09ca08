// The Rummy program's built archive copied into a new temporary folder that
// becomes the working folder, registered as the program registers it at its
// start: for suites that read the program's own data. Header only: the suites
// using it link the engine's file layer.
#pragma once

#include "AppInfo.h"
#include "Files.h"
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace TovTest {

class RommeArchiveFolder {
public:
    static std::string archive() { return CG_BINARY_DIR "/bin/romme/romme.gob"; }

    // False where the new folder could not be entered. The archive must exist.
    bool enter(const std::string& tempName) {
        previous_ = std::filesystem::current_path().string();
        folder_ = makeTempDir(tempName);
        if (chdir(folder_.c_str()) != 0) return false;
        Velkor::AppInfo::instance().refreshWorkingFolder();
        Velkor::GOBRegistry::instance().reset();
        std::filesystem::copy_file(archive(), folder_ + "/romme.gob");
        Velkor::GOBRegistry::instance().addArchive(new Velkor::GOBFile(L"BASEGOB", L"romme.gob", 0));
        Velkor::GOBRegistry::instance().rebuildDefaultOrder(1);
        return true;
    }

    // From the start of an enter to its leave.
    bool entered() const { return !previous_.empty(); }

    // The registry emptied, the folder before entered again (a test failure
    // where it cannot be) and the copy removed. Nothing to do before an enter.
    void leave() {
        if (previous_.empty()) return;
        Velkor::GOBRegistry::instance().reset();
        if (chdir(previous_.c_str()) == 0)
            Velkor::AppInfo::instance().refreshWorkingFolder();
        else
            ADD_FAILURE() << "cannot return to " << previous_;
        std::filesystem::remove_all(folder_);
        previous_.clear();
        folder_.clear();
    }

private:
    std::string previous_, folder_;
};

} // namespace TovTest
