/*
 * Polls the keyboard, mouse and joysticks and turns what changed into signals on the records in
 * states_. init stores the config and readies the devices, and without a config the keyboard and
 * mouse polls return at once. The mouse has three sources, chosen by the config: queued window
 * messages, buffered device records, or one whole-state read per poll. They all move the position
 * through moveMouse, which holds it inside the screen size. handleWindowMessage only queues, so
 * mouse signals go out during update and not while a message is being delivered.
 */
#include "DirectInputInterface.h"

#include "EngineConfig.h"
#include "EngineWindow.h"
#include "KeyboardInput.h"
#include "Logger.h"
#include "MouseInput.h"
#include "VelkorClock.h"
#include "WindowSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velkor {

namespace {
// A device that keeps reporting lost input must not hang the update.
constexpr int kMaxAcquireTries = 3;
// Both the length of the record array in updateKeyboard and the limit passed to readEvents, so one
// poll handles at most this many key events.
constexpr int kKeyboardBufferSize = 8;
constexpr int kMouseBufferSize = 256;

// Returns no result: callers learn whether it worked by reading the device a second time.
template <class Device>
void reacquire(Device& device) {
    for (int attempt = 0; attempt < kMaxAcquireTries; ++attempt)
        if (device.acquire()) return;
}

// The device's whole state into raw, the device taken again once if it was
// lost; raw stays as it was when the state cannot be read.
void readMouseState(platform::MouseDevice& device, MouseRaw& raw) {
    platform::MouseCounts counts;
    bool read = device.readState(counts);
    if (!read) {
        reacquire(device);
        read = device.readState(counts);
    }
    if (!read) return;
    // Counts are stored unscaled; the callers apply the sensitivity to X and Y afterwards.
    raw.lX = counts.x;
    raw.lY = counts.y;
    raw.lZ = counts.wheel;
    // The size comes from the source, so rgbButtons must be at least as large as counts.buttons.
    std::memcpy(raw.rgbButtons, counts.buttons, sizeof counts.buttons);
}

// The cast to a signed type matters: a position left of the window arrives as 0xFFFF and has to
// become -1, not 65535.
int16_t lowWord(LPARAM value) { return static_cast<int16_t>(value & 0xFFFF); }
// Takes an unsigned value so that the shift is well defined; a high word of 0xFF88 comes out as
// -120.
int16_t highWord(uintptr_t value) { return static_cast<int16_t>((value >> 16) & 0xFFFF); }
} // namespace

DirectInputInterface& DirectInputInterface::instance() {
    static DirectInputInterface input;
    return input;
}

// Both poll clocks start here, so the first poll waits until one interval has passed since
// construction or reset.
DirectInputInterface::DirectInputInterface() { lastMousePoll_ = lastKeyboardPoll_ = now(); }

// Defined here because the header only forward-declares the device classes, and unique_ptr needs
// the complete types to delete them.
DirectInputInterface::~DirectInputInterface() = default;

// Cutting the tick count to 32 bits lets it wrap. Elapsed times stay right because they are
// unsigned differences: 5 - 0xFFFFFFFB is 10.
uint32_t DirectInputInterface::now() const { return static_cast<uint32_t>(platform::tickCount()); }

// Takes ownership of the devices. Call it before init: the flag covers all three kinds at once,
// and init then opens none itself.
void DirectInputInterface::useDevices(std::unique_ptr<platform::KeyboardDevice> keyboard,
                                      std::unique_ptr<platform::MouseDevice> mouse,
                                      std::vector<std::unique_ptr<platform::JoystickDevice>> joysticks) {
    keyboard_ = std::move(keyboard);
    mouse_ = std::move(mouse);
    joystickDevices_ = std::move(joysticks);
    devicesGiven_ = true;
}

