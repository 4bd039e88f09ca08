// Menu files over arbitrary bytes: a layout, the menu file with its menus,
// links and key names on the German keyboard, then typed keys, held
// modifiers, window clicks and frames on a key state of our own.
// Input: layout markup, byte 1, menu markup, byte 1, actions (one per byte).
#include "GUIMenu.h"
#include "GUISystem.h"
#include "GUIWindow.h"
#include "InputStates.h"
#include "KeyNames.h"
#include "Logger.h"
#include "NamedObject.h"
#include "SystemKeyboard.h"
#include "TastaturLayout.h"
#include "XMLFile.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Skips a nameless wrapper node and gives its first child. The result is a reference into the
// parsed tree, so that tree must outlive its use.
const Velkor::XMLNode& top(const Velkor::XMLNode& parsed) {
    return parsed.name.empty() && !parsed.children.empty() ? *parsed.children.front() : parsed;
}

}  // namespace

// Splits the input into layout, menus and actions, loads the first two into the shared GUI and
// menu managers, then plays the actions one byte at a time. The byte's range picks the kind of
// action and its low bits supply the argument.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Velkor;
    static const bool once = [] {
        Logger::instance().setQuiet(true);
        guiScreen() = GUIScreen{1024, 768};
        platform::setSystemKeyboard("de");
        XMLNode layouts;
        loadXMLNode(layouts, L"<L><TASTATUR_LAYOUT NAME=\"Deutsch\"/></L>", 1);
        TastaturLayoutManager::instance().loadLayouts(layouts);
        return true;
    }();
    (void)once;
    if (size > 1 << 14) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const size_t firstCut = bytes.find('\x01');
    const size_t secondCut = firstCut == std::string::npos ? std::string::npos : bytes.find('\x01', firstCut + 1);
    const std::string layoutBytes = bytes.substr(0, firstCut);
    // With bytes A, 1, B, 1, C the cuts are 1 and 3, so the menu part is substr(2, 1), which is B.
    // Without a second cut the length wraps to a huge number and substr stops at the end of the
    // input.
    const std::string menuBytes =
        firstCut == std::string::npos ? std::string() : bytes.substr(firstCut + 1, secondCut - firstCut - 1);
    const std::string actions = secondCut == std::string::npos ? std::string() : bytes.substr(secondCut + 1);

    GUISystem& gui = GUISystem::instance();
    GUIMenuManagerN& menus = GUIMenuManagerN::instance();
    XMLNode layout, menuFile;
    if (loadXMLNode(layout, decodeMarkupBytes(layoutBytes.data(), layoutBytes.size()), 1)) gui.loadLayout(top(layout));
    if (loadXMLNode(menuFile, decodeMarkupBytes(menuBytes.data(), menuBytes.size()), 1)) menus.loadMenus(top(menuFile));

    KeyState keys;
    std::memset(keys.keys, 0, sizeof keys.keys);
    std::memset(keys.pressedKeys, 0, sizeof keys.pressedKeys);
    const unsigned char modifiers[4] = {Keys::LSHIFT, Keys::LCONTROL, Keys::RMENU, Keys::LMENU};
    // At most 256 actions run, which bounds the time one input can take.
    for (size_t i = 0; i < actions.size() && i < 256; ++i) {
        const unsigned char action = static_cast<unsigned char>(actions[i]);
        // A fresh press counts for one action only, so the array is wiped before each byte while
        // held keys stay in keys.keys.
        std::memset(keys.pressedKeys, 0, sizeof keys.pressedKeys);
        if (action < 0xC0) {
            // A key typed fresh, or repeated while held when the byte before was the same.
            const bool repeat = i > 0 && static_cast<unsigned char>(actions[i - 1]) == action;
            keys.keys[action] = 0x80;
            if (!repeat) keys.pressedKeys[action] = 0x80;
            menus.onKey(keys, action);
            // The key is let go only when the next byte differs, so the same byte twice gives one
            // press followed by one repeat with the key still down.
            if (i + 1 >= actions.size() || static_cast<unsigned char>(actions[i + 1]) != action) keys.keys[action] = 0;
        } else if (action < 0xD0) {
            // Toggles the modifier: the first such byte holds it down, the next one for the same
            // key releases it. No key event is sent to the menus.
            keys.keys[modifiers[action & 3]] ^= 0x80;
        } else if (action < 0xF0) {
            std::vector<GUIWindow*> windows;
            gui.collectAllWindows(windows);
            if (windows.empty()) continue;
            // The low four bits wrap around the window count: 0xD5 with three windows gives 5 % 3,
            // the window at index 2, and a left click.
            GUIWindow* window = windows[(action & 0x0F) % windows.size()];
            if (action < 0xE0) window->leftClicked.emit(*window);
            else window->rightClicked.emit(*window);
        } else if (action < 0xF8) {
            // Bytes 0xF0 to 0xF7 become steps from -4 to 3, so both directions and a step of zero
            // occur.
            menus.stepHistory(static_cast<int>(action & 7) - 4, -1);
        } else {
            // Bytes 0xF8 to 0xFF advance time by 0 to 0.35 seconds, including a frame in which no
            // time passes.
            const double seconds = 0.05 * (action & 7);
            menus.update(seconds);
            gui.update(seconds);
        }
    }
    // Both managers are singletons, so whatever this input loaded is dropped before the next one.
    menus.clear();
    gui.clear();
    clearMissingNames();
    return 0;
}
