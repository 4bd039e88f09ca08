/*
 * Brings up SDL, sound, fonts, window and renderer, then runs the loop that reads input, advances
 * the program and draws. Every size change ends in applyLogicalSize(), which derives the logical
 * size from the window size and passes both on to input, drawing and menus. A pass polls events,
 * whose signals call back into the application, then updates by the measured seconds and draws
 * into an off-screen target that is copied to the window. drawFrame() can skip a frame or redraw
 * only a part of it by comparing draws with the last presented ones; m_redrawRequested overrides
 * that whenever the window may have lost its picture. Construction and destruction depend on
 * order, since most objects use the renderer, and the renderer needs the window.
 */
#include "core/TovApplication.h"

#include "core/TovClock.h"
#include "core/TovFileSystem.h"
#include "core/TovLocalization.h"
#include "core/TovRendererChoice.h"
#include "core/TovVideoStart.h"
#include "core/TovWindowManager.h"
#include "gfx/TovFont.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovSpriteRenderer.h"
#include "gfx/TovTextCache.h"
#include "gfx/TovTextTexture.h"
#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"
#include "gui/TovMenuManager.h"
#include "sound/TovMusicPlayer.h"
#include "sound/TovSoundManager.h"

#include "MixerIdle.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>

namespace TovEngine {

namespace {

// Callers rely on this not returning: they use the window, renderer or display mode right after
// the check. SDL_ttf and SDL_mixer report through SDL's error text too, so SDL_GetError() serves
// for all of them.
[[noreturn]] void die(const char* what) {
    SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Start-up failed: %s: %s", what, SDL_GetError());
    std::exit(-1);
}

// Asks for display 0 whatever display the window is on, and ends the program when there is no
// answer, so callers need no error path.
SDL_DisplayMode desktopMode() {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) die("SDL_GetDesktopDisplayMode");
    return mode;
}

} // namespace

// Starts from the default settings and changes only what differs, so a new field keeps its default
// here unless it is set too.
TovApplicationSettings TovApplicationSettings::lurvenko() {
    TovApplicationSettings s;
    s.requireMp3AndOgg = true;
    s.setRendererLogicalSize = false;
    s.raiseWindow = false;
    s.smoothFrameTime = false;
    s.honourSuspended = false;
    s.resetViewportBeforeCopy = true;
    s.clearThroughRenderer = true;
    s.pacingMs = 17;
    s.simpleSoundBookkeeping = true;
    s.events.legacyKeyCodes = true;
    s.events.legacyMouse = true;
    return s;
}

