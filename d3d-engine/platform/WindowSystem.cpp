/*
 * Turns SDL events into window messages, keeps them in one queue and hands them to the procedure
 * registered for their window. Messages enter through postMessage, from callers or from the SDL
 * backend while it pumps, and leave through takeMessage or getMessage; dispatchMessage then looks
 * up the procedure and falls back to defWindowProc. The same backend also draws pictures, scaled
 * by fitPicture. Queue, procedure table and backend slot are shared by all callers without a lock,
 * so these calls belong on one thread.
 */
#include "WindowSystem.h"

#include "RenderDevice.h"
#include "TextConversion.h"
#include "VelkorClock.h"
#include "VideoStart.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace Velkor::platform {

namespace {

std::string toUtf8(const std::wstring& text) { return textcodec::wideToUtf8(text); }

// The queue, the procedures and the backend outlive every static object that
// may still close a window while the program exits.
std::deque<MSG>& queue() {
    static auto* messages = new std::deque<MSG>();
    return *messages;
}

std::map<HWND, WNDPROC>& procedures() {
    static auto* table = new std::map<HWND, WNDPROC>();
    return *table;
}

// Keeps the handles it created in windows_ and looks a handle up there before passing it to SDL,
// so one already destroyed is ignored. Video starts at the first call that needs it, and one
// window at a time can hold the frame renderer.
class SdlWindowBackend : public WindowBackend {
public:
    ~SdlWindowBackend() override {
        if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    HWND create(const std::wstring& title, int x, int y, int width, int height) override {
        if (!startVideo()) return nullptr;
        // SDL reads the GL attributes while it creates a window, so they have to be set before
        // that.
        setGLWindowAttributes();
        SDL_Window* window = SDL_CreateWindow(toUtf8(title).c_str(), x, y, std::max(1, width), std::max(1, height),
                                              SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
        if (!window) {
            // Offscreen drivers without GL still give a window the engine can run in.
            SDL_Log("Window with OpenGL failed (%s); trying without", SDL_GetError());
            window = SDL_CreateWindow(toUtf8(title).c_str(), x, y, std::max(1, width), std::max(1, height),
                                      SDL_WINDOW_SHOWN);
        }
        if (!window) return nullptr;
        HWND handle = reinterpret_cast<HWND>(window);
        windows_.push_back(handle);
        return handle;
    }
    // An unknown or already destroyed handle returns early. The renderer is released first because
    // it is bound to the window that is about to go.
    void destroy(HWND window) override {
        auto it = std::find(windows_.begin(), windows_.end(), window);
        if (it == windows_.end()) return;
        endFrames(window);
        windows_.erase(it);
        SDL_DestroyWindow(sdl(window));
    }
    void setTitle(HWND window, const std::wstring& title) override {
        if (live(window)) SDL_SetWindowTitle(sdl(window), toUtf8(title).c_str());
    }
    void setBounds(HWND window, int x, int y, int width, int height) override {
        if (!live(window)) return;
        SDL_SetWindowPosition(sdl(window), x, y);
        SDL_SetWindowSize(sdl(window), std::max(1, width), std::max(1, height));
        // Runs after both calls above, since it judges the final position and size together.
        keepOnScreen(window);
    }
    void setBorderless(HWND window, bool borderless) override {
        if (!live(window)) return;
        SDL_SetWindowBordered(sdl(window), borderless ? SDL_FALSE : SDL_TRUE);
        if (borderless) waitForFrameGone(sdl(window));
    }
    void show(HWND window, bool visible) override {
        if (!live(window)) return;
        if (visible) {
            SDL_ShowWindow(sdl(window));
            // Has to follow SDL_ShowWindow: keepOnScreen skips hidden windows.
            keepOnScreen(window);
        } else {
            SDL_HideWindow(sdl(window));
        }
    }
    bool clientSize(HWND window, int& width, int& height) override {
        if (!live(window)) return false;
        SDL_GetWindowSize(sdl(window), &width, &height);
        return width > 0 && height > 0;
    }
    bool getBounds(HWND window, RECT& outer) override {
        if (!live(window)) return false;
        int x, y, w, h;
        SDL_GetWindowPosition(sdl(window), &x, &y);
        SDL_GetWindowSize(sdl(window), &w, &h);
        // A window at 10, 20 of 800 by 600 gives 10, 20, 810, 620.
        outer = {x, y, x + w, y + h};
        return true;
    }
    void desktopSize(int& width, int& height) override {
        // Set first, so the caller gets a usable size even when video cannot start or the mode
        // cannot be read.
        width = 1024;
        height = 768;
        SDL_DisplayMode mode;
        if (startVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
            width = mode.w;
            height = mode.h;
        }
    }
    bool pointerOver(HWND window, int& x, int& y) override {
        if (!live(window)) return false;
        // Crossings not yet read would leave the focus as it was; the events stay queued.
        SDL_PumpEvents();
        if (SDL_GetMouseFocus() != sdl(window)) return false;
        SDL_GetMouseState(&x, &y);
        return true;
    }
    void showCursor(bool visible) override {
        if (videoStarted_) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }
    bool setIcon(HWND window, const std::vector<unsigned char>& imageBytes) override {
        if (!live(window) || imageBytes.empty()) return false;
        // The stream reads the caller's bytes in place, which is enough because decoding ends
        // before this method returns. The 1 passed to IMG_Load_RW closes the stream whether or not
        // decoding works.
        SDL_RWops* source = SDL_RWFromConstMem(imageBytes.data(), static_cast<int>(imageBytes.size()));
        SDL_Surface* icon = source ? IMG_Load_RW(source, 1) : nullptr;
        if (!icon) return false;
        SDL_SetWindowIcon(sdl(window), icon);
        // SDL keeps its own copy of the icon, so the surface is freed here.
        SDL_FreeSurface(icon);
        return true;
    }
    bool messageBox(const std::wstring& caption, const std::wstring& text) override {
        // Under the headless drivers nobody could see or dismiss a box; the false tells the caller
        // to report the text another way.
        const char* driver = videoStarted_ ? SDL_GetCurrentVideoDriver() : nullptr;
        if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) return false;
        return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, toUtf8(caption).c_str(), toUtf8(text).c_str(),
                                        nullptr) == 0;
    }
    void pumpEvents() override {
        if (!videoStarted_) return;
        SDL_Event event;
        while (SDL_PollEvent(&event)) translate(event);
    }
    void waitForEvent(uint32_t milliseconds) override {
        if (videoStarted_ && !clockReplaced()) {
            videostart::waitForEvent(milliseconds);
            return;
        }
        // A test's clock moves on instead, unless an event is already there.
        if (videoStarted_) {
            SDL_PumpEvents();
            // Only looks: the event stays in SDL's queue for the next pumpEvents to translate.
            if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
        }
        sleepMs(milliseconds);
    }

