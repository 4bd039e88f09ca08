/*
 * Feeds made-up device states to one Input and checks the press, hold and release signals and the
 * events it records. The tests write straight into the fixture's device structures, and tick()
 * then advances a fake clock and lets the Inputmanager update its inputs. A change of state
 * therefore has no effect until the next tick, so the number of ticks between two changes decides
 * which signals arrive. A Spy connected to the three signals writes down their order.
 */
#include "AllocationCount.h"
#include "Clock.h"
#include "Inputmanager.h"

#include <gtest/gtest.h>

using namespace Velkor;

namespace {

// A file-level variable, because the tick source is a plain function that cannot carry state. It
// is not reset between tests, so they compare times with each other and not with 1000.
uint32_t fakeTick = 1000;
uint32_t tickNow() { return fakeTick; }

// One letter per signal keeps kind and order in a single list that can be compared at once.
struct Spy : sigslot::has_slots {
    std::vector<char> events;
    void pressed(Input&) { events.push_back('p'); }
    void held(Input&) { events.push_back('h'); }
    void released(Input&) { events.push_back('r'); }
};

class InputActions : public ::testing::Test {
protected:
    void SetUp() override {
        devices.joysticks.resize(1);
        devices.joysticks[0].connected = true;
        input = new Input(L"fire", devices);
        input->setTickSource(&tickNow);
        input->pressed.connect(&spy, &Spy::pressed);
        input->held.connect(&spy, &Spy::held);
        input->released.connect(&spy, &Spy::released);
        manager.addInput(input);
        // The manager holds its own reference from addInput(), so the one from construction is
        // given back here. The input pointer then stays usable until TearDown clears the manager,
        // which happens before devices and spy are destroyed.
        input->decRefCount();
    }
    void TearDown() override { manager.clear(); }
    void tick() {
        // The clock moves before the update, so whatever the update records carries the new time.
        ++fakeTick;
        manager.onUpdate();
    }
    InputDeviceStates devices;
    Input* input = nullptr;
    Spy spy;
    Inputmanager& manager = Inputmanager::getInstance();
};

} // namespace

TEST_F(InputActions, HistoryStartsEnded) {
    // The history is never empty: it starts with one event that has already ended, so current()
    // can be called before the first press.
    ASSERT_EQ(input->history().size(), 1u);
    EXPECT_EQ(input->current().deviceFlags, 0);
    tick();
    EXPECT_TRUE(spy.events.empty());
}

TEST_F(InputActions, PressHoldReleaseForEachDeviceKind) {
    input->keys = {0x39};
    input->mouseButtons = {MB_RIGHT};
    // The second entry names joystick 4, but only joystick 0 exists, so it must be skipped without
    // any effect.
    input->joystickButtons = {{0, 3}, {4, 0}};
    input->joystickAxes = {{0, ACHSE_X}};
    struct Case {
        const char* what;
        std::function<void(bool)> set;
        int flag;
        double value;
        bool axis;
    };
    JoystickState& pad = devices.joysticks[0];
    // A button counts as down when its high bit 0x80 is set. The axis is let go at 200 and not at
    // 0, because any value within the dead zone of 250 already counts as released.
    const Case cases[] = {
        {"key", [&](bool on) { devices.keys[0x39] = on ? 0x80 : 0; }, InputEvent::Keyboard, 1, false},
        {"mouse button", [&](bool on) { devices.mouse.raw.rgbButtons[1] = on ? 0x80 : 0; }, InputEvent::MouseButtons, 1,
         false},
        {"joystick button", [&](bool on) { pad.state.rgbButtons[3] = on ? 0x80 : 0; }, InputEvent::JoystickButtons, 1,
         false},
        {"joystick axis", [&](bool on) { pad.state.lX = on ? -1000 : 200; }, InputEvent::JoystickAxes, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spy.events.clear();
        c.set(true);
        tick();
        // The press happens on this tick and the two after it are holds, so the release comes at
        // started + 3, the time expected in event.tick below.
        const uint32_t started = fakeTick;
        tick();
        tick();
        c.set(false);
        tick();
        tick(); // nothing more after the release
        EXPECT_EQ(spy.events, (std::vector<char>{'p', 'h', 'h', 'r'}));
        const InputEvent& event = input->current();
        EXPECT_EQ(event.startFlags, c.flag);
        EXPECT_EQ(event.deviceFlags, 0);
        EXPECT_EQ(event.value, 0);
        // The 0 that arrives with the release does not count towards the extremes, so a button's
        // lowest value stays 1 and the axis keeps its -1.
        EXPECT_EQ(event.lowest, c.value);
        EXPECT_EQ(event.tick, started + 3) << "set to the end time";
        EXPECT_EQ(event.owner, input);
    }
}

TEST_F(InputActions, DeadZoneLockAndHistoryLimit) {
    input->joystickAxes = {{0, ACHSE_X}};
    JoystickState& pad = devices.joysticks[0];
    pad.state.lX = 250; // exactly the dead zone: nothing
    tick();
    EXPECT_TRUE(spy.events.empty());
    // The range beyond the dead zone is stretched to 0..1: (625 - 250) / (1000 - 250) = 0.5, and
    // 1000 gives 1.
    pad.state.lX = 625; // halfway out of the dead zone
    tick();
    EXPECT_NEAR(input->current().value, 0.5, 1e-9);
    EXPECT_TRUE(input->current().axis);
    pad.state.lX = 1000;
    tick();
    EXPECT_NEAR(input->current().highest, 1, 1e-9);
    EXPECT_NEAR(input->current().lowest, 0.5, 1e-9);
    // Centring the axis ends its event, so the keyboard part starts with nothing held.
    pad.state.lX = 0;
    tick();

    input->keys = {0x1C};
    input->keyboardLocked = true;
    devices.keys[0x1C] = 0x80;
    tick();
    EXPECT_EQ(input->current().deviceFlags, 0) << "a locked keyboard is not read";
    input->keyboardLocked = false;
    for (int press = 0; press < 15; ++press) {
        devices.keys[0x1C] = 0x80;
        tick();
        // Without this tick with the key up, the 15 presses would merge into one long hold and add
        // a single event.
        devices.keys[0x1C] = 0;
        tick();
    }
    EXPECT_EQ(input->history().size(), Input::kHistory);
}

TEST_F(InputActions, TicksAllocateNothing) {
    input->keys = {0x39};
    input->joystickAxes = {{0, ACHSE_Y}};
    // With the listeners connected: emitting to them allocates nothing either.
    spy.events.reserve(1000);
    tick();
    TovTest::resetAllocationCount();
    TovTest::countAllocations(true);
    for (int i = 0; i < 100; ++i) {
        // The key is down for 3 ticks of 7 and the axis is centred on every fifth, so both are
        // idle only at i = 5, 10, 20, 25 and so on. That ends enough presses to fill the history
        // while allocations are being counted.
        devices.keys[0x39] = (i % 7 < 3) ? 0x80 : 0;
        devices.joysticks[0].state.lY = (i % 5) * 300;
        tick();
    }
    // Counting stops before the checks, since the test macros may allocate themselves.
    TovTest::countAllocations(false);
    EXPECT_EQ(TovTest::allocationsCounted(), 0);
    EXPECT_EQ(input->history().size(), Input::kHistory);
    EXPECT_GT(spy.events.size(), 20u) << "the listeners heard the presses";
}
