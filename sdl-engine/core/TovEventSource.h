#pragma once
// Turns SDL's event queue into the engine's input records and signals.

#include "core/TovEvents.h"

#include <boost/signals2/signal.hpp>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace TovEngine {

// Combiner of the bool input signals: the last slot's result (false without slots).
struct TovLastResult {
    typedef bool result_type;
    template <typename It>
    bool operator()(It first, It last) const {
        bool r = false;
        for (; first != last; ++first) r = *first;
        return r;
    }
};

// The Skat program's engine build differs in its key codes and mouse handling.
struct TovEventSettings {
    bool legacyKeyCodes = false;   // 49 codes from the scancode alone
    bool legacyMouse = false;      // three buttons, no wheel state, looser double click
};

class TovEventSource {
public:
    using QuitSignal = boost::signals2::signal<void()>;
    using ResizeSignal = boost::signals2::signal<void(int, int)>;
    using ActivitySignal = boost::signals2::signal<void(int)>;
    using MouseSignal = boost::signals2::signal<bool(const TovMouseEvent&, const TovMouseState&), TovLastResult>;
    using FingerSignal = boost::signals2::signal<bool(const TovFingerEvent&, const TovFingerState&), TovLastResult>;
    using KeySignal = boost::signals2::signal<bool(const TovKeyEvent&, const TovKeyState&), TovLastResult>;
    using TextSignal = boost::signals2::signal<bool(const TovTextEvent&, const TovTextState&), TovLastResult>;
    using AudioFocusSignal =
        boost::signals2::signal<bool(const TovAudioFocusEvent&, const TovAudioFocusState&), TovLastResult>;

    TovEventSource(SDL_Window* window, SDL_Renderer* renderer, TovEventSettings settings = {});
    ~TovEventSource();
    TovEventSource(const TovEventSource&) = delete;
    TovEventSource& operator=(const TovEventSource&) = delete;

    // Per-pass reset, then every pending SDL event is handled; slots run inside.
    void pollEvents();
    // Per-pass reset alone, and the handling of one event (tests feed events directly).
    void beginPass();
    void handleEvent(const SDL_Event& event);

    void setLogicalSize(int width, int height) {
        m_logicalWidth = width;
        m_logicalHeight = height;
    }
    int logicalWidth() const { return m_logicalWidth; }
    int logicalHeight() const { return m_logicalHeight; }
    const TovEventSettings& settings() const { return m_settings; }
    SDL_Window* window() const { return m_window; }
    SDL_Renderer* renderer() const { return m_renderer; }

    QuitSignal& quitSignal() { return m_quit; }
    ResizeSignal& resizeSignal() { return m_resize; }
    ActivitySignal& activitySignal() { return m_activity; }
    MouseSignal& mouseSignal() { return m_mouse; }
    FingerSignal& fingerSignal() { return m_finger; }
    KeySignal& keySignal() { return m_key; }
    TextSignal& textSignal() { return m_text; }
    AudioFocusSignal& audioFocusSignal() { return m_audioFocus; }

    const TovKeyState& keyState() const { return m_keyState; }
    const TovMouseState& mouseState() const { return m_mouseState; }
    const TovFingerState& fingerState() const { return m_fingerState; }
    const TovAudioFocusState& audioFocusState() const { return m_audioFocusState; }

    // Key-code mappings (99 = not in the table) and the key-text lookup.
    static int keyCodeFromScancode(int scancode);
    static int keyCodeFromKeycode(int keycode);
    static int legacyKeyCodeFromScancode(int scancode);
    static std::string keyText(int code, bool upper);

private:
    void handleKey(const SDL_Event& event);
    void handleMouse(const SDL_Event& event);
    void setButton(int index, bool down);

    SDL_Window* m_window;
    SDL_Renderer* m_renderer;
    TovEventSettings m_settings;
    int m_logicalWidth = 1024;
    int m_logicalHeight = 768;
    TovKeyState m_keyState;
    TovMouseState m_mouseState;
    TovFingerState m_fingerState;
    TovAudioFocusState m_audioFocusState;
    TovTextState m_textState;

    QuitSignal m_quit;
    ResizeSignal m_resize;
    ActivitySignal m_activity;
    MouseSignal m_mouse;
    FingerSignal m_finger;
    KeySignal m_key;
    TextSignal m_text;
    AudioFocusSignal m_audioFocus;
};

} // namespace TovEngine