    // Creates the frame renderer if needed and keeps it, so endFrames is due afterwards just as
    // after drawFrame.
    bool clearToBlack(HWND window) override {
        if (!live(window) || !framesOn(window)) return false;
        SDL_SetRenderDrawColor(frameRenderer_, 0, 0, 0, 255);
        SDL_RenderClear(frameRenderer_);
        SDL_RenderPresent(frameRenderer_);
        return true;
    }
    bool drawFrame(HWND window, const unsigned char* pixels, int pitch, int width, int height) override {
        if (!live(window) || !pixels || width <= 0 || height <= 0) return false;
        if (!framesOn(window)) return false;
        // The texture is reused while the picture keeps its size. If creating a new one fails, the
        // pointer is null and the next frame tries again.
        if (!frameTexture_ || width != textureWidth_ || height != textureHeight_) {
            if (frameTexture_) SDL_DestroyTexture(frameTexture_);
            frameTexture_ = SDL_CreateTexture(frameRenderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                              width, height);
            if (!frameTexture_) return false;
            textureWidth_ = width;
            textureHeight_ = height;
        }
        // Replaces the whole texture; pitch is the length of one source row in bytes and may
        // exceed width * 4.
        SDL_UpdateTexture(frameTexture_, nullptr, pixels, pitch);
        int ww = 0, wh = 0;
        // The renderer's size in pixels, which on high-density displays can differ from the
        // window's size.
        SDL_GetRendererOutputSize(frameRenderer_, &ww, &wh);
        const PictureFit fit = fitPicture(width, height, ww, wh);
        SDL_Rect target{fit.x, fit.y, fit.width, fit.height};
        // The clear paints the bars beside the picture, which the copy into target does not cover.
        SDL_SetRenderDrawColor(frameRenderer_, 0, 0, 0, 255);
        SDL_RenderClear(frameRenderer_);
        SDL_RenderCopy(frameRenderer_, frameTexture_, nullptr, &target);
        SDL_RenderPresent(frameRenderer_);
        return true;
    }
    std::string displayProblem() const override { return displayProblem_; }
    void endFrames(HWND window) override {
        // Calls for a window that holds no renderer do nothing, so destroy can call this for every
        // window.
        if (window != frameWindow_ || !frameWindow_) return;
        // Texture before renderer: destroying a renderer also frees its textures, and the pointer
        // would then be stale.
        if (frameTexture_) SDL_DestroyTexture(frameTexture_);
        if (frameRenderer_) SDL_DestroyRenderer(frameRenderer_);
        frameTexture_ = nullptr;
        frameRenderer_ = nullptr;
        frameWindow_ = nullptr;
        textureWidth_ = textureHeight_ = 0;
    }

private:
    static SDL_Window* sdl(HWND window) { return reinterpret_cast<SDL_Window*>(window); }