// Slots connected to the keyboard and mouse signals are not disconnected here, while clearing the
// joystick records destroys those records' signals too.
void DirectInputInterface::reset() {
    keyboard_.reset();
    mouse_.reset();
    joystickDevices_.clear();
    devicesGiven_ = false;
    config_ = nullptr;
    initialised = failInit = false;
    centerMouseCalls = 0;
    windowMessages_.clear();
    consoleOpen_ = false;
    cursorShown_ = true;
    screenWidth_ = screenHeight_ = 0;
    states_.setConsoleOpenFlag(false);
    std::memset(states_.keys, 0, sizeof states_.keys);
    std::memset(states_.pressedKeys, 0, sizeof states_.pressedKeys);
    std::memset(states_.repeatTimes, 0, sizeof states_.repeatTimes);
    std::memset(states_.repeating, 0, sizeof states_.repeating);
    MouseState& mouse = states_.mouse;
    mouse.relX = mouse.relY = mouse.x = mouse.y = mouse.accX = mouse.accY = 0;
    mouse.dX = mouse.dY = mouse.dZ = mouse.sumX = mouse.sumY = mouse.sumZ = 0;
    mouse.raw = MouseRaw{};
    mouse.history.clear();
    states_.joysticks.clear();
    states_.swapMouse = 0;
    states_.effectiveSensitivity = states_.mouseSensitivity = states_.sensitivityFactor = 1.0f;
    states_.mousePollInterval = states_.keyboardPollInterval = 10;
    states_.keyRepeatDelay = 500;
    states_.keyRepeatInterval = 100;
    lastMousePoll_ = lastKeyboardPoll_ = now();
}

// Returns false for a null config, for failInit, without a keyboard, or without a mouse when
// window messages are not its source. Apart from the null case, the settings have been copied and
// their signals emitted by then, so a failed init still leaves the new config in force.
bool DirectInputInterface::init(InputConfig* config) {
    if (!config) return false;
    // The pointer is kept and read again at each poll, so the config must outlive its use here,
    // until reset or another init replaces it.
    config_ = config;
    states_.setSwapMouse(config->swapMouse);
    // Negative settings from a damaged file would wrap into huge intervals.
    states_.keyRepeatDelay = static_cast<uint32_t>(std::max(0, config->keyRepeatDelay));
    states_.keyRepeatInterval = static_cast<uint32_t>(std::max(0, config->keyRepeatRate));
    const unsigned long delay = states_.keyRepeatDelay, interval = states_.keyRepeatInterval;
    states_.onKeyRepeatChanged.emit(delay, interval);
    states_.keyboardPollInterval = static_cast<uint32_t>(std::max(0, config->maxPollRateKeyboard));
    const unsigned long keyboardInterval = states_.keyboardPollInterval;
    states_.onKeyboardPollIntervalChanged.emit(keyboardInterval);
    states_.mousePollInterval = static_cast<uint32_t>(std::max(0, config->maxPollRateMouse));
    const unsigned long mouseInterval = states_.mousePollInterval;
    states_.onMousePollIntervalChanged.emit(mouseInterval);
    states_.mouseSensitivity = config->mouseSensitivity;
    // The factor scales the user's setting: 0.5 times a setting of 2.0 gives 1.0. The signal below
    // carries the setting itself, not this product.
    states_.effectiveSensitivity = states_.sensitivityFactor * config->mouseSensitivity;
    const float sensitivity = config->mouseSensitivity;
    states_.onMouseSensitivityChanged.emit(sensitivity);
    consoleOpen_ = states_.consoleOpen();
    refreshScreenSize();
    // Placed after the settings and before any device is opened, so a simulated failure still
    // applies the config.
    if (failInit) return false;

    if (!devicesGiven_) {
        keyboard_ = platform::createSdlKeyboard();
        if (!config->useWinApi) mouse_ = platform::createSdlMouse();
        joystickDevices_ = platform::openSdlJoysticks();
    }
    if (!keyboard_) return false;
    keyboard_->acquire();
    // Window messages replace the mouse device, so even one handed in through useDevices is closed
    // here.
    if (config->useWinApi) mouse_.reset();
    else if (!mouse_) return false;

    // Rebuilt in the same order as joystickDevices_, because updateJoysticks pairs the two lists
    // by index. The old records go, and connections to their signals with them.
    states_.joysticks.clear();
    for (const auto& device : joystickDevices_) {
        states_.joysticks.emplace_back();
        JoystickState& joystick = states_.joysticks.back();
        // Sampled once, here; updateJoysticks reads this flag but does not refresh it.
        joystick.connected = device->attached();
        joystick.name = device->name();
    }
    initialised = true;
    return true;
}

