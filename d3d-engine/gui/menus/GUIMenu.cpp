/*
 * Builds menus from XML, switches them on and off by blending their windows, and passes keys,
 * clicks and frame time to links. Loading runs in a fixed order: window layouts first, because a
 * menu looks its windows up by name while it is constructed, then menus, links and events, and
 * then the initial activations, which look other menus up by name. Activating a menu can switch
 * further menus off and on; a busy flag per menu ends cycles. Making a menu current also records
 * it in a history and reports the change. Input and ticks work on a list of links gathered
 * beforehand, so that an action may change menus while the list is being walked.
 */
#include "GUIMenu.h"

#include "DirectInputInterface.h"
#include "GUISystem.h"
#include "GUIWindow.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <algorithm>
#include <limits>

namespace Velkor {

namespace {

const XMLAttribute* attribute(const XMLNode& node, const wchar_t* name) { return node.findAttribute(name); }

// Without the element, mask and names keep the values they had. That matters for INVERT_STATE,
// whose mask starts with all bits set: a menu that says nothing switches off every other menu with
// a non-zero id, unless it is ignored. An element without ID_MASK replaces just the names.
void readMaskAndNames(const XMLNode& menu, const wchar_t* element, uint32_t& mask, NameList& names) {
    const XMLNode* child = menu.findChild(element);
    if (!child) return;
    if (const XMLAttribute* value = attribute(*child, L"ID_MASK")) mask = value->asUnsigned();
    names = readTextItems(child);
}

bool contains(const std::vector<GUIMenuN*>& menus, const GUIMenuN* menu) {
    return std::find(menus.begin(), menus.end(), menu) != menus.end();
}

// The menus of a mask followed by the existing menus of the names.
std::vector<GUIMenuN*> menusOf(uint32_t mask, const NameList& names) {
    GUIMenuManagerN& manager = GUIMenuManagerN::instance();
    // A menu that matches the mask and is also named appears twice, as the two sources are not
    // compared.
    std::vector<GUIMenuN*> found = manager.menusByMask(mask);
    for (const std::wstring& name : names)
        if (GUIMenuN* menu = manager.findMenu(name)) found.push_back(menu);
    return found;
}

}  // namespace

GUIMenuN::GUIMenuN(const XMLNode& element) : NamedObject(element) {
    if (const XMLAttribute* value = attribute(element, L"MENU_ID")) menuId_ = value->asUnsigned();
    if (const XMLAttribute* value = attribute(element, L"SPEED")) speed_ = saneSpeed(value->asDouble(), 1.0);
    if (const XMLAttribute* value = attribute(element, L"ACTIVE")) active_ = value->asInt() != 0;
    if (const XMLAttribute* value = attribute(element, L"ACTIVATE_GOAL")) activateGoalDefault_ = value->value;
    if (const XMLAttribute* value = attribute(element, L"DEACTIVATE_GOAL")) deactivateGoalDefault_ = value->value;
    if (const XMLAttribute* value = attribute(element, L"USE_ONLY_THIS_LINKS")) useOnlyOwnLinks_ = value->asInt() != 0;
    if (const XMLAttribute* value = attribute(element, L"ON_ACTIVATE_LINK")) onActivateLink_ = value->value;
    // The working goals start as copies of the defaults. Other menus may later replace the working
    // goal, and the default remains to fall back on or return to.
    activateGoal_ = activateGoalDefault_;
    deactivateGoal_ = deactivateGoalDefault_;

    if (const XMLNode* linked = element.findChild(L"LINKED_GUI_WINDOWS")) {
        for (const std::wstring& name : readTextItems(linked)) {
            GUIWindow* window = GUISystem::instance().findWindow(name);
            // An unknown name takes no slot, which keeps the window list and both ignore lists the
            // same length. With names A, B, C and no window B, the second ignore value applies to
            // C.
            if (!window) continue;
            window->incRefCount();
            linkedWindows_.push_back(window);
            ignoreOnActivate_.push_back(false);
            ignoreOnDeactivate_.push_back(false);
        }
        // The i-th value belongs to the i-th window that was found.
        const auto readBits = [&](const wchar_t* name, std::vector<bool>& bits) {
            const XMLNode* child = linked->findChild(name);
            if (!child) return;
            // Surplus values are dropped, and windows without a value keep false, so they take
            // part in the blend.
            for (unsigned i = 0; i < child->getPropertyCount() && i < bits.size(); ++i)
                bits[i] = child->getProperty(i)->asInt() != 0;
        };
        readBits(L"IGNORE_ON_ACTIVATE", ignoreOnActivate_);
        readBits(L"IGNORE_ON_DEACTIVATE", ignoreOnDeactivate_);
    }
    readMaskAndNames(element, L"INVERT_STATE", invertMask_, invertNames_);
    readMaskAndNames(element, L"SAME_STATE", sameMask_, sameNames_);
    readMaskAndNames(element, L"IGNORE_STATE", ignoreMask_, ignoreNames_);
    linkNames_ = readTextItems(element.findChild(L"GUIMENULINKS"));
    for (const XMLNode* child : element.children) {
        if (child->name == L"GUIMENULINK") {
            ownLinks_.push_back(readGUIMenuLink(*child));
        } else if (child->name == L"USE_ACTIVATE_GOAL" || child->name == L"USE_DEACTIVATE_GOAL") {
            // A missing GOAL becomes an empty string, which activate() reads as a request to
            // restore the target menu's default goal.
            const XMLAttribute* menu = attribute(*child, L"MENU");
            const XMLAttribute* goal = attribute(*child, L"GOAL");
            GoalOverride entry{menu ? menu->value : L"", goal ? goal->value : L""};
            (child->name == L"USE_ACTIVATE_GOAL" ? activateGoalOverrides_ : deactivateGoalOverrides_)
                .push_back(std::move(entry));
        }
    }
}

GUIMenuN::~GUIMenuN() {
    // Windows were retained one by one in the constructor, and own links carry the reference from
    // their creation. Global links named in linkNames_ are not released here, as this menu took no
    // reference to them.
    for (GUIWindow* window : linkedWindows_) window->decRefCount();
    for (GUIMenuLinkN* link : ownLinks_) link->decRefCount();
}

// Each window picks its goal separately: the working goal if it has it, else the menu's default,
// else the built-in name, which is passed on without a check. One menu can therefore drive windows
// that define different sets of goals.
void GUIMenuN::blendWindows(const std::wstring& goal, const std::wstring& fallback, const wchar_t* builtIn,
                            const std::vector<bool>& ignore, double speed) {
    for (size_t i = 0; i < linkedWindows_.size(); ++i) {
        if (ignore[i]) continue;
        GUIWindow* window = linkedWindows_[i];
        if (window->hasGoal(goal)) window->blendToGoal(goal, speed, false);
        else if (window->hasGoal(fallback)) window->blendToGoal(fallback, speed, false);
        else window->blendToGoal(builtIn, speed, false);
    }
}

void GUIMenuN::activate(double speed) {
    // Menus that activate each other through SAME_STATE stop here.
    if (busy_) return;
    busy_ = true;
    active_ = true;
    GUIMenuManagerN& manager = GUIMenuManagerN::instance();
    // Overrides are written before any blending, so they already count for this menu and for the
    // menus switched below. If this menu sets goal X as the deactivate goal of B and also switches
    // B off, B blends to X now. The override stays in B until another one replaces it.
    for (const GoalOverride& entry : activateGoalOverrides_)
        if (GUIMenuN* menu = manager.findMenu(entry.first))
            menu->activateGoal_ = entry.second.empty() ? menu->activateGoalDefault_ : entry.second;
    for (const GoalOverride& entry : deactivateGoalOverrides_)
        if (GUIMenuN* menu = manager.findMenu(entry.first))
            menu->deactivateGoal_ = entry.second.empty() ? menu->deactivateGoalDefault_ : entry.second;
    // This menu's windows are blended before other menus are touched. A window shared with a menu
    // that is switched off below receives that menu's deactivate goal afterwards, unless that menu
    // ignores the window on deactivation.
    blendWindows(activateGoal_, activateGoalDefault_, L"AN", ignoreOnActivate_, speed);

    // The ignore list overrules both lists below, whichever way a menu got into them.
    const std::vector<GUIMenuN*> ignored = menusOf(ignoreMask_, ignoreNames_);
    // Switching off comes before switching on, so a menu found in both lists ends up active.
    // deactivate() does not spread to further menus.
    for (GUIMenuN* menu : menusOf(invertMask_, invertNames_))
        if (menu != this && !contains(ignored, menu)) menu->deactivate(speed);
    // This runs the other menu's whole activation, including its own invert list. That list may
    // contain this menu, but busy_ makes the deactivate() call return at once.
    for (GUIMenuN* menu : menusOf(sameMask_, sameNames_))
        if (menu != this && !contains(ignored, menu)) menu->activate(speed);

    // busy_ is still set during these calls, so a link action that activates or deactivates this
    // same menu has no effect on it. The loop walks a copy of the link list, which stays valid if
    // the cached one is rebuilt meanwhile.
    for (GUIMenuLinkN* link : getLinks()) link->onMenuActivated();
    if (GUIMenuLinkN* link = findLink(onActivateLink_)) link->trigger();
    busy_ = false;
}

// Only the state and the windows change. If this is the manager's current menu it remains current,
// and its links are still collected.
void GUIMenuN::deactivate(double speed) {
    if (busy_) return;
    busy_ = true;
    active_ = false;
    blendWindows(deactivateGoal_, deactivateGoalDefault_, L"AUS", ignoreOnDeactivate_, speed);
    busy_ = false;
}

const std::vector<GUIMenuLinkN*>& GUIMenuN::linksInOrder() const {
    const GUIMenuManagerN& manager = GUIMenuManagerN::instance();
    // The number of global links serves as the cache key: names resolved against 3 links are
    // looked up again once a further load makes it 5. The initial value, the largest size_t,
    // forces the first lookup. Names that are not found are left out until the count changes.
    if (resolvedForGlobalCount_ != manager.globalLinkCount()) {
        resolvedLinks_ = ownLinks_;
        for (const std::wstring& name : linkNames_)
            if (GUIMenuLinkN* link = manager.findLink(name)) resolvedLinks_.push_back(link);
        resolvedForGlobalCount_ = manager.globalLinkCount();
    }
    return resolvedLinks_;
}

GUIMenuLinkN* GUIMenuN::findLink(const std::wstring& name) const {
    // An own link hides a global one of the same name. The global search is not limited to the
    // names this menu lists.
    for (GUIMenuLinkN* link : ownLinks_)
        if (link->getName() == name) return link;
    return GUIMenuManagerN::instance().findLink(name);
}

// ---------------------------------------------------------------------------

GUIMenuManagerN& GUIMenuManagerN::instance() {
    static GUIMenuManagerN manager;
    return manager;
}

GUIMenuManagerN::GUIMenuManagerN() {
    // Made first, so it outlives the manager, which disconnects from its windows.
    GUISystem::instance();
    // The key connection is made once and survives clear(), whereas window clicks are connected
    // again by each loadMenus().
    DirectInputInterface::instance().getKeyState().onKeyTyped.connect(this, &GUIMenuManagerN::onKey);
}

GUIMenuManagerN::~GUIMenuManagerN() { clear(); }

void GUIMenuManagerN::clear() {
    std::vector<GUIWindow*> windows;
    GUISystem::instance().collectAllWindows(windows);
    for (GUIWindow* window : windows) {
        window->leftClicked.disconnect(this);
        window->rightClicked.disconnect(this);
    }
    if (currentMenu_) currentMenu_->decRefCount();
    currentMenu_ = nullptr;
    // The history holds plain pointers without references, so it must be emptied together with the
    // menus. The current menu has a reference of its own, released above.
    history_.clear();
    historyIndex_ = -1;
    for (GUIMenuN* menu : menus_) menu->decRefCount();
    for (GUIMenuLinkN* link : globalLinks_) link->decRefCount();
    for (GUIMenuEventN* event : events_) event->decRefCount();
    menus_.clear();
    globalLinks_.clear();
    events_.clear();
}

void GUIMenuManagerN::loadMenus(const XMLNode& root) {
    for (const XMLNode* child : root.children) {
        if (child->name != L"GUI") continue;
        const XMLAttribute* file = child->findAttribute(L"FILE");
        if (!file) continue;
        XMLNode layout;
        loadXMLNode(layout, file->value, 0);
        // A file read whole comes back wrapped in an unnamed root.
        const XMLNode& top = layout.name.empty() && !layout.children.empty() ? *layout.children.front() : layout;
        GUISystem::instance().loadLayout(top);
    }

    if (const XMLNode* list = root.findChild(L"GUIMENUS")) {
        const size_t firstNew = menus_.size();
        for (const XMLNode* child : list->children) {
            if (child->name == L"GUIMENU") menus_.push_back(new GUIMenuN(*child));
            else if (child->name == L"GUIMENULINK") globalLinks_.push_back(readGUIMenuLink(*child));
            else if (child->name == L"GUIEVENT") events_.push_back(new GUIMenuEventN(*child));
        }
        // Activation can run link actions, so the loop uses a copy that stays valid if menus_
        // grows. Menus from earlier loads are not activated again.
        const std::vector<GUIMenuN*> loaded(menus_.begin() + static_cast<std::ptrdiff_t>(firstNew), menus_.end());
        for (GUIMenuN* menu : loaded) {
            // The flag is read when the menu's turn comes. If A and B are both marked active, have
            // non-zero ids and use the default invert mask, A switches B off first and B is then
            // skipped, so the earlier menu wins.
            if (menu->isActive()) menu->activate(0);
            for (GUIMenuLinkN* link : menu->getLinks()) link->resolve();
        }
        if (const XMLAttribute* start = list->findAttribute(L"ACTIVE_MENU"))
            if (GUIMenuN* menu = findMenu(start->value)) activateMenu(*menu, 0);
        if (const XMLAttribute* startSpeed = list->findAttribute(L"DEACTIVATE_ACTIVATE_START_SPEED"))
            if (currentMenu_) {
                // A negative speed stands for the menu's own speed. The menu is switched off and
                // on directly, without makeCurrent(), so neither the history nor menuChanged is
                // involved.
                const double speed = saneSpeed(startSpeed->asDouble(), -1);
                currentMenu_->deactivate(0);
                currentMenu_->activate(speed < 0 ? currentMenu_->getSpeed() : speed);
            }
    }

    std::vector<GUIWindow*> windows;
    GUISystem::instance().collectAllWindows(windows);
    for (GUIWindow* window : windows) {
        // Disconnecting first keeps one connection per window when menus are loaded repeatedly;
        // otherwise one click would be dispatched several times.
        window->leftClicked.disconnect(this);
        window->rightClicked.disconnect(this);
        window->leftClicked.connect(this, &GUIMenuManagerN::onWindowLeftClick);
        window->rightClicked.connect(this, &GUIMenuManagerN::onWindowRightClick);
    }
}

void GUIMenuManagerN::makeCurrent(GUIMenuN& menu, double speed, bool recordInHistory) {
    GUIMenuN* previous = currentMenu_;
    // The new menu is retained before the old one is released, so making the current menu current
    // again cannot drop its last reference. The old one is held until menuChanged has been
    // emitted, because receivers get a pointer to it.
    menu.incRefCount();
    currentMenu_ = &menu;
    menu.activate(speed < 0 ? menu.getSpeed() : speed);
    if (recordInHistory && &menu != previous) {
        // A new entry cuts off everything after the current position. With A, B, C and index 0,
        // activating D raises the index to 1, shortens the list to A and appends D, giving A, D.
        ++historyIndex_;
        history_.resize(static_cast<size_t>(historyIndex_));
        history_.push_back(&menu);
    }
    menuChanged.emit(menu, previous);
    if (previous) previous->decRefCount();
}

void GUIMenuManagerN::activateMenu(GUIMenuN& menu, double speed) { makeCurrent(menu, speed, true); }

bool GUIMenuManagerN::activateMenu(const std::wstring& name, double speed) {
    GUIMenuN* menu = findMenu(name);
    if (!menu) return false;
    activateMenu(*menu, speed);
    return true;
}

GUIMenuN* GUIMenuManagerN::stepHistory(int steps, double speed) {
    if (history_.empty()) return nullptr;
    const int64_t last = static_cast<int64_t>(history_.size()) - 1;
    // The sum is formed in 64 bits so that a large step cannot overflow, then limited to the list:
    // with 3 entries and index 2, a step of -5 gives 0. Even if the index stays the same, the menu
    // is activated again and menuChanged is emitted.
    historyIndex_ = static_cast<int>(std::clamp<int64_t>(int64_t{historyIndex_} + steps, 0, last));
    makeCurrent(*history_[static_cast<size_t>(historyIndex_)], speed, false);
    return currentMenu_;
}

GUIMenuN* GUIMenuManagerN::findMenu(const std::wstring& name) const {
    for (GUIMenuN* menu : menus_)
        if (menu->getName() == name) return menu;
    return nullptr;
}

GUIMenuLinkN* GUIMenuManagerN::findLink(const std::wstring& name) const {
    for (GUIMenuLinkN* link : globalLinks_)
        if (link->getName() == name) return link;
    return nullptr;
}

GUIMenuEventN* GUIMenuManagerN::findEvent(const std::wstring& name) const {
    for (GUIMenuEventN* event : events_)
        if (event->getName() == name) return event;
    return nullptr;
}

std::vector<GUIMenuN*> GUIMenuManagerN::menusByMask(uint32_t mask) const {
    std::vector<GUIMenuN*> found;
    if (mask == 0) return found;
    // One shared bit is enough: id 6 matches mask 4. A menu with id 0 matches no mask and can be
    // reached by name only.
    for (GUIMenuN* menu : menus_)
        if (menu->getMenuId() & mask) found.push_back(menu);
    return found;
}

std::vector<GUIMenuLinkN*> GUIMenuManagerN::collectActiveLinks() const {
    std::vector<GUIMenuLinkN*> links;
    collectActiveLinks(links);
    return links;
}

void GUIMenuManagerN::collectActiveLinks(std::vector<GUIMenuLinkN*>& links) const {
    links.clear();
    // The current menu contributes its links whether or not it is active, and may shut out those
    // of all other menus.
    if (currentMenu_) {
        const std::vector<GUIMenuLinkN*>& own = currentMenu_->linksInOrder();
        links.insert(links.end(), own.begin(), own.end());
        if (currentMenu_->usesOnlyOwnLinks()) return;
    }
    for (GUIMenuN* menu : menus_) {
        if (menu == currentMenu_ || !menu->isActive()) continue;
        const std::vector<GUIMenuLinkN*>& listed = menu->linksInOrder();
        links.insert(links.end(), listed.begin(), listed.end());
    }
    // A link reachable from two menus counts once, at its first place: twice
    // would run its timers at double speed and one key press twice.
    ++collectPass_;
    // The pass number, raised once per call, tells links already met in this pass from those
    // marked in earlier ones, so no separate set is needed.
    links.erase(std::remove_if(links.begin(), links.end(),
                               [this](GUIMenuLinkN* link) { return !link->markCollected(collectPass_); }),
                links.end());
    // The stable sort keeps the collected order among equal priorities, so the current menu's
    // links stay ahead of equally ranked ones from other menus.
    std::stable_sort(links.begin(), links.end(), [](const GUIMenuLinkN* left, const GUIMenuLinkN* right) {
        return left->getPriority() > right->getPriority();
    });
}

void GUIMenuManagerN::update(double seconds) {
    // A timer's action may switch menus: the links of this tick are kept apart.
    std::vector<GUIMenuLinkN*> links;
    // Swapping the member out reuses its capacity from tick to tick, and a nested update() would
    // find a different vector instead of the one being walked. Old entries do no harm, as
    // collecting clears the list first.
    links.swap(updateLinks_);
    collectActiveLinks(links);
    for (GUIMenuLinkN* link : links) link->update(seconds);
    links.swap(updateLinks_);
}

double GUIMenuManagerN::stillSeconds() const {
    // Infinity is returned when no links are in force, meaning that nothing is due.
    double still = std::numeric_limits<double>::infinity();
    for (const GUIMenuLinkN* link : collectActiveLinks()) still = std::min(still, link->stillSeconds());
    return still;
}

template <typename Matches>
void GUIMenuManagerN::dispatch(Matches matches) {
    std::vector<GUIMenuLinkN*> links = collectActiveLinks();
    // Every link is asked before any runs: an action may switch menus.
    links.erase(std::remove_if(links.begin(), links.end(), [&](GUIMenuLinkN* link) { return !matches(*link); }),
                links.end());
    // The first link whose trigger() returns true uses up the input. If three links match and the
    // first returns false and the second true, the third does not run.
    for (GUIMenuLinkN* link : links)
        if (link->trigger()) break;
}

void GUIMenuManagerN::onKey(KeyState& keys, const unsigned char& key) {
    dispatch([&](GUIMenuLinkN& link) { return link.matchesKey(keys, key); });
}

void GUIMenuManagerN::onWindowLeftClick(GUIWindow& window) {
    // The click is offered to all links in force, not just to those of menus that contain the
    // window.
    dispatch([&](GUIMenuLinkN& link) { return link.matchesLeftClick(window); });
}

void GUIMenuManagerN::onWindowRightClick(GUIWindow& window) {
    dispatch([&](GUIMenuLinkN& link) { return link.matchesRightClick(window); });
}

}  // namespace Velkor
