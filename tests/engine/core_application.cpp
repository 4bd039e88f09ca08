#include "core/TovApplication.h"
#include "core/TovEvents.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovSpriteRenderer.h"

#include "TestHarness.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace TovEngine;

namespace {

// Records the loop's calls and paints the logical frame: grey, with a red top-left quarter.
class LoopApp : public TovApplication {
public:
    using TovApplication::TovApplication;
    void init() override { ++inits; }
    void exit() override { ++exits; }
    void update(double dt) override {
        updates.push_back(dt);
        if (!still) shade = uint8_t(updates.size());
        if (duringUpdate) duringUpdate();
    }
    void render(TovRenderContext* ctx) override {
        // Walks that only take the frame's signature draw nothing: they are not counted.
        if (!ctx->spriteRenderer->isSigning()) ++renders;
        TovSpriteRenderer* sr = ctx->spriteRenderer;
        sr->fillRect(0, 0, float(ctx->logicalWidth), float(ctx->logicalHeight), 40, 40, 40, 255);
        sr->fillRect(0, 0, float(ctx->logicalWidth / 2), float(ctx->logicalHeight / 2), 255, 0, 0, 255);
        // One corner pixel changes with every update unless the app stands still.
        sr->fillRect(float(ctx->logicalWidth - 1), float(ctx->logicalHeight - 1), 1, 1, shade, shade, shade, 255);
        if (layer) {
            const TovRect middle(40.f, 40.f, 80.f, 80.f);
            sr->setAlpha(layerAlpha);
            sr->setBlendMode(SDL_BLENDMODE_BLEND);
            layer->draw(sr, &middle);
            sr->resetState();
        }
    }
    int inits = 0, exits = 0, renders = 0;
    uint8_t shade = 0;
    bool still = false;
    // Optional off-screen layer drawn into the middle of the frame.
    TovSDLRenderToTexture* layer = nullptr;
    double layerAlpha = 1.0;
    uint32_t waitMs = 0;
    std::function<void()> duringUpdate;
    uint32_t idleWaitMs() const override { return waitMs; }
    std::vector<double> updates;
};

} // namespace

TEST(CoreApplication, LogicalSizeSnapsToTheWindowAspect) {
    struct Case {
        int w, h;
        double percent;
        int lw, lh;
    } cases[] = {
        {1280, 720, 100, 1280, 720}, {1280, 720, 50, 640, 360}, {1280, 720, 0, 1280, 720},
        {1280, 720, 150, 1280, 720}, {1366, 768, 75, 1021, 574}, {1366, 768, 50, 683, 384},
        {1920, 1080, 75, 1440, 810},
    };
    for (const Case& c : cases) {
        auto size = TovApplication::computeLogicalSize(c.w, c.h, c.percent);
        EXPECT_EQ(size, std::make_pair(c.lw, c.lh)) << c.w << "x" << c.h << " at " << c.percent;
    }
}

TEST(CoreApplication, FrameTimeSkipSmoothingAndPacing) {
    TovTest::FakeClock clock;
    LoopApp app(TovTest::headlessSettings(640, 480));
    TovTest::TestHarness h(app, &clock);

    h.frame(20);
    ASSERT_EQ(app.inits, 1);
    EXPECT_DOUBLE_EQ(app.updates.back(), 0.020);
    EXPECT_NEAR(app.getSmoothedFrameTime(), 0.001, 1e-12);
    EXPECT_EQ(clock.slept(), 0u);

    // A short pass sleeps up to 16 ms, and that sleep counts into the next pass.
    h.frame(5);
    EXPECT_EQ(clock.slept(), 11u);
    h.frame(5);
    EXPECT_DOUBLE_EQ(app.updates.back(), 0.016);
    EXPECT_EQ(clock.slept(), 11u);

    // After skipFrameTime update gets 0 once, while frameTime still measures.
    app.skipFrameTime();
    h.frame(40);
    EXPECT_DOUBLE_EQ(app.updates.back(), 0.0);
    EXPECT_DOUBLE_EQ(app.getFrameTime(), 0.040);
    h.frame(30);
    EXPECT_DOUBLE_EQ(app.updates.back(), 0.030);
    EXPECT_EQ(app.renders, 5);
}

