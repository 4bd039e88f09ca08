/*
 * Checks how SDL keyboard, mouse, text, window and user events become the engine's own events and
 * state. Apart from the first test, which calls the static key tables directly, each test queues
 * synthetic input through the harness and then runs a pass with h.frame(), and only after that
 * looks at results. In the pass the event source translates the input and updates its key and
 * mouse state, and the application's handlers or the connected signals record what arrives. A fake
 * clock supplies the time, so double-click intervals do not depend on the machine's speed.
 */
#include "core/TovApplication.h"
#include "core/TovEventSource.h"

#include "TestHarness.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace TovEngine;

namespace {

// Keeps what the handlers receive, in order of arrival. keyState and mouseState are copies made at
// the last event of their kind, so a later pass without such an event leaves them as they were;
// the event source's own state has to be read to see per-pass resets.
class InputApp : public TovApplication {
public:
    using TovApplication::TovApplication;
    bool handleKeyEvent(const TovKeyEvent& e, const TovKeyState& s) override {
        keys.push_back(e);
        keyState = s;
        return true;
    }
    bool handleMouseEvent(const TovMouseEvent& e, const TovMouseState& s) override {
        mice.push_back(e);
        mouseState = s;
        return true;
    }
    bool handleTextEvent(const TovTextEvent& e, const TovTextState&) override {
        texts.push_back(e.text);
        return true;
    }
    std::vector<TovKeyEvent> keys;
    std::vector<TovMouseEvent> mice;
    std::vector<std::string> texts;
    TovKeyState keyState;
    TovMouseState mouseState;
};

} // namespace

TEST(CoreEvents, KeyCodesAndTexts) {
    struct Case {
        int scancode, keycode, code;
    } cases[] = {
        {SDL_SCANCODE_A, 'a', 0},
        {SDL_SCANCODE_Y, 'z', 25},          // German Z key: position decides
        {SDL_SCANCODE_Z, 'y', 26},
        {SDL_SCANCODE_0, '0', 27},
        {SDL_SCANCODE_9, '9', 36},
        {SDL_SCANCODE_RETURN, 13, 37},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 40},
        {SDL_SCANCODE_AC_BACK, SDLK_AC_BACK, 41},
        {SDL_SCANCODE_RIGHTBRACKET, '+', 54},   // German plus: keycode decides
        {SDL_SCANCODE_MINUS, '?', 55},
        {SDL_SCANCODE_BACKSLASH, '#', 63},
        {SDL_SCANCODE_F12, SDLK_F12, 88},
        {SDL_SCANCODE_KP_0, SDLK_KP_0, 89},
        {SDL_SCANCODE_KP_5, SDLK_KP_5, 94},
        {SDL_SCANCODE_LEFTBRACKET, 0xFC, 99},   // ü on a German layout: not in either table
    };
    for (const Case& c : cases) {
        int code = TovEventSource::keyCodeFromScancode(c.scancode);
        // The keycode is consulted only when the scancode is unknown. The right bracket position
        // with '+' therefore ends at 54, while position Y stays 25 although its keycode is 'z'.
        if (code == TOVKEY_UNKNOWN) code = TovEventSource::keyCodeFromKeycode(c.keycode);
        EXPECT_EQ(code, c.code) << "scancode " << c.scancode;
    }
    // The legacy table goes by scancode alone and has its own numbering: 46 is left Ctrl here,
    // while keyText below has a printable text for 46.
    EXPECT_EQ(TovEventSource::legacyKeyCodeFromScancode(SDL_SCANCODE_LCTRL), 46);
    EXPECT_EQ(TovEventSource::legacyKeyCodeFromScancode(SDL_SCANCODE_DOWN), 45);
    EXPECT_EQ(TovEventSource::legacyKeyCodeFromScancode(SDL_SCANCODE_F1), 48);

    // The upper flag changes nothing for keys without a second form, such as 28, which stays "1".
    // Codes without a text, negative ones included, give an empty string. Escaped texts are UTF-8,
    // so one key may yield several bytes.
    struct Text {
        int code;
        bool upper;
        const char* text;
    } texts[] = {
        {0, false, "a"}, {0, true, "A"}, {26, true, "Z"}, {28, true, "1"}, {37, false, "\n"},
        {46, true, "\xC3\x84"}, {49, true, "\xC3\x9F"}, {63, false, "\\"}, {69, false, "\xE2\x82\xAC"},
        {77, false, "F1"}, {98, false, "NUM9"}, {40, false, ""}, {99, false, ""}, {-3, false, ""},
    };
    for (const Text& t : texts) EXPECT_EQ(TovEventSource::keyText(t.code, t.upper), t.text) << t.code;
}

