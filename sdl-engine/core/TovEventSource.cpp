/*
 * Turns SDL's event queue into the engine's own key, mouse, text, resize, activity, audio-focus
 * and quit notifications, and keeps the key and mouse state passed along with them. pollEvents
 * first resets the per-pass parts of that state, then hands the queued events one at a time to
 * handleEvent, which sends key and mouse input to their own handlers. Those update the shared
 * state before notifying, so a receiver sees its event already applied. The settings choose
 * between the current and the legacy key codes and mouse rules.
 */
#include "core/TovEventSource.h"

#include "core/TovClock.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

namespace TovEngine {

namespace {

int SDLCALL keepEveryEvent(void*, SDL_Event*) { return 1; }

} // namespace

TovEventSource::TovEventSource(SDL_Window* window, SDL_Renderer* renderer, TovEventSettings settings)
    : m_window(window), m_renderer(renderer), m_settings(settings) {
    double now = tovTicks() / 1000.0;
    // Double clicks need a pause since the previous one, so seeding with the current time instead
    // of zero means none is recognised in the first 0.4 s (0.5 s with legacy mouse rules).
    for (double& t : m_mouseState.lastDoubleClickTime) t = now;
    SDL_SetEventFilter(keepEveryEvent, this);
}

TovEventSource::~TovEventSource() {
    // SDL holds a single event filter for the whole process, and this one was registered with a
    // pointer to this object, so it must not outlive it.
    SDL_SetEventFilter(nullptr, nullptr);
}

// Maps physical key positions, independent of the keyboard layout. Runs that are contiguous on
// both sides are shifted by an offset: scancode 30 (the 1 key) gives 28, scancode 58 (F1) gives
// 77. Y and Z need their own cases because code 24 is left out after X.
int TovEventSource::keyCodeFromScancode(int sc) {
    if (sc >= 4 && sc <= 27) return sc - 4;            // A..X
    if (sc >= 30 && sc <= 38) return sc - 30 + 28;     // 1..9
    if (sc >= 58 && sc <= 69) return sc - 58 + 77;     // F1..F12
    if (sc >= 89 && sc <= 97) return sc - 89 + 90;     // keypad 1..9
    switch (sc) {
    case 28: return 25;
    case 29: return 26;
    case 39: return 27;
    case 40: return 37;
    case 42: return 38;
    case 44: return 39;
    case 225: case 229: return 40;
    case 41: case 270: return 41;
    case 80: return 42;
    case 79: return 43;
    case 82: return 44;
    case 81: return 45;
    case 55: return 50;
    case 54: return 51;
    case 51: return 53;
    case 45: return 55;
    case 52: return 58;
    case 56: return 62;
    case 49: return 63;
    case 46: return 65;
    case 224: return 72;
    case 228: return 73;
    case 76: return 74;
    case 77: return 75;
    case 43: return 76;
    case 98: return 89;
    default: return TOVKEY_UNKNOWN;
    }
}

// Maps by the character the layout produces; handleKey asks here only after the scancode table
// found nothing. On a German layout the key at scancode 48 is not in that table but yields '+',
// which becomes 54 here. Values from 0x40000000 up are SDL's keycodes for keys without a
// character, made from the scancode.
int TovEventSource::keyCodeFromKeycode(int kc) {
    if (kc >= 'a' && kc <= 'x') return kc - 'a';
    if (kc >= '1' && kc <= '9') return kc - '1' + 28;
    if (kc >= 0x4000003A && kc <= 0x40000045) return kc - 0x4000003A + 77;
    if (kc >= 0x40000059 && kc <= 0x40000061) return kc - 0x40000059 + 90;
    switch (kc) {
    case 'y': return 25;
    case 'z': return 26;
    case '0': return 27;
    case 13: return 37;
    case 8: return 38;
    case 32: return 39;
    case 0x400000E1: case 0x400000E5: return 40;
    case 27: case 0x4000010E: return 41;
    case 0x40000050: return 42;
    case 0x4000004F: return 43;
    case 0x40000052: return 44;
    case 0x40000051: return 45;
    case '.': return 50;
    case ',': return 51;
    case ':': return 52;
    case ';': return 53;
    case '+': return 54;
    case '-': return 55;
    case '?': return 56;
    case '!': return 57;
    case '\'': return 58;
    case '"': return 59;
    case '(': return 60;
    case ')': return 61;
    case '/': return 62;
    case '\\': return 63;
    case '*': return 64;
    case '=': return 65;
    case '_': return 67;
    case '@': return 68;
    case '%': return 70;
    case '&': return 71;
    case 0x400000E0: return 72;
    case 0x400000E4: return 73;
    case 127: return 74;
    case 0x4000004D: return 75;
    case 9: return 76;
    case 0x40000062: return 89;
    default: return TOVKEY_UNKNOWN;
    }
}

// The control keys are tested first because the legacy set has its own codes for them. Otherwise
// the shared table is used, and codes beyond TOVKEY_DOWN collapse into TOVKEY_LEGACY_UNKNOWN.
int TovEventSource::legacyKeyCodeFromScancode(int sc) {
    if (sc == 224) return TOVKEY_LEGACY_LCTRL;
    if (sc == 228) return TOVKEY_LEGACY_RCTRL;
    int code = keyCodeFromScancode(sc);
    return code <= TOVKEY_DOWN ? code : TOVKEY_LEGACY_UNKNOWN;
}

// Gives the UTF-8 text for a key code, so one key can return two or three bytes. The upper flag
// affects letters and umlauts only. Codes without text, such as 38 for backspace, give an empty
// string.
std::string TovEventSource::keyText(int code, bool upper) {
    if (code >= 0 && code <= 23) return std::string(1, static_cast<char>((upper ? 'A' : 'a') + code));
    if (code >= 28 && code <= 36) return std::string(1, static_cast<char>('1' + code - 28));
    if (code >= 77 && code <= 88) return "F" + std::to_string(code - 76);
    if (code >= 89 && code <= 98) return "NUM" + std::to_string(code - 89);
    switch (code) {
    case 25: return upper ? "Y" : "y";
    case 26: return upper ? "Z" : "z";
    case 27: return "0";
    case 37: return "\n";
    case 39: return " ";
    case 46: return upper ? "\xC3\x84" : "\xC3\xA4";
    case 47: return upper ? "\xC3\x96" : "\xC3\xB6";
    case 48: return upper ? "\xC3\x9C" : "\xC3\xBC";
    case 49: return "\xC3\x9F";
    case 50: return ".";
    case 51: return ",";
    case 52: return ":";
    case 53: return ";";
    case 54: return "+";
    case 55: return "-";
    case 56: return "?";
    case 57: return "!";
    case 58: return "'";
    case 59: return "\"";
    case 60: return "(";
    case 61: return ")";
    case 62: return "/";
    case 63: return "\\";
    case 64: return "*";
    case 65: return "=";
    case 66: return "#";
    case 67: return "_";
    case 68: return "@";
    case 69: return "\xE2\x82\xAC";
    case 70: return "%";
    case 71: return "&";
    default: return "";
    }
}

void TovEventSource::beginPass() {
    for (TovKeyRecord& k : m_keyState.keys) {
        // Both flags describe a single pass. Whether a key is down is left alone, since a held key
        // must stay down across passes until its release arrives.
        k.tapped = false;
        k.untouched = true;
    }
    m_mouseState.dx = m_mouseState.dy = 0;
    m_mouseState.ndx = m_mouseState.ndy = 0;
    // The wheel has no release event, so its two button slots are cleared here; real buttons keep
    // their state until they are released.
    m_mouseState.buttonDown[3] = m_mouseState.buttonDown[4] = false;
    for (bool& d : m_mouseState.doubleClick) d = false;
    for (TovFingerRecord& f : m_fingerState.fingers) {
        f.dx = f.dy = 0;
        f.ndx = f.ndy = 0;
    }
}

void TovEventSource::pollEvents() {
    beginPass();
    SDL_Event event;
    while (SDL_PollEvent(&event)) handleEvent(event);
}

void TovEventSource::handleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT: m_quit(); break;
    case SDL_APP_TERMINATING: m_activity(TOV_ACTIVITY_TERMINATING); break;
    case SDL_APP_LOWMEMORY: m_activity(TOV_ACTIVITY_LOW_MEMORY); break;
    case SDL_APP_WILLENTERBACKGROUND: m_activity(TOV_ACTIVITY_WILL_ENTER_BACKGROUND); break;
    case SDL_APP_DIDENTERBACKGROUND: m_activity(TOV_ACTIVITY_DID_ENTER_BACKGROUND); break;
    case SDL_APP_WILLENTERFOREGROUND: m_activity(TOV_ACTIVITY_WILL_ENTER_FOREGROUND); break;
    case SDL_APP_DIDENTERFOREGROUND: m_activity(TOV_ACTIVITY_DID_ENTER_FOREGROUND); break;
    case SDL_WINDOWEVENT:
        // Events of other windows are ignored, as is any window event when there is no window.
        if (!m_window || e.window.windowID != SDL_GetWindowID(m_window)) break;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_RESIZED:
        // SDL can send both events for one size change, so receivers may be told the same size
        // twice.
        case SDL_WINDOWEVENT_SIZE_CHANGED: m_resize(e.window.data1, e.window.data2); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: m_activity(TOV_ACTIVITY_FOCUS_GAINED); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: m_activity(TOV_ACTIVITY_FOCUS_LOST); break;
        // a desktop window goes to the background when minimised or hidden, and comes back
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: m_activity(TOV_ACTIVITY_WILL_ENTER_BACKGROUND); break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            m_activity(TOV_ACTIVITY_DID_ENTER_FOREGROUND);
            m_activity(TOV_ACTIVITY_EXPOSED);
            break;
        case SDL_WINDOWEVENT_EXPOSED: m_activity(TOV_ACTIVITY_EXPOSED); break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: handleKey(e); break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL: handleMouse(e); break;
    case SDL_TEXTINPUT: {
        TovTextEvent ev;
        // The length is bounded by SDL's fixed-size field, so reading stops at its end even
        // without a terminator.
        ev.text.assign(e.text.text, strnlen(e.text.text, sizeof(e.text.text)));
        if (!ev.text.empty()) m_text(ev, m_textState);
        break;
    }
    case SDL_USEREVENT:
        // Audio focus arrives as a user event whose code has 0xFFF in bits 4 to 15 and the three
        // flags in the lowest bits: 0xFFF5 sets flag0 and flag2 and clears flag1. Other user
        // events are ignored.
        if ((e.user.code & 0xFFF0) == 0xFFF0) {
            m_audioFocusState.flag0 = (e.user.code & 1) != 0;
            m_audioFocusState.flag1 = (e.user.code & 2) != 0;
            m_audioFocusState.flag2 = (e.user.code & 4) != 0;
            TovAudioFocusEvent ev{m_audioFocusState.flag0, m_audioFocusState.flag1, m_audioFocusState.flag2};
            m_audioFocus(ev, m_audioFocusState);
        }
        break;
    default: break;
    }
}

