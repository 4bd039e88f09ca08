/*
 * Builds window and menu markup from short strings, loads it into the GUI system and menu manager
 * singletons, and plays the user by hand with key arrays, direct clicks and time steps. Window
 * markup is loaded before menu markup, so that the menus can find their windows by name. Because
 * the singletons outlive a test, SetUp empties them before it and TearDown after it. The key
 * helpers share one KeyState member, which the manager receives on each simulated press.
 */
#pragma once
// The menu manager over the real GUI system, the German keyboard and a key
// state of our own: layouts and menu files from text, keys typed by hand.

#include "GUIMenu.h"
#include "GUIMenuEditLabel.h"
#include "GUISystem.h"
#include "GUIWindow.h"
#include "InputStates.h"
#include "KeyNames.h"
#include "Logger.h"
#include "SystemKeyboard.h"
#include "TastaturLayout.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace menutest {

using namespace Velkor;

constexpr unsigned char kS = 0x1F, kA = 0x1E, kB = 0x30, kUmlautA = 0x28, kDigit1 = 0x02, kDigit2 = 0x03,
                        kDigit7 = 0x08, kLess = 0x56, kZero = 0x0B;

// A plain window at (x, y) with the goals "AN", "AUS" and the extra names.
inline std::wstring window(const std::wstring& name, int x, int y, const std::wstring& extra = L"",
                           const std::wstring& type = L"") {
    const auto rect = [&](int left) {
        return L"<GUIRECT><POS_TL X_OFF=\"" + std::to_wstring(left) + L"\" Y_OFF=\"" + std::to_wstring(y) +
               L"\"/><SIZE X_OFF=\"40\" Y_OFF=\"40\"/></GUIRECT>";
    };
    std::wstring goals;
    // The goals share one rectangle and the speed 1, so they differ by name alone: tests tell them
    // apart through target(), and blend times follow from that speed.
    for (const wchar_t* goal : {L"AN", L"AUS", L"ROT", L"BLAU", L"GRUEN"})
        goals += std::wstring(L"<ANIMATION_GOAL NAME=\"") + goal + L"\" SPEED=\"1\">" + rect(x) + L"</ANIMATION_GOAL>";
    // An empty type leaves the TYPE attribute out altogether. The extra markup lands beside
    // WINDOW_PARAMS, as a child of WINDOW.
    return L"<WINDOW NAME=\"" + name + L"\"" + (type.empty() ? L"" : L" TYPE=\"" + type + L"\"") + L" USER_ID=\"" +
           name + L"\"><WINDOW_PARAMS>" + rect(x) + goals + L"</WINDOW_PARAMS>" + extra + L"</WINDOW>";
}

// Element text "a b" becomes the markup's text items "|a|" "|b|".
inline std::wstring quoteItems(const std::wstring& markup) {
    std::wstring out;
    size_t at = 0;
    // Copies character by character; after a '>' the text up to the next '<' is split at spaces,
    // so >wa wc< becomes >"|wa|" "|wc|" <. Attribute values must hold no '>', since it would count
    // as the end of a tag.
    while (at < markup.size()) {
        const wchar_t c = markup[at++];
        out.push_back(c);
        if (c != L'>') continue;
        size_t end = markup.find(L'<', at);
        if (end == std::wstring::npos) end = markup.size();
        std::wstring word;
        // Runs up to and including end, so that a word touching the '<' is still flushed; the i <
        // end test comes first and keeps that last round from reading a character.
        for (size_t i = at; i <= end; ++i) {
            if (i < end && markup[i] != L' ') {
                word.push_back(markup[i]);
            } else if (!word.empty()) {
                out += L"\"|" + word + L"|\" ";
                word.clear();
            }
        }
        at = end;
    }
    return out;
}