TEST(CoreEvents, KeysReachTheApplicationWithTheirState) {
    TovTest::FakeClock clock;
    InputApp app(TovTest::headlessSettings(640, 480));
    TovTest::TestHarness h(app, &clock);
    h.tapKey(SDL_SCANCODE_Y, 'z');
    h.key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true);
    h.key(SDL_SCANCODE_LEFTBRACKET, 0xFC, true);   // unknown: dropped
    h.frame();
    // Three events remain: press and release of the tapped key, then the Shift press.
    ASSERT_EQ(app.keys.size(), 3u);
    EXPECT_EQ(app.keys[0].key, 25);
    EXPECT_EQ(app.keys[0].action, 1);
    EXPECT_EQ(app.keys[1].action, 0);
    // A reference to the live state, so the checks after the second frame see the new values
    // without fetching it again.
    const TovKeyState& s = app.getEventSource()->keyState();
    EXPECT_FALSE(s.keys[25].down);
    // Tapped means pressed and released within the pass, so the key is no longer down; Shift,
    // still held, is down but not tapped.
    EXPECT_TRUE(s.keys[25].tapped);
    EXPECT_FALSE(s.keys[25].untouched);
    EXPECT_TRUE(s.keys[40].down);
    EXPECT_FALSE(s.keys[40].tapped);
    h.frame();   // per-pass flags reset, held keys stay down
    EXPECT_FALSE(s.keys[25].tapped);
    EXPECT_TRUE(s.keys[25].untouched);
    EXPECT_TRUE(s.keys[40].down);
}

TEST(CoreEvents, MousePositionsDoubleClicksAndWheel) {
    TovTest::FakeClock clock;
    InputApp app(TovTest::headlessSettings(1000, 800));
    TovTest::TestHarness h(app, &clock);
    app.virtualResolutionPercent = 50;
    app.applyLogicalSize();

    // At 50 percent the logical size is 500x400, so position and motion are halved: (100, 200)
    // becomes (50, 100). nx and ny are fractions of the window: 100/1000 = 0.1 and 200/800 = 0.25.
    h.mouseMove(100, 200, 10, -20);
    h.mouseButton(900, 700, true);   // the press reports the last motion's position
    h.frame();
    ASSERT_EQ(app.mice.size(), 2u);
    EXPECT_EQ(app.mice[0].type, TOV_MOUSE_MOVE);
    EXPECT_EQ(app.mice[0].x, 50);
    EXPECT_EQ(app.mice[0].y, 100);
    EXPECT_EQ(app.mice[0].dx, 5);
    EXPECT_EQ(app.mice[0].dy, -10);
    EXPECT_DOUBLE_EQ(app.mice[0].nx, 0.1);
    EXPECT_DOUBLE_EQ(app.mice[0].ny, 0.25);
    EXPECT_EQ(app.mice[1].type, TOV_MOUSE_DOWN);
    EXPECT_EQ(app.mice[1].button, TOV_MOUSE_LEFT);
    EXPECT_EQ(app.mice[1].x, 50);
    EXPECT_TRUE(app.mouseState.buttonDown[0]);

    const TovMouseState& s = app.getEventSource()->mouseState();
    // Presses 150 ms apart: the second makes a double click, the third is too soon after it.
    struct Step {
        uint32_t waitMs;
        int x;
        // The press that was too far away still becomes the reference for the next one, which is
        // why the last step, at the same place, is a double click.
        bool doubleClick;
    } steps[] = {{1000, 100, false}, {150, 100, true}, {150, 100, false}, {500, 100, false},
                 {150, 300, false} /* too far away */, {150, 300, true}};
    for (const Step& st : steps) {
        h.mouseButton(st.x, 200, false);
        h.frame(st.waitMs);
        // The move has to precede the press, because a press takes its position from the last
        // motion; without it the step's x would never count.
        h.mouseMove(st.x, 200);
        h.mouseButton(st.x, 200, true);
        h.frame(0);
        EXPECT_EQ(s.doubleClick[0], st.doubleClick) << "after " << st.waitMs << " ms at " << st.x;
    }

    app.mice.clear();
    h.wheel(1);
    h.frame();
    ASSERT_EQ(app.mice.size(), 1u);
    EXPECT_EQ(app.mice[0].type, TOV_MOUSE_WHEEL_AWAY);
    EXPECT_EQ(app.mice[0].button, 3);
    // The wheel has no release event, so its button slot is set for one pass and cleared by the
    // next.
    EXPECT_TRUE(s.buttonDown[3]);
    h.frame();
    EXPECT_FALSE(s.buttonDown[3]);
}

