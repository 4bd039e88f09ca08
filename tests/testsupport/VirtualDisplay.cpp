/*
 * Runs programs on a private X server and watches them from outside. The constructor forks Xvfb,
 * learns its display number through a pipe and opens an Xlib connection, which the screen, window
 * and input methods then share; without it they do nothing or return an empty result. A program is
 * forked separately, with the display's name passed in its environment by the caller. Both kinds
 * of child are collected with waitpid, and ChildProgram keeps the result in status_ so that a
 * process is waited for only once.
 */
#include "VirtualDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace TovTest {

namespace {
void pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// Ends with the test process, so a crashed test leaves no server or program behind.
void dieWithParent() {
    // The request is made in the child before exec and stays in force across it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died before prctl took effect, and then no signal would come; a parent
    // id of 1 shows that the child has already been handed to init.
    if (getppid() == 1) _exit(127);
}
// A program's windows come and go while the test looks at them (an intro
// window closes between the query and the look); Xlib's default handler would
// end the test process for that.
int ignoreXError(Display*, XErrorEvent*) { return 0; }
} // namespace

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Checked before the clock, so the condition is tried at least once even with a zero
        // timeout, and once more after the last pause.
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        pause(20);
    }
}

VirtualDisplay::VirtualDisplay(int width, int height) : width_(width), height_(height) {
    int numberPipe[2];
    if (pipe(numberPipe) != 0) {
        error_ = "no pipe";
        return;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    server_ = fork();
    if (server_ == 0) {
        dieWithParent();
        ::close(numberPipe[0]);
        // Only the standard streams are silenced. The pipe's write end stays open across execlp,
        // because pipe() sets no close-on-exec flag, and the server reports through it.
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        const std::string fd = std::to_string(numberPipe[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(numberPipe[1]);
    if (server_ < 0) {
        ::close(numberPipe[0]);
        error_ = "fork failed";
        return;
    }
    // The server writes its display number once it accepts connections.
    std::string number;
    pollfd waiting{numberPipe[0], POLLIN, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // The number can arrive in pieces, and only the newline shows it is complete; without that
    // check "1" could be taken for the "12" still on its way.
    while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
        // The short poll timeout returns control to the loop so that the 15-second deadline is
        // noticed even when nothing arrives.
        if (poll(&waiting, 1, 100) <= 0) continue;
        char buffer[32];
        const ssize_t n = ::read(numberPipe[0], buffer, sizeof buffer);
        // The parent has closed its own write end, so read returns 0 once the server exits without
        // reporting, and the wait ends early.
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    ::close(numberPipe[0]);
    if (number.find('\n') == std::string::npos) {
        error_ = "Xvfb did not start (is the package xvfb installed?)";
        return;
    }
    // atoi stops at the newline: "99\n" becomes ":99".
    name_ = ":" + std::to_string(std::atoi(number.c_str()));
    // The handler applies to the whole process, not just to this connection.
    XSetErrorHandler(ignoreXError);
    connection_ = XOpenDisplay(name_.c_str());
    if (!connection_) {
        error_ = "cannot connect to Xvfb on " + name_;
        return;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(connection_, &event, &error, &major, &minor)) error_ = "Xvfb lacks XTEST";
}

VirtualDisplay::~VirtualDisplay() {
    // Closed while the server still lives: when a connection breaks under Xlib, its default I/O
    // error handler ends the process.
    if (connection_) XCloseDisplay(connection_);
    if (server_ > 0) {
        kill(server_, SIGTERM);
        int status = 0;
        // With WNOHANG waitpid returns 0 while the server still runs. The call that returns its id
        // also collects it, so no zombie stays behind; SIGKILL follows only after five seconds.
        if (!waitUntil([&] { return waitpid(server_, &status, WNOHANG) == server_; }, std::chrono::seconds(5))) {
            kill(server_, SIGKILL);
            waitpid(server_, &status, 0);
        }
    }
}

ScreenPicture VirtualDisplay::grab() {
    ScreenPicture picture;
    if (!connection_) return picture;
    const Window root = DefaultRootWindow(connection_);
    XImage* image = XGetImage(connection_, root, 0, 0, static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                              AllPlanes, ZPixmap);
    if (!image) return picture;
    picture.width = width_;
    picture.height = height_;
    picture.argb.resize(static_cast<size_t>(width_) * height_);
    // In this layout the image's 32-bit words already hold red, green and blue where the picture
    // wants them, so they are read directly; other layouts take the slower XGetPixel path.
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                        image->blue_mask == 0xFF && image->byte_order == LSBFirst;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            uint32_t value;
            if (direct) {
                const auto* row = reinterpret_cast<const uint32_t*>(image->data + static_cast<size_t>(y) *
                                                                                        image->bytes_per_line);
                // The top byte is not part of the colour and may hold anything. It is cleared here
                // and set to opaque below, so that equal screens compare equal.
                value = row[x] & 0xFFFFFF;
            } else {
                const unsigned long pixel = XGetPixel(image, x, y);
                // Shifts mask and value down until the mask starts at bit 0, then scales to
                // 0..255. With mask 0xF800 a stored 31 gives 31 * 255 / 31 = 255, and 16 gives
                // 131.
                const auto channel = [&](unsigned long mask) {
                    if (!mask) return 0ul;
                    unsigned long v = pixel & mask;
                    while (!(mask & 1)) {
                        mask >>= 1;
                        v >>= 1;
                    }
                    return v * 255 / mask;
                };
                value = static_cast<uint32_t>(channel(image->red_mask) << 16 | channel(image->green_mask) << 8 |
                                              channel(image->blue_mask));
            }
            picture.argb[static_cast<size_t>(y) * width_ + x] = 0xFF000000u | value;
        }
    XDestroyImage(image);
    return picture;
}

void VirtualDisplay::paintOver(const PixelRect& rect, uint32_t rgb) {
    if (!connection_ || rect.width() <= 0 || rect.height() <= 0) return;
    XGCValues values;
    values.foreground = rgb;
    // Without this mode, drawing on the root window is clipped where child windows cover it, and
    // the program's window would keep its pixels.
    values.subwindow_mode = IncludeInferiors;
    GC gc = XCreateGC(connection_, DefaultRootWindow(connection_), GCForeground | GCSubwindowMode, &values);
    XFillRectangle(connection_, DefaultRootWindow(connection_), gc, rect.left, rect.top,
                   static_cast<unsigned>(rect.width()), static_cast<unsigned>(rect.height()));
    XFreeGC(connection_, gc);
    // Waits until the server has carried out the requests, so a grab that follows sees the paint.
    XSync(connection_, False);
}

bool VirtualDisplay::hasWindowOfSize(int minWidth, int minHeight) {
    if (!connection_) return false;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // Lists only the root's direct children, so windows nested deeper are not considered.
    if (!XQueryTree(connection_, DefaultRootWindow(connection_), &root, &parent, &children, &count)) return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        // A window that closed after the query makes this call return 0 and is passed over.
        if (XGetWindowAttributes(connection_, children[i], &attributes) && attributes.map_state == IsViewable &&
            attributes.width >= minWidth && attributes.height >= minHeight)
            found = true;
    }
    if (children) XFree(children);
    return found;
}

// Compares grabs about 100 ms apart, and each difference restarts the settle time. With 600 ms a
// still screen returns after about six looks; one that keeps changing until the timeout gives an
// empty picture. A change that comes and goes between two looks stays unnoticed.
ScreenPicture VirtualDisplay::waitForStillPicture(std::chrono::milliseconds timeout, std::chrono::milliseconds settle) {
    ScreenPicture last = grab();
    const auto end = std::chrono::steady_clock::now() + timeout;
    auto stillSince = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
        pause(100);
        ScreenPicture now = grab();
        if (now == last) {
            if (std::chrono::steady_clock::now() - stillSince >= settle) return now;
        } else {
            stillSince = std::chrono::steady_clock::now();
            last = std::move(now);
        }
    }
    return ScreenPicture();
}

void VirtualDisplay::moveMouse(int x, int y) {
    if (!connection_) return;
    XTestFakeMotionEvent(connection_, DefaultScreen(connection_), x, y, CurrentTime);
    XSync(connection_, False);
}

void VirtualDisplay::click(int x, int y) {
    if (!connection_) return;
    moveMouse(x, y);
    // Gives the program time to handle the motion before the button goes down.
    pause(150);
    clickInPlace();
}

void VirtualDisplay::clickInPlace() {
    if (!connection_) return;
    XTestFakeButtonEvent(connection_, 1, True, CurrentTime);
    XSync(connection_, False);
    // A press and release in direct succession could both fall between two polls of the mouse.
    pause(150);
    XTestFakeButtonEvent(connection_, 1, False, CurrentTime);
    XSync(connection_, False);
}

void VirtualDisplay::tapKey(const std::string& keysymName) {
    if (!connection_) return;
    const KeySym symbol = XStringToKeysym(keysymName.c_str());
    // Keycode 0 means that the name is unknown or no key carries the symbol; the tap is then
    // skipped silently.
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(connection_, symbol);
    if (!code) return;
    XTestFakeKeyEvent(connection_, code, True, CurrentTime);
    XSync(connection_, False);
    pause(60);
    XTestFakeKeyEvent(connection_, code, False, CurrentTime);
    XSync(connection_, False);
    pause(60);
}

void VirtualDisplay::typeText(const std::string& ascii) {
    // A letter or digit is its own keysym name, but the space has to be spelled out.
    for (char c : ascii) tapKey(c == ' ' ? std::string("space") : std::string(1, c));
}

ChildProgram::~ChildProgram() {
    // running() also collects a child that has ended, so the kill goes only to a process that is
    // still ours and not to a reused id.
    if (pid_ > 0 && running()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

// Returns true as soon as the fork succeeds. Later failures show up only as exit statuses: 126
// when the folder cannot be entered, 127 when the program cannot be executed.
bool ChildProgram::start(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& folder, const std::vector<std::string>& environment,
                         const std::string& outputFile) {
    outputFile_ = outputFile;
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    pid_ = fork();
    if (pid_ == 0) {
        dieWithParent();
        if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
        for (const std::string& setting : environment) {
            // "NAME=value" sets a variable, splitting at the first '=', so "A=b=c" gives A the
            // value "b=c"; a bare "NAME" removes it.
            const size_t equals = setting.find('=');
            if (equals == std::string::npos) unsetenv(setting.c_str());
            else setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        }
        const int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        std::vector<char*> args;
        // The pointers refer into argv's strings, which must not change before execv.
        for (std::string& argument : argv) args.push_back(argument.data());
        args.push_back(nullptr);
        // execv does not search PATH, and a relative program path is resolved from the folder
        // entered above.
        execv(args[0], args.data());
        _exit(127);
    }
    return pid_ > 0;
}

bool ChildProgram::running() {
    // A status_ of -1 means not collected yet. Once it is set, waitpid must not be asked again,
    // because the process id is gone.
    if (pid_ <= 0 || status_ != -1) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    // An exit code is kept as it is; an end by SIGKILL (9) becomes 137.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
}

int ChildProgram::waitForExit(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return -1;
    if (!waitUntil([&] { return !running(); }, timeout)) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        // Marks the killed child as collected, so that running() and the destructor leave its id
        // alone.
        status_ = -2;
        return -1;
    }
    return status_;
}

void ChildProgram::signal(int number) {
    if (pid_ > 0 && running()) kill(pid_, number);
}

std::string ChildProgram::output() const {
    std::ifstream in(outputFile_);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ChildProgram::sanitizerReport() const {
    const std::string said = output();
    size_t from = std::string::npos;
    for (const char* start : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
        from = std::min(from, said.find(start));
    if (from == std::string::npos) return "";
    // Goes back to the start of the marker's line, because the source position stands before
    // "runtime error:". From "ok\nx.cpp:3: runtime error: y" the report starts at "x.cpp".
    return said.substr(said.rfind('\n', from) == std::string::npos ? 0 : said.rfind('\n', from) + 1);
}

} // namespace TovTest