class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::instance().setQuiet(true);
        guiScreen() = GUIScreen{1024, 768};
        platform::setSystemKeyboard("de");
        TastaturLayoutManager::instance().clear();
        XMLNode layouts;
        ASSERT_TRUE(loadXMLNode(layouts, L"<L><TASTATUR_LAYOUT NAME=\"Deutsch\"/></L>", 1));
        TastaturLayoutManager::instance().loadLayouts(top(layouts));
        // Menus go before windows, here and in TearDown, because they refer to windows of the GUI
        // system.
        manager().clear();
        GUISystem::instance().clear();
        std::memset(keys.keys, 0, sizeof keys.keys);
        std::memset(keys.pressedKeys, 0, sizeof keys.pressedKeys);
    }
    void TearDown() override {
        manager().clear();
        GUISystem::instance().clear();
        TastaturLayoutManager::instance().clear();
        Logger::instance().setQuiet(false);
    }
    // The parser may hand back a nameless root around the element; this unwraps it. The result
    // points into parsed, which has to outlive it.
    static const XMLNode& top(const XMLNode& parsed) {
        return parsed.name.empty() && !parsed.children.empty() ? *parsed.children.front() : parsed;
    }
    static GUIMenuManagerN& manager() { return GUIMenuManagerN::instance(); }
    static GUISystem& gui() { return GUISystem::instance(); }

    // Windows (markup of WINDOW elements), then the GUIMENUS element's text.
    void load(const std::wstring& windows, const std::wstring& menus) {
        XMLNode layout, file;
        // A failed ASSERT leaves load() but not the calling test, which then runs on without its
        // menus.
        ASSERT_TRUE(loadXMLNode(layout, L"<GUI>" + quoteItems(windows) + L"</GUI>", 1));
        gui().loadLayout(top(layout));
        ASSERT_TRUE(loadXMLNode(file, L"<MENUFILE>" + quoteItems(menus) + L"</MENUFILE>", 1)) << "menu markup";
        manager().loadMenus(top(file));
    }
    // An unknown name fails the test but still yields a usable reference: a static empty menu
    // shared by later calls.
    GUIMenuN& menu(const std::wstring& name) {
        GUIMenuN* found = manager().findMenu(name);
        EXPECT_NE(found, nullptr) << "menu " << std::string(name.begin(), name.end());
        static XMLNode empty(L"GUIMENU");
        static GUIMenuN none(empty);
        return found ? *found : none;
    }
    bool active(const std::wstring& name) { return menu(name).isActive(); }
    std::wstring current() {
        GUIMenuN* menu = manager().getActiveMenu();
        return menu ? menu->getName() : L"-";
    }
    // The goal a window is on or blending to.
    std::wstring target(const std::wstring& windowName) {
        GUIWindow* found = gui().findWindow(windowName);
        if (!found) return L"?";
        GUIAnimationsGoal goal;
        found->getTargetGoal(goal);
        return goal.getName();
    }
    // Holds exactly these keys, the last one just pressed, and tells the manager.
    void type(const std::vector<unsigned char>& held, bool fresh = true) {
        // Keys not in the list count as released. With {kS, kA} both are held and kA alone is
        // freshly pressed; fresh = false holds them without a new press. An empty list leaves last
        // at 0, so index 0 is marked and reported.
        std::memset(keys.keys, 0, sizeof keys.keys);
        std::memset(keys.pressedKeys, 0, sizeof keys.pressedKeys);
        unsigned char last = 0;
        for (unsigned char key : held) {
            keys.keys[key] = 0x80;
            last = key;
        }
        if (fresh) keys.pressedKeys[last] = 0x80;
        manager().onKey(keys, last);
    }
    void tap(unsigned char key) {
        type({key});
        release();
    }
    // Clears the arrays without telling the manager, which sees the release at its next look at
    // the keys.
    void release() {
        std::memset(keys.keys, 0, sizeof keys.keys);
        std::memset(keys.pressedKeys, 0, sizeof keys.pressedKeys);
    }
    void typeText(std::initializer_list<unsigned char> sequence) {
        for (unsigned char key : sequence) tap(key);
    }
    // Emits the window's signal directly, with no mouse position or hit test involved.
    void click(const std::wstring& name) {
        GUIWindow* found = gui().findWindow(name);
        ASSERT_NE(found, nullptr);
        found->leftClicked.emit(*found);
    }
    // Advances the manager by seconds in every step, so seconds * steps in total. Window blends
    // need gui().update() instead.
    void tick(double seconds, int steps = 1) {
        for (int i = 0; i < steps; ++i) manager().update(seconds);
    }

    KeyState keys;
};

// Counts the calls of an event.
struct EventLog : sigslot::has_slots {
    std::vector<std::wstring> calls;
    void called(GUIMenuLinkN& link) { calls.push_back(link.getName()); }
    // An unknown event is passed over silently, so calls simply stays empty.
    void listen(const std::wstring& event) {
        if (GUIMenuEventN* found = GUIMenuManagerN::instance().findEvent(event))
            found->triggered.connect(this, &EventLog::called);
    }
};

}  // namespace menutest
