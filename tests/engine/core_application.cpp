#include "core/TovApplication.h"
#include "core/TovEvents.h"
#include "gfx/TovRenderContext.h"

#include "TestHarness.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

using namespace TovEngine;

namespace {

// Records the loop's calls and paints the logical frame: grey, with a red top-left quarter.
class LoopApp : public TovApplication {
public:
    using TovApplication::TovApplication;
    void init() override { ++inits; }
    void exit() override { ++exits; }
    void update(double dt) override { updates.push_back(dt); }
    void render(TovRenderContext* ctx) override {
        ++renders;
        SDL_Renderer* r = ctx->renderer;
        SDL_SetRenderDrawColor(r, 40, 40, 40, 255);
        SDL_RenderFillRect(r, nullptr);
        SDL_Rect quarter{0, 0, ctx->logicalWidth / 2, ctx->logicalHeight / 2};
        SDL_SetRenderDrawColor(r, 255, 0, 0, 255);
        SDL_RenderFillRect(r, &quarter);
    }
    int inits = 0, exits = 0, renders = 0;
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
