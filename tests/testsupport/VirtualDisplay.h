#pragma once
// A program started as a user starts it, on an X display of the test's own
// (an Xvfb server), with the screen read back and mouse and keys injected
// through the XTest extension.

#include "ScreenPicture.h"

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace TovTest {

// Polls the condition every 20 ms until it holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// An Xvfb server on a free display number, ended with the object.
class VirtualDisplay {
public:
    explicit VirtualDisplay(int width = 1024, int height = 768);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool ready() const { return connection_ != nullptr; }
    // ":<number>", for DISPLAY; why it failed when not ready.
    const std::string& name() const { return name_; }
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The whole screen as it is now.
    ScreenPicture grab();
    // Paints the screen's pixels there (0xRRGGBB) over whatever window shows
    // them, without the window being told: what stays is what it did not redraw.
    void paintOver(const PixelRect& rect, uint32_t rgb);
    // True once a top-level window of at least the given size is mapped.
    bool hasWindowOfSize(int minWidth, int minHeight);
    // Waits until two grabs a settle time apart are equal; the last grab.
    ScreenPicture waitForStillPicture(std::chrono::milliseconds timeout,
                                      std::chrono::milliseconds settle = std::chrono::milliseconds(600));

    void moveMouse(int x, int y);
    // Moves there, waits a moment, presses and holds the left button for a
    // few frames, releases: programs that poll the mouse see the press too.
    void click(int x, int y);
    // The same press and release where the pointer rests, without a motion.
    void clickInPlace();
    // A key by its X keysym name ("Escape", "Return", "a").
    void tapKey(const std::string& keysymName);
    void typeText(const std::string& ascii);

private:
    pid_t server_ = -1;
    Display* connection_ = nullptr;
    std::string name_, error_;
    int width_, height_;
};

// A program run as its own process: its folder, arguments and extra
// environment; its output goes to a file. Killed with the object if still running.
class ChildProgram {
public:
    ChildProgram() = default;
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool start(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
               const std::vector<std::string>& environment, const std::string& outputFile);
    bool running();
    pid_t pid() const { return pid_; }
    // The exit status; 128 + signal when a signal ended it; -1 when it did not
    // end in time (then it is killed).
    int waitForExit(std::chrono::milliseconds timeout);
    void signal(int number);
    // What it printed so far.
    std::string output() const;
    // What a sanitizer reported in that output (a fault found, a leak at exit), or "".
    std::string sanitizerReport() const;

private:
    pid_t pid_ = -1;
    int status_ = -1;
    std::string outputFile_;
};

} // namespace TovTest