TEST(CoreApplication, QuitEndsTheLoopAfterThatPass) {
    TovTest::FakeClock clock;
    LoopApp app(TovTest::headlessSettings(320, 240));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(app.inits, 1);
    EXPECT_EQ(app.updates.size(), 1u);
    EXPECT_EQ(app.renders, 1);
    EXPECT_EQ(app.exits, 1);
}

TEST(CoreApplication, BackgroundSuspendsDrawingButNotUpdates) {
    TovTest::FakeClock clock;
    LoopApp app(TovTest::headlessSettings(320, 240));
    TovTest::TestHarness h(app, &clock);
    SDL_Event e{};
    e.type = SDL_APP_WILLENTERBACKGROUND;
    h.pushEvent(e);
    h.frames(2);
    EXPECT_EQ(app.updates.size(), 2u);
    EXPECT_EQ(app.renders, 0);
    e.type = SDL_APP_DIDENTERFOREGROUND;
    h.pushEvent(e);
    h.frame();
    EXPECT_EQ(app.renders, 1);
    e.type = SDL_APP_LOWMEMORY;
    h.pushEvent(e);
    h.frame();
    EXPECT_TRUE(app.quitRequested);
}

TEST(CoreApplication, ResizeUpdatesLandscapeAndLogicalSize) {
    TovTest::FakeClock clock;
    LoopApp app(TovTest::headlessSettings(1366, 768));
    TovTest::TestHarness h(app, &clock);
    std::vector<bool> signalled;
    app.landscapeChanged.connect([&](bool l) { signalled.push_back(l); });
    EXPECT_TRUE(app.isLandscape());
    app.virtualResolutionPercent = 75;
    app.applyLogicalSize();
    EXPECT_EQ(app.getLogicalWidth(), 1021);
    EXPECT_EQ(app.getLogicalHeight(), 574);

    h.resizeWindow(600, 800);
    h.frame();
    EXPECT_EQ(app.getWindowWidth(), 600);
    EXPECT_EQ(app.getWindowHeight(), 800);
    EXPECT_FALSE(app.isLandscape());
    ASSERT_FALSE(signalled.empty());
    EXPECT_FALSE(signalled.back());
    EXPECT_EQ(app.getLogicalWidth(), 450);
    EXPECT_EQ(app.getLogicalHeight(), 600);
    EXPECT_EQ(app.getEventSource()->logicalWidth(), 450);
    EXPECT_EQ(app.getRenderContext()->logicalWidth, 450);
    EXPECT_FALSE(app.getRenderContext()->landscape);
}

TEST(CoreApplication, OffscreenFrameIsScaledToTheWindow) {
    TovTest::FakeClock clock;
    LoopApp app(TovTest::headlessSettings(400, 300));
    TovTest::TestHarness h(app, &clock);
    app.virtualResolutionPercent = 50;
    app.applyLogicalSize();
    ASSERT_EQ(app.getLogicalWidth(), 200);
    h.frame();
    SDL_Surface* frame = h.readFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->w, 400);
    EXPECT_EQ(TovTest::surfacePixel(frame, 50, 50), 0xFFFF0000u);     // red quarter, scaled up
    EXPECT_EQ(TovTest::surfacePixel(frame, 190, 140), 0xFFFF0000u);
    EXPECT_EQ(TovTest::surfacePixel(frame, 300, 200), 0xFF282828u);
    EXPECT_EQ(TovTest::surfacePixel(frame, 210, 50), 0xFF282828u);
    EXPECT_FALSE(TovTest::saveSurface(frame, "core_application_scaled_frame").empty());
    SDL_FreeSurface(frame);
}

