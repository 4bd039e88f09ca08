// A Rommé table frame at 1024x768 through the engine's sprite: opaque background,
// 106 cards (every fifth turned), and over them the 300-window GUI screen
// (labels and buttons with real text through the fonts, two panels clipping
// through the stencil). Figures: the CPU side on the recording device, and the
// whole frame on the GL device (Mesa llvmpipe, offscreen, with the frame
// finished before the clock stops), linear and nearest filtering.
#include "Logger.h"
#include "RecordingDevice.h"
#include "VelkorGuiScreen.h"

#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Velkor;
using Clock = std::chrono::steady_clock;

namespace {

// Creates a texture and fills it with a pattern that depends on the seed. The caller holds the
// reference and gives it up with decRefCount, as the Table destructor does.
Texture2D* makeTexture(unsigned w, unsigned h, uint32_t seed, bool opaque = false) {
    auto* t = new Texture2D();
    t->createEmpty(w, h, 1, 0, D3DFMT_A8R8G8B8, POOL_MANAGED);
    int pitch = 0;
    uint8_t* bits = nullptr;
    t->lockRect(0, pitch, bits, RECT{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)}, 0);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            // Rows are stepped by the pitch the lock returned, which may be larger than w * 4. In
            // memory an A8R8G8B8 pixel lies as blue, green, red, alpha.
            uint8_t* p = bits + y * pitch + x * 4;
            // The casts keep the low eight bits, so the gradients wrap around: x = 90 with seed 1
            // gives 271, stored as 15.
            p[0] = static_cast<uint8_t>(x * 3 + seed);
            p[1] = static_cast<uint8_t>(y * 5 + seed * 7);
            p[2] = static_cast<uint8_t>((x ^ y) + seed * 13);
            // The conditional applies to the whole && expression: alpha is 0 only in a texture
            // that is not opaque and where x + y divides by 7, as at (3, 4). That is about one
            // pixel in seven.
            p[3] = !opaque && (x + y) % 7 == 0 ? 0 : 255; // glyph-like holes
        }
    t->unlockRect(0);
    return t;
}

// Holds one reference to each texture and drops it in the destructor. In main each Table lives in
// an inner block, so it ends while the device its textures were made on is still set.
struct Table {
    Texture2D* background = makeTexture(1024, 768, 1, true); // the table cloth: a JPEG, no alpha
    Texture2D* atlas = makeTexture(1300, 750, 2); // 13 x 5 faces of 100 x 150
    ~Table() {
        for (Texture2D* t : {background, atlas}) t->decRefCount();
    }

    // Bit flags, so layers can be combined; ALL is 1 + 2 + 4. The value 0 leaves just the clear
    // and an empty sprite batch, which the split in main uses as its base.
    enum Layer : unsigned { BACKGROUND = 1, CARDS = 2, GUI = 4, ALL = 7 };