TovApplication::TovApplication(const TovApplicationSettings& s) : fullscreenHonoured(tovFullscreenHonoured), settings(s) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    // Video and audio are started separately below, because a failure of each is handled
    // differently: no picture ends the program, no sound does not.
    if (SDL_Init(SDL_INIT_TIMER) != 0) die("SDL_Init(timer)");
    // SDL reads this when a texture is created, so it has to be set before the first one. "1" asks
    // for linear filtering, which shows when the off-screen frame is scaled to the window.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // An empty text means video is up. Otherwise the text goes to the user and SDL_Quit() undoes
    // the timer start before leaving.
    if (const std::string problem = startVisibleVideo(); !problem.empty()) {
        std::fputs(problem.c_str(), stderr);
        SDL_Quit();
        std::exit(-1);
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        // A machine without a sound device still runs the program, silently.
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "No audio device (%s); running without sound", SDL_GetError());
        // Override priority is needed to beat an SDL_AUDIODRIVER environment variable, which would
        // otherwise win over the hint and fail again.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) die("SDL_Init(audio)");
    }
    if (TTF_Init() != 0) die("TTF_Init");

    int mixFlags = Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    // Mix_Init() returns the formats it has, so both bits must be present: with MP3 alone the
    // masked value differs from the wanted one and the start fails.
    if (settings.requireMp3AndOgg && (mixFlags & (MIX_INIT_MP3 | MIX_INIT_OGG)) != (MIX_INIT_MP3 | MIX_INIT_OGG))
        die("Mix_Init");
    // Mono at 22050 Hz; a buffer of 1024 frames lasts about 46 ms. A failure here is not fatal:
    // audioOpen switches the sound manager and the music player off further down.
    bool audioOpen = Mix_OpenAudio(22050, AUDIO_S16LSB, 1, 1024) == 0;
    if (!audioOpen) SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Mix_OpenAudio: %s", Mix_GetError());
    Mix_AllocateChannels(16);
    mixeridle::pauseWhileSilent();

    SDL_DisplayMode desktop = desktopMode();
    // Both sizes must be positive to count. Otherwise the window is created as large as the
    // desktop and fitWindowToDesktop() then brings it to its share of it.
    bool fixedSize = settings.initialWidth > 0 && settings.initialHeight > 0;
    int createW = fixedSize ? settings.initialWidth : desktop.w;
    int createH = fixedSize ? settings.initialHeight : desktop.h;
    window = SDL_CreateWindow("TovEngineApp", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, createW, createH,
                              SDL_WINDOW_SHOWN);
    if (!window) {
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "SDL_CreateWindow: %s; trying the software renderer",
                     SDL_GetError());
        // Both hints must be in place before the second attempt, since SDL consults them while it
        // creates the window and the renderer.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        window = SDL_CreateWindow("TovEngineApp", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, createW, createH,
                                  SDL_WINDOW_SHOWN);
        if (!window) die("SDL_CreateWindow");
    }
    if (!fixedSize) fitWindowToDesktop();

    // A window of fixed size gets no vertical sync, so its speed rests on the pacing in runPass()
    // alone.
    Uint32 rendererFlags = SDL_RENDERER_ACCELERATED | (fixedSize ? 0 : SDL_RENDERER_PRESENTVSYNC);
    renderer = tovCreateWindowRenderer(window, rendererFlags, softwareRenderer);
    if (!renderer) die("SDL_CreateRenderer");
    // Holds only until applyLogicalSize() below replaces it with the window's real size.
    if (settings.setRendererLogicalSize) SDL_RenderSetLogicalSize(renderer, desktop.w, desktop.h);

    fileSystem = new TovFileSystem();

    eventSource = new TovEventSource(window, renderer, settings.events);
    // The handlers capture this, so the application must outlive eventSource; the destructor
    // deletes it while the members are still there.
    eventSource->resizeSignal().connect([this](int w, int h) { onResize(w, h); });
    eventSource->activitySignal().connect([this](int type) { onActivity(type); });
    eventSource->quitSignal().connect([this]() { onQuit(); });

    fontManager = new TovFontManager(fileSystem);
    localization = new TovLocalization(fileSystem);
    menuManager = new TovMenuManager();

    eventSource->mouseSignal().connect(
        [this](const TovMouseEvent& e, const TovMouseState& st) { return handleMouseEvent(e, st); });
    eventSource->keySignal().connect(
        [this](const TovKeyEvent& e, const TovKeyState& st) { return handleKeyEvent(e, st); });
    eventSource->textSignal().connect(
        [this](const TovTextEvent& e, const TovTextState& st) { return handleTextEvent(e, st); });

    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    // The sizes are divisors and texture dimensions later, so a window that reports nothing usable
    // is treated as 1024x768.
    if (windowWidth <= 0) windowWidth = 1024;
    if (windowHeight <= 0) windowHeight = 768;
    logicalWidth = windowWidth;
    logicalHeight = windowHeight;
    // At 100 percent computeLogicalSize() returns the window size itself, as that pair is always a
    // candidate with distance 0.
    virtualResolutionPercent = 100.0;
    applyLogicalSize();

    spriteRenderer = new TovSDLSpriteRenderer(renderer);
    drawState = new TovDrawState(renderer);
    textTextureFactory = new TovTextTextureFactory(renderer);
    renderContext = new TovRenderContext(renderer, window, spriteRenderer, drawState, textTextureFactory, localization);
    // applyLogicalSize() ran before this object existed, so the sizes and the orientation are
    // handed over here once.
    renderContext->setSizes(logicalWidth, logicalHeight, windowWidth, windowHeight);
    renderContext->landscape = landscape;

    soundManager = &TovSoundManager::instance();
    soundManager->setFileSystem(fileSystem);
    soundManager->simpleBookkeeping = settings.simpleSoundBookkeeping;
    soundManager->audioOff = !audioOpen;
    TovMusicPlayer::instance().setFileSystem(fileSystem);
    TovMusicPlayer::instance().disabled = !audioOpen;

    quitRequested = false;
    if (settings.raiseWindow) SDL_RaiseWindow(window);

    // Shows black at once, not whatever the new window held. This does not count as a presented
    // frame, so the first drawFrame() still draws in full.
    spriteRenderer->clear(TovColor(0, 0, 0));
    SDL_RenderPresent(renderer);
}

