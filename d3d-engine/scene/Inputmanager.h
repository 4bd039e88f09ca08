#pragma once
// Named input actions for the 3D side: an Input bundles bindings to keys,
// mouse buttons and axes and joystick buttons and axes, and on every engine
// update records when the action starts, is held and ends, with a signal for
// each. The manager updates its inputs on the engine's update tick; that
// tick allocates nothing.

#include "InputStates.h"
#include "NamedObject.h"

#include <cstdint>
#include <vector>

namespace Velkor {

class Input;
class PerfTimer;

struct InputEvent {
    enum Device : int { Keyboard = 1, MouseButtons = 2, MouseAxes = 4, JoystickButtons = 8, JoystickAxes = 16 };
    int deviceFlags = 0; // 0 once the event has ended
    int startFlags = 0;
    double lowest = 0, highest = 0;
    double value = 0;
    uint32_t activationTick = 0;
    uint32_t tick = 0;
    double duration = 0; // seconds held
    bool axis = false;
    Input* owner = nullptr;
};

class Input : public NamedObject {
public:
    static constexpr size_t kHistory = 10;
    static constexpr double kDeadZone = 0.25;
    struct JoystickBinding {
        int joystick;
        int selector; // button number or axis code
    };

    // Reads the given device states; steps come from the clock when given.
    Input(const std::wstring& name, InputDeviceStates& devices, const PerfTimer* clock = nullptr);

    // Evaluates the device kinds of the mask (InputEvent::Device bits).
    void update(int mask);
    const InputEvent& current() const { return history_.back(); }
    const std::vector<InputEvent>& history() const { return history_; }
    // Ticks come from this function when set (tests), else from the system.
    void setTickSource(uint32_t (*source)()) { tickSource_ = source; }

    sigslot::signal1<Input&> pressed, held, released;
    bool keyboardLocked = false;
    std::vector<unsigned char> keys;
    std::vector<VelkorMouseButton> mouseButtons;
    std::vector<VelkorAchse> mouseAxes;
    std::vector<JoystickBinding> joystickButtons;
    std::vector<JoystickBinding> joystickAxes;

private:
    uint32_t now() const;
    InputDeviceStates& devices_;
    const PerfTimer* clock_;
    uint32_t (*tickSource_)() = nullptr;
    std::vector<InputEvent> history_;
};

class Inputmanager : public sigslot::has_slots {
public:
    static Inputmanager& getInstance();
    ~Inputmanager() override;

    // Registers an input with one reference of the manager's own.
    void addInput(Input* input);
    void clear();
    const std::vector<Input*>& inputs() const { return inputs_; }
    // The engine's update slot: every input with all five device kinds.
    void onUpdate();
    void update() { onUpdate(); }
    int updates = 0;

private:
    Inputmanager() = default;
    std::vector<Input*> inputs_;
};

} // namespace Velkor
