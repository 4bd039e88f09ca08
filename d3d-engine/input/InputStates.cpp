/*
 * Answers queries about keys, mouse and joysticks from records that the device polling fills, and
 * turns single key events into signals. Bit 0x80 marks a key or button as down. An open console
 * hides the keys from queries unless the caller asks otherwise.
 */
#include "InputStates.h"

#include <cstring>

namespace Velkor {

KeyState::KeyState() {
    std::memset(keys, 0, sizeof keys);
    std::memset(pressedKeys, 0, sizeof pressedKeys);
    std::memset(repeatTimes, 0, sizeof repeatTimes);
    std::memset(repeating, 0, sizeof repeating);
}

bool KeyState::isKeyDown(const unsigned char& key, const bool& evenWithConsole) const {
    if (consoleOpen_ && !evenWithConsole) return false;
    return (keys[key] & 0x80) != 0;
}

// A down event for a key that is already down counts as a new press and restarts its repeat delay.
void KeyState::setKey(unsigned char key, bool down, uint32_t time) {
    keys[key] = down ? 0x80 : 0;
    if (down) {
        // Marked before the signals: a key combination asks for it from inside them.
        pressedKeys[key] = 1;
        repeatTimes[key] = time;
        repeating[key] = 0;
        onKeyTypedUnfiltered.emit(*this, key);
        if (!consoleOpen_) {
            onKeyPressed.emit(*this, key);
            onKeyTyped.emit(*this, key);
        }
    } else if (!consoleOpen_) {
        onKeyReleased.emit(*this, key);
    }
}

bool KeyState::areKeysDown(const std::vector<unsigned char>& keyList, const bool& exclusive,
                           const bool& evenWithConsole) const {
    if (consoleOpen_ && !evenWithConsole) return false;
    if (exclusive) {
        // The whole keyboard is counted, so the list must not repeat a key: {30, 30} with only key
        // 30 down compares 1 with 2 and fails.
        size_t down = 0;
        for (unsigned char state : keys)
            if (state & 0x80) ++down;
        if (down != keyList.size()) return false;
    }
    for (unsigned char key : keyList)
        if (!(keys[key] & 0x80)) return false;
    // An empty list ends up here too, in exclusive mode only if no key is down.
    return true;
}

int KeyState::countKeysPressed(const std::vector<unsigned char>& keyList, const bool& evenWithConsole) const {
    if (consoleOpen_ && !evenWithConsole) return 0;
    int count = 0;
    for (unsigned char key : keyList)
        if (pressedKeys[key]) ++count;
    return count;
}

bool JoystickState::isButtonDown(int button) const {
    if (!connected || button < 0 || button >= 128) return false;
    return (state.rgbButtons[button] & 0x80) != 0;
}

namespace {
// The negative part, positive part or whole value of a reading, per 1000.
double axisPart(double value, int part) {
    switch (part) {
    case 0: return value < 0 ? value / 1000.0 : 0.0;
    case 1: return value > 0 ? value / 1000.0 : 0.0;
    default: return value / 1000.0;
    }
}
} // namespace

double JoystickState::getAxisValue(const VelkorAchse& code) const {
    if (!connected || code < 0 || code > 17) return 0.0;
    const int32_t values[6] = {state.lX, state.lY, state.lZ, state.lRx, state.lRy, state.lRz};
    // Code 4 is the positive part of lY: with lY at -500 it gives 0, while code 5, the whole axis,
    // gives -0.5.
    return axisPart(values[code / 3], code % 3);
}

bool MouseState::isButtonDown(const VelkorMouseButton& button) const {
    int index = button;
    if (index < 0 || index > 7) return false;
    // raw is in device order, so the logical button is mapped back.
    if (owner_.isMouseSwapped() && index < 2) index = 1 - index;
    return (raw.rgbButtons[index] & 0x80) != 0;
}

double MouseState::getAxisValue(const VelkorAchse& code) const {
    if (code < 0 || code > 8) return 0.0;
    const int32_t values[3] = {raw.lX, raw.lY, raw.lZ};
    return axisPart(values[code / 3], code % 3);
}

void InputDeviceStates::setSwapMouse(const int& mode) {
    // Reduced to -1, 0 or 1; the signal goes out even if nothing changed.
    swapMouse = mode < 0 ? -1 : (mode != 0 ? 1 : 0);
    const bool swapped = isMouseSwapped();
    onSwapMouseChanged.emit(swapped);
}

bool InputDeviceStates::isMouseSwapped() const {
    // The system setting: our platform never swaps the buttons itself.
    if (swapMouse < 0) return false;
    return swapMouse != 0;
}

} // namespace Velkor
