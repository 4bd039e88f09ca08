// A Rommé table frame at 1024x768 through the engine's sprite: opaque background,
// 106 cards (every fifth turned), ~30 GUI quads, two panels clipped by the
// stencil, ~400 glyph quads. Figures: the CPU side on the recording device,
// and the whole frame on the GL device (Mesa llvmpipe, offscreen, with the
// frame finished before the clock stops), linear and nearest filtering.
#include "RecordingDevice.h"
#include "Sprite.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Velkor;
using Clock = std::chrono::steady_clock;

namespace {

Texture2D* makeTexture(unsigned w, unsigned h, uint32_t seed, bool opaque = false) {
    auto* t = new Texture2D();
    t->createEmpty(w, h, 1, 0, D3DFMT_A8R8G8B8, POOL_MANAGED);
    int pitch = 0;
    uint8_t* bits = nullptr;
    t->lockRect(0, pitch, bits, RECT{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)}, 0);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            uint8_t* p = bits + y * pitch + x * 4;
            p[0] = static_cast<uint8_t>(x * 3 + seed);
            p[1] = static_cast<uint8_t>(y * 5 + seed * 7);
            p[2] = static_cast<uint8_t>((x ^ y) + seed * 13);
            p[3] = !opaque && (x + y) % 7 == 0 ? 0 : 255; // glyph-like holes
        }
    t->unlockRect(0);
    return t;
}

struct Table {
    Texture2D* background = makeTexture(1024, 768, 1, true); // the table cloth: a JPEG, no alpha
    Texture2D* atlas = makeTexture(1300, 750, 2); // 13 x 5 faces of 100 x 150
    Texture2D* gui = makeTexture(256, 256, 3);
    Texture2D* font = makeTexture(512, 512, 4);
    ~Table() {
        for (Texture2D* t : {background, atlas, gui, font}) t->decRefCount();
    }

    enum Layer : unsigned { BACKGROUND = 1, CARDS = 2, GUI = 4, PANELS = 8, GLYPHS = 16, ALL = 31 };

    void draw(D3DXSprite& sprite, platform::RenderDevice& device, unsigned layers = ALL) const {
        device.clear(platform::CLEAR_TARGET | platform::CLEAR_STENCIL | platform::CLEAR_ZBUFFER, 0xFF000000u, 1, 0);
        sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
        const unsigned scale = SDP_SCALE, repeat = SDP_REPEAT;
        const FloatRect screen(0, 0, 1024, 768);
        if (layers & BACKGROUND) sprite.DrawTextureInRect(background, nullptr, &screen, &scale, &scale, nullptr);
        for (int card = 0; card < ((layers & CARDS) ? 106 : 0); ++card) {
            const int face = card % 54;
            const RECT src{(face % 13) * 100, (face / 13) * 150, (face % 13) * 100 + 100, (face / 13) * 150 + 150};
            SpritePlacement p(FloatRect(40.0f + (card % 26) * 36.0f, 120.0f + (card / 26) * 130.0f,
                                        40.0f + (card % 26) * 36.0f + 70, 120.0f + (card / 26) * 130.0f + 105),
                              card % 5 == 0 ? 12.0f * (card % 3 - 1) : 0.0f, D3DXVECTOR2(0.5f, 0.5f), PIVOT_RELATIVE);
            sprite.DrawTexturePlaced(atlas, &src, &p, &scale, &scale, nullptr);
        }
        for (int q = 0; q < ((layers & GUI) ? 30 : 0); ++q) {
            const FloatRect r(10.0f + (q % 10) * 100.0f, 700.0f + (q / 10) * 20.0f, 100.0f + (q % 10) * 100.0f,
                              718.0f + (q / 10) * 20.0f);
            const RECT src{0, 0, 64, 32};
            sprite.DrawTextureInRect(gui, &src, &r, &scale, &scale, nullptr);
        }
        for (int panel = 0; panel < ((layers & PANELS) ? 2 : 0); ++panel) {
            // The panel's shape into the stencil, then its content clipped to it.
            platform::DrawState mark;
            mark.stencilEnabled = true;
            mark.stencilRef = static_cast<uint8_t>(panel + 1);
            mark.stencilPass = platform::StencilOp::Replace;
            mark.colourWrite = false;
            sprite.setDrawState(mark);
            const FloatRect shape(600.0f + panel * 200, 20, 780.0f + panel * 200, 110);
            sprite.DrawTextureInRect(gui, nullptr, &shape, &scale, &scale, nullptr);
            platform::DrawState clip;
            clip.stencilEnabled = true;
            clip.stencilFunc = platform::CompareFunc::Equal;
            clip.stencilRef = mark.stencilRef;
            sprite.setDrawState(clip);
            const FloatRect content(590.0f + panel * 200, 10, 800.0f + panel * 200, 130);
            const RECT tile{0, 0, 32, 32};
            sprite.DrawTextureInRect(gui, &tile, &content, &repeat, &repeat, nullptr);
            sprite.setDrawState(platform::DrawState());
        }
        for (int glyph = 0; glyph < ((layers & GLYPHS) ? 400 : 0); ++glyph) {
            const RECT src{(glyph % 32) * 16, (glyph / 32 % 32) * 16, (glyph % 32) * 16 + 12, (glyph / 32 % 32) * 16 + 16};
            const D3DXVECTOR2 at(20.0f + (glyph % 80) * 12.0f, 20.0f + (glyph / 80) * 18.0f);
            const D3DCOLOR ink = 0xFFFFF0C0u;
            sprite.DrawTexture2D(font, &src, nullptr, nullptr, nullptr, &at, &ink);
        }
        sprite.End();
    }
};

