#pragma once
// The mouse and the game controllers under the engine's input states, and the
// system cursor's show counter. The SDL devices follow SDL's relative motion,
// wheel and button events; the fakes are driven by tests.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Velkor::platform {

// Counts since the last read; buttons high bit = down (0 left, 1 right,
// 2 middle, 3 and 4 the side buttons).
struct MouseCounts {
    int32_t x = 0, y = 0, wheel = 0;
    uint8_t buttons[8] = {};
};

enum class MouseAxis : uint8_t { X, Y, Wheel, Button };

struct MouseEvent {
    MouseAxis axis = MouseAxis::X;
    uint8_t button = 0; // with MouseAxis::Button
    int32_t data = 0;   // counts, or 0x80/0 for a button
    uint32_t time = 0;
};

class MouseDevice {
public:
    virtual ~MouseDevice() = default;
    virtual bool acquire() { return true; }
    // Movement since the last read and the buttons now; false when unreadable.
    virtual bool readState(MouseCounts& counts) = 0;
    // Up to max events, oldest first; negative when unreadable.
    virtual int readEvents(MouseEvent* out, int max) = 0;
};

// The wheel reports 120 a notch, as the engine's callers expect.
constexpr int32_t kWheelNotch = 120;

std::unique_ptr<MouseDevice> createSdlMouse();

class FakeMouse : public MouseDevice {
public:
    bool acquire() override {
        ++acquireCalls;
        return true;
    }
    bool readState(MouseCounts& counts) override;
    int readEvents(MouseEvent* out, int max) override;
    void move(int32_t dx, int32_t dy, uint32_t time = 0);
    void wheel(int32_t notches, uint32_t time = 0);
    void button(uint8_t index, bool down, uint32_t time = 0);

    MouseCounts pending;
    std::deque<MouseEvent> events;
    int failingReads = 0;
    int acquireCalls = 0;
};

// One game controller: axes X, Y, Z, RX, RY, RZ in -1000..1000.
struct JoystickCounts {
    int32_t axes[6] = {};
    uint8_t buttons[128] = {};
};

class JoystickDevice {
public:
    virtual ~JoystickDevice() = default;
    virtual bool acquire() { return true; }
    virtual bool attached() const = 0;
    virtual std::wstring name() const = 0;
    virtual bool readState(JoystickCounts& state) = 0;
};

// Every controller attached now, in SDL's order.
std::vector<std::unique_ptr<JoystickDevice>> openSdlJoysticks();

class FakeJoystick : public JoystickDevice {
public:
    bool attached() const override { return isAttached; }
    std::wstring name() const override { return productName; }
    bool readState(JoystickCounts& state) override {
        state = current;
        return true;
    }
    bool isAttached = true;
    std::wstring productName = L"Fake Pad";
    JoystickCounts current;
};

// ShowCursor's display counter: the cursor shows while it is 0 or more.
// Returns the new count.
int showCursor(bool show);
int cursorDisplayCount();
// The arrow in place of a hidden cursor (the hardware cursor setting).
void setArrowCursor();
int arrowCursorRequests();
// Tests: counter back to 0.
void resetCursorState();

} // namespace Velkor::platform
