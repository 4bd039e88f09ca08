/*
 * Drives an application without a display: a clock that moves only when told to, input put into
 * SDL's event queue, and the rendered output read back as pixels. Input functions only queue
 * events; a later frame() advances the clock, if one was given, and runs one pass of the
 * application. The first frame begins the run and finish() ends it. Pictures are read from the
 * renderer as the last pass left it, so a change to a window shows up only after another frame.
 */
#include "TestHarness.h"

#include "core/TovClock.h"
#include "gfx/TovTextCache.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"
#include "sound/TovSoundManager.h"

#include <SDL_image.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace TovTest {

// The last argument 0 keeps a value already in the environment, so a driver chosen outside wins
// over the dummy ones. SDL reads these variables when it starts its video and audio, so this has
// to run before that.
void prepareHeadlessEnvironment() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

TovEngine::TovApplicationSettings headlessSettings(int width, int height, TovEngine::TovApplicationSettings base) {
    prepareHeadlessEnvironment();
    base.initialWidth = width;
    base.initialHeight = height;
    base.waitWhenIdle = false;  // the harness steps the clock itself
    return base;
}

// The installed functions hold this object's address, so it must stay in place for as long as they
// are installed. A delay does not block: it adds its milliseconds to the time and to the slept
// total, so a delay of 16 at time 1000 returns at once with the time at 1016.
FakeClock::FakeClock(uint32_t startMs) : m_now(startMs) {
    TovEngine::setTovTickSource([this]() { return m_now; });
    TovEngine::setTovDelayFunction([this](uint32_t ms) {
        m_now += ms;
        m_slept += ms;
    });
    // The text cache ages its entries on the same clock, and sounds end on it.
    TovEngine::TovTextCache::instance().setClock([]() -> double { return TovEngine::tovTicks(); });
    TovEngine::TovSoundManager::setPlaybackOnEngineClock(true);
}

// Replaces the functions that point into this object before it goes away.
FakeClock::~FakeClock() {
    TovEngine::setTovTickSource(nullptr);
    TovEngine::setTovDelayFunction(nullptr);
    TovEngine::TovTextCache::instance().setClock([]() -> double { return SDL_GetTicks(); });
    TovEngine::TovSoundManager::setPlaybackOnEngineClock(false);
}

TestHarness::TestHarness(TovEngine::TovApplication& app, FakeClock* clock) : m_app(app), m_clock(clock) {}

// A harness that never ran a frame leaves the application alone, with neither beginRun nor endRun
// called.
TestHarness::~TestHarness() {
    if (m_started) finish();
}

void TestHarness::frame(uint32_t ms) {
    if (!m_started) {
        m_started = true;
        m_app.beginRun();
    }
    // The time moves before the pass, so the pass already sees it. Without a clock, ms has no
    // effect.
    if (m_clock) m_clock->advance(ms);
    m_app.runPass();
}

void TestHarness::frames(int count, uint32_t ms) {
    for (int i = 0; i < count; ++i) frame(ms);
}

// Works once; later calls, the destructor's among them, return at once. If no frame ran, the run
// is begun here first, so that endRun always follows a beginRun.
void TestHarness::finish() {
    if (m_finished) return;
    m_finished = true;
    if (!m_started) m_app.beginRun();
    m_started = true;
    m_app.endRun();
}

// SDL copies the event into its queue, so the callers' local events may go out of scope.
void TestHarness::pushEvent(SDL_Event event) { SDL_PushEvent(&event); }

void TestHarness::mouseMove(int x, int y, int relX, int relY) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(m_app.getWindow());
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = relX;
    e.motion.yrel = relY;
    pushEvent(e);
}

void TestHarness::mouseButton(int x, int y, bool down, uint8_t sdlButton) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(m_app.getWindow());
    e.button.button = sdlButton;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Each press counts as a single click, however quickly presses follow one another.
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    pushEvent(e);
}

void TestHarness::click(int x, int y, uint8_t sdlButton) {
    mouseMove(x, y);
    mouseButton(x, y, true, sdlButton);
    mouseButton(x, y, false, sdlButton);
}

