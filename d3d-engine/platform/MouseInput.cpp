/*
 * Turns SDL's mouse events into two views of the same input: running counts with the button state,
 * and a queue of timed events. An SDL event watch feeds both through take(), and the two read
 * calls drain them differently: a state read empties the queue too, an event read leaves the
 * counts alone. The fake mouse follows the same rules but is filled by move(), wheel() and
 * button(). Controllers are polled at each read instead. The cursor functions share two static
 * counters, and the window backend hears of a change only when visibility flips.
 */
#include "MouseInput.h"

#include "VelkorClock.h"
#include "WindowSystem.h"

#include <SDL.h>

#include <algorithm>

namespace Velkor::platform {

namespace {

// SDL's buttons 1, 3, 2, 4, 5 are the engine's 0, 1, 2, 3, 4.
int buttonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    // Callers must test for -1 before using the result as an array index; take() drops such
    // buttons.
    default: return -1;
    }
}

// Bounds the queue when nobody calls readEvents(). Once it is full new events are dropped, while
// the counts and button state stay current.
constexpr size_t kMaxQueuedMouseEvents = 4096;

class SdlMouse : public MouseDevice {
public:
    // SDL keeps this raw pointer, so the object must stay at its address while registered. The
    // destructor has to pass the same function and pointer, since SDL finds the watch by that
    // pair.
    SdlMouse() { SDL_AddEventWatch(&SdlMouse::watch, this); }
    ~SdlMouse() override { SDL_DelEventWatch(&SdlMouse::watch, this); }

    bool readState(MouseCounts& counts) override {
        counts = pending_;
        // Only movement restarts from zero; the buttons are a level, not a count, and stay as they
        // are.
        pending_.x = pending_.y = pending_.wheel = 0;
        // The queued events are already contained in the counts just returned, so leaving them
        // would report the same movement again.
        events_.clear();
        return true;
    }

    int readEvents(MouseEvent* out, int max) override {
        int count = 0;
        while (count < max && !events_.empty()) {
            out[count++] = events_.front();
            events_.pop_front();
        }
        // The state keeps counting until it is read itself, as the buffered
        // poll reads it after the events.
        return count;
    }

private:
    static int watch(void* self, SDL_Event* event) {
        static_cast<SdlMouse*>(self)->take(*event);
        // SDL ignores the result of an event watch, so 0 does not filter the event out.
        return 0;
    }

    void push(MouseAxis axis, uint8_t button, int32_t data) {
        if (events_.size() < kMaxQueuedMouseEvents)
            events_.push_back({axis, button, data, static_cast<uint32_t>(tickCount())});
    }

    void take(const SDL_Event& event) {
        switch (event.type) {
        case SDL_MOUSEMOTION:
            pending_.x += event.motion.xrel;
            pending_.y += event.motion.yrel;
            // One motion event becomes up to two queue entries, one per axis that moved: (5, 0)
            // queues only X with 5.
            if (event.motion.xrel) push(MouseAxis::X, 0, event.motion.xrel);
            if (event.motion.yrel) push(MouseAxis::Y, 0, event.motion.yrel);
            break;
        case SDL_MOUSEWHEEL: {
            // A flipped wheel reports the opposite sign, which is undone here: y = 2 gives 240
            // normally and -240 when flipped.
            const int32_t counts = event.wheel.y * kWheelNotch *
                                   (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1);
            // A purely sideways scroll has y = 0 and leaves no event.
            if (!counts) break;
            pending_.wheel += counts;
            push(MouseAxis::Wheel, 0, counts);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const int index = buttonIndex(event.button.button);
            if (index < 0) break;
            const uint8_t data = event.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0;
            pending_.buttons[index] = data;
            push(MouseAxis::Button, static_cast<uint8_t>(index), data);
            break;
        }
        case SDL_WINDOWEVENT:
            // The button-up may go to another window once the focus is gone, so held buttons are
            // released here, in the state and as queued events for buffered readers.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                for (uint8_t index = 0; index < 8; ++index)
                    if (pending_.buttons[index]) {
                        pending_.buttons[index] = 0;
                        push(MouseAxis::Button, index, 0);
                    }
            break;
        default: break;
        }
    }

    MouseCounts pending_;
    std::deque<MouseEvent> events_;
};

std::wstring widen(const char* text) {
    std::wstring out;
    if (!text) return out;
    // Product names are UTF-8; anything outside Latin-1 shows as '?'.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
        unsigned code = *p++;
        if (code >= 0x80) {
            int more = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
            // Keeps the payload bits of the lead byte. For C3 A9, more is 1, C3 & 1F gives 3, and
            // (3 << 6) | 29 gives E9.
            code &= 0x3F >> more;
            // Stops at the first byte that is not a continuation, including the final zero, so a
            // cut-off sequence cannot run past the end of the text.
            for (; more > 0 && (*p & 0xC0) == 0x80; --more) code = (code << 6) | (*p++ & 0x3F);
        }
        out.push_back(static_cast<wchar_t>(code));
    }
    return out;
}