// Takes things down users first: sound before the mixer closes, everything that draws before the
// renderer, and the renderer before its window. Pointers are nulled on the way because several
// methods test them before use.
TovApplication::~TovApplication() {
    TovSoundManager::destroyInstance();
    soundManager = nullptr;
    TovMusicPlayer::destroyInstance();
    delete menuManager;
    menuManager = nullptr;
    delete renderContext;
    renderContext = nullptr;
    // Cached text textures belong to this renderer.
    TovTextCache::instance().clear();
    delete textTextureFactory;
    textTextureFactory = nullptr;
    delete drawState;
    drawState = nullptr;
    delete spriteRenderer;
    spriteRenderer = nullptr;
    delete renderTarget;
    renderTarget = nullptr;
    delete localization;
    localization = nullptr;
    delete fontManager;
    fontManager = nullptr;
    delete eventSource;
    eventSource = nullptr;
    delete fileSystem;
    fileSystem = nullptr;
    if (renderer) SDL_DestroyRenderer(renderer);
    renderer = nullptr;
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    // The libraries close in the reverse order of their start, after the objects that use them are
    // gone.
    Mix_CloseAudio();
    Mix_Quit();
    TTF_Quit();
    SDL_Quit();
}

TovSpriteRenderer* TovApplication::getSpriteRenderer() const { return spriteRenderer; }

// Finds the size nearest to the wanted percentage whose sides keep the window's proportions in
// whole pixels, so that scaling up does not distort. For 1920x1080 the candidates are multiples of
// 16x9; 33 percent aims at 633.6x356.4 and gets 640x360, with distance 10, over 624x351, with
// distance 15. A size not above zero, or a percentage outside 0 to 100 or not a number, returns
// the window size unchanged.
std::pair<int, int> TovApplication::computeLogicalSize(int W, int H, double percent) {
    if (W <= 0 || H <= 0 || !(percent > 0.0 && percent <= 100.0)) return {W, H};
    std::set<std::pair<int, int>> candidates;
    for (int w = W; w >= 1; --w) {
        double exact = static_cast<double>(w) / W * H;
        double h = std::round(exact);
        if (std::fabs(h - exact) < 0.05) candidates.emplace(w, static_cast<int>(h));
    }
    // The tolerance applies to the computed side, so the two walks accept different pairs. At
    // 1366x768 a width of 144 gives 80.96 and passes above, while a height of 81 gives 144.07 and
    // fails here. For windows taller than wide this walk is the more generous one.
    for (int h = H; h >= 1; --h) {
        double exact = static_cast<double>(h) / H * W;
        double w = std::round(exact);
        if (std::fabs(w - exact) < 0.05) candidates.emplace(static_cast<int>(w), h);
    }
    double tw = W * percent / 100.0, th = H * percent / 100.0;
    double best = 100000.0;
    std::pair<int, int> result{W, H};
    for (const auto& c : candidates) {
        double d = std::fabs(c.first - tw) + std::fabs(c.second - th);
        // The set is ordered by width, so with equal distances the smaller width stays.
        if (d < best) {
            best = d;
            result = c;
        }
    }
    return result;
}

// Expects windowWidth and windowHeight to be set already. It is also called during construction,
// hence the tests for objects that may not exist yet.
void TovApplication::applyLogicalSize() {
    if (!renderer) return;
    // A square window counts as portrait.
    landscape = windowWidth > windowHeight;
    auto size = computeLogicalSize(windowWidth, windowHeight, virtualResolutionPercent);
    logicalWidth = size.first;
    logicalHeight = size.second;
    desktopMode();
    // Takes the window's size, not the logical one: the off-screen target carries the logical size
    // and is stretched over the window in drawFrame().
    if (settings.setRendererLogicalSize) SDL_RenderSetLogicalSize(renderer, windowWidth, windowHeight);
    if (eventSource) eventSource->setLogicalSize(logicalWidth, logicalHeight);
    if (renderContext) renderContext->setSizes(logicalWidth, logicalHeight, windowWidth, windowHeight);
    if (!renderTarget)
        renderTarget = new TovSDLRenderToTexture(renderer, logicalWidth, logicalHeight);
    else
        renderTarget->resize(logicalWidth, logicalHeight);
    if (menuManager) {
        menuManager->setHorizontalLayout(landscape);
        menuManager->setScreen(TovRect(0.f, 0.f, float(logicalWidth), float(logicalHeight)));
    }
    // The draws may compare equal to the last frame's although the target was resized, so the next
    // frame must not be skipped.
    m_redrawRequested = true;
    layoutChanged(logicalWidth);
}

