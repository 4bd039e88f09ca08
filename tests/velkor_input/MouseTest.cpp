// The mouse in its three read modes, the button swap, the history and the
// system cursor; game controllers through a fake device.
#include "InputFixture.h"

#include "EngineWindow.h"
#include "WindowSystem.h"

using namespace Velkor;
using namespace VelkorInputTest;

namespace {

// Writes each signal down as one line of text in the order it arrives, so a test that compares the
// whole vector checks the order and also that nothing extra was reported. Deriving from has_slots
// ties the connections to the lifetime of the log.
struct MouseLog : sigslot::has_slots {
    std::vector<std::string> lines;
    void pressed(MouseState&, const VelkorMouseButton& button) { lines.push_back("down " + std::to_string(button)); }
    void released(MouseState&, const VelkorMouseButton& button) { lines.push_back("up " + std::to_string(button)); }
    void doubleClick(MouseState&, const VelkorMouseButton& button) {
        lines.push_back("double " + std::to_string(button));
    }
    void axis(MouseState&, const VelkorAchse& code) { lines.push_back("axis " + std::to_string(code)); }
    void connect(MouseState& mouse) {
        mouse.onButtonPressed.connect(this, &MouseLog::pressed);
        mouse.onButtonReleased.connect(this, &MouseLog::released);
        mouse.onDoubleClick.connect(this, &MouseLog::doubleClick);
        mouse.onAxis.connect(this, &MouseLog::axis);
    }
};

class MouseTest : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        auto fake = std::make_unique<platform::FakeWindowBackend>();
        // The plain pointer is taken before the move, because ownership then passes to the
        // platform layer. It serves the tests until TearDown replaces the backend, and must not be
        // used after that.
        windows = fake.get();
        platform::setWindowBackend(std::move(fake));
    }
    void TearDown() override {
        platform::setWindowBackend(nullptr);
        InputFixture::TearDown();
    }
    void openMouse() {
        open();
        // A test may open the mouse several times with the same log. Dropping the old connections
        // first keeps an event from being written twice.
        mouseLog.disconnectAll();
        mouseLog.connect(input().getInputStates().mouse);
    }
    void poll() {
        // The clock moves before the update, since the mouse, unlike the controllers, is subject
        // to a poll limit. HistoryKeepsFiveSeconds counts on exactly 20 ms a step.
        advance(20);
        input().update();
    }
    void message(UINT id, WPARAM wParam, int x, int y) {
        HWND window = nullptr;
        // The x goes into the low half and the y into the high half, as Windows packs them. The
        // masks keep a negative coordinate from spilling over: (10, -5) gives the halves 0x000A
        // and 0xFFFB.
        LPARAM lParam = static_cast<LPARAM>((x & 0xFFFF) | ((y & 0xFFFF) << 16));
        input().handleWindowMessage(window, id, wParam, lParam);
    }
    MouseState& mouseState() { return input().getInputStates().mouse; }

    platform::FakeWindowBackend* windows = nullptr;
    MouseLog mouseLog;
};

TEST_F(MouseTest, PositionClampsToTheScreenWhileTheAccumulationGoesOn) {
    for (bool buffered : {false, true}) {
        SCOPED_TRACE(buffered ? "buffered" : "immediate");
        // Each round has to start from nothing: the first one ends with accX at 900, which would
        // otherwise be carried into the sums of the second.
        input().reset();
        config.bufferedMouse = buffered;
        openMouse();
        mouse->move(700, -50);
        poll();
        mouse->move(300, 0);
        poll();
        // 700 + 300 passes the right edge of the 800 pixel screen, so x stops at 800 while accX
        // keeps the full 1000. In the same way y stays at 0 and accY goes to -50.
        EXPECT_EQ(mouseState().x, 800.0f);
        EXPECT_EQ(mouseState().accX, 1000.0f);
        EXPECT_EQ(mouseState().y, 0.0f);
        EXPECT_EQ(mouseState().accY, -50.0f);
        EXPECT_EQ(mouseState().relX, 1.0f);
        // The step back counts from the clamped 800 and gives 700. Had it counted from the
        // accumulated 1000, the result would be 900, clamped to 800 again, and the pointer would
        // seem stuck at the edge.
        mouse->move(-100, 0);
        poll();
        EXPECT_EQ(mouseState().x, 700.0f);
    }
}