    // The renderer that draws frames into the window, made at its first use.
    bool framesOn(HWND window) {
        if (frameWindow_ == window) return true;
        // Only one window can hold the renderer, so the previous one gives it up, together with
        // the texture that belongs to it. With no previous window this does nothing.
        endFrames(frameWindow_);
        frameRenderer_ = SDL_CreateRenderer(sdl(window), -1, 0);
        // frameWindow_ is still null here, so the next call tries again.
        if (!frameRenderer_) return false;
        frameWindow_ = window;
        return true;
    }

    // A framed window as large as the screen would reach past it once the
    // window manager adds its title bar (and panels take their part): it is
    // made as large as the usable area leaves room for, at its top left. The
    // picture is fitted into what it got.
    void keepOnScreen(HWND window) {
        SDL_Window* shown = sdl(window);
        // Borderless and fullscreen windows may cover the whole screen, and a hidden one is
        // checked when it is shown.
        if (SDL_GetWindowFlags(shown) & (SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_HIDDEN)) return;
        // SDL returns a negative index on failure; the first display is used then.
        const int display = std::max(0, SDL_GetWindowDisplayIndex(shown));
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
        int top = 0, left = 0, bottom = 0, right = 0;
        // Unknown frames (no window manager yet) count as none.
        if (SDL_GetWindowBordersSize(shown, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
        int width = 0, height = 0, x = 0, y = 0;
        SDL_GetWindowSize(shown, &width, &height);
        SDL_GetWindowPosition(shown, &x, &y);
        // What is left for the drawing area once the frame is taken off. A usable area of 1920 by
        // 1040 with a frame of 30 on top and 1 on the other sides leaves 1918 by 1009, so a window
        // of 1920 by 1080 at 0, 0 shrinks to that and moves to 1, 30.
        const int roomWidth = usable.w - left - right, roomHeight = usable.h - top - bottom;
        if (roomWidth <= 0 || roomHeight <= 0) return;
        const bool tooLarge = width > roomWidth || height > roomHeight;
        // Position and size exclude the frame, so its borders are added on each side before
        // comparing with the usable area.
        const bool outside = x - left < usable.x || y - top < usable.y || x + width + right > usable.x + usable.w ||
                             y + height + bottom > usable.y + usable.h;
        if (!tooLarge && !outside) return;
        if (tooLarge) SDL_SetWindowSize(shown, std::min(width, roomWidth), std::min(height, roomHeight));
        // Read back because the size in force may differ from the one asked for, and the position
        // has to suit the real one.
        SDL_GetWindowSize(shown, &width, &height);
        // The inner max keeps the upper bound from falling below the lower, which std::clamp does
        // not allow; a window that is still too large ends at the top left.
        x = std::clamp(x, usable.x + left, std::max(usable.x + left, usable.x + usable.w - right - width));
        y = std::clamp(y, usable.y + top, std::max(usable.y + top, usable.y + usable.h - bottom - height));
        SDL_SetWindowPosition(shown, x, y);
    }
    // Until the window manager has taken the frame off and said so, a window
    // is placed by the frame it had: moved to the screen's corner it would lie
    // that far up and left of it. The news comes as an event, waited for briefly.
    static void waitForFrameGone(SDL_Window* window) {
        // Measured with SDL's own ticks, so the limit of 300 ms also holds while the clock is
        // replaced.
        const uint32_t until = SDL_GetTicks() + 300;
        int top = 0, left = 0, bottom = 0, right = 0;
        // Ends when all borders are zero, when SDL cannot tell them, or when the time is up.
        // Pumping lets the news arrive and leaves the events queued.
        while (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 && (top || left || bottom || right) &&
               !SDL_TICKS_PASSED(SDL_GetTicks(), until)) {
            SDL_PumpEvents();
            SDL_Delay(5);
        }
    }
    bool live(HWND window) const { return std::find(windows_.begin(), windows_.end(), window) != windows_.end(); }
    // An event whose window is unknown goes to the oldest living window. Without any window the
    // result is null, and dispatchMessage drops such a message.
    HWND fromId(uint32_t id) const {
        SDL_Window* window = SDL_GetWindowFromID(id);
        HWND handle = reinterpret_cast<HWND>(window);
        return live(handle) ? handle : (windows_.empty() ? nullptr : windows_.front());
    }
    // An empty text from startVisibleVideo means success. A failure is kept for displayProblem,
    // and the next call tries again.
    bool startVideo() {
        if (!videoStarted_) {
            displayProblem_ = videostart::startVisibleVideo();
            videoStarted_ = displayProblem_.empty();
        }
        return videoStarted_;
    }

    void translate(const SDL_Event& event) {
        switch (event.type) {
        case SDL_QUIT: // also what SIGTERM and SIGINT raise
            // With no window left to ask, the message loop is told to end. Otherwise the first
            // window gets a close command, which its procedure can handle or turn down.
            if (windows_.empty()) postQuitMessage(0);
            else postMessage(windows_.front(), WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case SDL_WINDOWEVENT: {
            HWND window = fromId(event.window.windowID);
            switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE: postMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: postMessage(window, WM_ACTIVATE, WA_ACTIVE, 0); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: postMessage(window, WM_ACTIVATE, WA_INACTIVE, 0); break;
            case SDL_WINDOWEVENT_EXPOSED: postMessage(window, WM_PAINT, 0, 0); break;
            case SDL_WINDOWEVENT_DISPLAY_CHANGED: postMessage(window, WM_DISPLAYCHANGE, 0, 0); break;
            // Leaving the client area stands for moving over the frame.
            case SDL_WINDOWEVENT_LEAVE: postMessage(window, WM_NCMOUSEMOVE, 0, lastPointer_); break;
            default: break;
            }
            break;
        }
        // A screen added, removed or turned: the usable area may have changed.
        case SDL_DISPLAYEVENT:
            if (!windows_.empty()) postMessage(windows_.front(), WM_DISPLAYCHANGE, 0, 0);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The key is SDL's keycode, not a Windows one: the A key gives 97, where Windows would
            // give 65. The scancode, the key's physical place, travels in lParam.
            WPARAM key = event.key.keysym.sym == SDLK_ESCAPE ? VK_ESCAPE : static_cast<WPARAM>(event.key.keysym.sym);
            postMessage(fromId(event.key.windowID), event.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, key,
                        static_cast<LPARAM>(event.key.keysym.scancode));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL counts clicks in a row. Only the second becomes a double click; a third arrives
            // as a plain button down.
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            UINT message = 0;
            if (event.button.button == SDL_BUTTON_LEFT)
                message = down ? (event.button.clicks == 2 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
            else if (event.button.button == SDL_BUTTON_RIGHT)
                message = down ? (event.button.clicks == 2 ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
            else if (event.button.button == SDL_BUTTON_MIDDLE)
                message = down ? (event.button.clicks == 2 ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP;
            // Other buttons leave message at 0 and are dropped. The position is packed with x in
            // the low word and y in the high one: 300, 200 becomes 0x00C8012C.
            if (message)
                postMessage(fromId(event.button.windowID), message, 0,
                            static_cast<LPARAM>((event.button.x & 0xFFFF) | ((event.button.y & 0xFFFF) << 16)));
            break;
        }
        case SDL_MOUSEMOTION:
            // Remembered because the leave and wheel messages above and below take their position
            // from here. Each half keeps 16 bits, so -5 is stored as 0xFFFB and has to be read
            // back as a signed value.
            lastPointer_ = static_cast<LPARAM>((event.motion.x & 0xFFFF) | ((event.motion.y & 0xFFFF) << 16));
            postMessage(fromId(event.motion.windowID), WM_MOUSEMOVE, 0, lastPointer_);
            break;
        case SDL_MOUSEWHEEL: {
            // 120 a notch in the high word, as window messages carry it
            const int notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            // Purely sideways scrolling has no vertical notches and posts nothing. One notch
            // towards the user is -1, so -120, which as 16 bits is 0xFF88 and gives a wParam of
            // 0xFF880000.
            if (notches)
                postMessage(fromId(event.wheel.windowID), WM_MOUSEWHEEL,
                            static_cast<WPARAM>(static_cast<uint16_t>(notches * 120)) << 16, lastPointer_);
            break;
        }
        default: break;
        }
    }

    bool videoStarted_ = false;
    std::string displayProblem_;
    LPARAM lastPointer_ = 0;
    // In order of creation; the front one receives events that name no known window.
    std::vector<HWND> windows_;
    // Non-null exactly while frameRenderer_ exists; framesOn and endFrames change the two
    // together.
    HWND frameWindow_ = nullptr;
    SDL_Renderer* frameRenderer_ = nullptr;
    SDL_Texture* frameTexture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
};

std::unique_ptr<WindowBackend>& backendSlot() {
    static auto* backend = new std::unique_ptr<WindowBackend>();
    return *backend;
}

} // namespace

PictureFit fitPicture(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight) {
    // The whole area, with negative sizes as 0. This is the answer for an empty picture or area
    // and for a picture of the same shape.
    PictureFit fit{0, 0, std::max(0, areaWidth), std::max(0, areaHeight)};
    if (pictureWidth <= 0 || pictureHeight <= 0 || areaWidth <= 0 || areaHeight <= 0) return fit;
    // Compared as whole products, so a picture of the area's own shape fills it exactly.
    const int64_t byWidth = int64_t(areaWidth) * pictureHeight;
    const int64_t byHeight = int64_t(areaHeight) * pictureWidth;
    // The area is wider than the picture, so the height fills it and bars stand left and right.
    // For 800 by 600 in 1920 by 1080 the products are 1152000 and 864000, the width becomes 1440
    // and x 240.
    if (byWidth > byHeight) {
        // Adding half the divisor rounds to the nearest pixel.
        fit.width = static_cast<int>((int64_t(areaHeight) * pictureWidth + pictureHeight / 2) / pictureHeight);
        fit.x = (areaWidth - fit.width) / 2;
    } else if (byWidth < byHeight) {
        // The area is taller, so the bars lie above and below: 1920 by 1080 in 1024 by 768 gives a
        // height of 576 and y 96.
        fit.height = static_cast<int>((int64_t(areaWidth) * pictureHeight + pictureWidth / 2) / pictureWidth);
        fit.y = (areaHeight - fit.height) / 2;
    }
    return fit;
}

// Undoes the fit by taking off the bar and scaling back. With x 240, width 1440 and a picture 800
// wide, area x 960 gives 400, while 0 on the left bar gives about -133. A fit without extent
// passes the coordinate through and avoids dividing by zero.
void areaToPicture(const PictureFit& fit, int pictureWidth, int pictureHeight, float areaX, float areaY,
                   float& pictureX, float& pictureY) {
    pictureX = fit.width > 0 ? (areaX - fit.x) * static_cast<float>(pictureWidth) / fit.width : areaX;
    pictureY = fit.height > 0 ? (areaY - fit.y) * static_cast<float>(pictureHeight) / fit.height : areaY;
}

// Creates the SDL backend only when the slot is empty, so one installed earlier keeps it from
// being made. The reference is valid until setWindowBackend replaces the backend.
WindowBackend& windowBackend() {
    std::unique_ptr<WindowBackend>& slot = backendSlot();
    if (!slot) slot = std::make_unique<SdlWindowBackend>();
    return *slot;
}

// Takes ownership and destroys the previous backend. Its handles mean nothing to the new one, so
// procedures and queued messages go too. Passing null brings the SDL backend back at the next use.
void setWindowBackend(std::unique_ptr<WindowBackend> backend) {
    backendSlot() = std::move(backend);
    procedures().clear();
    clearMessages();
}

void registerWindowProc(HWND window, WNDPROC procedure) { procedures()[window] = procedure; }
void unregisterWindowProc(HWND window) { procedures().erase(window); }

// Pumps on every call, even with messages waiting; new ones join at the end, so the first stays
// first.
bool peekMessage(MSG& message) {
    windowBackend().pumpEvents();
    if (queue().empty()) return false;
    message = queue().front();
    return true;
}

bool takeMessage(MSG& message) {
    // Pumps only once the queue has run dry, so messages already posted are handled before new
    // platform events are read.
    if (queue().empty()) windowBackend().pumpEvents();
    if (queue().empty()) return false;
    message = queue().front();
    queue().pop_front();
    return true;
}

void waitForMessage(uint32_t milliseconds) {
    // A queued message returns at once, since sleeping would only delay it.
    if (queue().empty()) windowBackend().waitForEvent(milliseconds);
}

// For backends with no events of their own to watch: sleeps the full time, on the replaceable
// clock.
void WindowBackend::waitForEvent(uint32_t milliseconds) { sleepMs(milliseconds); }

// Blocks until a message comes, pausing a real millisecond between tries even under a replaced
// clock. WM_QUIT is removed and copied out too, so its exit code can be read from wParam after the
// false.
bool getMessage(MSG& message) {
    while (!takeMessage(message)) SDL_Delay(1);
    return message.message != WM_QUIT;
}

// Only appends; the procedure runs when the message is taken and dispatched.
void postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    queue().push_back(MSG{window, message, wParam, lParam});
}

// Queued like any other message, so those posted earlier are still delivered first. Its window is
// null, so dispatching it has no effect and the loop has to notice it itself.
void postQuitMessage(int exitCode) { postMessage(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0); }

// Calls the procedure directly, past the queue, and returns its result. Messages still queued for
// a window that has since been unregistered end up in defWindowProc.
LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto it = procedures().find(window);
    if (it == procedures().end()) return defWindowProc(window, message, wParam, lParam);
    // The procedure's address is read before the call and the iterator is not used afterwards, so
    // the procedure may unregister its own window.
    return it->second(window, message, wParam, lParam);
}

LRESULT dispatchMessage(const MSG& message) {
    if (!message.hwnd) return 0;
    return sendMessage(message.hwnd, message.message, message.wParam, message.lParam);
}

LRESULT defWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    // The mask drops the low four bits, which Windows reserves for itself: 0xF063 still counts as
    // SC_CLOSE.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
        // Sent through the window's own procedure, which can keep the window open by not passing
        // WM_CLOSE on to here.
        sendMessage(window, WM_CLOSE, 0, 0);
    } else if (message == WM_CLOSE) {
        destroyWindow(window);
    }
    return 0;
}

