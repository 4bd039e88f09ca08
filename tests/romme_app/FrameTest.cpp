// The per-frame work: losing the focus darkens the whole screen over the
// menus and the game and stops game time; regaining it resumes both.
#include "AppFixture.h"

#include "RommeKiv.h"
#include "Texture.h"

namespace RommeAppTest {

namespace {
// Quads of the last frames that cover the whole 1024 x 768 screen in that colour.
int fullScreenQuads(const platform::RecordingDevice& device, uint32_t colour) {
    int found = 0;
    for (const auto& draw : device.draws)
        for (size_t i = 0; i + 3 < draw.corners.size(); i += 4) {
            float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
            for (size_t k = i; k < i + 4; ++k) {
                left = std::min(left, draw.corners[k].x);
                right = std::max(right, draw.corners[k].x);
                top = std::min(top, draw.corners[k].y);
                bottom = std::max(bottom, draw.corners[k].y);
            }
            if (draw.corners[i].colour == colour && left <= 0 && top <= 0 && right >= 1024 && bottom >= 768) ++found;
        }
    return found;
}
} // namespace

TEST_F(AppFixture, FocusLossShowsThePauseOverlayAndStopsGameTime) {
    std::filesystem::create_directories(userFolder);
    writeMarkup(userFolder + "/profile.prf", "<PROFILE ACTIVE_PROFIL=\"Erika\"><PROFIL NAME=\"Erika\"/></PROFILE>");
    runProgram([&](QuendalRommeKiv& running) {
        auto* device = dynamic_cast<platform::RecordingDevice*>(D3DInterface::instance().getDevice());
        ASSERT_NE(device, nullptr);
        PerfTimer& clock = engine().getPerfTimer();
        // Over a menu.
        device->draws.clear();
        pass(3);
        EXPECT_EQ(fullScreenQuads(*device, 0xA0000000u), 0);
        engine().onActivate.emit(false);
        device->draws.clear();
        pass(3);
        EXPECT_FALSE(running.isAppActive());
        EXPECT_GT(fullScreenQuads(*device, 0xA0000000u), 0);

        // Over a game: no game time passes while away.
        engine().onActivate.emit(true);
        click(L"E_Start");
        ASSERT_TRUE(running.isInGame());
        pass(3);
        EXPECT_GT(clock.getGameDelta(), 0.0);
        const double gameTime = clock.getGameTime();
        engine().onActivate.emit(false);
        device->draws.clear();
        pass(5);
        EXPECT_EQ(clock.getGameDelta(), 0.0);
        EXPECT_EQ(clock.getGameTime(), gameTime);
        EXPECT_GT(fullScreenQuads(*device, 0xA0000000u), 0);

        engine().onActivate.emit(true);
        device->draws.clear();
        pass(3);
        EXPECT_TRUE(running.isAppActive());
        EXPECT_GT(clock.getGameDelta(), 0.0);
        // The game is running, so only the pause would darken the screen.
        EXPECT_EQ(fullScreenQuads(*device, 0xA0000000u), 0);
        EXPECT_TRUE(running.getGame()->isRunning());
    });
}

// A resolution change resets the device: from then on the mouse is held to
// the new screen's size, not to the one the program started with.
TEST_F(AppFixture, AfterAResolutionChangeTheMouseReachesTheWholeNewScreen) {
    TovTest::useStandInAdapter({{1024, 768}, {1280, 1024}}, 1280, 1024);
    runProgram([&](QuendalRommeKiv&) {
        DirectInputInterface& input = DirectInputInterface::instance();
        DisplayDevice& display = GraphicsSystem::instance().display();
        for (const auto& [width, height] : {std::pair{1024u, 768u}, std::pair{1280u, 1024u}, std::pair{1024u, 768u}}) {
            D3DDISPLAYMODE mode;
            mode.Width = width;
            mode.Height = height;
            mode.RefreshRate = 60;
            mode.Format = D3DFMT_X8R8G8B8;
            ASSERT_TRUE(display.changeDisplayMode(mode, 0, false)) << width;
            pass();
            EXPECT_EQ(input.screenWidth(), static_cast<int>(width));
            EXPECT_EQ(input.screenHeight(), static_cast<int>(height));
            const MouseState& mouse = input.getInputStates().mouse;
            EXPECT_LE(mouse.x, static_cast<float>(width));
            EXPECT_LE(mouse.y, static_cast<float>(height));
        }
    });
}

} // namespace RommeAppTest

namespace RommeAppTest {

// Idle textures give their memory back: the program's update ticks advance the
// texture clock and the check once a second suspends a texture unused for
// longer than its time. Used again it comes back, and the time its loading
// took is no step of the game.
TEST_F(AppFixture, AnIdleTextureIsSuspendedByTheProgramsTicksAndComesBackWithoutAGameStep) {
    runProgram([&](QuendalRommeKiv&) {
        Texture2D texture;
        ASSERT_TRUE(texture.loadFromFile(L"Data\\textures\\rects.png", TextureCreateParams()));
        texture.setAutoSuspend(true, 3000);
        ASSERT_NE(*texture.getNativeTexture(), nullptr);
        // A still screen's passes may sleep up to a quarter second each.
        const uint64_t start = clock.now;
        while (clock.now < start + 1500) pass(); // under two seconds
        EXPECT_FALSE(texture.suspended);
        while (clock.now < start + 5000) pass(); // five seconds at least
        ASSERT_TRUE(texture.suspended);

        PerfTimer& timer = engine().getPerfTimer();
        const double realTime = timer.getRealTime();
        clock.now += 300; // the time since the last tick, as loading would take it
        ASSERT_NE(*texture.getNativeTexture(), nullptr);
        EXPECT_FALSE(texture.suspended);
        EXPECT_EQ(timer.getRealDelta(), 0.0);
        EXPECT_NEAR(timer.getRealTime(), realTime + 0.3, 1e-9);
    });
}

} // namespace RommeAppTest