// The flag is held twice and both copies must change together: consoleOpen_ gates the signals
// emitted in updateKeyboard, the copy in states_ gates setKey and the key queries.
void DirectInputInterface::setConsoleOpen(const bool& open) {
    consoleOpen_ = open;
    states_.setConsoleOpenFlag(open);
}

// The mouse goes first, so a slot on a key or joystick signal that asks for the mouse position
// gets the one from this update.
void DirectInputInterface::update() {
    updateMouse();
    updateKeyboard();
    updateJoysticks();
}

// Works in two modes. With buffered input, setKey emits the typed, pressed and released signals
// for each record, and the loop at the end adds only held and repeat signals. Otherwise that loop
// also finds presses and releases by comparing the old and the new state.
void DirectInputInterface::updateKeyboard() {
    if (!keyboard_ || !config_) return;
    const uint32_t time = now();
    // An early return leaves pressedKeys as it was, so a press stays visible to queries until the
    // next real poll.
    if (time - lastKeyboardPoll_ < states_.keyboardPollInterval) return;
    lastKeyboardPoll_ = time;
    unsigned char old[256];
    std::memcpy(old, states_.keys, sizeof old);
    const bool buffered = config_->bufferedKeyboard;
    if (buffered) {
        // Presses of this poll only; a key tapped between two polls still counts.
        std::memset(states_.pressedKeys, 0, sizeof states_.pressedKeys);
        platform::KeyEvent records[kKeyboardBufferSize];
        int count = keyboard_->readEvents(records, kKeyboardBufferSize);
        if (count < 0) {
            reacquire(*keyboard_);
            count = keyboard_->readEvents(records, kKeyboardBufferSize);
        }
        // A count that is still negative after the second try skips the loop, and the keys keep
        // their last known state.
        for (int index = 0; index < count; ++index)
            states_.setKey(records[index].key, records[index].data != 0, records[index].time);
    } else {
        uint8_t fresh[256];
        bool read = keyboard_->readState(fresh);
        if (!read) {
            reacquire(*keyboard_);
            read = keyboard_->readState(fresh);
        }
        // A failed read keeps the previous state, so losing the device does not look like all keys
        // being released.
        if (read) std::memcpy(states_.keys, fresh, sizeof fresh);
    }
    for (int code = 0; code < 256; ++code) {
        const unsigned char key = static_cast<unsigned char>(code);
        const bool wasDown = (old[code] & 0x80) != 0;
        const bool isDown = (states_.keys[code] & 0x80) != 0;
        if (!buffered && wasDown && !isDown && !consoleOpen_) states_.onKeyReleased.emit(states_, key);
        // Rewritten for each key at each poll, so the mark lasts exactly one poll. In buffered
        // mode setKey has set it already, and a comparison here would lose a key tapped between
        // two polls.
        if (!buffered) states_.pressedKeys[code] = !wasDown && isDown ? 1 : 0;
        if (!buffered && !wasDown && isDown) {
            states_.repeatTimes[code] = time;
            states_.repeating[code] = 0;
            // The unfiltered signal goes out even with the console open; the pressed and typed
            // signals below do not.
            states_.onKeyTypedUnfiltered.emit(states_, key);
            if (!consoleOpen_) {
                states_.onKeyPressed.emit(states_, key);
                states_.onKeyTyped.emit(states_, key);
            }
        }
        if (isDown) {
            if (!consoleOpen_) states_.onKeyHeld.emit(states_, key);
            // The first repeat waits for the delay, later ones for the interval. With 500 and 100,
            // a key pressed at 0 and polled often enough is typed again at 500, 600 and 700.
            const uint32_t limit = states_.repeating[code] ? states_.keyRepeatInterval : states_.keyRepeatDelay;
            if (time - states_.repeatTimes[code] >= limit) {
                // The clock restarts from this poll, not from when the repeat was due, so a long
                // gap between polls yields one repeat and not a burst.
                states_.repeatTimes[code] = time;
                states_.repeating[code] = 1;
                states_.onKeyTypedUnfiltered.emit(states_, key);
                if (!consoleOpen_) states_.onKeyTyped.emit(states_, key);
            }
        }
    }
}

