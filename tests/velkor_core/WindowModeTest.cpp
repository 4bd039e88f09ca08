// The engine's window on a real X server with a window manager that frames
// it: full screen after window mode covers the whole screen from its corner.
#include "EngineWindow.h"
#include "TestFiles.h"
#include "VirtualDisplay.h"
#include "WindowSystem.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
constexpr const char* kWindowManager = "/usr/bin/openbox";

// Where the window's drawing area lies on the screen, as the X server has it.
struct Placement {
    int x = -1, y = -1, width = 0, height = 0;
};
Placement placementOf(Velkor::HWND handle) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    Placement placed;
    auto* window = reinterpret_cast<SDL_Window*>(handle);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return placed;
    ::Display* display = info.info.x11.display;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return placed;
    ::Window child = 0;
    XTranslateCoordinates(display, info.info.x11.window, DefaultRootWindow(display), 0, 0, &placed.x, &placed.y,
                          &child);
    placed.width = attributes.width;
    placed.height = attributes.height;
    return placed;
}

// Lets the window manager and the window trade their events for a while.
void pumpFor(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        Velkor::platform::windowBackend().pumpEvents();
        Velkor::platform::clearMessages();
        SDL_Delay(10);
    }
}

} // namespace

TEST(WindowMode, FullScreenAfterAFramedWindowFillsTheScreenFromItsCorner) {
    if (access(kWindowManager, X_OK) != 0) GTEST_SKIP() << "no window manager to frame the window";
    TovTest::VirtualDisplay display(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(display.ready()) << display.error();
    setenv("DISPLAY", display.name().c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    const std::string folder = TovTest::makeTempDir("window_mode");
    TovTest::ChildProgram manager;
    ASSERT_TRUE(manager.start(kWindowManager, {}, folder, {"DISPLAY=" + display.name()}, folder + "/wm.txt"));
    // The manager owns the screen once it has put up its check window.
    std::this_thread::sleep_for(800ms);
    ASSERT_TRUE(manager.running()) << manager.output();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("switch " + std::to_string(round + 1));
        Velkor::EngineWindow window;
        window.setSize(1024, 768, false);
        ASSERT_TRUE(window.create());
        window.show();
        pumpFor(600ms);
        const Placement framed = placementOf(window.getHandle());
        ASSERT_EQ(framed.width, 1024);
        // a framed window shows its title bar: it lies below the screen's top
        ASSERT_GT(framed.y, 0);
        if (round == 1) {
            // full screen, back to the window, then full screen again
            window.setFullscreen(true, true);
            pumpFor(400ms);
            window.setFullscreen(false, true);
            pumpFor(600ms);
        }
        window.setFullscreen(true, true);
        pumpFor(800ms);
        const Placement full = placementOf(window.getHandle());
        EXPECT_EQ(full.x, 0);
        EXPECT_EQ(full.y, 0);
        EXPECT_EQ(full.width, kScreenWidth);
        EXPECT_EQ(full.height, kScreenHeight);
    }
    manager.signal(SIGTERM);
    manager.waitForExit(2s);
    std::filesystem::remove_all(folder);
}