// Calls landscapeChanged() on every resize, even when the orientation stayed the same. It comes
// last, so that its code finds the new sizes in place.
void TovApplication::onResize(int width, int height) {
    windowWidth = width;
    windowHeight = height;
    landscape = width > height;
    if (renderContext) renderContext->landscape = landscape;
    applyLogicalSize();
    landscapeChanged(landscape);
}

void TovApplication::onActivity(int type) {
    switch (type) {
    case TOV_ACTIVITY_TERMINATING:
    // Low memory ends the program just as termination does. The flag is read between passes, so
    // the current pass is still completed.
    case TOV_ACTIVITY_LOW_MEMORY: quitRequested = true; break;
    // Only drawing stops, and only with honourSuspended set; update() goes on being called.
    case TOV_ACTIVITY_WILL_ENTER_BACKGROUND: suspended = true; break;
    case TOV_ACTIVITY_DID_ENTER_FOREGROUND:
        suspended = false;
        m_redrawRequested = true;
        break;
    case TOV_ACTIVITY_EXPOSED: m_redrawRequested = true; break;
    default: break;
    }
}

// For use after something slow, such as loading: if that took 3 seconds, the next update() gets 0
// instead of 3.0. The clock mark still moves on, so the time is dropped, not postponed.
void TovApplication::skipFrameTime() {
    skipNextFrameTime = true;
    frameTime = 0.0;
}

