#pragma once
// One-line text field: focused by a click, edited by key releases and SDL text input.

#include "gui/TovLabel.h"

#include <boost/signals2/signal.hpp>

namespace TovEngine {

class TovInputLabel : public TovLabel {
public:
    TovInputLabel(const std::string& name, const std::string& hintKey, const std::string& placeholderKey);
    ~TovInputLabel() override;

    void deactivate() override; // focus lost
    void activate() override;   // focus gained
    bool handleKeyEvent(const TovKeyEvent& ev, const TovKeyState& state, const TovRect& parentRect) override;
    bool answersInput() const override { return true; }
    bool handleMouseEvent(const TovMouseEvent& ev, const TovMouseState& state, const TovRect& parentRect) override;
    void update(double dt) override;

    // Typed text from SDL_TEXTINPUT (UTF-8). Once such events arrive, letter keys no longer type.
    bool handleTextInput(const std::string& utf8);

    void setText(const std::string& text);
    std::string getText() const { return editText; }
    // Cursor as a byte offset; it always lies on a character boundary.
    int getCursor() const { return cursor; }
    void setPassword(bool p) { password = p; refresh(); }
    void setPlaceholderEnabled(bool e) { placeholderEnabled = e; refresh(); }
    bool isPlaceholderShown() const { return placeholderShown; }
    char getCursorChar() const { return cursorChar; }

    boost::signals2::signal<void(bool)> textInputActive;
    boost::signals2::signal<void(TovInputLabel&)> focusGained;
    boost::signals2::signal<void(TovInputLabel&)> changed;
    boost::signals2::signal<void(TovInputLabel&)> focusLost;

private:
    void refresh();
    bool atLimit() const;
    void insertAtCursor(const std::string& s);

    int cursor = 0;
    double blinkCountdown = 0.5;
    char cursorChar = ' ';
    bool hintShown = false;
    bool placeholderShown = false;
    std::string hintKey;
    std::string placeholderKey;
    std::string editText;
    bool placeholderEnabled = true;
    bool password = false;
    bool textEventsSeen = false;
};

} // namespace TovEngine
