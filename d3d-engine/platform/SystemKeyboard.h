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

// A layout as the system names it ("de", "us", "fr") with its variant ("" or "nodeadkeys").
struct KeyboardLayoutName {
    std::string layout;
    std::string variant;
};

// The keyboard of that name ("fr", or "de(nodeadkeys)" for a variant), or null.
const SystemKeyboard* findSystemKeyboard(const std::string& name);
// The entry of the comma lists that the active group picks ("us,de" and group 1: "de").
KeyboardLayoutName pickLayout(const std::string& layouts, const std::string& variants, int group);
// The X server's layout in its active group; empty without a display.
KeyboardLayoutName readX11Layout();
// XKBLAYOUT and XKBVARIANT of a keyboard defaults file (/etc/default/keyboard).
KeyboardLayoutName readKeyboardDefaults(const std::string& path);
// The layout the system has active: XKB_DEFAULT_LAYOUT, else the X server's
// keyboard and its active group, else the keyboard defaults; empty when
// nothing can be read.
KeyboardLayoutName readSystemLayout();
// A built-in table, else one built from the system's keyboard descriptions;
// null when the layout is unknown.
const SystemKeyboard* keyboardForLayout(const KeyboardLayoutName& name);
// The one in use: the system's active layout, German only when none can be read.
const SystemKeyboard& systemKeyboard();
// Reads the system's layout again.
void chooseSystemKeyboard();
void setSystemKeyboard(const std::string& name);

} // namespace Velkor::platform
