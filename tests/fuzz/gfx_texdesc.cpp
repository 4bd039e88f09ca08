// Texture description YAML: includes, aliases, groups, pickable lists and atlases from
// arbitrary text. Textures are probed, never decoded (no renderer).

#include "core/TovFileSystem.h"
#include "gfx/TovTextureDescription.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

using namespace TovEngine;

namespace {

void le32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
}

// An archive with an include and two tiny "images" (headers only), made once.
TovFileSystem* files() {
    static std::unique_ptr<TovFileSystem> fs;
    if (fs) return fs.get();
    const std::pair<std::string, std::string> entries[] = {
        {"tex\\inc.yaml", "TextureAliases: {INC: a.png}\nTextureAtlases: {X: {Texture: a.png, Rects: {r: [0, 0, 1, 1]}}}\n"},
        {"tex\\a.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0", 29)},
        {"tex\\sub\\b.jpg", std::string("\xFF\xD8\xFF\xC0\0\x11\x08\0\x08\0\x08\x03", 12)},
    };
    std::string gob("GOB\0", 4);
    le32(gob, 3);
    uint32_t offset = 8 + 268 * 3;
    for (const auto& e : entries) {
        le32(gob, offset);
        le32(gob, static_cast<uint32_t>(e.second.size()));
        std::string name = e.first;
        name.resize(260, '\0');
        gob += name;
        offset += static_cast<uint32_t>(e.second.size());
    }
    for (const auto& e : entries) gob += e.second;
    const std::string path = "/tmp/fuzz_gfx_texdesc_" + std::to_string(::getpid()) + ".gob";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(gob.data(), 1, gob.size(), f);
        std::fclose(f);
    }
    fs = std::make_unique<TovFileSystem>();
    fs->parseAssetIndex("]tex\ntex/a.png\ntex/sub/b.jpg\ntex/c.txt\n");
    fs->openGobArchive(path);
    std::remove(path.c_str()); // the open handle keeps it readable
    return fs.get();
}

void quiet(void*, int, SDL_LogPriority, const char*) {}

} // namespace

// Every refused entry is logged: hundreds of lines a second.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SDL_LogSetOutputFunction(quiet, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    TovTextureManagerOptions options;
    options.scanDiskFolders = false; // a fuzzed folder name must not walk the disk
    TovTextureManager manager(files(), nullptr, "", text.empty() ? std::string(" ") : text, options);
    manager.findRegion("a.png", true);
    manager.findRegion("r", true);
    manager.findRegion("INC", false);
    manager.loadTextureGroup("G");
    manager.addToTextureGroup("G", "r");
    manager.unloadAllTextures();
    return 0;
}
