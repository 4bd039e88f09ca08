#pragma once
// The keyboard under the engine's input states: keys by their PC set-1 codes
// (extended keys 0x80|code), read as a 256-byte state or as buffered events.
// The SDL device follows SDL's key events; the fake one is driven by tests.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

namespace Velkor::platform {

// Key code of an SDL scancode; 0 for a key without one.
uint8_t keyCodeFromScancode(int sdlScancode);

struct KeyEvent {
    uint8_t key = 0;
    uint8_t data = 0; // 0x80 down, 0 up
    uint32_t time = 0;
};

class KeyboardDevice {
public:
    virtual ~KeyboardDevice() = default;
    // Nothing to claim here; kept for the engine's read-failed path.
    virtual bool acquire() { return true; }
    // Current state, high bit = down; a key pressed since the last read shows
    // down once even if already released, so a short tap is never lost.
    // False when the device cannot be read.
    virtual bool readState(uint8_t (&keys)[256]) = 0;
    // Moves up to max events, oldest first, into out; the rest wait for the
    // next read. Negative when the device cannot be read.
    virtual int readEvents(KeyEvent* out, int max) = 0;
};

// The real keyboard through SDL's event stream, as the window layer's pump
// delivers it (reads do not pump themselves: the main loop pumps once a
// pass); every key goes up when the window loses the focus.
std::unique_ptr<KeyboardDevice> createSdlKeyboard();

class FakeKeyboard : public KeyboardDevice {
public:
    FakeKeyboard();
    bool acquire() override {
        ++acquireCalls;
        return true;
    }
    bool readState(uint8_t (&keys)[256]) override;
    int readEvents(KeyEvent* out, int max) override;
    void press(uint8_t key, uint32_t time = 0);
    void release(uint8_t key, uint32_t time = 0);

    uint8_t state[256];
    uint8_t pressedSinceRead[256];
    std::deque<KeyEvent> events;
    int failingReads = 0; // the next this many reads fail
    int acquireCalls = 0;
};

} // namespace Velkor::platform
