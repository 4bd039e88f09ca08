#pragma once
// The windowing layer under the engine: top-level windows with a window
// procedure, one message queue fed from the platform's events, message boxes
// and the cursor. The SDL backend is the real one; the fake one records what
// it is asked and lets tests post messages.

#include "Win32Types.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Velkor::platform {

// Where a picture of one size shows in an area of another: as large as fits,
// its shape kept, centred; the rest of the area stays black.
struct PictureFit {
    int x = 0, y = 0, width = 0, height = 0;
};
PictureFit fitPicture(int pictureWidth, int pictureHeight, int areaWidth, int areaHeight);
// A point of the area (a window position) in the picture's pixels, through
// the same fit; points on the black bars lie outside the picture.
void areaToPicture(const PictureFit& fit, int pictureWidth, int pictureHeight, float areaX, float areaY,
                   float& pictureX, float& pictureY);

class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    // Creates a visible window of the given outer bounds; null on failure.
    virtual HWND create(const std::wstring& title, int x, int y, int width, int height) = 0;
    virtual void destroy(HWND window) = 0;
    virtual void setTitle(HWND window, const std::wstring& title) = 0;
    virtual void setBounds(HWND window, int x, int y, int width, int height) = 0;
    virtual void setBorderless(HWND window, bool borderless) = 0;
    virtual void show(HWND window, bool visible) = 0;
    virtual bool getBounds(HWND window, RECT& outer) = 0;
    // The size the window manager gave the drawing area; false without a window.
    virtual bool clientSize(HWND window, int& width, int& height) {
        RECT outer;
        if (!getBounds(window, outer)) return false;
        width = outer.right - outer.left;
        height = outer.bottom - outer.top;
        return true;
    }
    virtual void desktopSize(int& width, int& height) = 0;
    // Where the system's pointer rests over the window's drawing area, in
    // window pixels; false while it is elsewhere or the system cannot tell.
    virtual bool pointerOver(HWND, int&, int&) { return false; }
    virtual void showCursor(bool visible) = 0;
    // The window's icon from encoded image bytes (PNG); false when they do not decode.
    virtual bool setIcon(HWND window, const std::vector<unsigned char>& imageBytes) = 0;
    // False when no box could be shown (headless).
    virtual bool messageBox(const std::wstring& caption, const std::wstring& text) = 0;
    // Turns waiting platform events into queued messages.
    virtual void pumpEvents() = 0;
    // Sleeps until a platform event is pending or the time has passed.
    virtual void waitForEvent(uint32_t milliseconds);
    // Shows one picture (4 bytes a pixel: B, G, R, A in memory) fitted into
    // the window keeping its shape, on black; false when nothing could draw.
    virtual bool drawFrame(HWND window, const unsigned char* pixels, int pitch, int width, int height) = 0;
    // Paints the whole window black at once, for a picture that comes later (the
    // window shows whatever lay under it until then); false when nothing could draw.
    virtual bool clearToBlack(HWND window) = 0;
    // Releases what drawFrame held, so the device can take the window over.
    virtual void endFrames(HWND window) = 0;
    // Why no window could be opened (no display): a message for the user, or empty.
    virtual std::string displayProblem() const { return {}; }
};

// The backend in use: SDL unless a test installed another one.
WindowBackend& windowBackend();
void setWindowBackend(std::unique_ptr<WindowBackend> backend);

// Window procedures of live windows.
void registerWindowProc(HWND window, WNDPROC procedure);
void unregisterWindowProc(HWND window);

// The thread's message queue.
bool peekMessage(MSG& message); // pumps, copies the first message, removes nothing
bool getMessage(MSG& message);  // removes the first message (pumps first); false for WM_QUIT
bool takeMessage(MSG& message); // removes the first message if there is one
// Returns when a message is queued or a platform event arrives, at the latest after the time.
void waitForMessage(uint32_t milliseconds);
void postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void postQuitMessage(int exitCode);
LRESULT sendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT dispatchMessage(const MSG& message);
// Closing: SC_CLOSE becomes WM_CLOSE, WM_CLOSE destroys the window (WM_DESTROY).
LRESULT defWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void destroyWindow(HWND window);
void clearMessages();


class FakeWindowBackend : public WindowBackend {
public:
    struct Window {
        std::wstring title;
        RECT outer;
        bool borderless = false;
        bool visible = true;
        bool alive = true;
        size_t iconBytes = 0;
        int givenWidth = 0, givenHeight = 0;
    };
    HWND create(const std::wstring& title, int x, int y, int width, int height) override;
    void destroy(HWND window) override;
    void setTitle(HWND window, const std::wstring& title) override;
    void setBounds(HWND window, int x, int y, int width, int height) override;
    void setBorderless(HWND window, bool borderless) override;
    void show(HWND window, bool visible) override;
    bool getBounds(HWND window, RECT& outer) override;
    // What a window manager gave instead of the size asked for (0: as asked).
    bool clientSize(HWND window, int& width, int& height) override;
    void desktopSize(int& width, int& height) override;
    bool pointerOver(HWND window, int& x, int& y) override {
        if (!pointerRests || !find(window)) return false;
        x = pointerX;
        y = pointerY;
        return true;
    }
    void showCursor(bool visible) override { cursorVisible = visible; }
    bool setIcon(HWND window, const std::vector<unsigned char>& imageBytes) override {
        Window* w = find(window);
        if (!w || imageBytes.size() < 8) return false;
        w->iconBytes = imageBytes.size();
        return true;
    }
    bool messageBox(const std::wstring& caption, const std::wstring& text) override {
        boxes.push_back(caption + L": " + text);
        return true;
    }
    void pumpEvents() override {}
    bool drawFrame(HWND window, const unsigned char* pixels, int, int width, int height) override {
        if (!find(window) || !pixels || width <= 0 || height <= 0) return false;
        ++framesDrawn;
        framesHeld = true;
        return true;
    }
    bool clearToBlack(HWND window) override {
        if (!find(window)) return false;
        // Cleared before any frame: what the window showed first.
        if (framesDrawn == 0) ++clearedBeforeFrames;
        framesHeld = true;
        return true;
    }
    // As the real backend: only what drawing held is given back.
    void endFrames(HWND) override {
        if (framesHeld) ++framesEnded;
        framesHeld = false;
    }

    Window* find(HWND window);

    int desktopWidth = 1920;
    int desktopHeight = 1080;
    bool failCreate = false;
    bool cursorVisible = true;
    // The user's pointer, resting over the windows at that place.
    bool pointerRests = false;
    int pointerX = 0, pointerY = 0;
    int createCount = 0;
    int framesDrawn = 0;
    int framesEnded = 0;
    int clearedBeforeFrames = 0;
    bool framesHeld = false;
    std::vector<std::wstring> boxes;
    std::vector<std::unique_ptr<Window>> windows;
};

} // namespace Velkor::platform