// Works on registered windows only, so a second call does nothing. The order matters: WM_DESTROY
// needs the procedure still registered and the window still alive, and the backend destroys it
// last.
void destroyWindow(HWND window) {
    if (!window || procedures().find(window) == procedures().end()) return;
    sendMessage(window, WM_DESTROY, 0, 0);
    unregisterWindowProc(window);
    windowBackend().destroy(window);
}

void clearMessages() { queue().clear(); }

// ------------------------------------------------------------ fake backend

HWND FakeWindowBackend::create(const std::wstring& title, int x, int y, int width, int height) {
    // Counts failed attempts as well, since it comes before the failCreate check.
    ++createCount;
    if (failCreate) return nullptr;
    auto window = std::make_unique<Window>();
    window->title = title;
    window->outer = {x, y, x + width, y + height};
    // Each record is allocated on its own, so its address, which serves as the handle, survives
    // growth of the vector.
    windows.push_back(std::move(window));
    return reinterpret_cast<HWND>(windows.back().get());
}

// Finds living windows only; that makes the other calls ignore a destroyed handle, as the SDL
// backend does.
FakeWindowBackend::Window* FakeWindowBackend::find(HWND window) {
    for (auto& w : windows)
        if (reinterpret_cast<HWND>(w.get()) == window && w->alive) return w.get();
    return nullptr;
}

