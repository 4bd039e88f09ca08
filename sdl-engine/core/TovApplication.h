#pragma once
// Base of the program's application object: brings up SDL, owns the engine
// services and runs the one main loop.

#include "core/TovEventSource.h"
#include "core/TovGeometry.h"
#include "gfx/TovSpriteRenderer.h"

#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;

namespace TovEngine {

class TovFileSystem;
class TovSDLRenderToTexture;
class TovSpriteRenderer;
class TovSDLSpriteRenderer;
struct TovDrawState;
class TovTextTextureFactory;
struct TovRenderContext;
class TovMenuManager;
class TovFontManager;
class TovLocalization;
class TovSoundManager;
class TovTextureRegion;

// Where the two programs' engine builds differ; the defaults are the Doppelkopf program's.
struct TovApplicationSettings {
    bool requireMp3AndOgg = false;          // end start-up when the mixer lacks either
    bool setRendererLogicalSize = true;
    bool raiseWindow = true;
    bool smoothFrameTime = true;
    bool honourSuspended = true;            // no drawing while in the background
    bool resetViewportBeforeCopy = false;
    bool clearThroughRenderer = false;      // clear with SDL instead of the sprite renderer
    uint32_t pacingMs = 16;
    bool simpleSoundBookkeeping = false;    // sound manager without play ids and finished signal
    TovEventSettings events;
    // A pass whose frame would look exactly like the one on screen neither draws nor presents.
    bool skipUnchangedFrames = true;
    // After such a pass the loop sleeps until input arrives, up to idleWaitMs (tests that
    // step a fake clock turn this off: the wait would move their clock).
    bool waitWhenIdle = true;
    // Parts of the frame that hold still are kept in render targets and copied back.
    bool reuseStillLayers = true;
    // A pass that changes a small part of the frame draws only that part anew (needs
    // skipUnchangedFrames: its signing pass tells which draws changed).
    bool redrawChangedPart = true;
    // Tests: no fitting to the desktop and no vsync, a window of this size (0 = desktop fit).
    int initialWidth = 0;
    int initialHeight = 0;

    static TovApplicationSettings doppelkopf() { return TovApplicationSettings(); }
    static TovApplicationSettings lurvenko();
};

class TovApplication {
public:
    using LandscapeSignal = boost::signals2::signal<void(bool)>;
    using LayoutSignal = boost::signals2::signal<void(int)>;

    explicit TovApplication(const TovApplicationSettings& settings = TovApplicationSettings());
    virtual ~TovApplication();
    TovApplication(const TovApplication&) = delete;
    TovApplication& operator=(const TovApplication&) = delete;

    virtual void init() {}
    virtual void exit() {}
    virtual void update(double frameTime) {}
    virtual void render(TovRenderContext* context) {}
    // How long the loop may sleep waiting for input after a pass that changed nothing on
    // screen: the time to the next timer that matters. 0 keeps the plain pacing.
    virtual uint32_t idleWaitMs() const { return 0; }
    // Routes to the current menu's overlay window, else its root window.
    virtual bool handleKeyEvent(const TovKeyEvent& event, const TovKeyState& state);
    virtual bool handleMouseEvent(const TovMouseEvent& event, const TovMouseState& state);
    // Typed text goes to the focused input label.
    virtual bool handleTextEvent(const TovTextEvent& event, const TovTextState& state);

    // init, passes until quit is requested, exit.
    int run();
    // One pass of the loop (tests drive the loop with these).
    void beginRun();
    void runPass();
    void endRun();

    void skipFrameTime();
    void setFullscreen(bool wanted);
    void toggleFullscreen();
    // Full screen through the system, or by a plain window covering the screen where no
    // window manager would honour the request.
    bool isFullscreen() const;
    bool isCoveringScreen() const { return m_coveringScreen; }
    // Whether the system honours a full-screen request for the window (tests replace it).
    std::function<bool(SDL_Window*)> fullscreenHonoured;
    void fitWindowToDesktop();
    void applyLogicalSize();
    void showSplash(TovTextureRegion* region);

    void onResize(int width, int height);
    void onActivity(int type);
    void onQuit() { quitRequested = true; }

