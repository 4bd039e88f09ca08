// Starting the video system on a screen the user sees: invisible drivers only
// when asked for, the missing or unreachable display named, and a real X server
// reached every time although it now and then hangs up on a fresh connection;
// and the renderer a window gets there.
#include "core/TovRendererChoice.h"
#include "core/TovVideoStart.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Sets or clears environment variables for one scope.
class EnvironmentScope {
public:
    void set(const char* name, const char* value) {
        if (!saved.count(name)) {
            const char* old = std::getenv(name);
            saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvironmentScope() {
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved;
};

// An X server of the test's own on a display number it picks itself.
class OwnXServer {
public:
    OwnXServer() {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            close(ready[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                dup2(quiet, 1);
                dup2(quiet, 2);
            }
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        char number[32] = {};
        size_t got = 0;
        // The number arrives with a newline once the server accepts clients.
        while (got < sizeof number - 1) {
            const ssize_t n = read(ready[0], number + got, sizeof number - 1 - got);
            if (n <= 0 || std::strchr(number, '\n'))
                break;
            got += size_t(n);
        }
        close(ready[0]);
        if (std::strchr(number, '\n'))
            display = ":" + std::string(number, std::strcspn(number, "\n"));
    }
    ~OwnXServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    std::string display; // empty when no server could start
    pid_t pid = -1;
};

bool xvfbInstalled() {
    for (const char* folder : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
        if (std::filesystem::exists(folder))
            return true;
    return false;
}

} // namespace

TEST(VideoStart, InvisibleDriversOnlyWhenAskedAndTheMissingDisplayNamed) {
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "an earlier test left video running";
    const struct {
        const char* name;
        const char* askedDriver;
        const char* x11Display;
        const char* waylandDisplay;
        const char* runningDriver; // null: video must not run
        const char* messagePart;
    } cases[] = {
        {"tests ask for dummy", "dummy", nullptr, nullptr, "dummy", nullptr},
        {"tests ask for offscreen", "offscreen", nullptr, nullptr, "offscreen", nullptr},
        {"no display at all", nullptr, nullptr, nullptr, nullptr, "no display found"},
        {"empty display names", nullptr, "", "", nullptr, "no display found"},
        {"a display nobody serves", nullptr, ":4711", nullptr, nullptr, "the display :4711 could not be opened"},
        {"asked for x11 on it", "x11", ":4711", nullptr, nullptr, "video driver \"x11\""},
    };
    ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X4711"));
    for (const auto& c : cases) {
        EnvironmentScope environment;
        environment.set("SDL_VIDEODRIVER", c.askedDriver);
        environment.set("DISPLAY", c.x11Display);
        environment.set("WAYLAND_DISPLAY", c.waylandDisplay);
        const std::string message = TovEngine::startVisibleVideo();
        if (c.runningDriver) {
            EXPECT_EQ(message, "") << c.name;
            ASSERT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u) << c.name;
            EXPECT_STREQ(SDL_GetCurrentVideoDriver(), c.runningDriver) << c.name;
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        } else {
            EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << c.name;
            EXPECT_NE(message.find("Cannot open a window"), std::string::npos) << c.name << ": " << message;
            EXPECT_NE(message.find(c.messagePart), std::string::npos) << c.name << ": " << message;
        }
        ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << c.name;
    }
}

// Each start connects anew, right after the last connection closed: the case in
// which the X server hangs up now and then and SDL falls back to offscreen.
TEST(VideoStart, ARealXServerIsReachedAtEveryStart) {
    if (!xvfbInstalled())
        GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "an earlier test left video running";
    OwnXServer server;
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    EnvironmentScope environment;
    environment.set("SDL_VIDEODRIVER", nullptr);
    environment.set("WAYLAND_DISPLAY", nullptr);
    environment.set("DISPLAY", server.display.c_str());
    for (int start = 0; start < 40; ++start) {
        const std::string message = TovEngine::startVisibleVideo();
        ASSERT_EQ(message, "") << "start " << start;
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11") << "start " << start;
        SDL_Window* window = SDL_CreateWindow("start", 0, 0, 64, 48, 0);
        EXPECT_NE(window, nullptr) << SDL_GetError();
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

// The first GL library mapped into this process ("" when none).
std::string glLibraryMapped() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        for (const char* name : {"libGL", "libEGL", "libgallium", "swrast_dri", "libLLVM"})
            if (line.find(name) != std::string::npos)
                return line.substr(line.find('/') == std::string::npos ? 0 : line.find('/'));
    return "";
}

// A graphics card shows as a DRM card or render node, NVIDIA's device or WSL's GPU; an
// empty or missing /dev/dri, or only other nodes, mean GL can only run on the processor.
TEST(RendererChoice, GraphicsDevicesAreFoundByTheirNodes) {
    const struct {
        std::vector<const char*> nodes;
        bool present;
    } cases[] = {
        {{}, false},
        {{"dri/"}, false},
        {{"dri/by-path/", "null", "fb0"}, false},
        {{"dri/card0"}, true},
        {{"dri/renderD128"}, true},
        {{"nvidia0"}, true},
        {{"dxg"}, true},
    };
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("gpu-nodes-" + std::to_string(::getpid()));
    for (const auto& c : cases) {
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        std::string trace;
        for (const char* node : c.nodes) {
            trace += std::string(node) + " ";
            const std::filesystem::path p = root / node;
            if (p.string().back() == '/')
                std::filesystem::create_directories(p);
            else {
                std::filesystem::create_directories(p.parent_path());
                std::ofstream(p).put('\n');
            }
        }
        EXPECT_EQ(TovEngine::tovGraphicsDevicePresent(root.c_str()), c.present) << trace;
    }
    std::filesystem::remove_all(root);
}

TEST(RendererChoice, ProcessorRasterisersAreToldFromGraphicsCards) {
    const struct {
        const char* glRenderer;
        bool onTheProcessor;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 swrast", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TovEngine::tovGLRastersOnTheProcessor(c.glRenderer), c.onTheProcessor)
            << (c.glRenderer ? c.glRenderer : "(none)");
}

// Xvfb's GL is Mesa's processor rasteriser: a window there draws with SDL's software
// renderer straight into its image, unless the user names a driver.
TEST(RendererChoice, AWindowOnAProcessorRasteriserGetsTheSoftwareRenderer) {
    if (!xvfbInstalled())
        GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "an earlier test left video running";
    OwnXServer server;
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    const struct {
        const char* namedDriver;
        const char* expected;
    } cases[] = {{nullptr, "software"}, {"opengl", "opengl"}};
    for (const auto& c : cases) {
        EnvironmentScope environment;
        environment.set("SDL_VIDEODRIVER", nullptr);
        environment.set("WAYLAND_DISPLAY", nullptr);
        environment.set("DISPLAY", server.display.c_str());
        environment.set("SDL_RENDER_DRIVER", c.namedDriver);
        ASSERT_EQ(TovEngine::startVisibleVideo(), "");
        SDL_Window* window = SDL_CreateWindow("renderer", 0, 0, 64, 48, SDL_WINDOW_SHOWN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        bool software = false;
        SDL_Renderer* renderer = TovEngine::tovCreateWindowRenderer(window, SDL_RENDERER_ACCELERATED, software);
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
        SDL_RendererInfo info;
        ASSERT_EQ(SDL_GetRendererInfo(renderer, &info), 0);
        EXPECT_STREQ(info.name, c.expected);
        EXPECT_EQ(software, std::strcmp(c.expected, "software") == 0);
        // Without a graphics card the software renderer comes without GL: a GL library once
        // loaded stays in the process (some 50 MB of Mesa's rasteriser).
        if (!c.namedDriver && !TovEngine::tovGraphicsDevicePresent())
            EXPECT_EQ(glLibraryMapped(), "") << "GL loaded although nothing draws with it";
        // The picture reaches the window.
        SDL_SetRenderDrawColor(renderer, 200, 40, 10, 255);
        SDL_RenderClear(renderer);
        uint32_t pixel = 0;
        SDL_Rect corner{0, 0, 1, 1};
        EXPECT_EQ(SDL_RenderReadPixels(renderer, &corner, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0);
        EXPECT_EQ(pixel & 0xFFFFFFu, 0xC8280Au) << c.expected;
        SDL_RenderPresent(renderer);
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}
