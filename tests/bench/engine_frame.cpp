// Prints engine drawing figures: the time of one off-screen frame of a few hundred sprites
// and labels (text through the text cache) on the software renderer, and, when the
// Doppelkopf archive has been built, the start-up time of loading its sheets, fonts and sounds.
//
//   bench_engine_frame [path/to/doppelkopf.gob]

#include "core/TovFileSystem.h"
#include "gfx/TovFont.h"
#include "gfx/TovSpriteRenderer.h"
#include "gfx/TovTextCache.h"
#include "gfx/TovTextTexture.h"
#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"
#include "sound/TovSoundManager.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace TovEngine;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// A texture filled with a gradient, standing in for a card or a button.
class GradientGenerator : public TovSurfaceGenerator {
public:
    GradientGenerator(int w, int h, uint32_t seed) : m_w(w), m_h(h), m_seed(seed) {}
    SDL_Surface* generateSurface() override {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, m_w, m_h, 32, SDL_PIXELFORMAT_ABGR8888);
        if (!s) return nullptr;
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x)
                static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] =
                    0xFF000000u | ((x * 255 / m_w) << 16) | ((y * 255 / m_h) << 8) | (m_seed * 40 & 0xFF);
        return s;
    }

private:
    int m_w, m_h;
    uint32_t m_seed;
};

void frameBenchmark(const char* fontPath) {
    const int W = 1024, H = 768;
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(screen);
    if (!renderer) {
        std::printf("frame: no software renderer: %s\n", SDL_GetError());
        return;
    }
    TTF_Font* ttf = TTF_OpenFont(fontPath, 22);
    if (!ttf) {
        std::printf("frame: font %s missing\n", fontPath);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(screen);
        return;
    }
    TovFontRecord font{"BENCH", fontPath, 22, ttf};
    {
        std::vector<std::unique_ptr<TovStaticTexture>> textures;
        for (uint32_t i = 0; i < 8; ++i) {
            textures.push_back(std::make_unique<TovStaticTexture>(nullptr, renderer, "card" + std::to_string(i), "",
                                                                  0, 0, new GradientGenerator(96, 144, i)));
            textures.back()->create(nullptr, false);
        }
        TovSDLSpriteRenderer sprites(renderer);
        TovTextTextureFactory factory(renderer);
        TovSDLRenderToTexture frame(renderer, W, H);
        const int kSprites = 300, kLabels = 120, kFrames = 240;
        std::vector<std::string> words = {"Re", "Kontra", "Solo", "Hochzeit", "Armut", "Schweine", "Fuchs",
                                          "Karlchen", "Doppelkopf", "Pflichtsolo", "Punkte", "Spieler"};
        std::vector<double> times;
        double firstFrame = 0.0, labelMs = 0.0;
        for (int f = 0; f < kFrames; ++f) {
            auto t0 = Clock::now();
            TovTextCache::instance().tick(1.0 / 60.0);
            frame.begin();
            sprites.clear(TovColor(0.1, 0.3, 0.1));
            for (int i = 0; i < kSprites; ++i) {
                TovTexture* t = textures[i % textures.size()].get();
                float x = static_cast<float>((i * 37 + f * 3) % (W - 96));
                float y = static_cast<float>((i * 53) % (H - 144));
                TovRect dst(x, y, x + 72, y + 108);
                sprites.setAlpha(0.5 + 0.5 * ((i % 4) / 3.0));
                sprites.setBlendMode(1);
                if (i % 5 == 0)
                    sprites.drawTextureEx(t, &dst, nullptr, (i * 7 + f) % 360, TovPoint(36, 54), 0);
                else
                    sprites.drawTexture(t, &dst);
            }
            sprites.resetState();
            auto tLabels = Clock::now();
            for (int i = 0; i < kLabels; ++i) {
                // Most labels repeat every frame; a few (scores, timers) change and miss the cache.
                std::string text = words[i % words.size()] + " " + std::to_string(i);
                if (i < 4) text += ": " + std::to_string(f);
                float x = static_cast<float>((i % 6) * 170), y = static_cast<float>((i / 6) * 38);
                TovRect box(x, y, x + 165, y + 34);
                factory.drawText(&sprites, &font, text, box, box, W, H, W, H, 0, TEXT_CENTER_H | TEXT_CENTER_V, 0,
                                 true, true, true, false, nullptr, nullptr, TovColor(1, 1, 0.9), 1.0);
            }
            if (f > 0) labelMs += msSince(tLabels);
            frame.end();
            sprites.resetState();
            frame.draw(&sprites, nullptr);
            sprites.endFrame();
            SDL_RenderPresent(renderer);
            double ms = msSince(t0);
            if (f == 0)
                firstFrame = ms;
            else
                times.push_back(ms);
        }
        std::sort(times.begin(), times.end());
        double sum = 0;
        for (double t : times) sum += t;
        std::printf("frame %dx%d, %d sprites + %d labels, software renderer, %d frames:\n", W, H, kSprites, kLabels,
                    kFrames);
        std::printf("  first frame (all texts rendered): %.2f ms\n", firstFrame);
        std::printf("  steady: mean %.2f ms, median %.2f ms, p95 %.2f ms, max %.2f ms\n", sum / times.size(),
                    times[times.size() / 2], times[times.size() * 95 / 100], times.back());
        std::printf("  of which the %d labels (4 of them new texts each frame): mean %.2f ms\n", kLabels,
                    labelMs / times.size());
        std::printf("  text cache: %zu entries, %u units\n", TovTextCache::instance().size(),
                    TovTextCache::instance().totalCost());
    }
    TTF_CloseFont(ttf);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(screen);
}