// A borderless window covering the screen counts as well, though SDL's flags do not show it.
bool TovApplication::isFullscreen() const {
    if (!window) return false;
    return m_coveringScreen ||
           (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void TovApplication::setFullscreen(bool wanted) {
    if (!window) return;
    if (isFullscreen() != wanted) toggleFullscreen();
}

void TovApplication::toggleFullscreen() {
    if (!window) return;
    // Must be tested first: isFullscreen() is true in this state too, and the next branch would
    // leave the window without its border.
    if (m_coveringScreen) {
        m_coveringScreen = false;
        SDL_SetWindowBordered(window, SDL_TRUE);
    } else if (isFullscreen()) {
        // Without a check function fullscreenHonoured is empty, and the request is then taken to
        // be honoured.
        SDL_SetWindowFullscreen(window, 0);
    } else if (!fullscreenHonoured || fullscreenHonoured(window)) {
        SDL_DisplayMode mode = desktopMode();
        SDL_SetWindowDisplayMode(window, &mode);
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        // Nobody would honour the request, yet SDL would report the screen's size for the
        // unchanged window: cut picture, clicks off. A plain window the screen's size is
        // resized for real and reports its true size.
        m_coveringScreen = true;
        SDL_SetWindowBordered(window, SDL_FALSE);
    }
    // Comes after the switch because it picks the size by what isFullscreen() says now.
    fitWindowToDesktop();
}

void TovApplication::fitWindowToDesktop() {
    if (!window) return;
    SDL_DisplayMode mode = desktopMode();
    const bool isFull = isFullscreen();
    int w, h, x, y;
    if (isFull) {
        w = mode.w;
        h = mode.h;
        x = y = 0;
    } else {
        // Nine tenths of the desktop with a margin of a twentieth on each side: 1920x1080 gives
        // 1728x972 at 96,54.
        w = static_cast<int>(mode.w * 0.9);
        h = static_cast<int>(mode.h * 0.9);
        x = static_cast<int>(mode.w * 0.05);
        y = static_cast<int>(mode.h * 0.05);
    }
    SDL_SetWindowSize(window, w, h);
    SDL_SetWindowPosition(window, x, y);
    // The system may refuse the size (no window manager ignores full screen): draw
    // and map the mouse for the window we really have.
    int realW = 0, realH = 0;
    SDL_GetWindowSize(window, &realW, &realH);
    windowWidth = realW > 0 ? realW : w;
    windowHeight = realH > 0 ? realH : h;
    applyLogicalSize();
}

// Paints straight to the window, past the off-screen target, and stretches the whole texture over
// it; the region's own bounds are not used. Without a usable texture the window stays as it is.
void TovApplication::showSplash(TovTextureRegion* region) {
    if (!region || !region->texture || !renderer) return;
    TovTexture* texture = region->texture;
    texture->create();
    if (!texture->isReady()) return;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_Texture* t = texture->getSDLTexture();
    // Colour, alpha and blend settings stay with a texture, so those of an earlier draw are
    // overridden here.
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer, t, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

// Menus get the screen in logical units, with negative sizes taken as 0. False means that nothing
// here used the event.
bool TovApplication::handleKeyEvent(const TovKeyEvent& event, const TovKeyState& state) {
    if (!menuManager) return false;
    TovRect screen(0.f, 0.f, static_cast<float>(std::max(0, logicalWidth)),
                   static_cast<float>(std::max(0, logicalHeight)));
    return menuManager->handleKeyEvent(event, state, screen);
}

bool TovApplication::handleMouseEvent(const TovMouseEvent& event, const TovMouseState& state) {
    if (!menuManager) return false;
    TovRect screen(0.f, 0.f, static_cast<float>(std::max(0, logicalWidth)),
                   static_cast<float>(std::max(0, logicalHeight)));
    return menuManager->handleMouseEvent(event, state, screen);
}

bool TovApplication::handleTextEvent(const TovTextEvent& event, const TovTextState&) {
    return menuManager && menuManager->handleTextInput(event.text);
}

int TovApplication::run() {
    beginRun();
    while (!quitRequested) runPass();
    endRun();
    return 0;
}

// The marks are taken after init(), so that its loading time does not reach the first update() as
// elapsed time.
void TovApplication::beginRun() {
    init();
    m_pacingMark = tovTicks();
    m_frameMark = m_pacingMark;
}

// This is the application's own exit(), not the library function, which takes a status.
void TovApplication::endRun() { exit(); }

void TovApplication::runPass() {
    eventSource->pollEvents();
    // The time the input took counts into this pass: a window a click sets moving is
    // drawn that far on in the same frame, not still where it stood.
    uint32_t now = tovTicks();
    // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 it yields
    // 32.
    uint32_t elapsed = now - m_frameMark;
    m_frameMark = now;
    frameTime = elapsed / 1000.0;
    // The smoothed value is only kept alongside; update() below gets the raw time.
    if (settings.smoothFrameTime) smoothedFrameTime = smoothedFrameTime * 0.95 + frameTime * 0.05;
    double dt = frameTime;
    if (skipNextFrameTime) {
        dt = 0.0;
        skipNextFrameTime = false;
    }

    TovTextCache::instance().tick(dt);
    if (soundManager) soundManager->processFinishedChannels();
    update(dt);
    mixeridle::pauseWhileSilent();
    bool idle = false;
    // While drawing is suspended idle stays false, so the loop keeps its short delays and does not
    // enter the long wait.
    if (!(settings.honourSuspended && suspended)) idle = !drawFrame();

    uint32_t t = tovTicks();
    uint32_t d = t - m_pacingMark;
    m_pacingMark = t;
    const uint32_t sleep = d < settings.pacingMs ? settings.pacingMs - d : 0;
    if (idle && settings.waitWhenIdle) {
        // Nothing moved: sleep until input arrives or the next timer is due.
        const uint32_t wait = idleWaitMs();
        // A timer due within the pacing delay is not worth a wait; the plain delay below covers
        // it.
        if (wait > sleep) {
            tovWaitForEvent(wait);
            // The time slept passes now, before the input that woke the loop is handled: a
            // window that input sets moving starts from its first step, not a sleep's
            // length on.
            now = tovTicks();
            if (now != m_frameMark) {
                double slept = (now - m_frameMark) / 1000.0;
                m_frameMark = now;
                // The flag is used up here, so the slept time is what gets dropped and the next
                // pass counts normally.
                if (skipNextFrameTime) {
                    slept = 0.0;
                    skipNextFrameTime = false;
                }
                TovTextCache::instance().tick(slept);
                update(slept);
            }
            // The next pass is paced from the wake: counting the wait into it would run
            // it and the one after back to back.
            m_pacingMark = tovTicks();
            // Leaves without the pacing delay, so the input that ended the wait is polled at once.
            return;
        }
    }
    if (sleep) tovDelay(sleep);
}

namespace {

using SignedDraw = TovSpriteRenderer::SignedDraw;

// Edges are half open: a part covering 0 to 10 does not meet a draw that starts at 10.
bool meets(const SDL_Rect& a, const SignedDraw& d) {
    return d.left < a.x + a.w && d.right > a.x && d.top < a.y + a.h && d.bottom > a.y;
}

// An empty part takes over the draw's rectangle. Joining it like any other would stretch the
// result to the corner at 0,0.
void grow(SDL_Rect& a, const SignedDraw& d) {
    if (a.w <= 0 || a.h <= 0) {
        a = SDL_Rect{d.left, d.top, d.right - d.left, d.bottom - d.top};
        return;
    }
    const int right = std::max(a.x + a.w, d.right), bottom = std::max(a.y + a.h, d.bottom);
    a.x = std::min(a.x, d.left);
    a.y = std::min(a.y, d.top);
    a.w = right - a.x;
    a.h = bottom - a.y;
}

// Leaves out the exact flag, which matters only for cutting.
bool same(const SignedDraw& a, const SignedDraw& b) {
    return a.hash == b.hash && a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The part of the frame where the draws of `shown` and `now` may leave other pixels: the
// draws between their equal beginnings and equal ends, of both. A draw of now that would
// be cut by the part and is not exact under a cut is taken in whole.
SDL_Rect changedPart(const std::vector<SignedDraw>& shown, const std::vector<SignedDraw>& now) {
    size_t head = 0;
    while (head < shown.size() && head < now.size() && same(shown[head], now[head])) ++head;
    size_t tail = 0;
    // Stops at the equal beginning so that no draw is counted twice. With A, A shown and only A
    // now, head is 1 and tail must stay 0; otherwise the vanished second A would be missed.
    while (tail < shown.size() - head && tail < now.size() - head &&
           same(shown[shown.size() - 1 - tail], now[now.size() - 1 - tail]))
        ++tail;
    SDL_Rect part{0, 0, 0, 0};
    // Old places count as well as new ones: a draw moved from 10-20 to 30-40 yields 10-40, so its
    // old picture is erased too.
    for (size_t i = head; i < shown.size() - tail; ++i) grow(part, shown[i]);
    for (size_t i = head; i < now.size() - tail; ++i) grow(part, now[i]);
    // Taking in one draw can make the part cut another, so this repeats until a walk adds nothing.
    // It ends because the part only grows, and never beyond the draws' common bounds.
    for (bool grown = part.w > 0; grown;) {
        grown = false;
        for (const SignedDraw& d : now) {
            if (d.exact || !meets(part, d)) continue;
            if (d.left >= part.x && d.top >= part.y && d.right <= part.x + part.w && d.bottom <= part.y + part.h)
                continue;
            grow(part, d);
            grown = true;
        }
    }
    return part;
}

// Above this share of the frame a whole frame costs about the same.
constexpr double kMostPartShare = 0.5;

} // namespace

// Returns false when the window keeps its picture, which lets runPass() wait for input. With
// skipUnchangedFrames a drawn frame calls render() twice, so both calls must issue the same draws
// and render() must not advance anything.
bool TovApplication::drawFrame() {
    const bool recording = settings.skipUnchangedFrames && settings.redrawChangedPart;
    if (settings.skipUnchangedFrames) {
        // The frame is first walked without drawing; when every draw would be the same as in
        // the presented frame, the window keeps showing it.
        // Draws that bypass the sprite renderer land in the off-screen frame, which is
        // painted anew before it is shown again.
        spriteRenderer->beginSignature();
        if (recording) spriteRenderer->beginRecording(logicalWidth, logicalHeight);
        renderTarget->begin();
        render(renderContext);
        renderTarget->end();
        spriteRenderer->resetState();
        spriteRenderer->endFrame();
        spriteRenderer->endRecording();
        const uint64_t signature = spriteRenderer->endSignature();
        // Equal draws are not enough on their own: an exposed or resized window needs its picture
        // again, and before the first presented frame there is nothing to keep.
        if (!m_redrawRequested && m_presentedFrames > 0 && signature == m_lastSignature) {
            ++m_skippedFrames;
            return false;
        }
        m_lastSignature = signature;
    }
    // Only what changed is drawn anew when the off-screen frame holds the last frame's draws.
    SDL_Rect part{0, 0, 0, 0};
    bool partial = false;
    if (recording) {
        std::vector<SignedDraw>& now = spriteRenderer->recordedDraws();
        if (!m_redrawRequested && m_shownDrawsValid && m_presentedFrames > 0) {
            part = changedPart(m_shownDraws, now);
            // At 1280x720 the limit is 460800 pixels: a part of 640x360 is redrawn alone, one of
            // 1280x400 leads to a whole frame. An empty part also means a whole frame.
            partial = part.w > 0 && part.h > 0 &&
                      double(part.w) * part.h < kMostPartShare * double(logicalWidth) * logicalHeight;
        }
        // Has to follow the comparison, which needs the old list. Swapping hands the old storage
        // back to the sprite renderer without a copy.
        m_shownDraws.swap(now);
        m_shownDrawsValid = true;
    } else {
        // The target is about to receive draws nobody recorded, so a later frame must not be
        // compared with the old list.
        m_shownDrawsValid = false;
    }
    // Cleared before drawing, so that a request raised below, when the surface update fails, lasts
    // until the next frame.
    m_redrawRequested = false;
    // The software renderer's window keeps the presented picture: a part redrawn at the
    // window's own size is copied there alone and only that part goes to the display.
    const bool presentPart = partial && softwareRenderer && windowWidth == logicalWidth &&
                             windowHeight == logicalHeight && renderTarget->getTexture();
    if (presentPart) {
        // the part's old picture goes, as the whole window's does below
    } else if (settings.clearThroughRenderer) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    } else {
        spriteRenderer->clear(TovColor(0, 0, 0));
    }
    renderTarget->begin();
    if (partial) {
        // Outside the part the target keeps the last frame's pixels, which is why m_shownDraws has
        // to match what it holds.
        spriteRenderer->setFrameClip(&part, renderTarget->getTexture() ? renderTarget->getTexture()->getSDLTexture()
                                                                      : nullptr);
        ++m_partialFrames;
        m_lastRedrawnPart = TovRect(float(part.x), float(part.y), float(part.x + part.w), float(part.y + part.h));
    } else {
        m_lastRedrawnPart = TovRect(0.f, 0.f, 0.f, 0.f);
    }
    render(renderContext);
    renderTarget->end();
    // Lifted before the copy to the window, which the clip would otherwise still apply to.
    spriteRenderer->setFrameClip(nullptr, nullptr);
    spriteRenderer->resetState();
    if (settings.resetViewportBeforeCopy) SDL_RenderSetViewport(renderer, nullptr);
    if (presentPart) {
        SDL_BlendMode drawBlend = SDL_BLENDMODE_NONE;
        SDL_GetRenderDrawBlendMode(renderer, &drawBlend);
        // Without blending the black replaces the old picture outright. The previous mode is put
        // back because other drawing shares the renderer.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderFillRect(renderer, &part);
        SDL_SetRenderDrawBlendMode(renderer, drawBlend);
        const TovRect area(float(part.x), float(part.y), float(part.x + part.w), float(part.y + part.h));
        // One rectangle serves as source and target because presentPart requires window and
        // logical size to be equal.
        spriteRenderer->drawTexture(renderTarget->getTexture(), &area, &area);
        spriteRenderer->endFrame();
        // SDL collects render commands, so they must be carried out before the surface is sent to
        // the display.
        SDL_RenderFlush(renderer);
        // A window that lost its picture (a new surface) gets a whole frame next.
        if (SDL_UpdateWindowSurfaceRects(window, &part, 1) != 0) m_redrawRequested = true;
    } else {
        // Here the logical frame is scaled to the window when the two sizes differ.
        TovRect whole(0.f, 0.f, static_cast<float>(windowWidth), static_cast<float>(windowHeight));
        renderTarget->draw(spriteRenderer, &whole);
        spriteRenderer->endFrame();
        SDL_RenderPresent(renderer);
    }
    ++m_presentedFrames;
    return true;
}

} // namespace TovEngine
