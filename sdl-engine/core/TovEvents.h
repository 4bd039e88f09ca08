#pragma once
// The engine's input records, independent of SDL's numbering.

#include <array>
#include <cstdint>
#include <string>

namespace TovEngine {

enum TovActivityEventType : int {
    TOV_ACTIVITY_TERMINATING = 0,
    TOV_ACTIVITY_WILL_ENTER_BACKGROUND = 1,
    TOV_ACTIVITY_DID_ENTER_BACKGROUND = 2,
    TOV_ACTIVITY_WILL_ENTER_FOREGROUND = 3,
    TOV_ACTIVITY_DID_ENTER_FOREGROUND = 4,
    TOV_ACTIVITY_LOW_MEMORY = 5,
    TOV_ACTIVITY_FOCUS_GAINED = 6,
    TOV_ACTIVITY_FOCUS_LOST = 7,
    TOV_ACTIVITY_EXPOSED = 8,  // the window's pixels were lost and must be drawn again
};

// Engine key codes (0..98, 99 unknown).
enum TovKeyCode : int32_t {
    TOVKEY_A = 0, TOVKEY_X = 23, TOVKEY_Y = 25, TOVKEY_Z = 26,
    TOVKEY_0 = 27, TOVKEY_1 = 28, TOVKEY_9 = 36,
    TOVKEY_ENTER = 37, TOVKEY_BACKSPACE = 38, TOVKEY_SPACE = 39, TOVKEY_SHIFT = 40,
    TOVKEY_ESCAPE = 41, TOVKEY_LEFT = 42, TOVKEY_RIGHT = 43, TOVKEY_UP = 44, TOVKEY_DOWN = 45,
    TOVKEY_AE = 46, TOVKEY_OE = 47, TOVKEY_UE = 48, TOVKEY_SZ = 49,
    TOVKEY_PERIOD = 50, TOVKEY_COMMA = 51, TOVKEY_COLON = 52, TOVKEY_SEMICOLON = 53,
    TOVKEY_PLUS = 54, TOVKEY_MINUS = 55, TOVKEY_QUESTION = 56, TOVKEY_EXCLAIM = 57,
    TOVKEY_APOSTROPHE = 58, TOVKEY_QUOTE = 59, TOVKEY_LEFTPAREN = 60, TOVKEY_RIGHTPAREN = 61,
    TOVKEY_SLASH = 62, TOVKEY_BACKSLASH = 63, TOVKEY_ASTERISK = 64, TOVKEY_EQUALS = 65,
    TOVKEY_HASH = 66, TOVKEY_UNDERSCORE = 67, TOVKEY_AT = 68, TOVKEY_EURO = 69,
    TOVKEY_PERCENT = 70, TOVKEY_AMPERSAND = 71, TOVKEY_LCTRL = 72, TOVKEY_RCTRL = 73,
    TOVKEY_DELETE = 74, TOVKEY_END = 75, TOVKEY_TAB = 76, TOVKEY_F1 = 77, TOVKEY_F12 = 88,
    TOVKEY_KP0 = 89, TOVKEY_KP1 = 90, TOVKEY_KP9 = 98,
    TOVKEY_UNKNOWN = 99,
};
// The Skat program's older, shorter code set: 0..45 as above, then these.
enum TovLegacyKeyCode : int32_t {
    TOVKEY_LEGACY_LCTRL = 46, TOVKEY_LEGACY_RCTRL = 47, TOVKEY_LEGACY_UNKNOWN = 48,
};
constexpr int TOV_KEY_COUNT = 100;
constexpr int TOV_LEGACY_KEY_COUNT = 49;

struct TovKeyEvent {
    int32_t key = TOVKEY_UNKNOWN;
    int32_t action = 0;   // 1 pressed, 0 released
};

struct TovKeyRecord {
    int32_t key = 0;
    bool down = false;
    bool tapped = false;     // pressed and released within one pump
    bool untouched = true;   // no event for this key in this pump yet
};

struct TovKeyState {
    std::array<TovKeyRecord, TOV_KEY_COUNT> keys{};
    TovKeyState() {
        for (int i = 0; i < TOV_KEY_COUNT; ++i) keys[i].key = i;
    }
    bool isDown(int code) const { return code >= 0 && code < TOV_KEY_COUNT && keys[code].down; }
};

enum TovMouseEventType : int32_t {
    TOV_MOUSE_DOWN = 0, TOV_MOUSE_MOVE = 1, TOV_MOUSE_UP = 2,
    TOV_MOUSE_WHEEL_TOWARDS = 3,   // towards the user or not at all
    TOV_MOUSE_WHEEL_AWAY = 4,
};
enum TovMouseButton : int32_t {
    TOV_MOUSE_NONE = -1, TOV_MOUSE_LEFT = 0, TOV_MOUSE_RIGHT = 1, TOV_MOUSE_MIDDLE = 2,
    TOV_MOUSE_WHEEL_UP = 3, TOV_MOUSE_WHEEL_DOWN = 4,
};

struct TovMouseEvent {
    int32_t x = 0, y = 0, dx = 0, dy = 0;          // logical pixels
    double nx = 0, ny = 0, ndx = 0, ndy = 0;       // fractions of the window
    int32_t button = TOV_MOUSE_NONE;
    int32_t type = TOV_MOUSE_MOVE;
};

struct TovMouseState {
    int32_t x = 0, y = 0, dx = 0, dy = 0;
    double nx = 0, ny = 0, ndx = 0, ndy = 0;
    bool buttonDown[5] = {false, false, false, false, false};
    bool doubleClick[3] = {false, false, false};   // only in the pass it happened
    double lastPressTime[3] = {-1, -1, -1};        // seconds, -1 = never
    double pressNx = 0, pressNy = 0;
    double lastDoubleClickTime[3] = {0, 0, 0};
};

struct TovFingerRecord {
    int32_t x = 0, y = 0, dx = 0, dy = 0;
    double nx = 0, ny = 0, ndx = 0, ndy = 0;
    int32_t index = 0;
    bool down = false;
};
struct TovFingerState {
    std::array<TovFingerRecord, 16> fingers{};
    TovFingerState() {
        for (int i = 0; i < 16; ++i) fingers[i].index = i;
    }
};
struct TovFingerEvent {
    int32_t finger = 0;
    int32_t type = 0;
};
// Typed text (UTF-8) from SDL's text input, for umlauts and other keys without a code.
struct TovTextEvent {
    std::string text;
};
struct TovTextState {};

struct TovAudioFocusEvent {
    bool flag0 = false, flag1 = false, flag2 = false;
};
struct TovAudioFocusState {
    bool flag0 = false, flag1 = false, flag2 = false;
};

} // namespace TovEngine
