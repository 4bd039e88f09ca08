/*
 * Polls the bound keys, buttons and axes of each input and turns the result into a short history
 * of events. The last history record is the current one, and its deviceFlags tell whether the
 * action is running. From that and the new poll, update() starts, continues or ends an event and
 * emits at most one signal. The record is changed before the signal goes out, so a handler that
 * calls current() sees the new state.
 */
#include "Inputmanager.h"

#include "Clock.h"
#include "VelkorClock.h"

#include <algorithm>
#include <cmath>

namespace Velkor {

Input::Input(const std::wstring& name, InputDeviceStates& devices, const PerfTimer* clock)
    : NamedObject(name), devices_(devices), clock_(clock) {
    // Room for one record more than kept, so a press never allocates; the
    // history starts with an ended record, so there is always a current one.
    history_.reserve(kHistory + 1);
    InputEvent ended;
    ended.owner = this;
    history_.push_back(ended);
}

uint32_t Input::now() const {
    return tickSource_ ? tickSource_() : static_cast<uint32_t>(platform::tickCount());
}

void Input::update(int mask) {
    const uint32_t passTick = now();
    // 31 is all five device bits, so a full poll starts from nothing. A partial one keeps the bits
    // of kinds it does not poll, and each polled kind clears its own bit first.
    int flags = mask == 31 ? 0 : history_.back().deviceFlags;
    bool active = false, axis = false;
    double value = 0, lowest = 0, highest = 0;
    uint32_t activationTick = 0;
    auto found = [&](int kind, double v, bool isAxis) {
        flags |= kind;
        // The first hit replaces the initial 0, which would otherwise stay as the minimum of
        // positive values.
        if (!active) lowest = highest = v;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        active = true;
        value = v;
        axis = isAxis;
        activationTick = now();
    };

    if (mask & InputEvent::Keyboard) {
        flags &= ~InputEvent::Keyboard;
        if (!keyboardLocked)
            for (unsigned char key : keys)
                if (devices_.isKeyDown(key, false)) found(InputEvent::Keyboard, 1, false);
    }
    if (mask & InputEvent::MouseButtons) {
        flags &= ~InputEvent::MouseButtons;
        for (VelkorMouseButton button : mouseButtons)
            if (devices_.mouse.isButtonDown(button)) found(InputEvent::MouseButtons, 1, false);
    }
    if (mask & InputEvent::MouseAxes) {
        flags &= ~InputEvent::MouseAxes;
        for (VelkorAchse code : mouseAxes) {
            // Mouse movement loses its sign here; joystick axes below keep theirs.
            const double v = std::fabs(devices_.mouse.getAxisValue(code));
            if (v > 0) found(InputEvent::MouseAxes, v, true);
        }
    }
    const int joysticks = static_cast<int>(devices_.joysticks.size());
    if (mask & InputEvent::JoystickButtons) {
        flags &= ~InputEvent::JoystickButtons;
        for (const JoystickBinding& b : joystickButtons)
            if (b.joystick >= 0 && b.joystick < joysticks && devices_.joysticks[b.joystick].isButtonDown(b.selector))
                found(InputEvent::JoystickButtons, 1, false);
    }
    if (mask & InputEvent::JoystickAxes) {
        flags &= ~InputEvent::JoystickAxes;
        for (const JoystickBinding& b : joystickAxes) {
            if (b.joystick < 0 || b.joystick >= joysticks) continue;
            const double a = devices_.joysticks[b.joystick].getAxisValue(static_cast<VelkorAchse>(b.selector));
            if (!(std::fabs(a) > kDeadZone)) continue;
            // Rescales what lies beyond the dead zone to start at 0 again: 0.625 gives (0.625 -
            // 0.25) / 0.75 = 0.5, and -1 stays -1.
            found(InputEvent::JoystickAxes, std::copysign((std::fabs(a) - kDeadZone) / (1 - kDeadZone), a), true);
        }
    }

    InputEvent& event = history_.back();
    if (event.deviceFlags != 0 && active) {
        // The pass that starts an event adds no time, and without a clock the duration stays 0.
        event.duration += clock_ ? clock_->getRealDelta() : 0.0;
        event.lowest = std::min(event.lowest, lowest);
        event.highest = std::max(event.highest, highest);
        event.value = value;
        event.axis = axis;
        event.deviceFlags = flags;
        held.emit(*this);
    } else if (event.deviceFlags != 0) {
        event.deviceFlags = 0;
        // Overwrites the start tick; activationTick, startFlags, the extremes and the duration
        // survive the end.
        event.tick = now();
        event.value = 0;
        event.axis = axis;
        released.emit(*this);
    } else if (active) {
        // Dropping the oldest record keeps the history at ten at most, within the reserved room.
        // The reference event must not be used after this, since the records have moved.
        if (history_.size() >= kHistory) history_.erase(history_.begin());
        InputEvent started;
        started.deviceFlags = started.startFlags = flags;
        started.lowest = lowest;
        started.highest = highest;
        started.value = value;
        started.activationTick = activationTick;
        started.tick = passTick;
        started.axis = axis;
        started.owner = this;
        history_.push_back(started);
        pressed.emit(*this);
    }
}

Inputmanager& Inputmanager::getInstance() {
    static Inputmanager manager;
    return manager;
}

Inputmanager::~Inputmanager() { clear(); }

void Inputmanager::addInput(Input* input) {
    if (!input) return;
    input->incRefCount();
    inputs_.push_back(input);
}

void Inputmanager::clear() {
    std::vector<Input*> inputs;
    inputs.swap(inputs_);
    for (Input* i : inputs) i->decRefCount();
}

void Inputmanager::onUpdate() {
    ++updates;
    // Signal handlers run inside this loop, so they must not add or clear inputs while the list is
    // being walked.
    for (Input* input : inputs_) input->update(31);
}

} // namespace Velkor