TEST(CoreEvents, WindowUserAndForeignEvents) {
    TovTest::FakeClock clock;
    InputApp app(TovTest::headlessSettings(640, 480));
    TovTest::TestHarness h(app, &clock);
    std::vector<int> activity;
    std::vector<TovAudioFocusEvent> focus;
    TovEventSource* src = app.getEventSource();
    src->activitySignal().connect([&](int a) { activity.push_back(a); });
    src->audioFocusSignal().connect([&](const TovAudioFocusEvent& e, const TovAudioFocusState&) {
        focus.push_back(e);
        return true;
    });
    h.windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    h.windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    SDL_Event foreign{};
    foreign.type = SDL_WINDOWEVENT;
    // An ID that is not this window's: its focus loss must not add a third entry to activity.
    foreign.window.windowID = SDL_GetWindowID(app.getWindow()) + 100;
    foreign.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    h.pushEvent(foreign);
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    // The flags expected below match the low bits of 5, binary 101. The next code has the same low
    // bits but lacks the upper ones, and gives no focus event.
    user.user.code = 0xFFF5;
    h.pushEvent(user);
    user.user.code = 0x0005;   // not an audio-focus code
    h.pushEvent(user);
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::strcpy(typed.text.text, "\xC3\xA4");   // an umlaut, which no key code carries
    h.pushEvent(typed);
    h.frame();
    EXPECT_EQ(app.texts, std::vector<std::string>{"\xC3\xA4"});
    EXPECT_EQ(activity, (std::vector<int>{7, 6}));
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_TRUE(focus[0].flag0);
    EXPECT_FALSE(focus[0].flag1);
    EXPECT_TRUE(focus[0].flag2);
}

// With these settings the wheel event carries button -1 and marks no slot, and a key missing from
// the scancode table is delivered as 48 instead of being dropped or looked up by keycode.
TEST(CoreEvents, SkatBuildMouseAndKeys) {
    TovTest::FakeClock clock;
    InputApp app(TovTest::headlessSettings(640, 480, TovApplicationSettings::lurvenko()));
    TovTest::TestHarness h(app, &clock);
    h.wheel(-1);
    h.key(SDL_SCANCODE_LCTRL, SDLK_LCTRL, true);
    h.key(SDL_SCANCODE_RIGHTBRACKET, '+', true);   // scancode alone: unknown key 48
    h.mouseMove(10, 10);
    h.mouseButton(10, 10, true);
    h.frame(600);   // more than 0.5 s after start-up
    ASSERT_EQ(app.mice.size(), 3u);
    EXPECT_EQ(app.mice[0].button, -1);
    EXPECT_FALSE(app.mouseState.buttonDown[4]);
    ASSERT_EQ(app.keys.size(), 2u);
    EXPECT_EQ(app.keys[0].key, 46);
    EXPECT_EQ(app.keys[1].key, 48);
    // A double click needs no closeness, only more than 0.5 s since the last one.
    h.mouseButton(10, 10, false);
    // This press is 590 pixels from the first and still counts, whereas 200 pixels were too far
    // under the default settings.
    h.mouseMove(600, 400);
    h.mouseButton(600, 400, true);
    h.frame(100);
    EXPECT_TRUE(app.getEventSource()->mouseState().doubleClick[0]);
}
