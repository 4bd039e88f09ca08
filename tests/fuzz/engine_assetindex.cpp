// Asset index lines, listings and pattern strings.
#include "core/TovFileSystem.h"

#include <cstdint>
#include <string>
#include <vector>

// Parses each input as an asset index, then lists files and checks folders with both fixed names
// and names taken from the parsed index.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    TovEngine::TovFileSystem fs;
    fs.parseAssetIndex(text);
    std::vector<std::string> out;
    fs.listIndexedFiles(out, "textures/", true, "*.png,*.jpg,*.jpeg");
    fs.listIndexedFiles(out, "textures", false, "*.*");
    size_t n = 0;
    for (const std::string& dir : fs.indexDirectories()) {
        // Bounds the work for an index with many directories.
        if (++n > 16) break;
        fs.assetFolderExists(dir + "/");
        fs.listIndexedFiles(out, dir, true, "");
    }
    if (!fs.indexFiles().empty()) {
        const std::string& first = fs.indexFiles().front();
        // Uses an indexed path as its own pattern; without a slash, find returns npos and substr
        // keeps the whole name.
        fs.listIndexedFiles(out, first.substr(0, first.find('/')), true, first);
    }
    TovEngine::TovFileSystem::parsePatterns(text.substr(0, 256));
    return 0;
}