void FakeWindowBackend::destroy(HWND window) {
    // The record stays in windows, so a test can still inspect it and no later window gets the
    // same handle.
    if (Window* w = find(window)) w->alive = false;
}
void FakeWindowBackend::setTitle(HWND window, const std::wstring& title) {
    if (Window* w = find(window)) w->title = title;
}
void FakeWindowBackend::setBounds(HWND window, int x, int y, int width, int height) {
    if (Window* w = find(window)) w->outer = {x, y, x + width, y + height};
}
void FakeWindowBackend::setBorderless(HWND window, bool borderless) {
    if (Window* w = find(window)) w->borderless = borderless;
}
void FakeWindowBackend::show(HWND window, bool visible) {
    if (Window* w = find(window)) w->visible = visible;
}
bool FakeWindowBackend::getBounds(HWND window, RECT& outer) {
    Window* w = find(window);
    if (!w) return false;
    outer = w->outer;
    return true;
}
bool FakeWindowBackend::clientSize(HWND window, int& width, int& height) {
    Window* w = find(window);
    if (!w) return false;
    // Width and height are overridden separately: with givenWidth 640 and givenHeight 0, only the
    // width differs from the bounds.
    width = w->givenWidth > 0 ? w->givenWidth : w->outer.right - w->outer.left;
    height = w->givenHeight > 0 ? w->givenHeight : w->outer.bottom - w->outer.top;
    return true;
}
void FakeWindowBackend::desktopSize(int& width, int& height) {
    width = desktopWidth;
    height = desktopHeight;
}

} // namespace Velkor::platform
