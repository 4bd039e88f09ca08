/*
 * Lets GUI tests run without the real GUI system. A test creates a TestHost first, which registers
 * itself for the windows to call, then builds windows from markup and hands them to addTop, which
 * orders them, lays them out and owns them until the host is destroyed.
 */
#pragma once
// Markup from text, a host that stands in for the GUI system, and a screen of
// 1024 x 768 for the GUI tests.

#include "GUIWindow.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <algorithm>
#include <string>
#include <vector>

namespace guitest {

inline Velkor::XMLNode markup(const std::wstring& text) {
    Velkor::XMLNode node;
    Velkor::loadXMLNode(node, text, 1);
    return node;
}

// Top-level order, focus and hover as the GUI system keeps them.
class TestHost : public Velkor::GUIWindowHost {
public:
    // Registration is global, so one host is active at a time. The screen size is set anew here
    // and is not restored by the destructor.
    TestHost() {
        Velkor::setGuiWindowHost(this);
        Velkor::guiScreen() = Velkor::GUIScreen{1024, 768};
    }
    // The windows are released while the host is still registered, so a window that calls its host
    // while being destroyed still finds one.
    ~TestHost() override {
        for (Velkor::GUIWindow* window : tops) window->decRefCount();
        for (Velkor::GUIWindow* window : templates) window->decRefCount();
        Velkor::setGuiWindowHost(nullptr);
    }
    Velkor::GUIWindow* getFocusWindow() const override { return focus; }
    void setFocusWindow(Velkor::GUIWindow* window) override { focus = window; }
    Velkor::GUIWindow* getHoverWindow() const override { return hover; }
    void setHoverWindow(Velkor::GUIWindow* window) override { hover = window; }
    void bringToFront(Velkor::GUIWindow* window) override { move(window, true); }
    void sendToBack(Velkor::GUIWindow* window) override { move(window, false); }
    const std::vector<Velkor::GUIWindow*>& topLevelWindows() const override { return tops; }
    // Searches the templates in the order they were added; the first hit wins, and null means no
    // template has the name.
    Velkor::GUIWindow* findTemplate(const std::wstring& name) const override {
        for (Velkor::GUIWindow* window : templates)
            if (Velkor::GUIWindow* found = window->findChild(name)) return found;
        return nullptr;
    }
    // Takes the caller's reference.
    Velkor::GUIWindow* addTop(Velkor::GUIWindow* window) {
        tops.push_back(window);
        Velkor::sortByLayer(tops);
        window->recalcLayout();
        return window;
    }

    // Both lists hold one reference per window, which the destructor gives back.
    std::vector<Velkor::GUIWindow*> tops;
    std::vector<Velkor::GUIWindow*> templates;
    // Focus and hover are plain pointers that hold no reference.
    Velkor::GUIWindow* focus = nullptr;
    Velkor::GUIWindow* hover = nullptr;

private:
    void move(Velkor::GUIWindow* window, bool front) {
        auto end = std::remove(tops.begin(), tops.end(), window);
        // Must be decided before the erase, which invalidates the iterator. A window that is not
        // in the list is not added.
        const bool found = end != tops.end();
        tops.erase(end, tops.end());
        if (found) {
            if (front) tops.push_back(window);
            else tops.insert(tops.begin(), window);
        }
        // Sorting comes last, so the layer has the final say over front or back.
        Velkor::sortByLayer(tops);
    }
};

}  // namespace guitest