    // The next pass draws and presents even when nothing changed.
    void requestRedraw() { m_redrawRequested = true; }
    // Switches skipping unchanged frames and reusing still layers (tests compare both ways).
    void setFrameReuse(bool skipUnchanged, bool stillLayers, bool changedPart = true) {
        settings.skipUnchangedFrames = skipUnchanged;
        settings.reuseStillLayers = stillLayers;
        settings.redrawChangedPart = changedPart;
        m_redrawRequested = true;
    }
    // Frames presented by the loop so far; passes that found nothing changed are not counted.
    uint64_t getPresentedFrames() const { return m_presentedFrames; }
    // Passes whose frame was drawn only for its signature (tests, figures).
    uint64_t getSkippedFrames() const { return m_skippedFrames; }
    // Presented frames of which only a changed part was drawn, and that part of the last one
    // (empty after a whole frame).
    uint64_t getPartialFrames() const { return m_partialFrames; }
    TovRect getLastRedrawnPart() const { return m_lastRedrawnPart; }

    // Window size scaled by percent, snapped to the window's aspect ratio within 0.05 px.
    static std::pair<int, int> computeLogicalSize(int windowWidth, int windowHeight, double percent);

    SDL_Window* getWindow() const { return window; }
    SDL_Renderer* getRenderer() const { return renderer; }
    TovFileSystem* getFileSystem() const { return fileSystem; }
    TovEventSource* getEventSource() const { return eventSource; }
    TovSDLRenderToTexture* getRenderTarget() const { return renderTarget; }
    TovSpriteRenderer* getSpriteRenderer() const;
    TovDrawState* getDrawState() const { return drawState; }
    TovTextTextureFactory* getTextTextureFactory() const { return textTextureFactory; }
    TovRenderContext* getRenderContext() const { return renderContext; }
    TovMenuManager* getMenuManager() const { return menuManager; }
    TovFontManager* getFontManager() const { return fontManager; }
    TovLocalization* getLocalization() const { return localization; }
    TovSoundManager* getSoundManager() const { return soundManager; }
    int getWindowWidth() const { return windowWidth; }
    int getWindowHeight() const { return windowHeight; }
    int getLogicalWidth() const { return logicalWidth; }
    int getLogicalHeight() const { return logicalHeight; }
    bool isLandscape() const { return landscape; }
    double getFrameTime() const { return frameTime; }
    double getSmoothedFrameTime() const { return smoothedFrameTime; }
    const TovApplicationSettings& getSettings() const { return settings; }
    bool isSoftwareRenderer() const { return softwareRenderer; }

    double frameTime = 0.0;
    double smoothedFrameTime = 0.0;
    bool quitRequested = false;
    bool skipNextFrameTime = false;
    bool suspended = false;
    // Write a value in (0, 100], then call applyLogicalSize.
    double virtualResolutionPercent = 100.0;
    // The Skat program's callers skip resolution changes while this is set.
    bool fixedLogicalSize = false;
    LandscapeSignal landscapeChanged;
    // Emitted with the logical width after every logical-size change (layout hook).
    LayoutSignal layoutChanged;

protected:
    TovApplicationSettings settings;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    TovFileSystem* fileSystem = nullptr;
    TovEventSource* eventSource = nullptr;
    TovSDLRenderToTexture* renderTarget = nullptr;
    TovSDLSpriteRenderer* spriteRenderer = nullptr;
    TovDrawState* drawState = nullptr;
    TovTextTextureFactory* textTextureFactory = nullptr;
    TovRenderContext* renderContext = nullptr;
    TovMenuManager* menuManager = nullptr;
    TovFontManager* fontManager = nullptr;
    TovLocalization* localization = nullptr;
    TovSoundManager* soundManager = nullptr;
    int windowWidth = 0;
    int windowHeight = 0;
    int logicalWidth = 0;
    int logicalHeight = 0;
    bool landscape = true;
    bool softwareRenderer = false;

private:
    // Draws and presents; returns false when the frame would equal the one on screen.
    bool drawFrame();
    bool m_redrawRequested = true;
    bool m_coveringScreen = false;
    uint64_t m_lastSignature = 0;
    uint64_t m_presentedFrames = 0;
    uint64_t m_skippedFrames = 0;
    uint64_t m_partialFrames = 0;
    TovRect m_lastRedrawnPart{0.f, 0.f, 0.f, 0.f};
    // The draws of the frame in the off-screen frame, as its signing pass kept them.
    std::vector<TovSpriteRenderer::SignedDraw> m_shownDraws;
    bool m_shownDrawsValid = false;
    uint32_t m_pacingMark = 0;
    uint32_t m_frameMark = 0;
};

} // namespace TovEngine
