/*
 * Holds the program's identity in one shared object and works out where user files go. The
 * constructor takes the build's macros and the current folder; setIdentity can replace the names
 * and version later. getUserFolder builds the path anew on each call from the folder mode, the
 * environment and the save-folder name, and createUserFolder makes that path on disk.
 */
#include "AppInfo.h"

#include "TextCodec.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VELKOR_PRODUCT_NAME
#define VELKOR_PRODUCT_NAME "Romme"
#endif
#ifndef VELKOR_SAVE_FOLDER
#define VELKOR_SAVE_FOLDER "Romme"
#endif
#ifndef VELKOR_VERSION_MAJOR
// These four depend on the major macro alone, so a build that sets it must set the others too.
#define VELKOR_VERSION_MAJOR 0
#define VELKOR_VERSION_MINOR 0
#define VELKOR_VERSION_BUILD 0
#define VELKOR_VERSION_REVISION 0
#endif

namespace Velkor {

AppInfo& AppInfo::instance() {
    // Built on the first call, which is also when the working folder is read.
    static AppInfo info;
    return info;
}

AppInfo::AppInfo() {
    refreshWorkingFolder();
    productName_ = utf8ToWide(VELKOR_PRODUCT_NAME);
    saveFolderName_ = utf8ToWide(VELKOR_SAVE_FOLDER);
    version_[0] = VELKOR_VERSION_MAJOR;
    version_[1] = VELKOR_VERSION_MINOR;
    version_[2] = VELKOR_VERSION_BUILD;
    version_[3] = VELKOR_VERSION_REVISION;
}

void AppInfo::refreshWorkingFolder() {
    char buffer[4096];
    // getcwd fails when the path does not fit the buffer or the folder is gone; "." still names
    // the current folder.
    workingFolder_ = getcwd(buffer, sizeof buffer) ? utf8ToWide(buffer) : std::wstring(L".");
}

void AppInfo::getProductVersion(int& major, int& minor, int& build, int& revision) const {
    major = version_[0];
    minor = version_[1];
    build = version_[2];
    revision = version_[3];
}

void AppInfo::setIdentity(const std::wstring& productName, const std::wstring& saveFolderName, int major, int minor,
                          int build, int revision) {
    productName_ = productName;
    saveFolderName_ = saveFolderName;
    version_[0] = major;
    version_[1] = minor;
    version_[2] = build;
    version_[3] = revision;
}

static std::wstring envOr(const char* name, const std::wstring& fallback) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset.
    return value && *value ? utf8ToWide(value) : fallback;
}

std::wstring AppInfo::getUserFolder() const {
    const std::wstring home = envOr("HOME", L".");
    switch (folderMode_) {
    case Home: return home + L"/" + saveFolderName_;
    case DataHome: {
        // A relative path is invalid by the XDG rules and is ignored.
        const std::wstring dataHome = envOr("XDG_DATA_HOME", L"");
        return (!dataHome.empty() && dataHome.front() == L'/' ? dataHome : home + L"/.local/share") + L"/" +
               saveFolderName_;
    }
    case SharedData: {
        std::wstring dirs = envOr("XDG_DATA_DIRS", L"/usr/local/share:/usr/share");
        // Without a colon, find returns npos and substr takes the whole text.
        std::wstring first = dirs.substr(0, dirs.find(L':'));
        return first + L"/" + saveFolderName_;
    }
    case WorkingFolder: return workingFolder_;
    // setFolderMode accepts any int; an unknown mode gives an empty path, which createUserFolder
    // refuses.
    default: return std::wstring();
    }
}

bool AppInfo::createUserFolder() const {
    const std::string path = wideToUtf8(getUserFolder());
    if (path.empty()) return false;
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        // Parents come first: "/a/b" makes "/a", then "/a/b". Results are ignored because mkdir
        // also fails on folders that exist; the stat below decides.
        if (pos == path.size() || path[pos] == '/') ::mkdir(path.substr(0, pos).c_str(), 0755);
    }
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace Velkor