TEST_F(MouseTest, SensitivityScalesMovementButNotTheWheel) {
    config.mouseSensitivity = 2.0f;
    openMouse();
    mouse->move(10, 0);
    mouse->wheel(1);
    poll();
    EXPECT_EQ(mouseState().x, 20.0f);
    EXPECT_EQ(mouseState().dX, 20.0f);
    // One wheel notch is 120 units. With the sensitivity of 2 applied to it this would read 240.
    EXPECT_EQ(mouseState().dZ, 120.0f);
    // Axis values are the movement divided by 1000, so 120 becomes 0.12. The negative half of an
    // axis reads 0 while the movement is positive.
    EXPECT_DOUBLE_EQ(mouseState().getAxisValue(ACHSE_Z), 0.12);
    EXPECT_DOUBLE_EQ(mouseState().getAxisValue(ACHSE_X_NEG), 0.0);
    // A movement reports two codes, first the one for its direction, then the one for the axis as
    // a whole: 1 and 2 for x, 19 and 20 for the wheel turned up. Turning it down gives 18 and 20.
    EXPECT_EQ(mouseLog.lines, (std::vector<std::string>{"axis 1", "axis 2", "axis 19", "axis 20"}));
}

TEST_F(MouseTest, BufferedPollEndsWithTheWholeState) {
    // In buffered mode one poll works through several records, here two moves, a wheel step and a
    // button. The state left behind must cover them all, not just the last one.
    config.bufferedMouse = true;
    config.mouseSensitivity = 2.0f;
    openMouse();
    mouse->move(10, 4);
    mouse->move(5, 0);
    mouse->wheel(1);
    mouse->button(1, true); // the last record moves nothing
    poll();
    // The deltas are the poll's whole movement; the sums and the position the records'.
    EXPECT_EQ(mouseState().dX, 30.0f);
    EXPECT_EQ(mouseState().dY, 8.0f);
    EXPECT_EQ(mouseState().dZ, 120.0f);
    EXPECT_EQ(mouseState().sumX, 30.0f);
    // The raw state stays unscaled: 10 + 5 = 15, where dX and sumX hold 15 * 2 = 30. A pressed
    // button is marked by the high bit, 0x80.
    EXPECT_EQ(mouseState().raw.lX, 15);
    EXPECT_EQ(mouseState().raw.rgbButtons[1], 0x80);
    // Nothing happened: no records, no movement.
    poll();
    EXPECT_EQ(mouseState().dX, 0.0f);
    // The sum belongs to a single poll and falls back to 0 when nothing moves, unlike accX, which
    // runs on from poll to poll.
    EXPECT_EQ(mouseState().sumX, 0.0f);
    mouse->move(-3, 0);
    poll();
    EXPECT_EQ(mouseState().dX, -6.0f);
}

TEST_F(MouseTest, SwappedButtonsReportTheOtherButton) {
    struct Case {
        // 1 swaps the buttons, 0 leaves them alone and -1 goes by the system's own setting. Both
        // read modes are covered with the swap on.
        int swapSetting;
        bool buffered;
        std::string expectedDown;
        bool leftDown; // isButtonDown(MB_LEFT) with the physical left held
    };
    const Case cases[] = {{1, false, "down 1", false}, {1, true, "down 1", false}, {0, false, "down 0", true},
                          {-1, true, "down 0", true}}; // the system never swaps here
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swapSetting);
        input().reset();
        mouseLog.lines.clear();
        config.swapMouse = c.swapSetting;
        config.bufferedMouse = c.buffered;
        openMouse();
        mouse->button(0, true);
        poll();
        // This has to be an ASSERT, because the next line reads the first entry and an empty log
        // has none.
        ASSERT_EQ(mouseLog.lines.size(), 1u);
        EXPECT_EQ(mouseLog.lines[0], c.expectedDown);
        // The swap must show in the state that is queried as well as in the signals: with setting
        // 1 the held left button logs "down 1" and MB_LEFT reads as up.
        EXPECT_EQ(mouseState().isButtonDown(MB_LEFT), c.leftDown);
        mouseLog.lines.clear();
    }
}

