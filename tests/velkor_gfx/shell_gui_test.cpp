#include "TestFiles.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string kShell = CG_BINARY_DIR "/bin/velkor_shell";

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// The GUI demo driven by SDL mouse events: a click on a button, a drag of the
// panel by its body, then the hover on the other button; the screenshot shows
// the panel where it was dragged, over the table.
TEST(ShellGui, DemoAnswersInjectedMouseEvents) {
    const std::string folder = TovTest::makeTempDir("velkor_gfx_gui");
    std::ofstream(folder + "/velkor_shell.gob", std::ios::binary) << slurp(kShell + "/velkor_shell.gob");
    const std::string shot = folder + "/gui_demo.png";
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(120);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_DATA_HOME", (folder + "/xdg").c_str(), 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        setenv("LP_NUM_THREADS", "2", 1);
        setenv("VELKOR_SHELL_MODES", "1024x768", 1);
        setenv("VELKOR_SHELL_GUI", "1", 1);
        setenv("VELKOR_SHELL_GUI_SHOT", shot.c_str(), 1);
        // Each press waits a few frames after its move, so the hover test has seen the pointer;
        // the drag grabs the panel beside its pictures, clear of the title label.
        // The panel slides in first; OK sits at 85..255 x 408..452 until the drag moves everything by 60, 50.
        setenv("VELKOR_SHELL_GUI_SCRIPT",
               "settle; wait 5; move 170 430; wait 3; down; up; wait 5; move 431 242; wait 3; down; move 491 292; wait 3; up; "
               "move 450 500; wait 40",
               1);
        execl((kShell + "/velkor_shell").c_str(), "velkor_shell", "-LOG_MISC", "0", nullptr);
        _exit(121);
    }
    const std::string logPath = folder + "/xdg/VelkorShell/logs/logfile.log";
    bool shotTaken = false;
    for (int i = 0; i < 600 && !shotTaken; ++i) {
        shotTaken = slurp(logPath).find("screenshot taken") != std::string::npos;
        if (!shotTaken) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string log = slurp(logPath);
    ASSERT_TRUE(shotTaken) << log;
    EXPECT_NE(log.find("GUI demo: DEMO_OK clicked"), std::string::npos) << log;
    EXPECT_EQ(log.find("DEMO_ZURUECK clicked"), std::string::npos) << log;
    EXPECT_NE(log.find("hover DEMO_ZURUECK"), std::string::npos) << log;
    EXPECT_EQ(log.find("Missing"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR "), std::string::npos) << log;

    // The dragged panel's frame: golden rim at its new left edge (61 + 60), table green left of it.
    SDL_Surface* image = IMG_Load(shot.c_str());
    ASSERT_NE(image, nullptr);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(image);
    const auto pixel = [&](int x, int y) {
        return static_cast<const uint32_t*>(argb->pixels)[y * argb->pitch / 4 + x];
    };
    const uint32_t inside = pixel(121 + 220, 142 + 340);
    const uint32_t outside = pixel(121 + 220, 142 + 400);
    // The captions' text on the blue buttons (OK at 145..315 x 458..502, back 60 px
    // before the panel's right edge): OK's in its pale style, the hovered one in the
    // yellow mark style.
    const auto countInk = [&](int left, int right, bool (*matches)(int, int, int)) {
        int count = 0;
        for (int y = 462; y < 498; ++y)
            for (int x = left; x < right; ++x) {
                const uint32_t p = pixel(x, y);
                count += matches((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) ? 1 : 0;
            }
        return count;
    };
    const auto pale = [](int r, int g, int b) { return r > 200 && g > 200 && b > 150; };
    const auto yellow = [](int r, int g, int b) { return r > 200 && g > 160 && b < 120; };
    EXPECT_GT(countInk(150, 310, pale), 80);
    EXPECT_LT(countInk(150, 310, yellow), 5);
    EXPECT_GT(countInk(372, 532, yellow), 50);
    SDL_FreeSurface(argb);
    // Inside: the panel's dark blue; outside below it: the table's green.
    EXPECT_GT(inside & 0xFF, (inside >> 8) & 0xFF) << std::hex << inside;
    EXPECT_GT((outside >> 8) & 0xFF, outside & 0xFF) << std::hex << outside;
    std::filesystem::remove_all(folder);
}

// The widget layout driven by SDL events: the wheel and the arrow button scroll
// the 200-entry list, a radio choice moves, the slider steps up, and resting on
// the slider shows its tooltip (the rest is timed by the clock, not by frames);
// the screenshot shows the list clipped to its panel and the cut progress texture.
TEST(ShellGui, WidgetDemoAnswersInjectedMouseEvents) {
    const std::string folder = TovTest::makeTempDir("velkor_gfx_widgets");
    std::ofstream(folder + "/velkor_shell.gob", std::ios::binary) << slurp(kShell + "/velkor_shell.gob");
    const std::string shot = folder + "/widgets.png";
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(120);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_DATA_HOME", (folder + "/xdg").c_str(), 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        setenv("LP_NUM_THREADS", "2", 1);
        setenv("VELKOR_SHELL_MODES", "1024x768", 1);
        setenv("VELKOR_SHELL_GUI", "widgets", 1);
        setenv("VELKOR_SHELL_GUI_SHOT", shot.c_str(), 1);
        // List 32..512 x 32..432 with its down arrow at 420..452 x 480..512; second
        // choice at 470..502 x 240..272; the slider's "+" at 740..770 x 340..370.
        setenv("VELKOR_SHELL_GUI_SCRIPT",
               "settle; wait 5; move 200 200; wait 3; wheel -1; wait 10; move 436 496; wait 3; down; up; wait 20; "
               "move 486 256; wait 3; down; up; wait 5; move 755 355; wait 3; down; up; wait 5; "
               "move 600 356; wait 3; move 602 357; sleep 1600; wait 5",
               1);
        execl((kShell + "/velkor_shell").c_str(), "velkor_shell", "-LOG_MISC", "0", nullptr);
        _exit(121);
    }
    const std::string logPath = folder + "/xdg/VelkorShell/logs/logfile.log";
    bool shotTaken = false;
    for (int i = 0; i < 900 && !shotTaken; ++i) {
        shotTaken = slurp(logPath).find("screenshot taken") != std::string::npos;
        if (!shotTaken) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string log = slurp(logPath);
    ASSERT_TRUE(shotTaken) << log;
    EXPECT_NE(log.find("W_WAHL2_BUTTON checked"), std::string::npos) << log;
    EXPECT_NE(log.find(" of 200, slider 6, tooltip Tempo der Computerspieler"), std::string::npos) << log;
    EXPECT_EQ(log.find("list offset 0 "), std::string::npos) << log;
    EXPECT_EQ(log.find("Missing"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR "), std::string::npos) << log;

    SDL_Surface* image = IMG_Load(shot.c_str());
    ASSERT_NE(image, nullptr);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(image);
    const auto pixel = [&](int x, int y) {
        const uint32_t p = static_cast<const uint32_t*>(argb->pixels)[y * argb->pitch / 4 + x];
        return std::array<int, 3>{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                                  static_cast<int>(p & 0xFF)};
    };
    // The entries' blue fills the list (how far it scrolled depends on how long the
    // arrow was held, so a column is probed, not one entry); the table's green right
    // below the panel, where the scrolled entries continue unseen.
    int blue = 0;
    for (int y = 100; y < 420; ++y) {
        const auto p = pixel(200, y);
        blue += p[2] > p[1] + 40 ? 1 : 0;
    }
    EXPECT_GT(blue, 160);
    const auto below = pixel(200, 514);
    EXPECT_GT(below[1], below[2]) << below[0] << "," << below[1] << "," << below[2];
    // The cut progress bar at half: its left 100 of 200 texels (red to orange) fill
    // 800..900, so the middle is orange, not the texture's yellow middle.
    const auto cut = pixel(850, 31);
    EXPECT_GT(cut[0], 200);
    EXPECT_LT(cut[1], 170);
    SDL_FreeSurface(argb);
    std::filesystem::remove_all(folder);
}

// The demo menus driven by SDL key and mouse events, timed by the clock: the
// options by a click, back by Esc, the options again by Ctrl+O, then a name typed
// on the German layout (ä, a tap shorter than a poll, the filtered " and <) and
// taken with Return. The screenshot shows the options panel with the name; the
// disk audio driver's recording holds the link's click twice, once per way in.
TEST(ShellGui, MenuDemoAnswersInjectedKeysAndClicks) {
    const std::string folder = TovTest::makeTempDir("velkor_gfx_menus");
    std::ofstream(folder + "/velkor_shell.gob", std::ios::binary) << slurp(kShell + "/velkor_shell.gob");
    const std::string shot = folder + "/menus.png";
    const std::string recording = folder + "/audio.raw";
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(120);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/xdg").c_str(), 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        setenv("LP_NUM_THREADS", "2", 1);
        setenv("VELKOR_SHELL_MODES", "1024x768", 1);
        setenv("VELKOR_SHELL_GUI", "1", 1);
        setenv("VELKOR_SHELL_GUI_SHOT", shot.c_str(), 1);
        // Scancodes: Esc 41, LCtrl 224, LShift 225, O 18, K 14, S 22, E 8, ä 52, 2 31, <> 100, Return 40.
        // The options button sits at 695..865 x 200..244. Keys are held 40 ms (past a 10 ms poll,
        // short of the repeat delay); "e" goes down and up on consecutive frames.
        setenv("VELKOR_SHELL_GUI_SCRIPT",
               "settle; sleep 600; move 780 222; wait 3; down; up; sleep 400; "
               "keydown 41; sleep 40; keyup 41; sleep 400; "
               "keydown 224; sleep 40; keydown 18; sleep 40; keyup 18; sleep 40; keyup 224; sleep 400; "
               "keydown 14; sleep 40; keyup 14; sleep 40; keydown 52; sleep 40; keyup 52; sleep 40; "
               "keydown 225; sleep 40; keydown 31; sleep 40; keyup 31; sleep 40; keyup 225; sleep 40; "
               "keydown 100; sleep 40; keyup 100; sleep 40; keydown 22; sleep 40; keyup 22; sleep 40; "
               "keydown 8; keyup 8; sleep 40; keydown 40; sleep 40; keyup 40; sleep 300",
               1);
        execl((kShell + "/velkor_shell").c_str(), "velkor_shell", "-LOG_MISC", "0", nullptr);
        _exit(121);
    }
    const std::string logPath = folder + "/xdg/VelkorShell/logs/logfile.log";
    bool shotTaken = false;
    for (int i = 0; i < 600 && !shotTaken; ++i) {
        shotTaken = slurp(logPath).find("screenshot taken") != std::string::npos;
        if (!shotTaken) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string log = slurp(logPath);
    ASSERT_TRUE(shotTaken) << log;
    const auto count = [&](const std::string& text) {
        size_t found = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++found;
        return found;
    };
    EXPECT_EQ(count("GUI demo: menu Optionen"), 2u) << log;
    EXPECT_EQ(count("GUI demo: menu Start"), 2u) << log; // at start and after Esc
    EXPECT_NE(log.find("menu Start", log.find("menu Optionen")), std::string::npos) << log;
    EXPECT_EQ(count("name entered: "), 1u) << log;
    EXPECT_NE(log.find("name entered: käse\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Missing"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR "), std::string::npos) << log;
    // The options panel (600..960 x 320..580) in its dark blue, the table's green below it.
    SDL_Surface* image = IMG_Load(shot.c_str());
    ASSERT_NE(image, nullptr);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(image);
    const auto pixel = [&](int x, int y) { return static_cast<const uint32_t*>(argb->pixels)[y * argb->pitch / 4 + x]; };
    const uint32_t panel = pixel(640, 560), table = pixel(640, 620);
    EXPECT_GT(panel & 0xFF, (panel >> 8) & 0xFF) << std::hex << panel;
    EXPECT_GT((table >> 8) & 0xFF, table & 0xFF) << std::hex << table;
    SDL_FreeSurface(argb);
    std::filesystem::remove_all(folder);
}