// Joysticks have no poll interval and are read at each update.
void DirectInputInterface::updateJoysticks() {
    // init makes the lists equally long, but a later useDevices can change the device list alone;
    // the shorter length keeps both indexes valid.
    const size_t count = std::min(joystickDevices_.size(), states_.joysticks.size());
    for (size_t index = 0; index < count; ++index) {
        platform::JoystickDevice& device = *joystickDevices_[index];
        JoystickState& joystick = states_.joysticks[index];
        // A copy, because the state is overwritten below and the button comparison needs the
        // values from before.
        const JoystickData old = joystick.state;
        platform::JoystickCounts counts;
        bool read = device.readState(counts);
        if (!read) {
            reacquire(device);
            read = device.readState(counts);
        }
        if (read) {
            JoystickData& data = joystick.state;
            data.lX = counts.axes[0];
            data.lY = counts.axes[1];
            data.lZ = counts.axes[2];
            data.lRx = counts.axes[3];
            data.lRy = counts.axes[4];
            data.lRz = counts.axes[5];
            std::memcpy(data.rgbButtons, counts.buttons, sizeof data.rgbButtons);
        }
        if (joystick.connected) {
            for (int button = 0; button < 128; ++button) {
                const bool wasDown = (old.rgbButtons[button] & 0x80) != 0;
                const bool isDown = (joystick.state.rgbButtons[button] & 0x80) != 0;
                if (wasDown && !isDown) joystick.onButtonReleased.emit(joystick, button);
                if (!wasDown && isDown) joystick.onButtonPressed.emit(joystick, button);
                if (isDown) joystick.onButtonHeld.emit(joystick, button);
            }
        }
        // The order must match the axis codes, which run in threes per axis: negative part,
        // positive part, whole value.
        const int32_t values[6] = {joystick.state.lX,  joystick.state.lY,  joystick.state.lZ,
                                   joystick.state.lRx, joystick.state.lRy, joystick.state.lRz};
        for (int axis = 0; axis < 6; ++axis) {
            // Axis signals follow the position, not a change: a stick held off zero emits again at
            // each update.
            if (values[axis] == 0) continue;
            // Example: axis 1 (lY) at -200 emits code 3 for the negative part and then code 5 for
            // the whole axis.
            const VelkorAchse part = static_cast<VelkorAchse>(axis * 3 + (values[axis] < 0 ? 0 : 1));
            const VelkorAchse whole = static_cast<VelkorAchse>(axis * 3 + 2);
            joystick.onAxis.emit(joystick, part);
            joystick.onAxis.emit(joystick, whole);
        }
    }
}

// ---- mouse -------------------------------------------------------------

void DirectInputInterface::centerMouse() {
    ++centerMouseCalls;
    if (!config_) return;
    int width = screenWidth_, height = screenHeight_;
    // The window's current size is preferred, since the stored screen size may not have been set
    // yet.
    if (config_->window) {
        width = config_->window->getWidth();
        height = config_->window->getHeight();
    }
    MouseState& mouse = states_.mouse;
    // For a window of 800 by 600 this gives 400 and 300. The unclamped totals restart from the
    // same point.
    mouse.x = mouse.accX = width * 0.5f;
    mouse.y = mouse.accY = height * 0.5f;
    mouse.relX = mouse.relY = 0.5f;
    // The system's pointer stays where the user left it. Over the window, the
    // program's starts there too: no motion comes until the user moves, and a
    // click before that would act at the centre.
    const HWND handle = config_->window ? config_->window->getHandle() : nullptr;
    int restX = 0, restY = 0;
    // Both screen sizes must be positive because they are divisors below; if a check fails, the
    // centre set above stands.
    if (!handle || screenWidth_ <= 0 || screenHeight_ <= 0 ||
        !platform::windowBackend().pointerOver(handle, restX, restY))
        return;
    float px = static_cast<float>(restX), py = static_cast<float>(restY);
    windowToPicture(px, py);
    // The window may be larger than the picture shown in it, so a pointer beside the picture is
    // put on its nearest edge.
    mouse.x = mouse.accX = std::clamp(px, 0.0f, static_cast<float>(screenWidth_));
    mouse.y = mouse.accY = std::clamp(py, 0.0f, static_cast<float>(screenHeight_));
    mouse.relX = mouse.x / static_cast<float>(screenWidth_);
    mouse.relY = mouse.y / static_cast<float>(screenHeight_);
}