    // Draws one frame from back to front: the clear, the background and cards in one sprite batch,
    // then the GUI. The clear and the batch's Begin and End run whatever layers are chosen;
    // finishing and presenting are left to the caller.
    void draw(D3DXSprite& sprite, platform::RenderDevice& device, GUISystem& gui, unsigned layers = ALL) const {
        device.clear(platform::CLEAR_TARGET | platform::CLEAR_STENCIL | platform::CLEAR_ZBUFFER, 0xFF000000u, 1, 0);
        sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
        const unsigned scale = SDP_SCALE;
        const FloatRect screen(0, 0, 1024, 768);
        if (layers & BACKGROUND) sprite.DrawTextureInRect(background, nullptr, &screen, &scale, &scale, nullptr);
        // Without the CARDS bit the limit is 0 and the loop is skipped.
        for (int card = 0; card < ((layers & CARDS) ? 106 : 0); ++card) {
            // The atlas has 65 places, of which 54 are used. Cards 54 to 105 start again at face
            // 0, so faces 0 to 51 appear twice and faces 52 and 53 once. Face 53 is column 1, row
            // 4: the source rectangle from (100, 600) to (200, 750).
            const int face = card % 54;
            const RECT src{(face % 13) * 100, (face / 13) * 150, (face % 13) * 100 + 100, (face / 13) * 150 + 150};
            // Rows of 26 cards, each 70 x 105 and 36 apart, so neighbours overlap and blend. The
            // last row holds two cards and ends at y = 745, inside the screen. Every fifth card
            // gets an angle of -12, 0 or 12 about its centre: card 0 gets -12, card 5 gets 12 and
            // card 10 stays straight.
            SpritePlacement p(FloatRect(40.0f + (card % 26) * 36.0f, 120.0f + (card / 26) * 130.0f,
                                        40.0f + (card % 26) * 36.0f + 70, 120.0f + (card / 26) * 130.0f + 105),
                              card % 5 == 0 ? 12.0f * (card % 3 - 1) : 0.0f, D3DXVECTOR2(0.5f, 0.5f), PIVOT_RELATIVE);
            sprite.DrawTexturePlaced(atlas, &src, &p, &scale, &scale, nullptr);
        }
        sprite.End();
        // The GUI screen on top: its own batch, stencil clipping and glyphs.
        if (layers & GUI) gui.draw();
    }
};

struct Figures {
    double median, p90;
    double cpuPerFrame; // ms of processor time over all threads, the rasteriser's too
};

// User and system time of the process are added, so work done on rasteriser threads is counted
// even when the main thread only waits for it.
double processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Times each call of frame alone and sorts the times; frames must be above 0. With 300 frames the
// median is element 150 and p90 element 270. The processor time is a mean instead, taken once
// around the whole loop.
template <class F> Figures measure(int frames, F frame) {
    std::vector<double> ms;
    const double cpuBefore = processCpuMs();
    for (int i = 0; i < frames; ++i) {
        const auto start = Clock::now();
        frame();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const double cpu = (processCpuMs() - cpuBefore) / frames;
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 9 / 10], cpu};
}

} // namespace

