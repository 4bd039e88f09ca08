#pragma once
// What the program knows about itself: working folder at start, product name
// and version (from the build), save-folder name and the user folder.

#include <string>

namespace Velkor {

class AppInfo {
public:
    enum FolderMode { Home = 0, DataHome = 1, SharedData = 2, WorkingFolder = 3 };

    static AppInfo& instance();

    const std::wstring& getProductName() const { return productName_; }
    void getProductVersion(int& major, int& minor, int& build, int& revision) const;
    const std::wstring& getCurrentDirectory() const { return workingFolder_; }
    const std::wstring& getSaveFolderName() const { return saveFolderName_; }
    void setSaveFolderName(const std::wstring& name) { saveFolderName_ = name; }
    void setFolderMode(const int& mode) { folderMode_ = mode; }
    int getFolderMode() const { return folderMode_; }
    // Mode 0: $HOME; 1: $XDG_DATA_HOME (default ~/.local/share); 2: the first
    // folder of $XDG_DATA_DIRS (default /usr/local/share); each followed by the
    // save-folder name. Mode 3: the working folder alone.
    std::wstring getUserFolder() const;
    // Creates the user folder with its parents; false when it is not a folder afterwards.
    bool createUserFolder() const;

    // Program identity, normally from the build; tests and tools may set it.
    void setIdentity(const std::wstring& productName, const std::wstring& saveFolderName, int major, int minor,
                     int build, int revision);
    // Re-reads the working folder (tests that change it).
    void refreshWorkingFolder();

private:
    AppInfo();

    std::wstring workingFolder_;
    std::wstring productName_;
    std::wstring saveFolderName_;
    int version_[4] = {0, 0, 0, 0};
    int folderMode_ = WorkingFolder;
};

} // namespace Velkor