struct Figures {
    double median, p90;
};

template <class F> Figures measure(int frames, F frame) {
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        const auto start = Clock::now();
        frame();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 9 / 10]};
}

} // namespace

int main() {
    setenv("LP_NUM_THREADS", "2", 0);
    {
        platform::RecordingDevice recording;
        platform::setRenderDevice(&recording);
        D3DXSprite sprite;
        sprite.OnCreateDevice();
        Table table;
        table.draw(sprite, recording); // uploads
        const Figures cpu = measure(300, [&] {
            recording.draws.clear();
            recording.log.clear();
            table.draw(sprite, recording);
        });
        std::printf("CPU side (recording device): median %.3f ms, p90 %.3f ms, %zu quads in %zu draws (goal <= 4 ms)\n",
                    cpu.median, cpu.p90, recording.quadCount(), recording.draws.size());
        platform::setRenderDevice(nullptr);
    }

    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::printf("no video: %s\n", SDL_GetError());
        return 1;
    }
    platform::setGLWindowAttributes();
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1024, 768, SDL_WINDOW_OPENGL);
    std::unique_ptr<platform::RenderDevice> device = window ? platform::createGLDevice(window, false) : nullptr;
    if (!device) {
        std::printf("no GL device\n");
        return 1;
    }
    platform::setRenderDevice(device.get());
    for (bool linear : {true, false}) {
        device->setLinearFilter(linear);
        D3DXSprite sprite;
        sprite.OnCreateDevice();
        Table table;
        std::vector<uint8_t> pixels;
        table.draw(sprite, *device);
        device->readPixels(pixels);
        const Figures gl = measure(60, [&] {
            table.draw(sprite, *device);
            device->finish(); // the frame is drawn, not only queued
            device->present();
        });
        std::printf("Whole frame on llvmpipe (%s filtering, LP_NUM_THREADS=%s): median %.2f ms, p90 %.2f ms "
                    "(goal <= 16.7 ms)\n",
                    linear ? "linear" : "nearest", std::getenv("LP_NUM_THREADS"), gl.median, gl.p90);
        // Where the time goes: each layer alone over the clear and present.
        std::printf("  split (median ms):");
        const struct {
            const char* name;
            unsigned layers;
        } parts[] = {{"clear+present", 0},       {"background", Table::BACKGROUND}, {"cards", Table::CARDS},
                     {"gui", Table::GUI},         {"panels", Table::PANELS},         {"glyphs", Table::GLYPHS}};
        double base = 0;
        for (const auto& part : parts) {
            const Figures f = measure(30, [&] {
                table.draw(sprite, *device, part.layers);
                device->finish();
                device->present();
            });
            if (part.layers == 0) base = f.median;
            std::printf(" %s %.2f", part.name, part.layers == 0 ? f.median : f.median - base);
        }
        std::printf("\n");
    }
    platform::setRenderDevice(nullptr);
    device.reset();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 0;
}