int main() {
    // The final 0 keeps a thread count already in the environment; 2 is only the default. It is
    // set before the GL device is created.
    setenv("LP_NUM_THREADS", "2", 0);
    Logger::instance().setQuiet(true);
    {
        platform::RecordingDevice recording;
        platform::setRenderDevice(&recording);
        D3DXSprite sprite;
        sprite.OnCreateDevice();
        GUISystem gui;
        benchgui::GuiScreen screen;
        if (!screen.build(gui, sprite)) return 1;
        {
            Table table;
            table.draw(sprite, recording, gui); // uploads
            // Both records are emptied before each frame, otherwise they would grow over 300
            // frames. What is left afterwards is the last frame alone, so the quad and draw counts
            // printed below are per frame.
            const Figures cpu = measure(300, [&] {
                recording.draws.clear();
                recording.log.clear();
                table.draw(sprite, recording, gui);
            });
            std::printf("CPU side (recording device): median %.3f ms, p90 %.3f ms, %zu quads in %zu draws, "
                        "%d GUI windows (goal <= 4 ms)\n",
                        cpu.median, cpu.p90, recording.quadCount(), recording.draws.size(), screen.windows);
        }
        screen.release(gui);
        platform::setRenderDevice(nullptr);
    }

    // The final 1 replaces a video driver chosen in the environment, so this part runs offscreen.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::printf("no video: %s\n", SDL_GetError());
        return 1;
    }
    // SDL applies GL attributes when a window is created, so this call has to come before
    // SDL_CreateWindow.
    platform::setGLWindowAttributes();
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1024, 768, SDL_WINDOW_OPENGL);
    // A window that could not be made also leaves the device null, so the single check below
    // covers both failures.
    std::unique_ptr<platform::RenderDevice> device = window ? platform::createGLDevice(window, false) : nullptr;
    if (!device) {
        std::printf("no GL device\n");
        return 1;
    }
    platform::setRenderDevice(device.get());
    {
        D3DXSprite sprite;
        sprite.OnCreateDevice();
        GUISystem gui;
        benchgui::GuiScreen screen;
        if (!screen.build(gui, sprite)) return 1;
        {
            Table table;
            // The whole set of figures is taken once per filter, with the same table and GUI.
            for (bool linear : {true, false}) {
                device->setLinearFilter(linear);
                std::vector<uint8_t> pixels;
                // This frame is outside the timing. It supplies the pixels for the digest and
                // takes first-use costs, such as texture uploads, out of the measured frames.
                table.draw(sprite, *device, gui);
                device->readPixels(pixels);
                // What was drawn, folded: a faster frame must give the same digest.
                uint64_t digest = 14695981039346656037ull;
                // Each byte is mixed in by XOR and then a multiplication that wraps at 64 bits, so
                // the result depends on the order of the bytes as well as on their values.
                for (uint8_t byte : pixels) digest = (digest ^ byte) * 1099511628211ull;
                std::printf("frame pixels (%s filtering): digest %016llx\n", linear ? "linear" : "nearest",
                            static_cast<unsigned long long>(digest));
                const Figures gl = measure(60, [&] {
                    table.draw(sprite, *device, gui);
                    device->finish(); // the frame is drawn, not only queued
                    device->present();
                });
                std::printf("Whole frame on llvmpipe (%s filtering, LP_NUM_THREADS=%s): median %.2f ms, p90 %.2f ms "
                            "(goal <= 16.7 ms), processor time %.2f ms per frame\n",
                            linear ? "linear" : "nearest", std::getenv("LP_NUM_THREADS"), gl.median, gl.p90,
                            gl.cpuPerFrame);
                // Where the time goes: each layer alone over the clear and present.
                std::printf("  split (median ms):");
                // The entry with layers 0 must stay first: its median and processor time become
                // the base taken off the entries after it. With a base of 2.00 ms and a cards run
                // of 5.50 ms, cards prints as 3.50. As these are separate measurements, a very
                // cheap layer can come out slightly negative.
                const struct {
                    const char* name;
                    unsigned layers;
                } parts[] = {{"clear+present", 0},
                             {"background", Table::BACKGROUND},
                             {"cards", Table::CARDS},
                             {"gui screen", Table::GUI}};
                double base = 0, baseCpu = 0;
                std::string cpuSplit;
                for (const auto& part : parts) {
                    const Figures f = measure(30, [&] {
                        table.draw(sprite, *device, gui, part.layers);
                        device->finish();
                        device->present();
                    });
                    if (part.layers == 0) base = f.median, baseCpu = f.cpuPerFrame;
                    std::printf(" %s %.2f", part.name, part.layers == 0 ? f.median : f.median - base);
                    // The processor figures are gathered in a string, because the line being
                    // printed in this loop holds the medians.
                    char figure[64];
                    std::snprintf(figure, sizeof figure, " %s %.2f", part.name,
                                  part.layers == 0 ? f.cpuPerFrame : f.cpuPerFrame - baseCpu);
                    cpuSplit += figure;
                }
                // The driver's side alone: drawing before the rasteriser is waited for.
                std::vector<double> submitMs;
                for (int i = 0; i < 30; ++i) {
                    const auto start = Clock::now();
                    table.draw(sprite, *device, gui);
                    submitMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                    // Finishing after the clock has stopped keeps the rasteriser's work out of the
                    // sample and lets the next one start with nothing still queued.
                    device->finish();
                    device->present();
                }
                std::sort(submitMs.begin(), submitMs.end());
                std::printf("\n  processor time split (ms per frame):%s", cpuSplit.c_str());
                std::printf("\n  submitting the frame's draws (median ms): %.2f", submitMs[submitMs.size() / 2]);
                std::fflush(stdout);
                std::printf("\n");
            }
        }
        screen.release(gui);
    }
    // The sprite, GUI and table are gone with the block above. The global pointer is cleared
    // before the device it points to is destroyed, and the device goes before its window and SDL's
    // video part.
    platform::setRenderDevice(nullptr);
    device.reset();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 0;
}
