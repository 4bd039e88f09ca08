/*
 * Edits one line of UTF-8 text and shows it through the label's text, with a blinking cursor
 * character inserted while focused. Clicks move the focus through the menu manager's focusedLabel,
 * and key releases or SDL text events change editText at the cursor. An edit ends in refresh,
 * which repairs the cursor and rebuilds the display, and then in the changed signal. The cursor is
 * a byte offset, while length limits count code points. The focused flag must be set before
 * activate or deactivate, because both refresh the display.
 */
#include "gui/TovInputLabel.h"

#include "core/TovEventSource.h"
#include "core/TovEvents.h"
#include "gui/TovMenuManager.h"
#include "gui/TovUtf8.h"

#include <SDL.h>

namespace TovEngine {

TovInputLabel::TovInputLabel(const std::string& name, const std::string& hk, const std::string& pk)
    : TovLabel(name, ""), hintKey(hk), placeholderKey(pk) {
    refresh();
}

// The manager holds a plain pointer to the focused label, which would dangle if it were not
// cleared here.
TovInputLabel::~TovInputLabel() {
    if (TovMenuManager* m = getManager())
        if (m->focusedLabel == this)
            m->focusedLabel = nullptr;
}

// With maxLength 10, a text of 10 or more code points is cut to 9, the length at which atLimit
// reports full. A maxLength below 1 means no limit.
void TovInputLabel::setText(const std::string& t) {
    editText = t;
    if (maxLength >= 1 && utf8::length(editText) >= size_t(maxLength))
        editText = utf8::cut(editText, size_t(maxLength - 1));
    cursor = int(editText.size());
    refresh();
}

void TovInputLabel::refresh() {
    setUseLiteralText(true);
    if (cursor < 0)
        cursor = 0;
    if (size_t(cursor) > editText.size())
        cursor = int(editText.size());
    // Later erases and inserts work on bytes, so a cursor inside a multi-byte character would
    // split it.
    cursor = int(utf8::alignToBoundary(editText, size_t(cursor)));

    std::string display;
    size_t cursorAt = size_t(cursor);
    // A password shows one star per code point, so the byte cursor has to become a code point
    // index. With a two-byte first character, cursor 2 becomes index 1.
    if (password) {
        display.assign(utf8::length(editText), '*');
        cursorAt = utf8::indexOf(editText, size_t(cursor));
    } else {
        display = editText;
    }
    if (focused)
        display.insert(cursorAt, 1, cursorChar);
    TovLabel::setText(display);

    if (!hintShown && !hintKey.empty()) {
        hintShown = true;
        setUseLiteralText(false);
        key = hintKey;
    }
    // The flag lets the placeholder through for one refresh; the next goes back to literal text
    // unless the flag was reset first, as deactivate does.
    if (!placeholderShown && editText.empty() && !placeholderKey.empty() && placeholderEnabled) {
        placeholderShown = true;
        setUseLiteralText(false);
        key = placeholderKey;
    }
}

void TovInputLabel::activate() {
    activated();
    // SDL text input is shared by the whole program, so it is started, and textInputActive
    // signalled, only when it is not running yet.
    if (!SDL_IsTextInputActive()) {
        SDL_SetTextInputRect(nullptr);
        SDL_StartTextInput();
        textInputActive(true);
    }
    refresh();
    focusGained(*this);
}

void TovInputLabel::deactivate() {
    deactivated();
    if (SDL_IsTextInputActive()) {
        SDL_StopTextInput();
        textInputActive(false);
    }
    placeholderShown = false;
    refresh();
    focusLost(*this);
}

bool TovInputLabel::atLimit() const { return maxLength >= 1 && utf8::length(editText) >= size_t(maxLength - 1); }

// Needs a cursor within the text and on a character boundary, as refresh leaves it.
void TovInputLabel::insertAtCursor(const std::string& s) {
    editText.insert(size_t(cursor), s);
    cursor += int(s.size());
}

bool TovInputLabel::handleKeyEvent(const TovKeyEvent& ev, const TovKeyState& state, const TovRect& p) {
    if (ev.action != 0 || !focused)
        return TovWindow::handleKeyEvent(ev, state, p);
    placeholderShown = false;
    const int code = ev.key;
    const bool typing = (code >= 0 && code <= 36) || (code >= TOVKEY_AE && code <= TOVKEY_SZ);
    if (typing || code == TOVKEY_SPACE) {
        // With SDL text input in use the characters came already; the key release types nothing.
        if (textEventsSeen)
            return true;
        if (code == TOVKEY_SPACE) {
            insertAtCursor(" ");
        } else {
            if (atLimit())
                return TovWindow::handleKeyEvent(ev, state, p);
            const std::string t = TovEventSource::keyText(code, state.isDown(TOVKEY_SHIFT));
            if (t.empty())
                return TovWindow::handleKeyEvent(ev, state, p);
            insertAtCursor(t);
        }
    } else if (code == TOVKEY_BACKSPACE) {
        if (!editText.empty() && cursor > 0) {
            // Removes the whole character before the cursor: in a three-byte text whose last
            // character takes two bytes, cursor 3 moves to 1 and two bytes go.
            const size_t from = utf8::previous(editText, size_t(cursor));
            editText.erase(from, size_t(cursor) - from);
            cursor = int(from);
        }
    } else if (code == TOVKEY_LEFT) {
        cursor = int(utf8::previous(editText, size_t(cursor)));
    } else if (code == TOVKEY_RIGHT) {
        cursor = int(utf8::next(editText, size_t(cursor)));
    } else if (code == TOVKEY_ENTER || code == TOVKEY_ESCAPE) {
        if (TovMenuManager* m = getManager())
            m->releaseInputFocus(this);
        // Leaving the field changes no text, so changed does not fire.
        return true;
    } else {
        return TovWindow::handleKeyEvent(ev, state, p);
    }
    refresh();
    changed(*this);
    return true;
}

bool TovInputLabel::handleTextInput(const std::string& typed) {
    if (!focused)
        return false;
    // Stays set for the life of the label, so later key releases do not type the same characters
    // twice.
    textEventsSeen = true;
    placeholderShown = false;
    const std::string clean = utf8::sanitize(typed);
    bool edited = false;
    // Goes one code point at a time so that the limit can stop in the middle of a longer input.
    // With maxLength 5 and "ab" present, typing "cdef" adds only "cd". The changed signal fires
    // once for the whole input.
    for (size_t i = 0; i < clean.size();) {
        const size_t n = utf8::next(clean, i) - i;
        const std::string ch = clean.substr(i, n);
        i += n;
        if (ch != " " && atLimit())
            break;
        insertAtCursor(ch);
        edited = true;
    }
    if (edited) {
        refresh();
        changed(*this);
    }
    return true;
}

bool TovInputLabel::handleMouseEvent(const TovMouseEvent& ev, const TovMouseState& state, const TovRect& p) {
    if (ev.type == TOV_MOUSE_WHEEL_TOWARDS || ev.type == TOV_MOUSE_WHEEL_AWAY)
        return false;
    if (TovWindow::handleMouseEvent(ev, state, p))
        return true;
    if (!(inputEnabled.value() > 0.8) || ev.type != TOV_MOUSE_UP)
        return false;
    const TovPoint l = localPoint(TovPoint(ev.nx, ev.ny));
    if (l.x < 0.0 || l.x > 1.0 || l.y < 0.0 || l.y > 1.0)
        return false;
    TovMenuManager* m = getManager();
    if (!m || focused)
        return true;
    // The old label gives up focus first: its deactivate stops text input, and activate below then
    // starts it again for this label.
    if (TovInputLabel* other = m->focusedLabel; other && other != this) {
        other->focused = false;
        other->deactivate();
    }
    focused = true;
    activate();
    m->focusedLabel = this;
    return true;
}

void TovInputLabel::update(double dt) {
    TovWindow::update(dt);
    if (focused) {
        blinkCountdown -= dt;
        if (blinkCountdown < 0.0) {
            // The countdown restarts at half a second instead of carrying the overshoot, so a long
            // frame flips the cursor only once.
            blinkCountdown = 0.5;
            cursorChar = cursorChar == ' ' ? '|' : ' ';
            refresh();
        }
    }
    TovMenuManager* m = getManager();
    // When text input was stopped elsewhere, the label drops its focus too. deactivate then finds
    // input already inactive and sends focusLost, but not textInputActive.
    if (!SDL_IsTextInputActive() && m && m->focusedLabel == this) {
        m->focusedLabel = nullptr;
        focused = false;
        deactivate();
    }
}

} // namespace TovEngine
