#pragma once
// The engine's input devices: opens the keyboard, the mouse and the game
// controllers, polls them once per update (each at most once per its poll
// interval) and turns what changed into the state records' signals.

#include "InputStates.h"
#include "Win32Types.h"

#include <memory>
#include <vector>

namespace Velkor {

struct InputConfig;
namespace platform {
class KeyboardDevice;
class MouseDevice;
class JoystickDevice;
} // namespace platform

class DirectInputInterface : public sigslot::has_slots {
public:
    static DirectInputInterface& instance();
    ~DirectInputInterface() override;

    InputDeviceStates& getInputStates() { return states_; }
    KeyState& getKeyState() { return states_; }

    bool init(InputConfig* config);
    bool init(InputConfig& config) { return init(&config); }
    void update();
    void setConsoleOpen(const bool& open);
    void onConsoleVisibility(bool& visible) { setConsoleOpen(visible); }

    void centerMouse();
    void handleWindowMessage(HWND& window, UINT& message, WPARAM& wParam, LPARAM& lParam);
    void refreshScreenSize();
    void setScreenSize(int width, int height);
    // Slot on the display device's reset, with the new back buffer's size: the
    // mouse is clamped and scaled to it from then on.
    void onBackBufferSizeChanged(const unsigned long& width, const unsigned long& height);
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    bool isCursorShown() const { return cursorShown_; }

    // Devices opened by init; tests hand in fakes first (null: the real one).
    void useDevices(std::unique_ptr<platform::KeyboardDevice> keyboard, std::unique_ptr<platform::MouseDevice> mouse,
                    std::vector<std::unique_ptr<platform::JoystickDevice>> joysticks);
    // Tests: back to the state after construction, devices closed.
    void reset();

    bool initialised = false;
    bool failInit = false; // tests: devices that cannot open
    int centerMouseCalls = 0;

private:
    DirectInputInterface();
    void updateKeyboard();
    void updateMouse();
    void updateJoysticks();
    void moveMouse(float& position, float& accumulated, float& relative, float delta, int limit);
    void mouseWindowMessage(const MSG& message);
    // A window position in back-buffer pixels, through the same fit the
    // picture is shown with in the window the window manager gave.
    void windowToPicture(float& x, float& y) const;
    uint32_t now() const;

    InputDeviceStates states_;
    InputConfig* config_ = nullptr;
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    uint32_t lastMousePoll_ = 0;
    uint32_t lastKeyboardPoll_ = 0;
    std::unique_ptr<platform::KeyboardDevice> keyboard_;
    std::unique_ptr<platform::MouseDevice> mouse_;
    std::vector<std::unique_ptr<platform::JoystickDevice>> joystickDevices_;
    bool devicesGiven_ = false;
    std::vector<MSG> windowMessages_;
    bool consoleOpen_ = false;
    bool cursorShown_ = true;
};

} // namespace Velkor