void TovEventSource::handleKey(const SDL_Event& e) {
    int code;
    if (m_settings.legacyKeyCodes) {
        code = legacyKeyCodeFromScancode(e.key.keysym.scancode);
    } else {
        code = keyCodeFromScancode(e.key.keysym.scancode);
        // The position decides first, the layout's character second. A key unknown to both tables
        // is dropped without touching the state, whereas the legacy branch reports it as
        // TOVKEY_LEGACY_UNKNOWN.
        if (code == TOVKEY_UNKNOWN) code = keyCodeFromKeycode(e.key.keysym.sym);
        if (code == TOVKEY_UNKNOWN) return;
    }
    bool pressed = e.key.state == SDL_PRESSED;
    TovKeyRecord& rec = m_keyState.keys[code];
    // A release counts as a tap only if the same key already had an event in this pass. Press and
    // release between two polls would otherwise go unnoticed by code that reads only the down
    // flag, which is false again by then.
    if (!pressed && !rec.untouched) rec.tapped = true;
    rec.down = pressed;
    rec.untouched = false;
    TovKeyEvent ev;
    ev.key = code;
    ev.action = e.type == SDL_KEYDOWN ? 1 : 0;
    m_key(ev, m_keyState);
}

void TovEventSource::setButton(int index, bool down) {
    // Buttons that handleMouse could not map are meant to fall out here, leaving the state
    // unchanged while the event is still sent.
    if (index < 0 || index > 4) return;
    TovMouseState& s = m_mouseState;
    s.buttonDown[index] = down;
    if (!down || index > 2) return;
    double now = tovTicks() / 1000.0;
    // A negative press time means no earlier press. Presses at 1.00 s and 1.15 s are close enough
    // in time; a third at 1.30 s is too, but fails the rest period because the last double click
    // was only 0.15 s ago.
    if (s.lastPressTime[index] >= 0 && now - s.lastPressTime[index] <= 0.2 && !s.doubleClick[index]) {
        bool near;
        bool rested;
        if (m_settings.legacyMouse) {
            near = true;
            rested = now - s.lastDoubleClickTime[index] > 0.5;
        } else {
            double ddx = s.nx - s.pressNx, ddy = s.ny - s.pressNy;
            // Distance is measured in fractions of the picture, not pixels: at 1000 pixels wide, a
            // purely horizontal move must stay under 70.
            near = std::sqrt(ddx * ddx + ddy * ddy) < 0.07;
            rested = now - s.lastDoubleClickTime[index] > 0.4;
        }
        if (near && rested) {
            s.doubleClick[index] = true;
            s.lastDoubleClickTime[index] = now;
        }
    }
    // Stored after the test, which needs the values of the previous press.
    s.lastPressTime[index] = now;
    s.pressNx = s.nx;
    s.pressNy = s.ny;
}