// Clicks at the fraction fx of the window's width and at half its height, turned from logical into
// window pixels. With left 100, right 300, fx 0.25 and a window twice the logical width, x is (100
// + 50) * 2 = 300. True means only that the click was queued; false that the window was not found
// or the logical size is not positive.
bool TestHarness::clickWindow(const std::string& name, double fx) {
    TovEngine::TovMenuManager* menus = m_app.getMenuManager();
    TovEngine::TovWindow* w = menus ? menus->findWindow(name) : nullptr;
    if (!w || m_app.getLogicalWidth() <= 0 || m_app.getLogicalHeight() <= 0)
        return false;
    const TovEngine::TovRect root(0.f, 0.f, float(m_app.getLogicalWidth()), float(m_app.getLogicalHeight()));
    const TovEngine::TovRect r = w->screenContentRect(root);
    const double sx = double(m_app.getWindowWidth()) / m_app.getLogicalWidth();
    const double sy = double(m_app.getWindowHeight()) / m_app.getLogicalHeight();
    click(int((r.left + (r.right - r.left) * fx) * sx), int((r.top + r.bottom) / 2 * sy));
    return true;
}

// The event is given no pointer position, so move the mouse over the target first. In SDL a
// positive amount scrolls up, away from the user.
void TestHarness::wheel(int amount) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = SDL_GetWindowID(m_app.getWindow());
    e.wheel.y = amount;
    pushEvent(e);
}

void TestHarness::key(SDL_Scancode scancode, SDL_Keycode keycode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(m_app.getWindow());
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = keycode;
    pushEvent(e);
}

void TestHarness::tapKey(SDL_Scancode scancode, SDL_Keycode keycode) {
    key(scancode, keycode, true);
    key(scancode, keycode, false);
}

void TestHarness::windowEvent(uint8_t type, int data1, int data2) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(m_app.getWindow());
    e.window.event = type;
    e.window.data1 = data1;
    e.window.data2 = data2;
    pushEvent(e);
}

void TestHarness::resizeWindow(int width, int height) {
    int w = 0, h = 0;
    SDL_SetWindowSize(m_app.getWindow(), width, height);
    SDL_GetWindowSize(m_app.getWindow(), &w, &h);
    // SDL reports the size change itself; a driver that did not resize gets the event injected.
    if (w != width || h != height) windowEvent(SDL_WINDOWEVENT_RESIZED, width, height);
}

void TestHarness::quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    pushEvent(e);
}

// The caller frees both surfaces, and either may be null if reading failed. List each window once:
// a second entry would record the visibility 0 already set here and, restored last, leave the
// window hidden.
std::pair<SDL_Surface*, SDL_Surface*> TestHarness::framesWithAndWithout(
    const std::vector<TovEngine::TovWindow*>& hidden) {
    SDL_Surface* shown = readFrame();
    // a window the program itself hides stays hidden
    std::vector<double> before;
    for (TovEngine::TovWindow* w : hidden) {
        before.push_back(w->visible.value());
        w->visible.setNow(0.0);
    }
    // A pass has to draw the change before it can be read; the one after restoring puts the
    // windows back on the output.
    frame();
    SDL_Surface* without = readFrame();
    for (size_t i = 0; i < hidden.size(); ++i)
        hidden[i]->visible.setNow(before[i]);
    frame();
    return {shown, without};
}

// Returns a new ARGB8888 surface that the caller frees, or null when there is no renderer or a
// step fails.
SDL_Surface* TestHarness::readFrame() {
    SDL_Renderer* r = m_app.getRenderer();
    if (!r) return nullptr;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(r, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    // Read the whole output, whatever logical size SDL was told.
    SDL_Rect all{0, 0, w, h};
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(r, &lw, &lh);
    SDL_Rect viewport;
    SDL_RenderGetViewport(r, &viewport);
    if (lw > 0) SDL_RenderSetLogicalSize(r, 0, 0);
    SDL_RenderSetViewport(r, nullptr);
    int rc = SDL_RenderReadPixels(r, &all, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch);
    // Setting a logical size makes SDL work out the viewport anew, so the saved viewport is put
    // back only when no logical size was in use.
    if (lw > 0) SDL_RenderSetLogicalSize(r, lw, lh);
    else SDL_RenderSetViewport(r, &viewport);
    if (rc != 0) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

// Reads back the whole frame for one pixel; to look at many, call readFrame() once and use
// surfacePixel on it.
uint32_t TestHarness::pixel(int x, int y) {
    SDL_Surface* s = readFrame();
    uint32_t v = surfacePixel(s, x, y);
    if (s) SDL_FreeSurface(s);
    return v;
}

std::string TestHarness::saveFrame(const std::string& name) {
    SDL_Surface* s = readFrame();
    std::string path = saveSurface(s, name);
    if (s) SDL_FreeSurface(s);
    return path;
}

} // namespace TovTest
