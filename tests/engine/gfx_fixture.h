#pragma once
// Shared set-up of the graphics tests: SDL with the dummy video driver and a software
// renderer, a GOB archive written on the fly, and pixel readback.

#include "core/TovFileSystem.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace gfxtest {

inline std::string outputDir() {
    const char* d = std::getenv("CG_TEST_OUTPUT");
    std::string dir = d && *d ? d : "/tmp";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

inline std::string tempPath(const std::string& name) {
    return outputDir() + "/gfx_" + std::to_string(::getpid()) + "_" + name;
}

inline const char* testFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

inline std::string readBinary(const std::string& path) {
    std::string out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

// A GOB archive: magic, count, 268-byte directory entries, then the data.
inline void writeGob(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out("GOB\0", 4);
    auto le32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
    };
    le32(static_cast<uint32_t>(entries.size()));
    uint32_t offset = 8 + 268 * static_cast<uint32_t>(entries.size());
    for (const auto& e : entries) {
        le32(offset);
        le32(static_cast<uint32_t>(e.second.size()));
        std::string name = e.first;
        for (char& c : name)
            if (c == '/') c = '\\';
        name.resize(260, '\0');
        out += name;
        offset += static_cast<uint32_t>(e.second.size());
    }
    for (const auto& e : entries) out += e.second;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
}

// PNG bytes of a w x h RGBA image filled with one colour.
inline std::string pngBytes(int w, int h, uint32_t rgba) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA8888);
    SDL_FillRect(s, nullptr, rgba);
    std::string path = tempPath("tmp.png");
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    std::string bytes = readBinary(path);
    std::remove(path.c_str());
    return bytes;
}

// SDL, SDL_image and SDL_ttf with a software renderer on a hidden dummy window.
class SdlFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(TTF_Init(), 0);
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        window = SDL_CreateWindow("gfx", 0, 0, 320, 240, SDL_WINDOW_HIDDEN);
        if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        if (!renderer) {
            surface = SDL_CreateRGBSurfaceWithFormat(0, 320, 240, 32, SDL_PIXELFORMAT_ARGB8888);
            renderer = SDL_CreateSoftwareRenderer(surface);
        }
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        beforeRendererGoes();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (surface) SDL_FreeSurface(surface);
        IMG_Quit();
        TTF_Quit();
        SDL_Quit();
    }
    // Objects holding textures are destroyed here, before the renderer.
    virtual void beforeRendererGoes() {}

    // RGBA of one pixel of the current render target.
    uint32_t pixel(int x, int y) {
        SDL_Rect r{x, y, 1, 1};
        uint32_t p = 0;
        SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_RGBA8888, &p, 4);
        return p;
    }

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;
};

} // namespace gfxtest
