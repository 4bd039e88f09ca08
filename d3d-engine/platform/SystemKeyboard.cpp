#include "SystemKeyboard.h"

#include <cstdlib>
#include <cstring>

namespace Velkor::platform {

// Generated: every keyboard the build described, and their count.
extern const SystemKeyboard kSystemKeyboards[];
extern const int kSystemKeyboardCount;

namespace {
const SystemKeyboard*& current() {
    static const SystemKeyboard* keyboard = nullptr;
    return keyboard;
}
} // namespace

const SystemKeyboard* findSystemKeyboard(const std::string& name) {
    for (int index = 0; index < kSystemKeyboardCount; ++index)
        if (name == kSystemKeyboards[index].name) return &kSystemKeyboards[index];
    return nullptr;
}

const SystemKeyboard& systemKeyboard() {
    if (!current()) {
        const char* wanted = std::getenv("XKB_DEFAULT_LAYOUT");
        if (wanted && std::strncmp(wanted, "us", 2) == 0) current() = findSystemKeyboard("us");
        if (!current()) current() = findSystemKeyboard("de");
        if (!current()) current() = &kSystemKeyboards[0];
    }
    return *current();
}

void setSystemKeyboard(const std::string& name) {
    if (const SystemKeyboard* found = findSystemKeyboard(name)) current() = found;
}

} // namespace Velkor::platform
