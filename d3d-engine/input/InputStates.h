#pragma once
// What the input devices report, as records with signals: the keyboard, the
// mouse and one record per game controller. Everything else reads input only
// through these.

#include "sigslot.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace Velkor {

// Axis codes: negative part, positive part, whole value for each axis.
enum VelkorAchse : int {
    ACHSE_X_NEG = 0, ACHSE_X_POS, ACHSE_X,
    ACHSE_Y_NEG, ACHSE_Y_POS, ACHSE_Y,
    ACHSE_Z_NEG, ACHSE_Z_POS, ACHSE_Z,
    ACHSE_RX_NEG, ACHSE_RX_POS, ACHSE_RX,
    ACHSE_RY_NEG, ACHSE_RY_POS, ACHSE_RY,
    ACHSE_RZ_NEG, ACHSE_RZ_POS, ACHSE_RZ,
    ACHSE_WHEEL_NEG, ACHSE_WHEEL_POS, ACHSE_WHEEL,
};

// 0 primary (left), 1 secondary (right), 2 middle, 3 to 7 further buttons.
enum VelkorMouseButton : int { MB_LEFT = 0, MB_RIGHT, MB_MIDDLE, MB_4, MB_5, MB_6, MB_7, MB_8 };

class KeyState {
public:
    KeyState();
    KeyState(const KeyState&) = delete;
    KeyState& operator=(const KeyState&) = delete;
    virtual ~KeyState() = default;

    bool isKeyDown(const unsigned char& key, const bool& evenWithConsole) const;
    bool areKeysDown(const std::vector<unsigned char>& keyList, const bool& exclusive,
                     const bool& evenWithConsole) const;
    int countKeysPressed(const std::vector<unsigned char>& keyList, const bool& evenWithConsole) const;
    bool consoleOpen() const { return consoleOpen_; }
    void setConsoleOpenFlag(bool open) { consoleOpen_ = open; }
    // One key change as a buffered keyboard reports it: the table, the
    // repeat clock and the press or release signals. Scripts type through it.
    void setKey(unsigned char key, bool down, uint32_t time = 0);

    unsigned char keys[256];
    unsigned char pressedKeys[256];
    uint32_t repeatTimes[256];
    sigslot::signal2<KeyState&, const unsigned char&> onKeyHeld;
    sigslot::signal2<KeyState&, const unsigned char&> onKeyPressed;
    sigslot::signal2<KeyState&, const unsigned char&> onKeyTyped;
    sigslot::signal2<KeyState&, const unsigned char&> onKeyReleased;
    sigslot::signal2<KeyState&, const unsigned char&> onKeyTypedUnfiltered;
    unsigned char repeating[256];

private:
    bool consoleOpen_ = false;
};

// A controller's state: axes in -1000..1000, buttons high bit = down.
struct JoystickData {
    int32_t lX = 0, lY = 0, lZ = 0, lRx = 0, lRy = 0, lRz = 0;
    uint8_t rgbButtons[128] = {};
};

class JoystickState : public sigslot::has_slots {
public:
    JoystickState() = default;
    // A copy takes the state, the flag, the name and every connection.
    JoystickState(const JoystickState& other) = default;

    bool isButtonDown(int button) const;
    double getAxisValue(const VelkorAchse& code) const;

    JoystickData state;
    bool connected = false;
    std::wstring name;
    sigslot::signal2<JoystickState&, const VelkorAchse&> onAxis;
    sigslot::signal2<JoystickState&, const int&> onButtonHeld;
    sigslot::signal2<JoystickState&, const int&> onButtonReleased;
    sigslot::signal2<JoystickState&, const int&> onButtonPressed;
};

struct MouseRaw {
    int32_t lX = 0, lY = 0, lZ = 0;
    uint8_t rgbButtons[8] = {};
};

struct MouseHistoryEntry {
    uint32_t tick = 0;
    float sumX = 0, sumY = 0, sumZ = 0;
};

class InputDeviceStates;

class MouseState {
public:
    explicit MouseState(const InputDeviceStates& owner) : owner_(owner) {}
    MouseState(const MouseState&) = delete;
    MouseState& operator=(const MouseState&) = delete;

    bool isButtonDown(const VelkorMouseButton& button) const;
    double getAxisValue(const VelkorAchse& code) const;

    float relX = 0, relY = 0;
    float x = 0, y = 0;
    float accX = 0, accY = 0;
    float dX = 0, dY = 0, dZ = 0;
    float sumX = 0, sumY = 0, sumZ = 0;
    MouseRaw raw;
    uint32_t historyWindow = 5000;
    std::list<MouseHistoryEntry> history;
    sigslot::signal2<MouseState&, const VelkorMouseButton&> onButtonPressed;
    sigslot::signal2<MouseState&, const VelkorMouseButton&> onButtonReleased;
    sigslot::signal2<MouseState&, const VelkorAchse&> onAxis;
    sigslot::signal2<MouseState&, const VelkorMouseButton&> onDoubleClick;

private:
    const InputDeviceStates& owner_;
};

class InputDeviceStates : public KeyState {
public:
    InputDeviceStates() : mouse(*this) {}

    // Below 0: follow the system (whose buttons are never swapped here).
    void setSwapMouse(const int& mode);
    bool isMouseSwapped() const;

    MouseState mouse;
    std::vector<JoystickState> joysticks;
    sigslot::signal1<const float&> onMouseSensitivityChanged;
    sigslot::signal1<const bool&> onSwapMouseChanged;
    sigslot::signal1<const unsigned long&> onMousePollIntervalChanged;
    sigslot::signal1<const unsigned long&> onKeyboardPollIntervalChanged;
    sigslot::signal2<const unsigned long&, const unsigned long&> onKeyRepeatChanged;
    int swapMouse = 0;
    float effectiveSensitivity = 1.0f;
    float mouseSensitivity = 1.0f;
    float sensitivityFactor = 1.0f;
    uint32_t mousePollInterval = 10;
    uint32_t keyboardPollInterval = 10;
    uint32_t keyRepeatDelay = 500;
    uint32_t keyRepeatInterval = 100;
};

} // namespace Velkor
