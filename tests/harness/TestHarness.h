#pragma once
// Headless test support: dummy video and audio, a controlled clock, one loop
// pass per call, injected SDL input and read-back of the presented frame.

#include "TestFiles.h"
#include "core/TovApplication.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace TovEngine {
class TovWindow;
}

namespace TovTest {

// Selects the dummy video and audio drivers unless the environment names others.
void prepareHeadlessEnvironment();

// Settings for a test application: a fixed window size, no desktop fitting, no vsync.
TovEngine::TovApplicationSettings headlessSettings(int width = 1024, int height = 768,
                                                   TovEngine::TovApplicationSettings base = {});

// Replaces the engine clock while alive; sleeping advances it instead of waiting.
class FakeClock {
public:
    explicit FakeClock(uint32_t startMs = 1000);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    uint32_t now() const { return m_now; }
    void advance(uint32_t ms) { m_now += ms; }
    void set(uint32_t ms) { m_now = ms; }
    // Total time handed to the delay function since construction.
    uint32_t slept() const { return m_slept; }

private:
    uint32_t m_now;
    uint32_t m_slept = 0;
};

// Drives an application pass by pass. Keep a FakeClock alive beside it for exact frame times.
class TestHarness {
public:
    explicit TestHarness(TovEngine::TovApplication& app, FakeClock* clock = nullptr);
    ~TestHarness();

    TovEngine::TovApplication& app() { return m_app; }

    // Calls init once (on first use) and runs one pass after advancing the clock by ms.
    void frame(uint32_t ms = 16);
    void frames(int count, uint32_t ms = 16);
    // Calls exit (once); the destructor does it too when frames were run.
    void finish();

    // Input, in window pixels; queued in SDL and handled by the next frame's pump.
    void pushEvent(SDL_Event event);
    void mouseMove(int x, int y, int relX = 0, int relY = 0);
    void mouseButton(int x, int y, bool down, uint8_t sdlButton = SDL_BUTTON_LEFT);
    // Move, press and release, all handled in the next frame.
    void click(int x, int y, uint8_t sdlButton = SDL_BUTTON_LEFT);
    // A click on the named window of the application's menus, at fx of its width and half
    // its height; false (and nothing sent) when no such window exists.
    bool clickWindow(const std::string& name, double fx = 0.5);
    void wheel(int amount);
    void key(SDL_Scancode scancode, SDL_Keycode keycode, bool down);
    void tapKey(SDL_Scancode scancode, SDL_Keycode keycode);
    void windowEvent(uint8_t type, int data1 = 0, int data2 = 0);
    // Resizes the SDL window; SDL reports the change to the next frame's pump.
    void resizeWindow(int width, int height);
    void quit();

    // The presented frame as an ARGB8888 surface (free with SDL_FreeSurface), or null.
    SDL_Surface* readFrame();
    // The frame as it stands and the frame with `hidden` left out: their ink is where the two
    // differ. The windows are shown as before afterwards; free both pictures with SDL_FreeSurface.
    std::pair<SDL_Surface*, SDL_Surface*> framesWithAndWithout(const std::vector<TovEngine::TovWindow*>& hidden);
    // Pixel of the presented frame as 0xAARRGGBB (0 when out of range).
    uint32_t pixel(int x, int y);
    // Writes the presented frame to $CG_TEST_OUTPUT/<name>.png; returns the path or "".
    std::string saveFrame(const std::string& name);

private:
    TovEngine::TovApplication& m_app;
    FakeClock* m_clock;
    bool m_started = false;
    bool m_finished = false;
};

} // namespace TovTest