TEST_F(MouseTest, WindowMessagesAndDoubleClicks) {
    for (bool scan : {true, false}) {
        SCOPED_TRACE(scan ? "double clicks scanned" : "double clicks split");
        input().reset();
        mouseLog.lines.clear();
        config.useWinApi = true;
        config.scanDoubleClicks = scan;
        config.mouseSensitivity = 2.0f; // the window's positions are not scaled
        openMouse();
        message(WM_MOUSEMOVE, 0, 100, 50);
        message(WM_LBUTTONDOWN, 0, 100, 50);
        message(WM_LBUTTONUP, 0, 100, 50);
        message(WM_LBUTTONDBLCLK, 0, 100, 50);
        // The wheel's turn sits in the high word of wParam. Going through uint16_t makes -120 into
        // 0xFF88, so no sign bits spread above that word.
        message(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<uint16_t>(-120)) << 16, 100, 50);
        poll();
        EXPECT_EQ(mouseState().x, 100.0f);
        EXPECT_EQ(mouseState().y, 50.0f);
        std::vector<std::string> expected = {"axis 1", "axis 2", "axis 4", "axis 5", "down 0", "up 0"};
        // Windows sends the double-click message in place of the second press. Scanning reports it
        // as one double click; splitting turns it into a release and a press, so a listener that
        // knows only plain clicks still sees the second one.
        if (scan) expected.push_back("double 0");
        else expected.insert(expected.end(), {"up 0", "down 0"});
        expected.insert(expected.end(), {"axis 18", "axis 20"});
        EXPECT_EQ(mouseLog.lines, expected);
        EXPECT_EQ(mouseState().sumZ, -120.0f);
    }
}

TEST_F(MouseTest, WindowPositionsAreScaledToTheBackBuffer) {
    EngineWindow window;
    window.setSize(400, 300, false);
    ASSERT_TRUE(window.create());
    window.apply();
    config.window = &window;
    config.useWinApi = true;
    openMouse(); // a back buffer of 800 x 600
    // The window is half the back buffer in both directions, so positions are doubled: 100 becomes
    // 200 and 399 becomes 798. The sum adds up the steps between positions, 200 and then 598, and
    // so ends at 798 as well.
    message(WM_MOUSEMOVE, 0, 100, 50);
    message(WM_MOUSEMOVE, 0, 399, 299);
    poll();
    EXPECT_EQ(mouseState().x, 798.0f);
    EXPECT_EQ(mouseState().y, 598.0f);
    EXPECT_EQ(mouseState().sumX, 798.0f);
    window.destroy();
}

