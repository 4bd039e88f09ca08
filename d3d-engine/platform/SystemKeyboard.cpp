/*
 * Finds the table of characters and key classes for the user's keyboard layout and keeps one as
 * current. The layout name comes from the environment, then X11, then a defaults file; it is
 * looked up among the generated tables and those built earlier, and built through xkbcommon when
 * neither has it. The first call to systemKeyboard makes the choice if nothing has set one. Built
 * tables and their names stay in function-local statics, so pointers handed out remain valid.
 */
#include "SystemKeyboard.h"
#include "XkbKeyColumns.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <deque>
#include <fstream>
#include <memory>
#include <vector>

namespace Velkor::platform {

// Generated: every keyboard the build described, and their count.
extern const SystemKeyboard kSystemKeyboards[];
extern const int kSystemKeyboardCount;

namespace {
// Returned by reference so that callers assign the choice through it; null means nothing has been
// chosen yet.
const SystemKeyboard*& currentKeyboard() {
    static const SystemKeyboard* keyboard = nullptr;
    return keyboard;
}

// Keyboards built while running, kept for the program's life (callers hold pointers).
std::deque<std::unique_ptr<SystemKeyboard>>& builtKeyboards() {
    static std::deque<std::unique_ptr<SystemKeyboard>> keyboards;
    return keyboards;
}
// A deque leaves its elements in place on push_back, so a c_str() taken from one entry survives
// later additions, even for short strings stored inside the object.
std::deque<std::string>& builtNames() {
    static std::deque<std::string> names;
    return names;
}

// Entry of a comma-separated list, counted from 0: in "us,de,fr" index 1 skips past the first
// comma to 3 and gives "de". An index past the end gives an empty string, just as an empty entry
// does.
std::string entryAt(const std::string& list, int index) {
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const size_t comma = list.find(',', start);
        if (comma == std::string::npos) return std::string();
        start = comma + 1;
    }
    const size_t end = list.find(',', start);
    return list.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The table of a layout from the system's keyboard descriptions, as the build makes its own.
std::unique_ptr<SystemKeyboard> buildFromXkb(const KeyboardLayoutName& name) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
    if (!context) return nullptr;
    const xkb_rule_names rules{"evdev", "pc105", name.layout.c_str(), name.variant.c_str(), ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &rules, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap) {
        xkb_context_unref(context);
        return nullptr;
    }
    // The classes follow the characters whatever the program's own locale is.
    const std::string previous = std::setlocale(LC_CTYPE, nullptr) ? std::setlocale(LC_CTYPE, nullptr) : "C";
    // The previous locale's name was copied into a string beforehand, since setlocale may
    // overwrite the buffer it returned.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    auto keyboard = std::make_unique<SystemKeyboard>();
    for (int code = 0; code < 256; ++code) {
        uint32_t columns[3];
        readKeyColumns(keymap, code, columns);
        for (int c = 0; c < 3; ++c) {
            const uint32_t produced = columns[c];
            keyboard->chars[code][c] = static_cast<wchar_t>(produced);
            keyboard->classes[code][c] = keyClassOf(produced);
        }
    }
    std::setlocale(LC_CTYPE, previous.c_str());
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
    builtNames().push_back(name.variant.empty() ? name.layout : name.layout + "(" + name.variant + ")");
    keyboard->name = builtNames().back().c_str();
    return keyboard;
}

} // namespace

const SystemKeyboard* findSystemKeyboard(const std::string& name) {
    for (int index = 0; index < kSystemKeyboardCount; ++index)
        if (name == kSystemKeyboards[index].name) return &kSystemKeyboards[index];
    for (const auto& keyboard : builtKeyboards())
        if (name == keyboard->name) return keyboard.get();
    return nullptr;
}

// Layout and variant are paired by position: "us,de" with ",nodeadkeys" and group 1 gives de with
// nodeadkeys. The fallback replaces both together, so a variant is not left with another entry's
// layout.
KeyboardLayoutName pickLayout(const std::string& layouts, const std::string& variants, int group) {
    KeyboardLayoutName name{entryAt(layouts, group), entryAt(variants, group)};
    // A group beyond the list is the first layout's.
    if (name.layout.empty()) name = {entryAt(layouts, 0), entryAt(variants, 0)};
    return name;
}

// Takes the first layout of KEY=value lines, with one pair of surrounding double quotes removed.
// Keys must match exactly, and a later line overrides an earlier one. A file that cannot be opened
// yields an empty name.
KeyboardLayoutName readKeyboardDefaults(const std::string& path) {
    std::ifstream in(path);
    std::string layouts, variants;
    for (std::string line; std::getline(in, line);) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string value = line.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        const std::string key = line.substr(0, equals);
        if (key == "XKBLAYOUT") layouts = value;
        else if (key == "XKBVARIANT") variants = value;
    }
    return pickLayout(layouts, variants, 0);
}

KeyboardLayoutName readSystemLayout() {
    // A variable that is set but empty counts as unset, and the variant variable is read only
    // alongside a layout.
    if (const char* layouts = std::getenv("XKB_DEFAULT_LAYOUT"); layouts && *layouts) {
        const char* variants = std::getenv("XKB_DEFAULT_VARIANT");
        return pickLayout(layouts, variants ? variants : "", 0);
    }
    KeyboardLayoutName name = readX11Layout();
    if (name.layout.empty()) name = readKeyboardDefaults("/etc/default/keyboard");
    return name;
}

const SystemKeyboard* keyboardForLayout(const KeyboardLayoutName& name) {
    if (name.layout.empty()) return nullptr;
    const std::string full = name.variant.empty() ? name.layout : name.layout + "(" + name.variant + ")";
    // Searching under the same "layout(variant)" form that buildFromXkb registers means a layout
    // built once is reused.
    if (const SystemKeyboard* known = findSystemKeyboard(full)) return known;
    if (std::unique_ptr<SystemKeyboard> built = buildFromXkb(name)) {
        builtKeyboards().push_back(std::move(built));
        return builtKeyboards().back().get();
    }
    // Without the system's descriptions a variant falls back to its plain layout.
    return name.variant.empty() ? nullptr : findSystemKeyboard(name.layout);
}

void chooseSystemKeyboard() {
    currentKeyboard() = keyboardForLayout(readSystemLayout());
    if (!currentKeyboard()) currentKeyboard() = findSystemKeyboard("de");
    // Relies on the generated list having at least one entry, which lets systemKeyboard
    // dereference the result.
    if (!currentKeyboard()) currentKeyboard() = &kSystemKeyboards[0];
}

const SystemKeyboard& systemKeyboard() {
    if (!currentKeyboard()) chooseSystemKeyboard();
    return *currentKeyboard();
}

// An unknown name keeps the current choice; nothing is built here.
void setSystemKeyboard(const std::string& name) {
    if (const SystemKeyboard* found = findSystemKeyboard(name)) currentKeyboard() = found;
}

} // namespace Velkor::platform
