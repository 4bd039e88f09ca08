// The intro before the program: the switches that leave it out, a missing file,
// Escape ending it whatever window the key was sent to, and the video system it
// leaves running for the program.

#include "intro/IntroPlayer.h"
#include "VideoDecoder.h"

#include "TestHarness.h"
#include "../support/DkProgramFolder.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

TEST(Intro, SwitchAndEnvironmentLeaveItOut) {
    const struct {
        std::vector<const char*> args;
        const char* env; // null: unset
        bool skipped;
    } cases[] = {
        {{"doppelkopf"}, nullptr, false},
        {{"doppelkopf", "--no-intro"}, nullptr, true},
        {{"doppelkopf", "--fullscreen", "--no-intro"}, nullptr, true},
        {{"doppelkopf", "--no-intro-please"}, nullptr, false},
        {{"doppelkopf"}, "1", true},
        {{"doppelkopf"}, "yes", true},
        {{"doppelkopf"}, "0", false},
        {{"doppelkopf"}, "", false},
    };
    const char* old = std::getenv("DOPPELKOPF_NO_INTRO");
    const std::string saved = old ? old : "";
    for (const auto& c : cases) {
        if (c.env)
            setenv("DOPPELKOPF_NO_INTRO", c.env, 1);
        else
            unsetenv("DOPPELKOPF_NO_INTRO");
        std::vector<char*> argv;
        for (const char* a : c.args)
            argv.push_back(const_cast<char*>(a));
        EXPECT_EQ(intro::introSkipped(int(argv.size()), argv.data()), c.skipped)
            << (c.args.size() > 1 ? c.args.back() : "") << " env " << (c.env ? c.env : "unset");
    }
    if (old)
        setenv("DOPPELKOPF_NO_INTRO", saved.c_str(), 1);
    else
        unsetenv("DOPPELKOPF_NO_INTRO");
}

TEST(Intro, MissingFileIsSkippedWithoutAWindow) {
    const fs::path before = fs::current_path();
    fs::current_path(TovTest::makeTempDir("dkintro"));
    EXPECT_LT(intro::playIntroVideo(), 0);
    EXPECT_EQ(SDL_GetKeyboardFocus(), nullptr);
    fs::current_path(before);
}

// The built intro runs for seconds; an Escape meant for another window ends it at once.
TEST(Intro, EscapeEndsItWhicheverWindowHasFocus) {
    TovTest::DkProgramFolder folder;
    if (!folder.enter("dkintro") || !fs::exists("intro.wmv"))
        GTEST_SKIP() << "data archive not built (target doppelkopf-data)";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = 4711; // no window of the intro
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    {
        // The decoding libraries are opened by the first intro; that is not the intro's time.
        introvideo::VideoDecoder first(introvideo::PixelLayout::Yuv420);
        ASSERT_EQ(first.open("intro.wmv"), 0);
    }
    const Uint32 start = SDL_GetTicks();
    EXPECT_EQ(intro::playIntroVideo(), 0);
    EXPECT_LT(SDL_GetTicks() - start, 2000u) << "the 4 s intro ended on Escape";
    SDL_QuitSubSystem(SDL_INIT_VIDEO); // the intro's, left running for the program
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    folder.leave();
}

// Starting SDL's video system again in one process now and then lands on an
// invisible driver although a display is there (the program then quit, blaming
// the display): the intro hands its video system over running, on its driver.
TEST(Intro, LeavesTheVideoSystemRunningForTheProgram) {
    TovTest::DkProgramFolder folder;
    if (!folder.enter("dkintro") || !fs::exists("intro.wmv"))
        GTEST_SKIP() << "data archive not built (target doppelkopf-data)";
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "an earlier test left video running";
    // Escape ends the intro at once; the event queue runs without video.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    EXPECT_EQ(intro::playIntroVideo(), 0);
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    const char* driver = SDL_GetCurrentVideoDriver();
    EXPECT_STREQ(driver ? driver : "", "dummy");
    // The program's window opens on it without starting video again.
    SDL_Window* window = SDL_CreateWindow("program", 0, 0, 320, 200, 0);
    EXPECT_NE(window, nullptr) << SDL_GetError();
    if (window)
        SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    folder.leave();
}

// The window comes up with the intro's first picture ready to show (its renderer made,
// the first frame decoded): never a black window while the renderer starts.
TEST(Intro, TheWindowShowsOnlyWithItsFirstPicture) {
    TovTest::DkProgramFolder folder;
    if (!folder.enter("dkintro") || !fs::exists("intro.wmv"))
        GTEST_SKIP() << "data archive not built (target doppelkopf-data)";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    struct Seen {
        int shown = 0;
        bool rendererReady = false;
    } seen;
    auto watch = [](void* data, SDL_Event* e) -> int {
        auto* s = static_cast<Seen*>(data);
        if (e->type != SDL_WINDOWEVENT || e->window.event != SDL_WINDOWEVENT_SHOWN)
            return 0;
        ++s->shown;
        SDL_Window* window = SDL_GetWindowFromID(e->window.windowID);
        s->rendererReady = window && SDL_GetRenderer(window);
        // Seen once is enough: Escape ends the intro.
        SDL_Event escape{};
        escape.type = SDL_KEYDOWN;
        escape.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&escape);
        return 0;
    };
    SDL_AddEventWatch(watch, &seen);
    EXPECT_EQ(intro::playIntroVideo(), 0);
    SDL_DelEventWatch(watch, &seen);
    EXPECT_EQ(seen.shown, 1);
    EXPECT_TRUE(seen.rendererReady);
    SDL_QuitSubSystem(SDL_INIT_VIDEO); // the intro's, left running for the program
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    folder.leave();
}