// Owns the opened SDL joystick and closes it on destruction. The name is taken once at opening, so
// it can still be asked after the controller is unplugged.
class SdlJoystick : public JoystickDevice {
public:
    explicit SdlJoystick(SDL_Joystick* joystick) : joystick_(joystick), name_(widen(SDL_JoystickName(joystick))) {}
    ~SdlJoystick() override { SDL_JoystickClose(joystick_); }
    bool attached() const override { return SDL_JoystickGetAttached(joystick_) == SDL_TRUE; }
    std::wstring name() const override { return name_; }
    bool readState(JoystickCounts& state) override {
        if (!attached()) return false;
        // Refreshes SDL's joystick values now, so the read does not depend on when events were
        // last pumped.
        SDL_JoystickUpdate();
        // Axes beyond six are ignored and absent ones read 0. SDL's negative error count also ends
        // up as all zeros.
        const int axes = std::min(SDL_JoystickNumAxes(joystick_), 6);
        for (int axis = 0; axis < 6; ++axis) {
            // The two halves have different divisors because the raw range is uneven: -32768 gives
            // -1000, 32767 gives 1000 and 16384 gives 500.
            const int raw = axis < axes ? SDL_JoystickGetAxis(joystick_, axis) : 0;
            // -32768..32767 onto -1000..1000, centre stays 0
            state.axes[axis] = static_cast<int32_t>(raw < 0 ? raw * 1000 / 32768 : raw * 1000 / 32767);
        }
        const int buttons = std::min(SDL_JoystickNumButtons(joystick_), 128);
        for (int button = 0; button < 128; ++button)
            state.buttons[button] = button < buttons && SDL_JoystickGetButton(joystick_, button) ? 0x80 : 0;
        return true;
    }

private:
    SDL_Joystick* joystick_;
    std::wstring name_;
};

int& displayCount() {
    static int count = 0;
    return count;
}

int& arrowRequests() {
    static int count = 0;
    return count;
}

} // namespace

std::unique_ptr<MouseDevice> createSdlMouse() { return std::make_unique<SdlMouse>(); }

std::vector<std::unique_ptr<JoystickDevice>> openSdlJoysticks() {
    std::vector<std::unique_ptr<JoystickDevice>> joysticks;
    // Starts the joystick subsystem on first use; if that fails the list is empty.
    if (!SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return joysticks;
    // A controller that cannot be opened is skipped, so positions in the result may differ from
    // SDL's indices.
    for (int index = 0; index < SDL_NumJoysticks(); ++index)
        if (SDL_Joystick* joystick = SDL_JoystickOpen(index))
            joysticks.push_back(std::make_unique<SdlJoystick>(joystick));
    return joysticks;
}

bool FakeMouse::readState(MouseCounts& counts) {
    // State and event reads use up the same failure count. A failed read leaves the pending input
    // in place for the next good one.
    if (failingReads > 0) {
        --failingReads;
        return false;
    }
    counts = pending;
    pending.x = pending.y = pending.wheel = 0;
    events.clear();
    return true;
}

int FakeMouse::readEvents(MouseEvent* out, int max) {
    if (failingReads > 0) {
        --failingReads;
        return -1;
    }
    int count = 0;
    while (count < max && !events.empty()) {
        out[count++] = events.front();
        events.pop_front();
    }
    return count;
}

// Like the SDL device, an axis that did not move queues no event. Here the caller supplies the
// time and the queue has no limit.
void FakeMouse::move(int32_t dx, int32_t dy, uint32_t time) {
    pending.x += dx;
    pending.y += dy;
    if (dx) events.push_back({MouseAxis::X, 0, dx, time});
    if (dy) events.push_back({MouseAxis::Y, 0, dy, time});
}

void FakeMouse::wheel(int32_t notches, uint32_t time) {
    pending.wheel += notches * kWheelNotch;
    events.push_back({MouseAxis::Wheel, 0, notches * kWheelNotch, time});
}

// The index is not checked and must be below 8, the size of the button array.
void FakeMouse::button(uint8_t index, bool down, uint32_t time) {
    pending.buttons[index] = down ? 0x80 : 0;
    events.push_back({MouseAxis::Button, index, down ? 0x80 : 0, time});
}

int showCursor(bool show) {
    // The backend is called only when the count crosses between -1 and 0. After two hides the
    // count is -2; the first show gives -1 and changes nothing, the second gives 0 and shows the
    // cursor.
    const bool wasShown = displayCount() >= 0;
    displayCount() += show ? 1 : -1;
    const bool shown = displayCount() >= 0;
    if (shown != wasShown) windowBackend().showCursor(shown);
    return displayCount();
}

int cursorDisplayCount() { return displayCount(); }

void setArrowCursor() {
    // Requests are counted even without SDL video, so they can be checked where no cursor exists.
    ++arrowRequests();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetCursor(SDL_GetDefaultCursor());
}

int arrowCursorRequests() { return arrowRequests(); }

// Clears the counters only; the window backend is not told, so a cursor hidden before stays hidden
// there.
void resetCursorState() {
    displayCount() = 0;
    arrowRequests() = 0;
}

} // namespace Velkor::platform
