/*
 * Keeps menus by name and moves between them, at once or over several frames. An animated switch
 * from one menu to another has two stages, told apart by the next menu's active flag: while it is
 * off the current root blends out, and once it is on the next root blends in. The update polls the
 * roots and takes each step, and the signals follow: menuChangeStarted, menuChanged, menuEntered.
 * Key, mouse and text input is refused while switching is set.
 */
#include "gui/TovMenuManager.h"

#include "core/TovEvents.h"
#include "gfx/TovTextureDescription.h"
#include "gui/TovButton.h"
#include "gui/TovInputLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovWindow.h"

#include <algorithm>

namespace TovEngine {

TovMenuManager::TovMenuManager() = default;

TovMenuManager::~TovMenuManager() { deleteAllMenus(); }

bool TovMenuManager::addMenu(TovMenu* menu) {
    if (!menu || menus.count(menu->getName()))
        return false;
    menus[menu->getName()] = menu;
    order.push_back(menu->getName());
    menu->setManager(this);
    return true;
}

TovMenu* TovMenuManager::findMenu(const std::string& name) const {
    auto it = menus.find(name);
    return it == menus.end() ? nullptr : it->second;
}

// Copies the menus in registration order, which the hash map cannot give. The names in order must
// all be in menus, or at throws.
std::vector<TovMenu*> TovMenuManager::menusInOrder() const {
    std::vector<TovMenu*> out;
    out.reserve(order.size());
    for (const std::string& n : order)
        out.push_back(menus.at(n));
    return out;
}

void TovMenuManager::deleteAllMenus() {
    // A focused label dies with its menu; do not keep pointing at it.
    if (focusedLabel && focusedLabel->getManager() == this)
        focusedLabel = nullptr;
    // The list is copied and the manager emptied before the first delete, so code run by a dying
    // menu finds no menu to look up.
    const std::vector<TovMenu*> all = menusInOrder();
    menus.clear();
    order.clear();
    currentMenu = nullptr;
    nextMenu = nullptr;
    switching = false;
    for (TovMenu* m : all)
        delete m;
}

void TovMenuManager::setHorizontalLayout(bool l) {
    landscape = l;
    for (TovMenu* m : menusInOrder())
        m->setHorizontalLayout(l);
}

void TovMenuManager::applyDesignVariant(int n) {
    for (TovMenu* m : menusInOrder())
        if (m->getRootWindow())
            m->getRootWindow()->applyDesignVariant(n);
}

void TovMenuManager::collectWindows(std::vector<TovWindow*>& out) const {
    out.clear();
    for (TovMenu* m : menusInOrder())
        m->collectWindows(out);
}

TovWindow* TovMenuManager::findWindow(const std::string& name) const {
    std::vector<TovWindow*> all;
    collectWindows(all);
    for (TovWindow* w : all)
        if (w->name() == name)
            return w;
    return nullptr;
}

void TovMenuManager::releaseInputFocus(TovInputLabel* label) {
    if (!label || label->getManager() != this)
        return;
    // Without releaseFocusUnchecked only the focused label passes. With it another label is
    // deactivated too, while focusedLabel goes on pointing at the one that has the focus.
    if (label != focusedLabel && !settings.releaseFocusUnchecked)
        return;
    if (label == focusedLabel)
        focusedLabel = nullptr;
    label->focused = false;
    label->deactivate();
}

void TovMenuManager::releaseFocusForSwitch() {
    TovInputLabel* label = focusedLabel;
    if (!label || label->getManager() != this)
        return;
    // The focus is given up before deactivate runs, so code called from there no longer sees this
    // label as the focused one.
    focusedLabel = nullptr;
    label->focused = false;
    label->deactivate();
}

// A button learns of its release only when the release reaches it; one taken by another
// window, or never sent (the menu left), would leave it held and repeating.
void TovMenuManager::cancelPresses(TovMenu* menu) {
    if (!menu)
        return;
    std::vector<TovWindow*> windows;
    menu->collectWindows(windows);
    for (TovWindow* w : windows)
        if (auto* b = dynamic_cast<TovButton*>(w))
            b->cancelPress();
}

void TovMenuManager::switchToMenu(bool animated, const std::string& name) {
    TovMenu* target = findMenu(name);
    if (!target)
        return;
    if (animated) {
        // With no menu to leave, the blend-out stage is skipped: the target is active at once and
        // two signals fire now, while menuEntered waits for the blend to end.
        if (!currentMenu && !nextMenu && !switching) {
            switching = true;
            nextMenu = target;
            target->setActive(true);
            target->startBlendIn();
            menuChangeStarted(nullptr, target);
            menuChanged(nullptr, target);
            return;
        }
        // An animated request is dropped while another switch runs or when the target is already
        // current; a direct one goes through even then.
        if (currentMenu && currentMenu->getName() != name && !switching && !nextMenu) {
            switching = true;
            nextMenu = target;
            target->setActive(false);
            menuChangeStarted(currentMenu, nextMenu);
            releaseFocusForSwitch();
            cancelPresses(currentMenu);
            currentMenu->clearOverlays();
            if (currentMenu->getRootWindow())
                currentMenu->getRootWindow()->blendOut();
        }
        return;
    }
    switching = true;
    nextMenu = target;
    TovMenu* old = currentMenu;
    menuChangeStarted(old, target);
    releaseFocusForSwitch();
    cancelPresses(old);
    if (old) {
        old->clearOverlays();
        if (old->getRootWindow())
            old->getRootWindow()->hideInstantly();
        old->setActive(false);
    }
    menuChanged(old, target);
    target->clearOverlays();
    if (target->getRootWindow())
        target->getRootWindow()->showInstantly();
    // Comes after the old menu's setActive(false), because both are the same menu when a direct
    // switch names the current one.
    target->setActive(true);
    currentMenu = target;
    nextMenu = nullptr;
    menuEntered(old, target);
    switching = false;
}

void TovMenuManager::update(double dt) {
    if (currentMenu && currentMenu->isActive())
        currentMenu->update(dt);
    if (nextMenu && nextMenu != currentMenu && nextMenu->isActive())
        nextMenu->update(dt);
    if (!switching || !nextMenu)
        return;
    // Going from A to B, B is inactive until A's root is idle or off screen; a later update finds
    // B active and enters it once B's root is idle. A menu without a root is not waited for.
    if (nextMenu->isActive()) {
        TovWindow* root = nextMenu->getRootWindow();
        if (!root || root->isIdle(true))
            enterNextMenu();
    } else if (currentMenu) {
        // What has left the screen, or never drew anything, need not be waited for.
        TovWindow* root = currentMenu->getRootWindow();
        if (!root || root->isIdleOnScreen(lastScreen))
            startNextBlendIn();
    }
}

void TovMenuManager::startNextBlendIn() {
    // currentMenu still names the old menu through the whole blend-in, but being inactive it is
    // neither updated nor drawn.
    currentMenu->setActive(false);
    nextMenu->setActive(true);
    nextMenu->startBlendIn();
    menuChanged(currentMenu, nextMenu);
}

// The state is settled before menuEntered fires, so a handler can start another animated switch,
// which would be dropped if switching were still set.
void TovMenuManager::enterNextMenu() {
    TovMenu* old = currentMenu;
    switching = false;
    currentMenu = nextMenu;
    nextMenu = nullptr;
    menuEntered(old, currentMenu);
}

void TovMenuManager::buildTextureGroups(TovTextureManager* textures) {
    if (!textures)
        return;
    for (TovMenu* m : menusInOrder()) {
        std::vector<TovWindow*> windows;
        m->collectWindows(windows);
        const std::string group = "TG_" + m->getName();
        // A menu the description gives no group gets one: its pictures load and go with it.
        textures->createTextureGroup(group);
        std::vector<TovWindowDesign*> designs;
        for (TovWindow* w : windows) {
            w->collectDesigns(designs);
            for (TovWindowDesign* d : designs)
                for (const auto& [layer, region] : d->layers) {
                    const std::string regionName = region.getLookupName().empty() ? region.name : region.getLookupName();
                    textures->addToTextureGroup(group, regionName);
                }
        }
    }
}

void TovMenuManager::render(TovRenderContext& ctx, int pass, const TovRect& screenRect) {
    lastScreen = screenRect;
    if (currentMenu && currentMenu->isActive())
        currentMenu->render(ctx, pass, screenRect);
    if (nextMenu && nextMenu != currentMenu && nextMenu->isActive())
        nextMenu->render(ctx, pass, screenRect);
}

namespace {
// A shown overlay takes the key and mouse input and the root behind it gets none. An overlay
// blending out is not asked, so the root answers again as soon as that blend starts.
TovWindow* inputTarget(TovMenu* m) {
    if (!m || !m->isActive())
        return nullptr;
    return m->getShownWindow() ? m->getShownWindow() : m->getRootWindow();
}
} // namespace

bool TovMenuManager::isMoving() const {
    if (switching)
        return true;
    const TovMenu* menu = currentMenu;
    return menu && (menu->isFading() || (menu->getRootWindow() && !menu->getRootWindow()->isIdle(true)) ||
                    (menu->getShownWindow() && !menu->getShownWindow()->isIdle(true)));
}

bool TovMenuManager::handleKeyEvent(const TovKeyEvent& ev, const TovKeyState& state, const TovRect& screenRect) {
    if (switching)
        return false;
    TovWindow* w = inputTarget(currentMenu);
    return w && w->handleKeyEvent(ev, state, screenRect);
}

bool TovMenuManager::handleMouseEvent(const TovMouseEvent& ev, const TovMouseState& state,
                                      const TovRect& screenRect) {
    // While the menus change, their controls are not where they will rest: nothing takes a press.
    if (switching)
        return false;
    TovWindow* w = inputTarget(currentMenu);
    const bool handled = w && w->handleMouseEvent(ev, state, screenRect);
    // The release is delivered before presses are cancelled, so a button it reaches can act on it
    // first. currentMenu is read again, since the handler may have switched menus.
    if (ev.type == TOV_MOUSE_UP && ev.button == TOV_MOUSE_LEFT)
        cancelPresses(currentMenu);
    return handled;
}

bool TovMenuManager::handleTextInput(const std::string& utf8) {
    if (switching || !focusedLabel)
        return false;
    return focusedLabel->handleTextInput(utf8);
}

} // namespace TovEngine