// A window manager may give the window less than the mode asked for (a title
// bar, panels) or resize it later: the picture keeps its shape, centred, and
// a click where a button is drawn reaches that button.
TEST_F(MouseTest, ClicksLandOnThePictureInAWindowOfAnotherSize) {
    constexpr int kModeWidth = 1280, kModeHeight = 1024;
    struct Button {
        const char* name;
        int left, top, right, bottom;
    };
    // Two buttons side by side with a narrow gap, as a menu's OK and delete.
    const Button buttons[] = {{"ok", 500, 880, 630, 920}, {"delete", 640, 880, 770, 920},
                              {"top left", 0, 0, 40, 30}, {"bottom right", 1240, 994, 1280, 1024}};
    struct Given {
        int width, height;
    };
    // These cover an exact fit, a window slightly too low, the same shape at 0.75, bars at the
    // sides (1280x720), an enlarged picture (1920x1080) and bars above and below (1000x1000,
    // 640x1024).
    const Given sizes[] = {{1280, 1024}, {1280, 995}, {960, 768}, {1280, 720}, {1920, 1080}, {1000, 1000}, {640, 1024}};
    EngineWindow window;
    window.setSize(kModeWidth, kModeHeight, false);
    ASSERT_TRUE(window.create());
    window.apply();
    config.window = &window;
    config.useWinApi = true;
    openMouse();
    // The mouse was opened for a back buffer of 800 x 600, so the larger mode has to be announced
    // before any position is converted.
    input().onBackBufferSizeChanged(kModeWidth, kModeHeight);
    platform::FakeWindowBackend::Window* given = windows->find(window.getHandle());
    ASSERT_NE(given, nullptr);
    for (const Given& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        // The size changes under the open input and no call announces it, so the conversion has to
        // go by the window's size at the time of each message.
        given->givenWidth = size.width;
        given->givenHeight = size.height;
        const platform::PictureFit fit = platform::fitPicture(kModeWidth, kModeHeight, size.width, size.height);
        // The picture's shape within a pixel, inside the window, touching two opposite edges.
        EXPECT_NEAR(double(fit.width) / fit.height, double(kModeWidth) / kModeHeight, 1.5 / fit.height);
        EXPECT_GE(fit.x, 0);
        EXPECT_GE(fit.y, 0);
        EXPECT_LE(fit.x + fit.width, size.width);
        EXPECT_LE(fit.y + fit.height, size.height);
        EXPECT_TRUE(fit.width == size.width || fit.height == size.height);
        // The place where a button is drawn is worked out here without fitPicture, so an error in
        // the fit cannot cancel itself out. For 1280x720 the scale is 720 / 1024 = 0.703125, the
        // picture is 900 wide and offsetX is 190; the centre of "ok" (565, 900) is then drawn at
        // (587, 632).
        const double scale = std::min(double(size.width) / kModeWidth, double(size.height) / kModeHeight);
        const double offsetX = (size.width - kModeWidth * scale) / 2, offsetY = (size.height - kModeHeight * scale) / 2;
        for (const Button& button : buttons) {
            SCOPED_TRACE(button.name);
            const double centreX = (button.left + button.right) / 2.0, centreY = (button.top + button.bottom) / 2.0;
            const int drawnX = static_cast<int>(offsetX + centreX * scale);
            const int drawnY = static_cast<int>(offsetY + centreY * scale);
            message(WM_MOUSEMOVE, 0, drawnX, drawnY);
            poll();
            const float x = mouseState().x, y = mouseState().y;
            // Cutting to whole window pixels loses up to one of them, which is 1 / scale picture
            // pixels; one more is allowed for rounding. At 640x1024 the scale is 0.5 and the
            // tolerance 3.
            EXPECT_NEAR(x, centreX, 1.0 / scale + 1.0);
            EXPECT_NEAR(y, centreY, 1.0 / scale + 1.0);
            int hits = 0;
            for (const Button& other : buttons)
                if (x >= other.left && x < other.right && y >= other.top && y < other.bottom) {
                    ++hits;
                    EXPECT_STREQ(other.name, button.name);
                }
            // Exactly one button must be hit. A click that slips into the 10 pixel gap between
            // "ok" and "delete" hits none and fails here.
            EXPECT_EQ(hits, 1);
        }
    }
    window.destroy();
}

TEST_F(MouseTest, HistoryKeepsFiveSeconds) {
    openMouse();
    for (int poll = 0; poll < 400; ++poll) { // 8 s of polls every 20 ms
        mouse->move(1, 0);
        // The loop variable hides the method of the same name, hence this->.
        this->poll();
    }
    const auto& history = mouseState().history;
    // 5000 ms at 20 ms a step are 250 intervals and therefore 251 entries.
    EXPECT_EQ(history.size(), 251u); // the poll now and every one up to 5000 ms back
    EXPECT_EQ(history.back().tick - history.front().tick, 5000u);
    // An entry holds the movement of its own poll, 1, and not a running total.
    EXPECT_EQ(history.back().sumX, 1.0f);
}

