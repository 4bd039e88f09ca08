#pragma once
// What the fuzz targets of Rommé's user files share: they test the readers,
// not the disk, so saves skip the temporary file and the syncs, and the files
// lie in memory where the system has a memory file system.
#include "Logger.h"
#include "UserFile.h"

#include <cstddef>
#include <cstdint>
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

// The start of a run on one user file: the log quiet, saves without syncing, and the
// input (up to 64 KiB) as the file at `path`. False when the run has nothing to test.
inline bool writeInputAsFile(const std::string& path, const uint8_t* data, size_t size) {
    Velkor::Logger::instance().setQuiet(true);
    writeUserFilesWithoutSync();
    if (size > 1 << 16)
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    return true;
}

// The file and the copy a damaged one was set aside as, so that the next run starts clean.
inline void removeInputFile(const std::string& path) {
    std::remove(path.c_str());
    std::remove((path + ".broken").c_str());
}

} // namespace fuzzsupport
