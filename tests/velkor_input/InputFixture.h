/*
 * Runs the input singleton by hand, without real devices or real time. A test sets config, calls
 * open(), presses keys on the fake devices, moves the clock with advance(), calls update() on the
 * interface, and then compares the lines in log. The interface owns the fakes once open() has
 * handed them over, so the raw pointers to them must not be used after it lets them go. Times in
 * the log count from the end of open().
 */
#pragma once
// The input interface on fake devices and a fake clock, with a log of the
// signals it emits.

#include "DirectInputInterface.h"
#include "EngineConfig.h"
#include "KeyboardInput.h"
#include "Logger.h"
#include "MouseInput.h"
#include "VelkorClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VelkorInputTest {

using namespace Velkor;

// All five slots append to one list, so the order of lines is the order in which the signals were
// emitted. Key 30 pressed half a second after start gives "pressed 30 @500".
struct KeyLog : sigslot::has_slots {
    // "<kind> <key> @<ms since start>"
    std::vector<std::string> lines;
    const platform::FakeClock* clock = nullptr;
    uint64_t start = 0;
    void add(const char* kind, unsigned char key) {
        lines.push_back(std::string(kind) + " " + std::to_string(key) + " @" +
                        std::to_string(clock ? clock->now - start : 0));
    }
    void held(KeyState&, const unsigned char& key) { add("held", key); }
    void pressed(KeyState&, const unsigned char& key) { add("pressed", key); }
    void typed(KeyState&, const unsigned char& key) { add("typed", key); }
    void released(KeyState&, const unsigned char& key) { add("released", key); }
    void unfiltered(KeyState&, const unsigned char& key) { add("unfiltered", key); }
    void connect(KeyState& keys) {
        keys.onKeyHeld.connect(this, &KeyLog::held);
        keys.onKeyPressed.connect(this, &KeyLog::pressed);
        keys.onKeyTyped.connect(this, &KeyLog::typed);
        keys.onKeyReleased.connect(this, &KeyLog::released);
        keys.onKeyTypedUnfiltered.connect(this, &KeyLog::unfiltered);
    }
    // The space after the kind is part of the comparison, so a kind that is only the beginning of
    // another does not match it.
    std::vector<std::string> of(const std::string& kind) const {
        std::vector<std::string> picked;
        for (const std::string& line : lines)
            if (line.compare(0, kind.size() + 1, kind + " ") == 0) picked.push_back(line);
        return picked;
    }
};

class InputFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::instance().setQuiet(true);
        // The interface is reset while the fake clock is installed, here and in TearDown, so that
        // it does not take real time in between.
        clock.install();
        input().reset();
        platform::resetCursorState();
    }
    void TearDown() override {
        input().reset();
        platform::FakeClock::uninstall();
        Logger::instance().setQuiet(false);
    }
    static DirectInputInterface& input() { return DirectInputInterface::instance(); }

    // Opens the interface on fakes with the given settings.
    void open() {
        auto keyboardDevice = std::make_unique<platform::FakeKeyboard>();
        auto mouseDevice = std::make_unique<platform::FakeMouse>();
        keyboard = keyboardDevice.get();
        mouse = mouseDevice.get();
        input().useDevices(std::move(keyboardDevice), std::move(mouseDevice), {});
        // A fatal failure in this helper leaves only open(), not the test that called it.
        ASSERT_TRUE(input().init(&config));
        input().setScreenSize(800, 600);
        advance(1000); // the first poll interval counts from construction
        // A test may call open() several times. Dropping the old connections keeps one signal from
        // being logged twice.
        log.disconnectAll();
        log.clock = &clock;
        log.start = clock.now;
        log.connect(input().getKeyState());
    }
    void advance(uint64_t ms) { clock.now += ms; }
    uint32_t now() const { return static_cast<uint32_t>(clock.now); }

    platform::FakeClock clock;
    InputConfig config{nullptr};
    platform::FakeKeyboard* keyboard = nullptr;
    platform::FakeMouse* mouse = nullptr;
    KeyLog log;
};

} // namespace VelkorInputTest
