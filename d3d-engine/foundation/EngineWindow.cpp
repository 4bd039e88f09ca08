/*
 * Keeps one OS window in step with a requested state. Setters and readFromXml change only the
 * requested values; create() opens the window and apply() carries the differences over to it,
 * emitting a signal for each kind of change. Window messages arrive at engineWindowProc, which
 * offers them to the engine's signal while the engine runs and then turns activation, painting and
 * closing into engine calls. Two file-level flags remember the activation state across a press on
 * the window frame.
 */
#include "EngineWindow.h"

#include "Engine.h"
#include "Logger.h"
#include "WindowSystem.h"
#include "XMLNode.h"

#include <algorithm>

namespace Velkor {

namespace {
// The state from the last WM_ACTIVATE. Frame presses report inactivity without touching it, so it
// can be restored afterwards.
bool lastActivation = true;
bool nonClientButtonHeld = false;
} // namespace

// At exit the engine is going away: the window closes without messages.
EngineWindow::~EngineWindow() {
    if (!handle_) return;
    // The procedure goes first, so closing the window cannot reach engineWindowProc and post a
    // quit message.
    platform::unregisterWindowProc(handle_);
    platform::windowBackend().destroy(handle_);
    handle_ = nullptr;
}

void EngineWindow::destroy() {
    if (!handle_) return;
    HWND handle = handle_;
    // Cleared before the close, so code that runs during it finds no window and a nested destroy()
    // returns at once.
    handle_ = nullptr;
    platform::destroyWindow(handle);
}

void EngineWindow::setSize(const int& width, const int& height, bool applyNow) {
    requestedWidth_ = width;
    requestedHeight_ = height;
    if (applyNow) apply();
}

void EngineWindow::setTitle(const std::wstring& title, bool applyNow) {
    requestedTitle_ = title;
    if (applyNow) apply();
}

bool EngineWindow::setFullscreen(const bool& fullscreen, bool applyNow) {
    requestedFullscreen_ = fullscreen;
    // Not a success flag: with applyNow it tells whether apply() changed anything, otherwise it
    // repeats the requested mode.
    return applyNow ? apply() : requestedFullscreen_;
}

void EngineWindow::centreOnDesktop(int width, int height, int& x, int& y) const {
    int desktopWidth = 0, desktopHeight = 0;
    platform::windowBackend().desktopSize(desktopWidth, desktopHeight);
    // A 1024x768 window on a 1920x1080 desktop lands at (448, 156). A window larger than the
    // desktop would get a negative position and is moved to 0, which keeps its top left corner
    // visible.
    x = (desktopWidth - width) / 2;
    y = (desktopHeight - height) / 2;
    if (x < 1) x = 0;
    if (y < 1) y = 0;
}

void EngineWindow::setIconImage(std::vector<unsigned char> imageBytes) {
    iconImage_ = std::move(imageBytes);
    // Before the window exists the bytes are just kept, and create() sets the icon. Empty bytes
    // leave a shown icon as it is.
    if (handle_ && !iconImage_.empty()) platform::windowBackend().setIcon(handle_, iconImage_);
}

bool EngineWindow::create() {
    if (handle_) return true;
    // The new window is opened with the requested values, so they count as applied and the next
    // apply() does not signal them again.
    appliedWidth_ = requestedWidth_;
    appliedHeight_ = requestedHeight_;
    appliedTitle_ = requestedTitle_;
    // A new window is framed whatever an earlier one was; a wanted full screen comes with apply().
    appliedFullscreen_ = false;
    style_ = WS_FRAMED;
    int x = 0, y = 0;
    centreOnDesktop(requestedWidth_, requestedHeight_, x, y);
    HWND handle = platform::windowBackend().create(appliedTitle_, x, y, requestedWidth_, requestedHeight_);
    if (!handle) return false;
    handle_ = handle;
    if (!iconImage_.empty() && !platform::windowBackend().setIcon(handle_, iconImage_))
        logError(L"Window icon does not decode");
    // The procedure must be registered before WM_CREATE is sent, or it would miss the message. The
    // onCreated handlers come last and find a valid handle_.
    platform::registerWindowProc(handle_, &engineWindowProc);
    platform::sendMessage(handle_, WM_CREATE, 0, 0);
    onCreated.emit(handle_);
    return true;
}

bool EngineWindow::show() {
    if (!handle_) return false;
    platform::windowBackend().show(handle_, true);
    return true;
}

bool EngineWindow::apply() {
    if (!handle_) return false;
    platform::WindowBackend& backend = platform::windowBackend();
    bool changed = false;
    if (requestedTitle_ != appliedTitle_) {
        appliedTitle_ = requestedTitle_;
        backend.setTitle(handle_, appliedTitle_);
        onTitleChanged.emit(handle_, appliedTitle_);
        changed = true;
    }
    // Leaving full screen needs new bounds even if the requested size is unchanged, because the
    // window still covers the desktop.
    const bool leavingFullscreen = appliedFullscreen_ && !requestedFullscreen_;
    if (requestedWidth_ != appliedWidth_ || requestedHeight_ != appliedHeight_ || leavingFullscreen) {
        appliedWidth_ = requestedWidth_;
        appliedHeight_ = requestedHeight_;
        // In full screen a new size is recorded and signalled, but the window keeps the desktop's
        // bounds.
        if (!requestedFullscreen_) {
            int x = 0, y = 0;
            if (appliedFullscreen_) {
                style_ = WS_FRAMED;
                backend.setBorderless(handle_, false);
                centreOnDesktop(appliedWidth_, appliedHeight_, x, y);
            } else {
                RECT outer;
                backend.getBounds(handle_, outer);
                const int centreX = (outer.left + outer.right) / 2;
                const int centreY = (outer.top + outer.bottom) / 2;
                // Resizing keeps the window's centre. With edges at 100 and 1124 the centre is
                // 612, so a new width of 800 gives x = 212; a width of 1400 would reach past the
                // left edge and gives 0.
                x = appliedWidth_ / 2 < centreX ? centreX - appliedWidth_ / 2 : 0;
                y = appliedHeight_ / 2 < centreY ? centreY - appliedHeight_ / 2 : 0;
            }
            backend.setBounds(handle_, x, y, appliedWidth_, appliedHeight_);
        }
        // Sent before the mode is updated: during a mode switch, handlers still get the old mode
        // from isFullscreen() and getWidth(), so they should use the passed size.
        onSizeChanged.emit(handle_, appliedWidth_, appliedHeight_);
        changed = true;
    }
    if (appliedFullscreen_ != requestedFullscreen_) {
        appliedFullscreen_ = requestedFullscreen_;
        onModeChanged.emit(handle_, appliedFullscreen_);
        changed = true;
    }
    // Repeated on every apply() in full screen, which also picks up a changed desktop size. It
    // does not count as a change in the result.
    if (appliedFullscreen_) {
        style_ = WS_BORDER;
        int width = 0, height = 0;
        backend.desktopSize(width, height);
        backend.setBorderless(handle_, true);
        backend.setBounds(handle_, 0, 0, width, height);
    }
    if (!hardwareCursor_) backend.showCursor(false);
    return changed;
}

int EngineWindow::getWidth() const {
    // In full screen the window covers the desktop, while appliedWidth_ still holds the size that
    // was asked for.
    if (!appliedFullscreen_) return appliedWidth_;
    int width = 0, height = 0;
    platform::windowBackend().desktopSize(width, height);
    return width;
}

int EngineWindow::getHeight() const {
    if (!appliedFullscreen_) return appliedHeight_;
    int width = 0, height = 0;
    platform::windowBackend().desktopSize(width, height);
    return height;
}

bool EngineWindow::readFromXml(const XMLNode& node) {
    // A missing attribute keeps the present value. Nothing reaches an open window until apply()
    // runs.
    if (const XMLAttribute* width = node.findAttribute(L"SIZE_X")) requestedWidth_ = width->asInt();
    if (const XMLAttribute* height = node.findAttribute(L"SIZE_Y")) requestedHeight_ = height->asInt();
    return true;
}

bool EngineWindow::writeToXml(XMLNode& node) const {
    // Saves the requested size, so one not yet applied is kept too.
    node.addAttribute(new XMLAttribute(L"SIZE_X", requestedWidth_));
    node.addAttribute(new XMLAttribute(L"SIZE_Y", requestedHeight_));
    return true;
}

LRESULT engineWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    VelkorEngine& engine = VelkorEngine::instance();
    if (engine.isRunning()) engine.onWindowMessage.emit(window, message, wParam, lParam);
    switch (message) {
    case WM_CREATE: return 0;
    case WM_DESTROY: platform::postQuitMessage(0); return 0;
    case WM_ACTIVATE: {
        // The low word holds the activation state, zero meaning deactivated; the high word is the
        // minimised flag and must be masked out.
        const bool active = (wParam & 0xFFFF) != 0;
        engine.onActivate.emit(active);
        lastActivation = active;
        return 0;
    }
    case WM_PAINT:
        // Whatever covered the window took the presented frame with it.
        engine.requestRedraw();
        return 0;
    case WM_NCLBUTTONDOWN: {
        // Pressing the title bar or frame reports the engine as inactive; the break still lets the
        // default procedure handle the press.
        const bool inactive = false;
        engine.onActivate.emit(inactive);
        nonClientButtonHeld = true;
        break;
    }
    case WM_NCMOUSEMOVE:
        // The first mouse move over the frame after a press ends that pause, but only reactivates
        // a window that was active before.
        if (nonClientButtonHeld) {
            if (lastActivation) engine.onActivate.emit(lastActivation);
            nonClientButtonHeld = false;
        }
        break;
    case WM_NCLBUTTONUP: engine.onActivate.emit(lastActivation); break;
    default: break;
    }
    return platform::defWindowProc(window, message, wParam, lParam);
}

} // namespace Velkor
