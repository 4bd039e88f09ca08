#pragma once
// One program run as a user runs it: an X display of its own, a fresh user
// folder, the program started from its folder, and the checks on its picture
// every program test makes.
#include "TestFiles.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace TovTest {

struct ProgramRun {
    ProgramRun(const std::string& programName, int width, int height)
        : display(width, height), name(programName), folder(makeTempDir("programs-" + programName)),
          home(folder + "/home") {
        std::filesystem::create_directories(home);
    }
    // Ends the program as closing its window does, so that it runs its own end
    // (and the leak check of a sanitized build), and judges that end.
    ~ProgramRun() {
        if (program.pid() <= 0) return;
        program.signal(SIGTERM);
        EXPECT_EQ(program.waitForExit(std::chrono::seconds(30)), 0)
            << name << " did not end cleanly when its window was closed\n" << program.output();
        EXPECT_EQ(program.sanitizerReport(), "") << name;
    }

    bool start(const std::string& path, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment) {
        std::vector<std::string> settings{"DISPLAY=" + display.name(), "XDG_DATA_HOME=" + home,
                                          "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY",
                                          "LP_NUM_THREADS=2"};
#ifdef CG_PROGRAM_PRELOAD
        settings.push_back("LD_PRELOAD=" CG_PROGRAM_PRELOAD);
#endif
        settings.insert(settings.end(), environment.begin(), environment.end());
        return program.start(path, arguments, std::filesystem::path(path).parent_path().string(), settings,
                             folder + "/output.txt");
    }

    // The picture once the program's window is up and nothing on it has moved
    // for a while (a menu blended in and at rest, a deal ended); empty when that
    // does not happen in time or the program ends.
    // A still picture that the check refuses (a loading screen, a deal paused
    // between its steps) is waited past; at the timeout the last one is given.
    ScreenPicture stillPicture(std::chrono::seconds timeout = std::chrono::seconds(40),
                               const std::function<bool(const ScreenPicture&)>& shows = nullptr) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        if (!waitUntil([&] { return !program.running() || display.hasWindowOfSize(320, 200); }, timeout))
            return ScreenPicture();
        ScreenPicture last = display.grab();
        auto stillSince = std::chrono::steady_clock::now();
        while (program.running() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ScreenPicture now = display.grab();
            if (now != last) {
                last = std::move(now);
                stillSince = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - stillSince >= std::chrono::milliseconds(1500) &&
                       !allBlack(last)) {
                if (!shows || shows(last)) return last;
                stillSince = std::chrono::steady_clock::now();
            }
        }
        return shows && program.running() && !allBlack(last) ? last : ScreenPicture();
    }

    // A window that is mapped but not yet drawn (the program still loading).
    static bool allBlack(const ScreenPicture& picture) {
        return std::all_of(picture.argb.begin(), picture.argb.end(), [](uint32_t pixel) {
            return ((pixel >> 16) & 0xFF) < 12 && ((pixel >> 8) & 0xFF) < 12 && (pixel & 0xFF) < 12;
        });
    }

    // Kept in the test output folder for a look after a failure.
    void keep(const ScreenPicture& picture, const std::string& what) const {
        picture.save("programs_" + name + "_" + what);
    }

    // The window fills the screen: no black frame along an edge.
    static void expectFilled(const ScreenPicture& picture, const std::string& what) {
        const EdgeBlack edges = blackAlongEdges(picture);
        EXPECT_LT(edges.worst(), 0.5) << what << ": black along the edges (left " << edges.left << ", top "
                                      << edges.top << ", right " << edges.right << ", bottom " << edges.bottom << ")";
    }

    static void expectPictureUnderCaption(const ScreenPicture& picture, const std::string& button,
                                          const PixelRect& caption, const ColourSet& own, const ColourSet& behind) {
        EXPECT_EQ(pictureUnderCaptionFault(picture, button, caption, own, behind), "");
    }

    static PixelRect paperIn(const ScreenPicture& picture, const PixelRect& region) {
        const auto paper = [](uint32_t pixel) {
            return ((pixel >> 16) & 0xFF) >= 200 && ((pixel >> 8) & 0xFF) >= 200 && (pixel & 0xFF) >= 200;
        };
        return extentOf(picture, region, paper, 0.2);
    }

    static bool hasCard(const ScreenPicture& picture, const PixelRect& region) {
        const PixelRect card = paperIn(picture, region);
        return card.width() > 20 && card.height() > 30;
    }

    // A face-up card (white paper) lies in the region, all of it inside the window.
    static void expectCardInside(const ScreenPicture& picture, const std::string& what, const PixelRect& region) {
        const PixelRect card = paperIn(picture, region);
        EXPECT_GT(card.width(), 20) << what << ": no card in " << describe(region);
        EXPECT_GT(card.height(), 30) << what << ": no card in " << describe(region);
        EXPECT_TRUE(card.left > 0 && card.top > 0 && card.right < picture.width && card.bottom < picture.height)
            << what << ": the cards " << describe(card) << " reach beyond the window";
    }

    VirtualDisplay display;
    ChildProgram program;
    std::string name, folder, home;
};

} // namespace TovTest