TEST(CoreApplication, SkatBuildSettings) {
    TovTest::FakeClock clock;
    LoopApp app(TovTest::headlessSettings(320, 240, TovApplicationSettings::lurvenko()));
    TovTest::TestHarness h(app, &clock);
    h.frame(20);
    h.frame(5);
    EXPECT_EQ(clock.slept(), 12u);   // paces to 17 ms
    EXPECT_DOUBLE_EQ(app.getSmoothedFrameTime(), 0.0);
    SDL_Event e{};
    e.type = SDL_APP_WILLENTERBACKGROUND;
    h.pushEvent(e);
    h.frame();
    EXPECT_EQ(app.renders, 3);       // draws in the background too
}

TEST(CoreApplication, FullscreenSwitchOnlyOnChange) {
    TovTest::FakeClock clock;
    LoopApp app(TovTest::headlessSettings(500, 400));
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    app.setFullscreen(false);   // already windowed: nothing changes
    EXPECT_EQ(app.getWindowWidth(), 500);
    app.setFullscreen(true);
    EXPECT_NE(SDL_GetWindowFlags(app.getWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    EXPECT_EQ(app.getWindowWidth(), desktop.w);
    EXPECT_EQ(app.getWindowHeight(), desktop.h);
    app.setFullscreen(false);   // back to 90 % of the desktop
    EXPECT_EQ(app.getWindowWidth(), static_cast<int>(desktop.w * 0.9));
    EXPECT_EQ(app.getWindowHeight(), static_cast<int>(desktop.h * 0.9));
}

// Mouse positions land on the drawn picture whatever size the window really has:
// a size changed behind the program's back, and a picture letterboxed into a window
// that did not take the size asked for (a full-screen request a window manager ignored).
TEST(CoreApplication, MouseMapsOntoThePictureForAnyWindowSize) {
    struct MouseApp : LoopApp {
        using LoopApp::LoopApp;
        bool handleMouseEvent(const TovMouseEvent& e, const TovMouseState&) override {
            if (e.type == TOV_MOUSE_DOWN)
                downs.push_back(TovPoint(e.nx, e.ny));
            return true;
        }
        std::vector<TovPoint> downs;
    };
    TovTest::FakeClock clock;
    MouseApp app(TovTest::headlessSettings(1024, 768));
    TovTest::TestHarness h(app, &clock);
    h.frame();

    auto clickCentre = [&](int w, int hgt) {
        app.downs.clear();
        h.click(w / 2, hgt / 2);
        h.frame();
        ASSERT_EQ(app.downs.size(), 1u);
        EXPECT_NEAR(app.downs[0].x, 0.5, 0.01) << w << "x" << hgt;
        EXPECT_NEAR(app.downs[0].y, 0.5, 0.01) << w << "x" << hgt;
    };
    clickCentre(1024, 768);

    SDL_SetWindowSize(app.getWindow(), 900, 700);
    h.frame();
    EXPECT_EQ(app.getWindowWidth(), 900);
    clickCentre(900, 700);

    // The picture drawn for a size the window never got.
    SDL_RenderSetLogicalSize(app.getRenderContext()->renderer, 1366, 768);
    clickCentre(900, 700);

    // After a full-screen switch the program draws for the size the window has.
    app.toggleFullscreen();
    h.frame();
    int w = 0, hgt = 0;
    SDL_GetWindowSize(app.getWindow(), &w, &hgt);
    EXPECT_EQ(app.getWindowWidth(), w);
    EXPECT_EQ(app.getWindowHeight(), hgt);
    clickCentre(w, hgt);
}

// Full screen where the system honours it, and where nobody would (a bare X server, on
// which SDL reports the screen's size for a window that kept its own): either way the
// window covers the screen, the picture is drawn for it, a click at a drawn point lands
// there, and leaving goes back to 90 % of the desktop.
TEST(CoreApplication, FullScreenCoversTheScreenWhetherOrNotTheSystemHonoursIt) {
    struct MouseApp : LoopApp {
        using LoopApp::LoopApp;
        bool handleMouseEvent(const TovMouseEvent& e, const TovMouseState&) override {
            if (e.type == TOV_MOUSE_DOWN) downs.push_back(TovPoint(float(e.x), float(e.y)));
            return true;
        }
        std::vector<TovPoint> downs;
    };
    for (const bool honoured : {true, false}) {
        SCOPED_TRACE(honoured ? "honoured" : "ignored");
        TovTest::FakeClock clock;
        MouseApp app(TovTest::headlessSettings(500, 400));
        SDL_DisplayMode desktop;
        ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
        app.fullscreenHonoured = [honoured](SDL_Window*) { return honoured; };
        TovTest::TestHarness h(app, &clock);
        h.frame();
        app.setFullscreen(true);
        h.frame();
        EXPECT_TRUE(app.isFullscreen());
        EXPECT_EQ(app.isCoveringScreen(), !honoured);
        EXPECT_EQ((SDL_GetWindowFlags(app.getWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0, honoured);
        int w = 0, hgt = 0;
        SDL_GetWindowSize(app.getWindow(), &w, &hgt);
        EXPECT_EQ(w, desktop.w);
        EXPECT_EQ(hgt, desktop.h);
        EXPECT_EQ(app.getWindowWidth(), desktop.w);
        EXPECT_EQ(app.getLogicalHeight(), desktop.h);
        SDL_Surface* frame = h.readFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->w, desktop.w);
        SDL_FreeSurface(frame);
        // The red quarter's corner, as drawn for the whole screen.
        h.click(desktop.w / 2 - 1, desktop.h / 2 - 1);
        h.frame();
        ASSERT_EQ(app.downs.size(), 1u);
        EXPECT_EQ(app.downs[0].x, float(desktop.w / 2 - 1));
        EXPECT_EQ(app.downs[0].y, float(desktop.h / 2 - 1));
        EXPECT_EQ(h.pixel(desktop.w / 2 - 1, desktop.h / 2 - 1), 0xFFFF0000u);

        app.setFullscreen(true);   // already full: nothing changes
        EXPECT_EQ(app.isCoveringScreen(), !honoured);
        app.setFullscreen(false);
        EXPECT_FALSE(app.isFullscreen());
        EXPECT_EQ(app.getWindowWidth(), static_cast<int>(desktop.w * 0.9));
        EXPECT_EQ(app.getWindowHeight(), static_cast<int>(desktop.h * 0.9));
        EXPECT_EQ(SDL_GetWindowFlags(app.getWindow()) & SDL_WINDOW_BORDERLESS, 0u);
    }
}

// A frame that would look exactly like the presented one is not drawn again; every kind
// of change draws: a moved draw, a layer drawn anew, a modulation, an exposed or resized
// window, and an explicit request.
TEST(CoreApplication, AStillFramePresentsOnceAndEveryChangeDrawsAgain) {
    TovTest::FakeClock clock;
    // each window with its renderer and textures ends before the next one starts
    {
        LoopApp app(TovTest::headlessSettings(320, 240));
        app.still = true;
        TovTest::TestHarness h(app, &clock);
        auto layer = std::make_unique<TovSDLRenderToTexture>(app.getRenderer(), 16, 16);
        auto paintLayer = [&](uint8_t green) {
            layer->begin();
            SDL_SetRenderDrawColor(app.getRenderer(), 0, green, 0, 255);
            SDL_RenderClear(app.getRenderer());
            layer->end();
        };
        paintLayer(200);
        app.layer = layer.get();

        h.frames(6);
        EXPECT_EQ(app.getPresentedFrames(), 1u);
        EXPECT_EQ(app.getSkippedFrames(), 5u);
        EXPECT_EQ(app.renders, 1);
        EXPECT_EQ(h.pixel(60, 60), 0xFF00C800u);  // the still frame stays readable

        struct Change {
            const char* what;
            std::function<void()> make;
            uint32_t pixelAfter;  // at (60, 60); 0 = not checked
        };
        const Change changes[] = {
            {"a draw moved", [&] { app.shade = 9; }, 0},
            {"a layer drawn anew", [&] { paintLayer(100); }, 0xFF006400u},
            {"a modulation", [&] { app.layerAlpha = 0.5; }, 0},
            {"the window exposed", [&] { h.windowEvent(SDL_WINDOWEVENT_EXPOSED); }, 0},
            {"a redraw request", [&] { app.requestRedraw(); }, 0},
            {"a resize", [&] { h.resizeWindow(300, 240); }, 0},
        };
        for (const Change& c : changes) {
            SCOPED_TRACE(c.what);
            const uint64_t before = app.getPresentedFrames();
            c.make();
            h.frame();
            EXPECT_EQ(app.getPresentedFrames(), before + 1);
            if (c.pixelAfter) EXPECT_EQ(h.pixel(60, 60), c.pixelAfter);
            h.frames(3);
            EXPECT_EQ(app.getPresentedFrames(), before + 1);
        }
        app.layer = nullptr;
    }

    // Switched off, every pass presents.
    TovApplicationSettings always = TovTest::headlessSettings(320, 240);
    always.skipUnchangedFrames = false;
    LoopApp plain(always);
    plain.still = true;
    TovTest::TestHarness hp(plain, &clock);
    hp.frames(4);
    EXPECT_EQ(plain.getPresentedFrames(), 4u);
}

// After a pass that changed nothing the loop sleeps until input arrives, at most to the
// application's next timer, and hands the time slept to update at the wake; with an event
// already queued it does not sleep at all.
TEST(CoreApplication, AnIdleLoopSleepsUntilInputOrItsNextTimer) {
    TovTest::FakeClock clock;
    TovApplicationSettings s = TovTest::headlessSettings(320, 240);
    s.waitWhenIdle = true;
    LoopApp app(s);
    app.still = true;
    app.waitMs = 400;
    TovTest::TestHarness h(app, &clock);
    h.frame(5);  // draws: only the pacing
    EXPECT_EQ(clock.slept(), 11u);
    h.frame(5);  // still: waits for the timer
    EXPECT_EQ(clock.slept(), 411u);
    // The time slept passes at the wake, before the input that woke the loop is handled:
    // the pass that handles it hands on only its own time.
    ASSERT_GE(app.updates.size(), 2u);
    EXPECT_DOUBLE_EQ(app.updates[app.updates.size() - 2], 0.016);
    EXPECT_DOUBLE_EQ(app.updates.back(), 0.4);

    bool pushed = false;
    app.duringUpdate = [&] {
        if (pushed) return;
        pushed = true;
        h.mouseMove(10, 10);  // input arriving while the pass runs
    };
    h.frame(5);
    EXPECT_EQ(clock.slept(), 411u);
    EXPECT_DOUBLE_EQ(app.updates.back(), 0.005);

    app.duringUpdate = nullptr;
    app.waitMs = 0;  // a timer due at once: plain pacing
    h.frame(5);
    h.frame(5);
    EXPECT_EQ(clock.slept(), 411u + 11u);
}

// A pass that follows a sleep until the next timer (a tutorial arrow's next pixel, say)
// keeps the pacing: the sleep does not count as its own time, else it and the pass after
// it would run back to back.
TEST(CoreApplication, APassAfterAnIdleSleepKeepsThePacing) {
    TovTest::FakeClock clock;
    TovApplicationSettings s = TovTest::headlessSettings(320, 240);
    s.waitWhenIdle = true;
    LoopApp app(s);
    app.still = true;
    app.waitMs = 14;
    TovTest::TestHarness h(app, &clock);
    h.frame(5);  // draws: only the pacing
    EXPECT_EQ(clock.slept(), 11u);
    h.frame(5);  // still: sleeps until the timer
    EXPECT_EQ(clock.slept(), 11u + 14u);
    app.still = false;  // the timer's change is drawn
    h.frame(2);
    EXPECT_EQ(clock.slept(), 11u + 14u + 14u);
}
