// A menu change keeps the screen moving: from the click until the coming screen starts to
// come no frame repeats the one before, as the leaving windows' flight on past the window's
// edge is not waited for. The program draws its menus itself, so the manager must know the
// screen without drawing it.

#include "app/QuendalDoppelkopfNeuApplication.h"

#include "TestHarness.h"
#include "../support/DkProgramFolder.h"
#include "../support/DkScreens.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace TovEngine;

class DkMenuChangeFrames : public ::testing::Test {
protected:
    void SetUp() override {
        if (!folder.enter("dkapp-change-frames"))
            GTEST_SKIP() << "data archive not built (target doppelkopf-data)";
        TovTest::installEveryDkScreen();
        std::filesystem::create_directories(folder.userFolder);
        TovTest::writeAnimatedMenusProfile(folder.userFolder);
        app = std::make_unique<QuendalDoppelkopfNeuApplication>(TovTest::headlessSettings(640, 480));
        harness = std::make_unique<TovTest::TestHarness>(*app, &clock);
        quietly(200);
    }
    // Frames that need no picture: the menus move all the same.
    void quietly(int frames) {
        app->suspended = true;
        harness->frames(frames, 16);
        app->suspended = false;
    }
    void TearDown() override {
        if (app && app->inGame)
            app->endMatch();
        if (harness)
            harness->finish();
        harness.reset();
        app.reset();
        QuendalDoppelkopfNeuApplication::screenInstaller() = nullptr;
        folder.leave();
    }

    std::string currentMenu() {
        TovMenu* m = app->getMenuManager()->getCurrentMenu();
        return m ? m->getName() : "";
    }

    struct Change {
        int frames = 0;         // from the click to the coming menu's arrival
        int standingFrames = 0; // of those, drawn the same as the one before while the leaving
                                // menu was waited for (the coming one's flight in is its own)
    };
    // Clicks the window and runs 16 ms frames until the menu change has ended; only the
    // frames while the leaving menu is waited for are read back.
    Change clickAndWatch(const std::string& window) {
        Change c;
        harness->frame(16);
        SDL_Surface* before = harness->readFrame();
        EXPECT_TRUE(harness->clickWindow(window)) << window;
        harness->frame(16);
        for (; c.frames < 600 && (c.frames == 0 || app->getMenuManager()->isSwitching()); ++c.frames) {
            const TovMenu* next = app->getMenuManager()->getNextMenu();
            if (!before || !next || next->isActive()) {
                quietly(1);
                continue;
            }
            harness->frame(16);
            SDL_Surface* now = harness->readFrame();
            next = app->getMenuManager()->getNextMenu();
            const bool leaving = next && !next->isActive();
            if (leaving && now && before->h == now->h && before->pitch == now->pitch &&
                std::memcmp(before->pixels, now->pixels, size_t(now->pitch) * size_t(now->h)) == 0)
                ++c.standingFrames;
            SDL_FreeSurface(before);
            before = nullptr;
            if (leaving)
                before = now;
            else
                SDL_FreeSurface(now);
        }
        SDL_FreeSurface(before);
        return c;
    }

    TovTest::DkProgramFolder folder;
    TovTest::FakeClock clock;
    std::unique_ptr<QuendalDoppelkopfNeuApplication> app;
    std::unique_ptr<TovTest::TestHarness> harness;
};

TEST_F(DkMenuChangeFrames, NoFrameStandsStillBetweenTheClickAndTheComingScreensStart) {
    ASSERT_EQ(currentMenu(), "MENU_MAIN");
    const Change options = clickAndWatch("BUTTON_MAIN_OPTIONS");
    ASSERT_EQ(currentMenu(), "MENU_OPTIONS");
    quietly(60);
    const Change back = clickAndWatch("BUTTON_OPTIONS_CANCEL");
    ASSERT_EQ(currentMenu(), "MENU_MAIN");
    quietly(60);
    const Change table = clickAndWatch("BUTTTON_MAIN_SINGLEPLAYER");
    ASSERT_EQ(currentMenu(), "MENU_INGAME");
    for (const auto& [name, c] : {std::pair{"options", options}, {"options closed", back}, {"new game", table}})
        EXPECT_EQ(c.standingFrames, 0) << name << ": " << c.standingFrames << " of " << c.frames
                                       << " frames of the change show what the one before showed";
}

} // namespace
