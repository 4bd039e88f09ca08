#include "TestHarness.h"

#include "core/TovClock.h"
#include "gfx/TovTextCache.h"

#include <SDL_image.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace TovTest {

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

FakeClock::FakeClock(uint32_t startMs) : m_now(startMs) {
    TovEngine::setTovTickSource([this]() { return m_now; });
    TovEngine::setTovDelayFunction([this](uint32_t ms) {
        m_now += ms;
        m_slept += ms;
    });
    // The text cache ages its entries on the same clock.
    TovEngine::TovTextCache::instance().setClock([]() -> double { return TovEngine::tovTicks(); });
}

FakeClock::~FakeClock() {
    TovEngine::setTovTickSource(nullptr);
    TovEngine::setTovDelayFunction(nullptr);
    TovEngine::TovTextCache::instance().setClock([]() -> double { return SDL_GetTicks(); });
}

TestHarness::TestHarness(TovEngine::TovApplication& app, FakeClock* clock) : m_app(app), m_clock(clock) {}

TestHarness::~TestHarness() {
    if (m_started) finish();
}

void TestHarness::frame(uint32_t ms) {
    if (!m_started) {
        m_started = true;
        m_app.beginRun();
    }
    if (m_clock) m_clock->advance(ms);
    m_app.runPass();
}

void TestHarness::frames(int count, uint32_t ms) {
    for (int i = 0; i < count; ++i) frame(ms);
}

void TestHarness::finish() {
    if (m_finished) return;
    m_finished = true;
    if (!m_started) m_app.beginRun();
    m_started = true;
    m_app.endRun();
}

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
    if (lw > 0) SDL_RenderSetLogicalSize(r, lw, lh);
    else SDL_RenderSetViewport(r, &viewport);
    if (rc != 0) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

uint32_t surfacePixel(SDL_Surface* s, int x, int y) {
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
    const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    uint32_t v;
    std::memcpy(&v, row + static_cast<size_t>(x) * 4, 4);
    return v;
}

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

std::string testOutputDir() {
    const char* env = std::getenv("CG_TEST_OUTPUT");
    std::string dir = env && env[0] ? env : (std::filesystem::temp_directory_path() / "cg-test-output").string();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

std::string saveSurface(SDL_Surface* surface, const std::string& name) {
    if (!surface) return std::string();
    std::string path = testOutputDir() + "/" + name + ".png";
    return IMG_SavePNG(surface, path.c_str()) == 0 ? path : std::string();
}

std::string makeTempDir(const std::string& tag) {
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("cg-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    return dir.string();
}

namespace {
void putLE32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void putLE16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
} // namespace

bool writeGobArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out = "GOB";
    out.push_back('\0');
    putLE32(out, static_cast<uint32_t>(entries.size()));
    uint32_t offset = static_cast<uint32_t>(8 + 268 * entries.size());
    for (const auto& e : entries) {
        putLE32(out, offset);
        putLE32(out, static_cast<uint32_t>(e.second.size()));
        std::string name = e.first.substr(0, 259);
        name.resize(260, '\0');
        out += name;
        offset += static_cast<uint32_t>(e.second.size());
    }
    for (const auto& e : entries) out += e.second;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(f);
}

std::string makeWav(int milliseconds, int frequency, int sampleRate) {
    uint32_t samples = static_cast<uint32_t>(static_cast<int64_t>(sampleRate) * milliseconds / 1000);
    std::string data;
    data.reserve(samples * 2);
    for (uint32_t i = 0; i < samples; ++i) {
        double v = std::sin(2.0 * M_PI * frequency * i / sampleRate) * 8000.0;
        putLE16(data, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    std::string wav = "RIFF";
    putLE32(wav, 36 + static_cast<uint32_t>(data.size()));
    wav += "WAVEfmt ";
    putLE32(wav, 16);
    putLE16(wav, 1);                 // PCM
    putLE16(wav, 1);                 // mono
    putLE32(wav, static_cast<uint32_t>(sampleRate));
    putLE32(wav, static_cast<uint32_t>(sampleRate * 2));
    putLE16(wav, 2);
    putLE16(wav, 16);
    wav += "data";
    putLE32(wav, static_cast<uint32_t>(data.size()));
    wav += data;
    return wav;
}

} // namespace TovTest