void TovEventSource::handleMouse(const SDL_Event& e) {
    // SDL hands mouse positions in the renderer's logical size when one is set
    // (it letterboxes the picture into the real window), else in window pixels.
    int W = 0, H = 0;
    if (m_renderer) SDL_RenderGetLogicalSize(m_renderer, &W, &H);
    if ((W <= 0 || H <= 0) && m_window) SDL_GetWindowSize(m_window, &W, &H);
    // Last resort when neither renderer nor window gives a size; it also keeps the divisions below
    // from dividing by zero.
    if (W <= 0) W = 1024;
    if (H <= 0) H = 768;
    const double L = m_logicalWidth, M = m_logicalHeight;
    TovMouseState& s = m_mouseState;
    TovMouseEvent ev;

    auto copyPosition = [&]() {
        ev.x = s.x; ev.y = s.y; ev.dx = s.dx; ev.dy = s.dy;
        ev.nx = s.nx; ev.ny = s.ny; ev.ndx = s.ndx; ev.ndy = s.ndy;
    };

    if (e.type == SDL_MOUSEMOTION) {
        const double ex = e.motion.x, ey = e.motion.y, rx = e.motion.xrel, ry = e.motion.yrel;
        // Rescales from SDL's range to the engine's logical size. With W 1024 and L 800, ex 512
        // gives x 400 and nx 0.5. The integer fields lose their fraction, so a small movement can
        // give dx 0 while ndx still shows it.
        s.x = static_cast<int32_t>(ex * L / W);
        s.y = static_cast<int32_t>(ey * M / H);
        s.dx = static_cast<int32_t>(rx * L / W);
        s.dy = static_cast<int32_t>(ry * M / H);
        s.nx = ex / W;
        s.ny = ey / H;
        s.ndx = rx / W;
        s.ndy = ry / H;
        copyPosition();
        ev.type = TOV_MOUSE_MOVE;
        ev.button = TOV_MOUSE_NONE;
    } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
        int button = TOV_MOUSE_NONE;
        if (e.button.button == SDL_BUTTON_LEFT) button = TOV_MOUSE_LEFT;
        else if (e.button.button == SDL_BUTTON_RIGHT) button = TOV_MOUSE_RIGHT;
        else if (e.button.button == SDL_BUTTON_MIDDLE) button = TOV_MOUSE_MIDDLE;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        setButton(button, down);
        // Button and wheel events carry the position stored by the last motion event.
        copyPosition();
        ev.type = down ? TOV_MOUSE_DOWN : TOV_MOUSE_UP;
        ev.button = button;
    } else {   // wheel
        bool away = e.wheel.y > 0;
        ev.type = away ? TOV_MOUSE_WHEEL_AWAY : TOV_MOUSE_WHEEL_TOWARDS;
        if (m_settings.legacyMouse) {
            ev.button = TOV_MOUSE_NONE;
        } else {
            ev.button = away ? TOV_MOUSE_WHEEL_UP : TOV_MOUSE_WHEEL_DOWN;
            // Shows the wheel step as a pressed button until the next beginPass, for code that
            // polls the state instead of handling the event.
            s.buttonDown[ev.button] = true;
        }
        copyPosition();
    }
    m_mouse(ev, s);
}

} // namespace TovEngine