// Converts in place. Without a window, or when any of the sizes is not positive, the coordinates
// are left unchanged.
void DirectInputInterface::windowToPicture(float& x, float& y) const {
    if (!config_ || !config_->window) return;
    int width = config_->window->getWidth(), height = config_->window->getHeight();
    const HWND handle = config_->window->getHandle();
    if (handle && !platform::windowBackend().clientSize(handle, width, height)) {
        // Set again because a failed clientSize may have written to both variables.
        width = config_->window->getWidth();
        height = config_->window->getHeight();
    }
    if (width <= 0 || height <= 0 || screenWidth_ <= 0 || screenHeight_ <= 0) return;
    const platform::PictureFit fit = platform::fitPicture(screenWidth_, screenHeight_, width, height);
    platform::areaToPicture(fit, screenWidth_, screenHeight_, x, y, x, y);
    // Rounds down rather than toward zero: -0.5 becomes -1, so a point just outside the picture
    // does not land on its first column.
    x = std::floor(x);
    y = std::floor(y);
}

void DirectInputInterface::refreshScreenSize() {
    // Without a window the size set last stays in force.
    if (config_ && config_->window) setScreenSize(config_->window->getWidth(), config_->window->getHeight());
}

void DirectInputInterface::setScreenSize(int width, int height) {
    // Zero stands for an unusable size: moveMouse then reports a relative position of 0 and
    // windowToPicture converts nothing.
    screenWidth_ = std::max(0, width);
    screenHeight_ = std::max(0, height);
}

void DirectInputInterface::onBackBufferSizeChanged(const unsigned long& width, const unsigned long& height) {
    // Capped before the cast, since a large unsigned long would not fit in an int.
    setScreenSize(static_cast<int>(std::min<unsigned long>(width, 1u << 16)),
                  static_cast<int>(std::min<unsigned long>(height, 1u << 16)));
    MouseState& mouse = states_.mouse;
    // The unclamped total is pulled back as well: at x 1500 and a new width of 1280, x and accX
    // both become 1280 and relX becomes 1.
    mouse.x = mouse.accX = std::clamp(mouse.x, 0.0f, static_cast<float>(screenWidth_));
    mouse.y = mouse.accY = std::clamp(mouse.y, 0.0f, static_cast<float>(screenHeight_));
    mouse.relX = screenWidth_ > 0 ? mouse.x / static_cast<float>(screenWidth_) : 0.0f;
    mouse.relY = screenHeight_ > 0 ? mouse.y / static_cast<float>(screenHeight_) : 0.0f;
}

// Acts only when window messages are the mouse source. It switches the system cursor as the
// pointer passes between the client area and the frame, then queues the message for updateMouse.
void DirectInputInterface::handleWindowMessage(HWND& window, UINT& message, WPARAM& wParam, LPARAM& lParam) {
    if (!config_ || !config_->useWinApi) return;
    if (message == WM_MOUSEMOVE && cursorShown_) {
        // The system counts show and hide calls, and the cursor disappears only once the count is
        // below zero, hence the loop. With the hardware cursor nothing is hidden; the arrow is
        // just set.
        if (config_->useHardwareCursor) platform::setArrowCursor();
        else
            while (platform::showCursor(false) >= 0) {
            }
        // Cleared in the hardware case too, so the flag really tells on which side of the frame
        // the pointer was last seen, and the switch runs once per crossing.
        cursorShown_ = false;
    } else if (message == WM_NCMOUSEMOVE && !cursorShown_) {
        // Undoes the hiding loop by raising the count until it is no longer negative.
        if (!config_->useHardwareCursor)
            while (platform::showCursor(true) < 0) {
            }
        cursorShown_ = true;
    }
    switch (message) {
    case WM_NCMOUSEMOVE:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL: windowMessages_.push_back({window, message, wParam, lParam}); break;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        if (config_->scanDoubleClicks) {
            windowMessages_.push_back({window, message, wParam, lParam});
        } else {
            // the matching up, then down, in place of the double click
            const UINT up = message == WM_LBUTTONDBLCLK ? WM_LBUTTONUP
                            : message == WM_RBUTTONDBLCLK ? WM_RBUTTONUP
                                                          : WM_MBUTTONUP;
            windowMessages_.push_back({window, up, wParam, lParam});
            // Relies on each button's down message being numbered directly before its up message.
            // Slots see a release and then a press, and the user's real release follows as its own
            // message.
            windowMessages_.push_back({window, static_cast<UINT>(up - 1), wParam, lParam});
        }
        break;
    default: break;
    }
}

