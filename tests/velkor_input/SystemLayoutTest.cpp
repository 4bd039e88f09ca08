// The keyboard the layouts are built on follows the layout the system has
// active: the environment's, the X server's active group or the keyboard
// defaults; German only when nothing can be read.
#include "SystemKeyboard.h"
#include "TestFiles.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace Velkor::platform;

// The names are those of the US layout, and the numbers index the chars table of a keyboard. The
// key kY types y with "us" but z with "de".
constexpr unsigned char kQ = 0x10, kY = 0x15, kSemicolon = 0x27;

TEST(SystemLayout, TheActiveGroupPicksItsLayoutAndVariantFromTheLists) {
    // The group counts from 0 and selects the same place in both lists, so group 1 of "us,de" with
    // ",nodeadkeys" gives de with nodeadkeys. A group past the end of a single-entry list falls
    // back to that entry, and empty lists give empty names.
    const struct {
        const char *layouts, *variants;
        int group;
        const char *layout, *variant;
    } cases[] = {{"us,de", "", 1, "de", ""},         {"us,de", ",nodeadkeys", 1, "de", "nodeadkeys"},
                 {"fr", "", 0, "fr", ""},            {"fr", "", 3, "fr", ""},
                 {"", "", 0, "", ""}};
    for (const auto& c : cases) {
        const KeyboardLayoutName name = pickLayout(c.layouts, c.variants, c.group);
        EXPECT_EQ(name.layout, c.layout) << c.layouts << " " << c.group;
        EXPECT_EQ(name.variant, c.variant) << c.layouts << " " << c.group;
    }
    const std::string folder = TovTest::makeTempDir("keyboard_defaults");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is read. The quotes must be stripped and the first entry of each list taken.
    std::ofstream(folder + "/keyboard") << "XKBMODEL=\"pc105\"\nXKBLAYOUT=\"gb,de\"\nXKBVARIANT=\"extd,\"\n";
    const KeyboardLayoutName defaults = readKeyboardDefaults(folder + "/keyboard");
    EXPECT_EQ(defaults.layout, "gb");
    EXPECT_EQ(defaults.variant, "extd");
    EXPECT_TRUE(readKeyboardDefaults(folder + "/none").layout.empty());
    std::filesystem::remove_all(folder);
}

// What a key types follows the named layout, also one the build has no table for.
TEST(SystemLayout, TheNamedLayoutDecidesWhatTheKeysType) {
    const char* kept = std::getenv("XKB_DEFAULT_LAYOUT");
    // Copied because setenv may invalidate the pointer from getenv. Afterwards kept serves just to
    // tell whether the variable was set.
    const std::string before = kept ? kept : "";
    const struct {
        const char* layout;
        const char* name;
        unsigned char key;
        wchar_t typed;
    } cases[] = {{"us", "us", kY, L'y'}, {"us", "us", kSemicolon, L';'}, {"fr", "fr", kQ, L'a'},
                 {"de", "de", kY, L'z'}, {"xx-none", "de", kY, L'z'}};
    for (const auto& c : cases) {
        setenv("XKB_DEFAULT_LAYOUT", c.layout, 1);
        // Has to follow each setenv, since this call reads the environment anew. The unknown
        // "xx-none" ends at the German table.
        chooseSystemKeyboard();
        const SystemKeyboard& keyboard = systemKeyboard();
        EXPECT_STREQ(keyboard.name, c.name) << c.layout;
        EXPECT_EQ(keyboard.chars[c.key][0], c.typed) << c.layout;
    }
    if (kept) setenv("XKB_DEFAULT_LAYOUT", before.c_str(), 1);
    else unsetenv("XKB_DEFAULT_LAYOUT");
    // The keyboard is shared by the whole process, so it is put back to German for the tests that
    // follow.
    setSystemKeyboard("de");
}

// The X server (XWayland too) says which layouts it has and which is active.
TEST(SystemLayout, TheXServersActiveLayoutIsRead) {
    TovTest::VirtualDisplay display;
    if (!display.ready()) GTEST_SKIP() << display.error();
    const std::string command = "setxkbmap -display " + display.name() + " -layout fr,de -variant ,nodeadkeys";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "setxkbmap is missing";
    // Remembers whether the variable existed besides its value, so that an unset variable is not
    // restored as an empty one.
    const auto keep = [](const char* name) {
        const char* value = std::getenv(name);
        return std::pair<bool, std::string>(value != nullptr, value ? value : "");
    };
    const auto keptDisplay = keep("DISPLAY"), keptLayout = keep("XKB_DEFAULT_LAYOUT");
    setenv("DISPLAY", display.name().c_str(), 1);
    // This variable would name the layout by itself, and the answer of the X server would not be
    // what decides.
    unsetenv("XKB_DEFAULT_LAYOUT");
    const KeyboardLayoutName name = readX11Layout();
    EXPECT_EQ(name.layout, "fr");
    EXPECT_EQ(name.variant, "");
    chooseSystemKeyboard();
    EXPECT_STREQ(systemKeyboard().name, "fr");
    EXPECT_EQ(systemKeyboard().chars[kQ][0], L'a');
    for (const auto& [variable, kept] : {std::pair{"DISPLAY", keptDisplay}, std::pair{"XKB_DEFAULT_LAYOUT", keptLayout}})
        if (kept.first) setenv(variable, kept.second.c_str(), 1);
        else unsetenv(variable);
    setSystemKeyboard("de");
}

} // namespace
