#pragma once
// The system keyboards a layout is built on: for every key code the
// character typed plain, with Shift and with AltGr (0 for none, dead keys
// included) and its class. The tables are generated at build time from the
// system's keyboard descriptions.

#include <cstdint>
#include <string>

namespace Velkor::platform {

enum class KeyClass : uint8_t { None, Letter, Digit, Punctuation, Control, Other };

struct SystemKeyboard {
    const char* name; // "de", "us"
    wchar_t chars[256][3];
    KeyClass classes[256][3];
};

// The keyboard of that name, or null.
const SystemKeyboard* findSystemKeyboard(const std::string& name);
// The one in use: German unless set otherwise (or XKB_DEFAULT_LAYOUT names "us").
const SystemKeyboard& systemKeyboard();
void setSystemKeyboard(const std::string& name);

} // namespace Velkor::platform
