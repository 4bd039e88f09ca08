#pragma once
// What the fuzz targets of Rommé's user files share: they test the readers,
// not the disk, so saves skip the temporary file and the syncs, and the files
// lie in memory where the system has a memory file system.
#include "UserFile.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fuzzsupport {

// Installs (once) a writer that writes the file in place without syncing.
inline void writeUserFilesWithoutSync() {
    static const bool installed = [] {
        Velkor::UserFile::setWriter([](const std::string& target, const std::string& bytes) {
            std::FILE* file = std::fopen(target.c_str(), "wb");
            if (!file) return false;
            const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
            return std::fclose(file) == 0 && written;
        });
        return true;
    }();
    (void)installed;
}

// "<name>_<pid>" for this process's files: below /dev/shm when it is usable
// (a file set aside or copied aside is then synced in memory), else in the
// temporary folder.
inline std::filesystem::path scratchPath(const std::string& name) {
    const std::filesystem::path shm = "/dev/shm";
    std::error_code error;
    const bool inMemory = std::filesystem::is_directory(shm, error) && ::access(shm.c_str(), W_OK) == 0;
    const std::filesystem::path base = inMemory ? shm : std::filesystem::temp_directory_path(error);
    return base / (name + "_" + std::to_string(::getpid()));
}

} // namespace fuzzsupport