TEST_F(MouseTest, CursorHidesOverTheClientAreaAndShowsOverTheFrame) {
    config.useWinApi = true;
    openMouse();
    message(WM_MOUSEMOVE, 0, 10, 10);
    EXPECT_FALSE(input().isCursorShown());
    // The display count works as in Windows: the cursor is visible from 0 upwards and hidden
    // below.
    EXPECT_LT(platform::cursorDisplayCount(), 0);
    EXPECT_FALSE(windows->cursorVisible);
    message(WM_MOUSEMOVE, 0, 11, 10); // hidden once, not counted further down
    EXPECT_EQ(platform::cursorDisplayCount(), -1);
    // A single step up must be enough to show the cursor again. Had the second move counted down
    // to -2, this would only reach -1 and the cursor would stay hidden over the frame.
    message(WM_NCMOUSEMOVE, 0, 10, -5);
    EXPECT_TRUE(input().isCursorShown());
    EXPECT_EQ(platform::cursorDisplayCount(), 0);
    EXPECT_TRUE(windows->cursorVisible);

    input().reset();
    // The display count lives in the platform layer and not in the input, so it is reset
    // separately before the second half.
    platform::resetCursorState();
    config.useHardwareCursor = true;
    openMouse();
    message(WM_MOUSEMOVE, 0, 10, 10);
    EXPECT_EQ(platform::cursorDisplayCount(), 0); // the arrow is set in its place
    EXPECT_EQ(platform::arrowCursorRequests(), 1);
}

TEST_F(MouseTest, CenterPutsTheCursorInTheMiddle) {
    openMouse();
    input().centerMouse();
    EXPECT_EQ(mouseState().relX, 0.5f);
    EXPECT_EQ(mouseState().relY, 0.5f);
}