// Only position is clamped; accumulated may run past the edge. With both at 790, a limit of 800
// and a delta of 30, position becomes 800, accumulated 820 and relative 1.
void DirectInputInterface::moveMouse(float& position, float& accumulated, float& relative, float delta, int limit) {
    position += delta;
    accumulated += delta;
    position = std::clamp(position, 0.0f, static_cast<float>(limit));
    relative = limit > 0 ? position / static_cast<float>(limit) : 0.0f;
}

// Handles one queued message. Horizontal and vertical movement are treated as two separate moves,
// so while a signal runs, the deltas and raw counts hold just the axis it reports; the sums keep
// the total of the poll.
void DirectInputInterface::mouseWindowMessage(const MSG& message) {
    MouseState& mouse = states_.mouse;
    switch (message.message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: {
        float px = lowWord(message.lParam);
        float py = highWord(static_cast<uintptr_t>(message.lParam));
        windowToPicture(px, py);
        if (px != mouse.x) {
            // The sensitivity is left out here because the position has to follow the system's
            // pointer.
            mouse.dX = px - mouse.x;
            mouse.raw.lX = static_cast<int32_t>(px) - static_cast<int32_t>(mouse.x);
            mouse.raw.lY = mouse.raw.lZ = 0;
            mouse.dY = mouse.dZ = 0;
            mouse.sumX += mouse.dX;
            moveMouse(mouse.x, mouse.accX, mouse.relX, mouse.dX, screenWidth_);
            mouse.onAxis.emit(mouse, mouse.dX > 0 ? ACHSE_X_POS : ACHSE_X_NEG);
            mouse.onAxis.emit(mouse, ACHSE_X);
        }
        if (py != mouse.y) {
            mouse.dY = py - mouse.y;
            mouse.raw.lY = static_cast<int32_t>(py) - static_cast<int32_t>(mouse.y);
            mouse.raw.lX = mouse.raw.lZ = 0;
            mouse.dX = mouse.dZ = 0;
            mouse.sumY += mouse.dY;
            moveMouse(mouse.y, mouse.accY, mouse.relY, mouse.dY, screenHeight_);
            mouse.onAxis.emit(mouse, mouse.dY > 0 ? ACHSE_Y_POS : ACHSE_Y_NEG);
            mouse.onAxis.emit(mouse, ACHSE_Y);
        }
        break;
    }
    case WM_MOUSEWHEEL: {
        // The wheel's turn is the signed high word of wParam, so -120 emits ACHSE_WHEEL_NEG and
        // then ACHSE_WHEEL.
        const int16_t wheel = highWord(message.wParam);
        if (!wheel) break;
        mouse.raw.lX = mouse.raw.lY = 0;
        mouse.raw.lZ = wheel;
        mouse.dX = mouse.dY = 0;
        mouse.dZ = wheel;
        mouse.sumZ += wheel;
        mouse.onAxis.emit(mouse, wheel > 0 ? ACHSE_WHEEL_POS : ACHSE_WHEEL_NEG);
        mouse.onAxis.emit(mouse, ACHSE_WHEEL);
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: {
        const UINT id = message.message;
        // The comparisons depend on the message numbers: left, right, middle, each with down, up
        // and double click in a row. WM_RBUTTONUP passes the second test, and its offset of 1
        // means a release.
        const VelkorMouseButton button = id <= WM_LBUTTONDBLCLK ? MB_LEFT
                                         : id <= WM_RBUTTONDBLCLK ? MB_RIGHT
                                                                  : MB_MIDDLE;
        const UINT offset = id - (button == MB_LEFT ? WM_LBUTTONDOWN : button == MB_RIGHT ? WM_RBUTTONDOWN
                                                                                          : WM_MBUTTONDOWN);
        mouse.dX = mouse.dY = mouse.dZ = 0;
        mouse.raw.lX = mouse.raw.lY = mouse.raw.lZ = 0;
        if (offset == 0) {
            mouse.raw.rgbButtons[button] = 0x80;
            mouse.onButtonPressed.emit(mouse, button);
        } else if (offset == 1) {
            mouse.raw.rgbButtons[button] = 0;
            mouse.onButtonReleased.emit(mouse, button);
        } else {
            // A double click leaves the button down but emits no press signal; a slot that counts
            // presses must listen to onDoubleClick too.
            mouse.raw.rgbButtons[button] = 0x80;
            mouse.onDoubleClick.emit(mouse, button);
        }
        break;
    }
    default: break;
    }
}

void DirectInputInterface::updateMouse() {
    if (!config_) return;
    const uint32_t time = now();
    // Between polls the deltas and sums of the last poll stay readable.
    if (time - lastMousePoll_ < states_.mousePollInterval) return;
    lastMousePoll_ = time;
    MouseState& mouse = states_.mouse;
    const bool swapped = states_.isMouseSwapped();
    // Swaps indexes 0 and 1 when the buttons are swapped and leaves the others alone. Only signals
    // use it: raw keeps the device's order, and MouseState::isButtonDown applies the same swap
    // when asked.
    auto logical = [swapped](int index) {
        return static_cast<VelkorMouseButton>(swapped && index < 2 ? 1 - index : index);
    };

    if (config_->useWinApi) {
        mouse.dX = mouse.dY = mouse.dZ = 0;
        mouse.sumX = mouse.sumY = mouse.sumZ = 0;
        mouse.raw.lX = mouse.raw.lY = mouse.raw.lZ = 0;
        // Slots may queue more while we walk, so walk a copy.
        std::vector<MSG> messages;
        // The swap also empties the queue, so whatever slots add waits for the next poll.
        messages.swap(windowMessages_);
        for (const MSG& message : messages) mouseWindowMessage(message);
    } else if (mouse_ && config_->bufferedMouse) {
        mouse.dX = mouse.dY = mouse.dZ = 0;
        mouse.sumX = mouse.sumY = mouse.sumZ = 0;
        mouse.raw.lX = mouse.raw.lY = mouse.raw.lZ = 0;
        // Static to keep a large array off the stack, which means that nested calls would share
        // it.
        static platform::MouseEvent records[kMouseBufferSize];
        int count = mouse_->readEvents(records, kMouseBufferSize);
        if (count < 0) {
            reacquire(*mouse_);
            count = std::max(0, mouse_->readEvents(records, kMouseBufferSize));
        }
        // Read once, so a slot that changes the sensitivity affects the next poll and not the rest
        // of these records.
        const float sensitivity = states_.effectiveSensitivity;
        for (int index = 0; index < count; ++index) {
            const platform::MouseEvent& record = records[index];
            switch (record.axis) {
            case platform::MouseAxis::X:
                mouse.raw.lX = record.data;
                mouse.raw.lY = mouse.raw.lZ = 0;
                // Four counts at a sensitivity of 1.5 move the mouse by 6, while raw keeps the 4.
                mouse.dX = record.data * sensitivity;
                mouse.dY = mouse.dZ = 0;
                mouse.sumX += mouse.dX;
                moveMouse(mouse.x, mouse.accX, mouse.relX, mouse.dX, screenWidth_);
                mouse.onAxis.emit(mouse, record.data > 0 ? ACHSE_X_POS : ACHSE_X_NEG);
                mouse.onAxis.emit(mouse, ACHSE_X);
                break;
            case platform::MouseAxis::Y:
                mouse.raw.lY = record.data;
                mouse.raw.lX = mouse.raw.lZ = 0;
                mouse.dY = record.data * sensitivity;
                mouse.dX = mouse.dZ = 0;
                mouse.sumY += mouse.dY;
                moveMouse(mouse.y, mouse.accY, mouse.relY, mouse.dY, screenHeight_);
                mouse.onAxis.emit(mouse, record.data > 0 ? ACHSE_Y_POS : ACHSE_Y_NEG);
                mouse.onAxis.emit(mouse, ACHSE_Y);
                break;
            case platform::MouseAxis::Wheel:
                mouse.raw.lZ = record.data;
                mouse.raw.lX = mouse.raw.lY = 0;
                // The wheel is not scaled by the sensitivity.
                mouse.dZ = static_cast<float>(record.data);
                mouse.dX = mouse.dY = 0;
                mouse.sumZ += mouse.dZ;
                mouse.onAxis.emit(mouse, record.data > 0 ? ACHSE_WHEEL_POS : ACHSE_WHEEL_NEG);
                mouse.onAxis.emit(mouse, ACHSE_WHEEL);
                break;
            case platform::MouseAxis::Button: {
                // raw.rgbButtons is used for eight buttons; a record for a higher one is dropped,
                // and the loop goes on with the next record.
                if (record.button > 7) break;
                mouse.dX = mouse.dY = mouse.dZ = 0;
                mouse.raw.lX = mouse.raw.lY = mouse.raw.lZ = 0;
                // Stored under the device's own index. With swapped buttons, a press of 0 is kept
                // in slot 0 but reported as button 1.
                mouse.raw.rgbButtons[record.button] = static_cast<uint8_t>(record.data);
                const VelkorMouseButton button = logical(record.button);
                if (record.data & 0x80) mouse.onButtonPressed.emit(mouse, button);
                else mouse.onButtonReleased.emit(mouse, button);
                break;
            }
            }
        }
        // The poll's movement is the device's whole state after the records,
        // not what the last record left in raw.
        if (count > 0) readMouseState(*mouse_, mouse.raw);
        // Only the deltas are replaced; the sums keep what the records added up to.
        mouse.dX = count > 0 ? mouse.raw.lX * sensitivity : 0;
        mouse.dY = count > 0 ? mouse.raw.lY * sensitivity : 0;
        mouse.dZ = count > 0 ? static_cast<float>(mouse.raw.lZ) : 0;
    } else if (mouse_) {
        // Kept because the read below overwrites raw, and the button changes are found by
        // comparing the two.
        const MouseRaw old = mouse.raw;
        readMouseState(*mouse_, mouse.raw);
        const float sensitivity = states_.effectiveSensitivity;
        mouse.dX = mouse.raw.lX * sensitivity;
        mouse.dY = mouse.raw.lY * sensitivity;
        mouse.dZ = static_cast<float>(mouse.raw.lZ);
        // Assigned rather than added, since this mode makes one read per poll.
        mouse.sumX = mouse.dX;
        mouse.sumY = mouse.dY;
        mouse.sumZ = mouse.dZ;
        // Both axes move before any signal goes out, so a slot sees the final position, unlike in
        // the record and message modes.
        moveMouse(mouse.x, mouse.accX, mouse.relX, mouse.dX, screenWidth_);
        moveMouse(mouse.y, mouse.accY, mouse.relY, mouse.dY, screenHeight_);
        const int32_t counts3[3] = {mouse.raw.lX, mouse.raw.lY, mouse.raw.lZ};
        const VelkorAchse firsts[3] = {ACHSE_X_NEG, ACHSE_Y_NEG, ACHSE_WHEEL_NEG};
        for (int axis = 0; axis < 3; ++axis) {
            if (counts3[axis] < 0) mouse.onAxis.emit(mouse, firsts[axis]);
            // The codes of an axis follow each other as negative, positive, whole: a count of -3
            // on X emits ACHSE_X_NEG and ACHSE_X.
            if (counts3[axis] > 0) mouse.onAxis.emit(mouse, static_cast<VelkorAchse>(firsts[axis] + 1));
            if (counts3[axis] != 0) mouse.onAxis.emit(mouse, static_cast<VelkorAchse>(firsts[axis] + 2));
        }
        for (int index = 0; index < 8; ++index) {
            const bool wasDown = (old.rgbButtons[index] & 0x80) != 0;
            const bool isDown = (mouse.raw.rgbButtons[index] & 0x80) != 0;
            if (isDown && !wasDown) mouse.onButtonPressed.emit(mouse, logical(index));
            if (!isDown && wasDown) mouse.onButtonReleased.emit(mouse, logical(index));
        }
    }
    // One entry per poll, even without movement. Entries are added in time order, so the expired
    // ones are at the front: with a window of 100 at time 1000, tick 899 is dropped and 900 stays.
    mouse.history.push_back({time, mouse.sumX, mouse.sumY, mouse.sumZ});
    while (!mouse.history.empty() && time - mouse.history.front().tick > mouse.historyWindow)
        mouse.history.pop_front();
}

} // namespace Velkor
