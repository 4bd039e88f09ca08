// Archive directory and lookups over an arbitrary archive file.
#include "core/TovFileSystem.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {
// Writes each input to a temporary archive file, opens it, then reads entries by their listed
// names and by fixed ones.
void quiet(void*, int, SDL_LogPriority, const char*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The process id keeps fuzzers running side by side from overwriting each other's file.
    static const std::string path = "/tmp/fuzz_engine_gob_" + std::to_string(getpid()) + ".gob";
    static bool init = [] {
        SDL_LogSetOutputFunction(quiet, nullptr);
        return true;
    }();
    (void)init;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    // Empty input skips the write but still leaves an empty file to open.
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    TovEngine::TovFileSystem fs;
    if (fs.openGobArchive(path)) {
        size_t n = 0;
        for (const TovEngine::TovGobEntry& e : fs.archiveEntries()) {
            // At most 64 entries are read, however many the directory lists.
            if (++n > 64) break;
            std::string text;
            fs.readAssetText(e.name, text, 4096);
            if (SDL_RWops* rw = fs.openAsset(e.name)) SDL_RWclose(rw);
        }
        std::string text;
        fs.readAssetText("textures/ingame.yaml", text);
        fs.assetExists("language\\german.yaml");
    }
    std::remove(path.c_str());
    return 0;
}