// The system's pointer rests where the user left it while the window opens;
// the first click comes without any motion before it. Over the window it acts
// where the pointer is drawn, through the picture's fit; elsewhere the
// program's pointer starts in the middle.
TEST_F(MouseTest, TheFirstClickBeforeAnyMotionActsWhereThePointerRests) {
    constexpr int kModeWidth = 1280, kModeHeight = 1024;
    struct Case {
        const char* what;
        int givenWidth, givenHeight;
        bool rests;
        int restX, restY;      // in window pixels
        float expectX, expectY; // in picture pixels
    };
    // At 960x768 the scale is 0.75, so 945 / 0.75 = 1260 and 756 / 0.75 = 1008. At 1920x1024 the
    // picture starts at x = 320, so 100 lies 220 to its left and is clamped to 0. With no pointer
    // over the window, the middle (640, 512) is expected.
    const Case cases[] = {
        {"on a button, window as asked", 1280, 1024, true, 1260, 1009, 1260, 1009},
        {"on a button, window given less", 960, 768, true, 945, 756, 1260, 1008},
        {"on the black bar beside the picture", 1920, 1024, true, 100, 500, 0, 500},
        {"outside the window", 1280, 1024, false, 0, 0, 640, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        input().reset();
        mouseLog.lines.clear();
        EngineWindow window;
        window.setSize(kModeWidth, kModeHeight, false);
        ASSERT_TRUE(window.create());
        window.apply();
        platform::FakeWindowBackend::Window* given = windows->find(window.getHandle());
        ASSERT_NE(given, nullptr);
        given->givenWidth = c.givenWidth;
        given->givenHeight = c.givenHeight;
        windows->pointerRests = c.rests;
        windows->pointerX = c.restX;
        windows->pointerY = c.restY;
        config.window = &window;
        config.useWinApi = true;
        openMouse();
        input().onBackBufferSizeChanged(kModeWidth, kModeHeight);
        // The order matters: centring reads the resting pointer, the window and the mode's size,
        // so all three have to be set by now. With the 800 x 600 from opening, the middle would be
        // (400, 300).
        input().centerMouse();
        // The position in a button message does not move the pointer: the last case clicks at (0,
        // 0) and still expects the middle.
        message(WM_LBUTTONDOWN, 0, c.restX, c.restY);
        message(WM_LBUTTONUP, 0, c.restX, c.restY);
        poll();
        // No axis lines appear, so placing the pointer does not count as movement.
        EXPECT_EQ(mouseLog.lines, (std::vector<std::string>{"down 0", "up 0"}));
        EXPECT_EQ(mouseState().x, c.expectX);
        EXPECT_EQ(mouseState().y, c.expectY);
        EXPECT_EQ(mouseState().relX, c.expectX / kModeWidth);
        EXPECT_EQ(mouseState().relY, c.expectY / kModeHeight);
        window.destroy();
    }
}

TEST_F(InputFixture, JoystickButtonsAndAxes) {
    std::vector<std::unique_ptr<platform::JoystickDevice>> pads;
    auto pad = std::make_unique<platform::FakeJoystick>();
    platform::FakeJoystick* fake = pad.get();
    pads.push_back(std::move(pad));
    auto unplugged = std::make_unique<platform::FakeJoystick>();
    unplugged->isAttached = false;
    pads.push_back(std::move(unplugged));
    // The devices have to be handed over before init, which opens the input on them. The plain
    // pointer to the first pad stays usable for setting its state, as the input now owns the pad.
    input().useDevices(std::make_unique<platform::FakeKeyboard>(), std::make_unique<platform::FakeMouse>(),
                       std::move(pads));
    ASSERT_TRUE(input().init(&config));
    // The unplugged pad keeps its place in the list, so the numbers of the others do not depend on
    // what is attached.
    ASSERT_EQ(input().getInputStates().joysticks.size(), 2u);
    struct Log : sigslot::has_slots {
        std::vector<std::string> lines;
        void axis(JoystickState&, const VelkorAchse& code) { lines.push_back("axis " + std::to_string(code)); }
        void pressed(JoystickState&, const int& button) { lines.push_back("down " + std::to_string(button)); }
        void held(JoystickState&, const int& button) { lines.push_back("held " + std::to_string(button)); }
        void released(JoystickState&, const int& button) { lines.push_back("up " + std::to_string(button)); }
    } joyLog;
    JoystickState& joystick = input().getInputStates().joysticks[0];
    EXPECT_EQ(joystick.name, L"Fake Pad");
    joystick.onAxis.connect(&joyLog, &Log::axis);
    joystick.onButtonPressed.connect(&joyLog, &Log::pressed);
    joystick.onButtonHeld.connect(&joyLog, &Log::held);
    joystick.onButtonReleased.connect(&joyLog, &Log::released);
    fake->current.axes[1] = -1000;
    fake->current.buttons[127] = 0x80;
    input().update();
    input().update(); // controllers have no poll limit
    // The first update reports the press and a hold at once, then the axis; the second repeats the
    // hold and the axis although nothing changed. An axis away from 0 is reported on each update,
    // not just when it moves.
    EXPECT_EQ(joyLog.lines, (std::vector<std::string>{"down 127", "held 127", "axis 3", "axis 5", "held 127",
                                                      "axis 3", "axis 5"}));
    EXPECT_DOUBLE_EQ(joystick.getAxisValue(ACHSE_Y), -1.0);
    EXPECT_DOUBLE_EQ(joystick.getAxisValue(ACHSE_Y_POS), 0.0);
    // 18 is a code the mouse uses for its wheel; a controller answers 0 for it.
    EXPECT_DOUBLE_EQ(joystick.getAxisValue(static_cast<VelkorAchse>(18)), 0.0);
    EXPECT_TRUE(joystick.isButtonDown(127));
    // 127 is the last button. A number past the end reads as not pressed.
    EXPECT_FALSE(joystick.isButtonDown(128));
    const JoystickState& off = input().getInputStates().joysticks[1];
    EXPECT_FALSE(off.connected);
    EXPECT_DOUBLE_EQ(off.getAxisValue(ACHSE_X), 0.0);
}

} // namespace
