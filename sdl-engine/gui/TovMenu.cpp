/*
 * Runs one screen's windows: a root tree, plus registered overlays of which one can be shown while
 * another blends out. Registration enters an overlay in m_windows and m_order, which hold the same
 * names; the blend and show calls then move it through the slots m_shown and m_fadingWindow, and
 * update and render visit just the root and those slots. A window's m_registeredIn lists the menus
 * that refer to it, by registration or by slot, so that a shared window passes from a deleted menu
 * to one still holding it.
 */
#include "gui/TovMenu.h"

#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"

#include <algorithm>

namespace TovEngine {

namespace {
void addRef(TovWindow* w, std::vector<TovMenu*>& list, TovMenu* m) {
    if (w && std::find(list.begin(), list.end(), m) == list.end())
        list.push_back(m);
}
} // namespace

TovMenu::TovMenu(const std::string& name) : m_name(name) {}

// The pointers are copied out and the menu is emptied before the first delete, so a window's
// destructor reaching back into this menu finds no entry or slot to act on.
TovMenu::~TovMenu() {
    std::vector<TovWindow*> overlays;
    for (const std::string& n : m_order)
        overlays.push_back(m_windows[n]);
    // A shown or fading window that is no longer registered is not this menu's to delete; it is
    // only unlinked here.
    std::vector<TovWindow*> loose;
    if (m_shown && std::find(overlays.begin(), overlays.end(), m_shown) == overlays.end())
        loose.push_back(m_shown);
    if (m_fadingWindow && std::find(overlays.begin(), overlays.end(), m_fadingWindow) == overlays.end())
        loose.push_back(m_fadingWindow);
    m_windows.clear();
    m_order.clear();
    m_shown = nullptr;
    m_fadingWindow = nullptr;
    m_fading = false;

    for (TovWindow* w : loose) {
        auto& refs = w->m_registeredIn;
        refs.erase(std::remove(refs.begin(), refs.end(), this), refs.end());
        if (w->getMenu() == this)
            w->setMenu(nullptr);
    }
    for (TovWindow* w : overlays) {
        auto& refs = w->m_registeredIn;
        refs.erase(std::remove(refs.begin(), refs.end(), this), refs.end());
        TovMenu* stillRegistering = nullptr;
        // A menu can be in refs through a slot alone, so only one that still registers this very
        // window may inherit it. With a window registered in A and B, deleting A passes it to B,
        // and deleting B then finds no other menu.
        for (TovMenu* m : refs)
            if (m->findRegisteredWindow(w->name()) == w) {
                stillRegistering = m;
                break;
            }
        if (stillRegistering || w->isOwnedOutsideMenus()) {
            // Another menu (or the tutorial manager) still holds it: hand it over, do not delete.
            if (w->getMenu() == this)
                w->setMenu(stillRegistering);
            continue;
        }
        delete w;
    }
    delete m_root;
    m_root = nullptr;
}

void TovMenu::setManager(TovMenuManager* manager) {
    m_manager = manager;
    if (m_root)
        m_root->setManager(manager);
}

void TovMenu::bindRootWindow(TovWindow* root) {
    m_root = root;
    bindRootWindow();
}

void TovMenu::bindRootWindow() {
    if (!m_root)
        return;
    m_root->setMenu(this);
    m_root->setManager(m_manager);
}

void TovMenu::registerWindow(TovWindow* w) {
    if (!w || m_windows.count(w->name()))
        return;
    m_windows[w->name()] = w;
    m_order.push_back(w->name());
    addRef(w, w->m_registeredIn, this);
    w->hideInstantly();
    w->setManager(m_manager);
    w->setMenu(this);
}

bool TovMenu::hasWindow(const std::string& name) const { return m_windows.count(name) != 0; }

TovWindow* TovMenu::findRegisteredWindow(const std::string& name) const {
    auto it = m_windows.find(name);
    return it == m_windows.end() ? nullptr : it->second;
}

void TovMenu::unregisterWindow(const std::string& name, bool deleteWindow) {
    auto it = m_windows.find(name);
    if (it == m_windows.end())
        return;
    TovWindow* w = it->second;
    if (deleteWindow) {
        delete w; // its destructor drops every menu's references
        return;
    }
    m_windows.erase(it);
    m_order.erase(std::remove(m_order.begin(), m_order.end(), name), m_order.end());
    // The shown or fading slot may keep referring to it; the back reference stays while it does.
    releaseRef(w);
}

// Entries are matched by pointer, not by name, and both slots are emptied too, so the next update
// or render cannot reach the dying window.
void TovMenu::forgetWindow(TovWindow* w) {
    for (auto it = m_windows.begin(); it != m_windows.end();) {
        if (it->second == w) {
            m_order.erase(std::remove(m_order.begin(), m_order.end(), it->first), m_order.end());
            it = m_windows.erase(it);
        } else {
            ++it;
        }
    }
    if (m_shown == w)
        m_shown = nullptr;
    if (m_fadingWindow == w) {
        m_fadingWindow = nullptr;
        m_fading = false;
    }
    auto& refs = w->m_registeredIn;
    refs.erase(std::remove(refs.begin(), refs.end(), this), refs.end());
}

void TovMenu::releaseRef(TovWindow* w) {
    // Back references must not outlive the menu's last reference to the window.
    if (!w || w == m_shown || w == m_fadingWindow || findRegisteredWindow(w->name()) == w)
        return;
    auto& refs = w->m_registeredIn;
    refs.erase(std::remove(refs.begin(), refs.end(), this), refs.end());
}

// The slot changes before releaseRef runs, because releaseRef keeps the back reference of whatever
// the slots hold. Setting the same window again therefore loses nothing.
void TovMenu::setShown(TovWindow* w) {
    TovWindow* old = m_shown;
    m_shown = w;
    if (w)
        addRef(w, w->m_registeredIn, this);
    releaseRef(old);
}

// No back reference is added here: a window comes from the shown slot, which has already put one
// in place.
void TovMenu::setFading(TovWindow* w, bool fading) {
    TovWindow* old = m_fadingWindow;
    m_fadingWindow = w;
    m_fading = fading;
    releaseRef(old);
}

void TovMenu::dropFromFading(TovWindow* w) {
    // An overlay shown again during its own blend-out is the shown one only, so it stays drawn.
    if (w && w == m_fadingWindow)
        setFading(nullptr, false);
}

void TovMenu::blendInWindow(const std::string& name, bool useDesign, const std::string& design) {
    TovWindow* w = findRegisteredWindow(name);
    if (!w)
        return;
    // The shown overlay must not go on to blendOutWindow, which would move it to the fading slot;
    // it is left alone or has its blend restarted.
    if (w == m_shown) {
        if (m_manager && m_manager->settings.restartShownBlendIn) {
            if (useDesign)
                w->blendToDesign(design);
            else
                w->blendIn();
        }
        return;
    }
    // An overlay already shown takes the fading slot and pushes out whatever was blending there.
    // With nothing shown, blendOutWindow returns at once and w itself may still be fading, which
    // dropFromFading then ends.
    blendOutWindow(useDesign, design);
    dropFromFading(w);
    setShown(w);
    if (useDesign)
        w->blendToDesign(design);
    else
        w->blendIn();
}

TovWindow* TovMenu::blendOutWindow(bool useDesign, const std::string& design) {
    if (!m_shown)
        return nullptr;
    TovWindow* w = m_shown;
    if (useDesign)
        w->blendToDesign(design);
    else
        w->blendOut();
    // Cleared directly, not through setShown: that would drop the back reference of an
    // unregistered window before the fading slot takes it over.
    m_shown = nullptr;
    setFading(w, true);
    return w;
}

void TovMenu::showWindow(const std::string& name, bool useDesign, const std::string& design) {
    TovWindow* w = findRegisteredWindow(name);
    if (!w || w == m_shown)
        return;
    hideWindow(useDesign, design);
    dropFromFading(w);
    setShown(w);
    if (useDesign)
        w->setDesign(design);
    else
        w->showInstantly();
}

void TovMenu::hideWindow(bool useDesign, const std::string& design) {
    if (!m_shown)
        return;
    TovWindow* w = m_shown;
    if (useDesign)
        w->setDesign(design);
    else
        w->hideInstantly();
    setShown(nullptr);
}

void TovMenu::clearOverlays() {
    if (m_shown)
        m_shown->hideInstantly();
    setShown(nullptr);
    setFading(nullptr, false);
}

void TovMenu::startBlendIn() {
    clearOverlays();
    if (m_root)
        m_root->blendIn();
}

void TovMenu::setHorizontalLayout(bool landscape) {
    for (const std::string& n : m_order)
        m_windows[n]->setHorizontalLayout(landscape);
    if (m_root)
        m_root->setHorizontalLayout(landscape);
}

void TovMenu::collectWindows(std::vector<TovWindow*>& out) const {
    if (m_root)
        m_root->collectSubtree(out);
    for (const std::string& n : m_order)
        m_windows.at(n)->collectSubtree(out);
}

void TovMenu::update(double dt) {
    if (m_root)
        m_root->update(dt);
    if (m_fading && m_fadingWindow) {
        m_fadingWindow->update(dt);
        // The slot is tested again because the window's update may have emptied it. An idle window
        // has finished its blend and leaves the slot, so it is no longer drawn.
        if (m_fadingWindow && m_fadingWindow->isIdle(true)) {
            setFading(nullptr, false);
        }
    }
    if (m_shown)
        m_shown->update(dt);
}

// The call order sets the layering: the root first, then the overlay going out, then the shown
// one.
void TovMenu::render(TovRenderContext& ctx, int pass, const TovRect& parentRect) {
    const TovColor white(1.0, 1.0, 1.0);
    if (m_root)
        m_root->render(ctx, pass, parentRect, white, 1.0);
    if (m_fading && m_fadingWindow)
        m_fadingWindow->render(ctx, pass, parentRect, white, 1.0);
    if (m_shown)
        m_shown->render(ctx, pass, parentRect, white, 1.0);
}

} // namespace TovEngine
