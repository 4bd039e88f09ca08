#pragma once
// A line entered at the engine's console as a user enters it: the console is
// opened with its key, the line put on the current line and sent with Return.
// The console sets its not-found text before it hands the line on, so a
// command that runs but leaves the reply alone shows up here, not through the
// hub alone.

#include "ConsoleCommand.h"
#include "DirectInputInterface.h"
#include "Engine.h"
#include "InputStates.h"
#include "KeyNames.h"

#include <string>

namespace TestSupport {

// The reply the console shows for the line.
inline std::wstring enteredAtConsole(const std::wstring& line) {
    Velkor::VelkorEngine& engine = Velkor::VelkorEngine::instance();
    Velkor::KeyState& keys = Velkor::DirectInputInterface::instance().getKeyState();
    auto press = [&keys](unsigned char key) {
        keys.setKey(key, true);
        keys.setKey(key, false);
    };
    const bool wasEnabled = engine.isConsoleEnabled();
    const bool wasVisible = engine.isConsoleVisible();
    engine.setConsoleEnabled(true);
    if (!wasVisible) press(Velkor::Keys::GRAVE);
    engine.trimConsoleHistory(); // makes the current line
    Velkor::TypedConsoleCommand* entered = engine.currentConsoleLine();
    if (!entered) return L"<no console line>";
    entered->parseLine(L"");
    entered->cursor = 0;
    engine.insertConsoleText(line);
    press(Velkor::Keys::RETURN);
    // The entered line stays in the history behind the fresh one.
    std::wstring reply = entered->reply;
    if (!wasVisible) press(Velkor::Keys::GRAVE);
    engine.setConsoleEnabled(wasEnabled);
    return reply;
}

} // namespace TestSupport