std::string findArchive(int argc, char** argv) {
    if (argc > 1) return argv[1];
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path sourceRoot = fs::path(__FILE__).parent_path().parent_path().parent_path();
    for (const fs::path& root : {sourceRoot, fs::current_path(ec)}) {
        for (const auto& entry : fs::directory_iterator(root, ec)) {
            fs::path candidate = entry.path() / "bin" / "doppelkopf" / "doppelkopf.gob";
            if (entry.path().filename().string().rfind("build", 0) == 0 && fs::exists(candidate, ec))
                return candidate.string();
        }
    }
    return std::string();
}

bool hasSuffix(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void startupBenchmark(const std::string& archive) {
    if (archive.empty()) {
        std::printf("start-up: no doppelkopf.gob found (build the data first)\n");
        return;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path previous = fs::current_path(ec);
    fs::current_path(fs::path(archive).parent_path(), ec); // assets.aif and loose files lie beside it

    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    bool audio = Mix_OpenAudio(22050, AUDIO_S16LSB, 1, 1024) == 0;
    {
        auto t0 = Clock::now();
        TovFileSystem files;
        bool open = files.openGobArchive(fs::path(archive).filename().string());
        double openMs = msSince(t0);
        std::printf("start-up from %s (%zu entries, archive %s):\n", archive.c_str(), files.archiveEntries().size(),
                    open ? "open" : "NOT open");
        std::printf("  file system and archive directory: %.2f ms\n", openMs);

        std::vector<std::string> sheets, fontsList, sounds;
        for (const std::string& f : files.indexFiles()) {
            if (f.rfind("textures/", 0) == 0 && hasSuffix(f, ".yaml")) sheets.push_back(f);
            if (f.rfind("fonts/", 0) == 0) fontsList.push_back(f);
            if (f.rfind("sounds/", 0) == 0 && (hasSuffix(f, ".ogg") || hasSuffix(f, ".wav"))) sounds.push_back(f);
        }

        t0 = Clock::now();
        std::vector<std::unique_ptr<TovTextureManager>> managers;
        size_t textures = 0;
        for (const std::string& s : sheets) {
            managers.push_back(std::make_unique<TovTextureManager>(&files, renderer, s));
            textures += managers.back()->textureCount();
        }
        double probeMs = msSince(t0);
        t0 = Clock::now();
        size_t ready = 0;
        for (auto& m : managers)
            for (const std::string& name : m->textureNames()) {
                m->loadTexture(name);
                if (m->findTexture(name)->isReady()) ++ready;
            }
        double decodeMs = msSince(t0);
        std::printf("  %zu sheets, %zu textures: descriptions and header probes %.2f ms, decoding %zu textures %.2f ms\n",
                    sheets.size(), textures, probeMs, ready, decodeMs);

        t0 = Clock::now();
        TovFontManager fonts(&files);
        const int sizes[] = {90, 50, 35, 24};
        int n = 0;
        for (const std::string& f : fontsList)
            for (int size : sizes) fonts.loadFont("F" + std::to_string(n++), f, size, 1280);
        std::printf("  %zu font files at 4 sizes: %zu fonts in %.2f ms\n", fontsList.size(), fonts.fontCount(),
                    msSince(t0));

        t0 = Clock::now();
        size_t loaded = 0;
        if (audio) {
            TovSoundManager& sm = TovSoundManager::instance();
            sm.setFileSystem(&files);
            for (const std::string& s : sounds) loaded += sm.loadSound(s, s) ? 1 : 0;
        }
        std::printf("  %zu sounds: %zu loaded in %.2f ms%s\n", sounds.size(), loaded, msSince(t0),
                    audio ? "" : " (no audio device)");
        for (auto& m : managers) m.reset();
        if (TovSoundManager::hasInstance()) TovSoundManager::destroyInstance();
    }
    if (audio) Mix_CloseAudio();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    fs::current_path(previous, ec);
}

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0 || TTF_Init() != 0) {
        std::printf("SDL start-up failed: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_WARN);

    frameBenchmark("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    startupBenchmark(findArchive(argc, argv));

    Mix_Quit();
    IMG_Quit();
    TTF_Quit();
    SDL_Quit();
    return 0;
}
