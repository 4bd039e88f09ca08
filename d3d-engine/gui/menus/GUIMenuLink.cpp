/*
 * Runs the rules of the menu file: readGUIMenuLink builds the kind an element names and lets it
 * read itself. The matches methods test a key or click together with canTrigger, while trigger
 * tests nothing and either executes at once or queues a timer that update later runs down. Kinds
 * differ mainly in execute, and some of them finish with runBaseAction, which activates menus and
 * then calls events. Menus, windows and events are held by name and looked up when needed, so a
 * name that finds nothing is skipped. The combination kind owns further links and passes triggers
 * and time on to them.
 */
#include "GUIMenuLink.h"

#include "GUIMenu.h"
#include "GUIMenuEditLabel.h"
#include "GUISystem.h"
#include "GUIWindow.h"
#include "InputStates.h"
#include "MarkupValues.h"
#include "SoundManager.h"
#include "TastaturLayout.h"
#include "XMLNode.h"

#include <algorithm>
#include <limits>
#include <cmath>

namespace Velkor {

namespace {

uint32_t readUnsigned(const XMLNode& node, const wchar_t* name, uint32_t fallback) {
    const XMLAttribute* value = node.findAttribute(name);
    return value ? value->asUnsigned() : fallback;
}

// True for an empty list, as is noneActive, so a mask that fits no menu does not block the link.
bool allActive(const std::vector<GUIMenuN*>& menus) {
    return std::all_of(menus.begin(), menus.end(), [](const GUIMenuN* menu) { return menu->isActive(); });
}

bool noneActive(const std::vector<GUIMenuN*>& menus) {
    return std::none_of(menus.begin(), menus.end(), [](const GUIMenuN* menu) { return menu->isActive(); });
}

bool contains(const NameList& names, const std::wstring& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A synthetic click must not outlast a menu file that asks for millions.
constexpr uint32_t maxSyntheticClicks = 100;

}  // namespace

NameList readTextItems(const XMLNode* element) {
    NameList items;
    if (!element) return items;
    for (const XMLProperty* property : element->properties) items.push_back(property->value);
    return items;
}

double saneSpeed(double value, double fallback) {
    // Has to come before the clamp, which would hand a NaN straight through. A finite 5e9 comes
    // out as 1e6.
    if (!std::isfinite(value)) return fallback;
    return std::clamp(value, -1e6, 1e6);
}

// ---------------------------------------------------------------------------

void GUIMenuLinkN::readFromXml(const XMLNode& node) {
    if (const XMLAttribute* name = node.findAttribute(L"NAME")) setName(name->value);
    breakAfterAction_ = readBool(node, L"BREAK_AFTER_AKTION", true);
    priority_ = readUnsigned(node, L"PRIORITY", 0);
    continuousKeyTrigger_ = readBool(node, L"CONTINUOUS_KEY_TRIGGER", false);
    if (const XMLAttribute* wait = node.findAttribute(L"WAITTIMER"))
        waitTimer_ = static_cast<float>(saneSpeed(wait->asDouble(), 0));
    // Without the attribute the limit is the largest 32-bit value, which in practice means no
    // limit on waiting timers.
    maxParallel_ = readUnsigned(node, L"MAX_PARALLEL", 0xFFFFFFFFu);

    if (const XMLNode* can = node.findChild(L"CAN_TRIGGER_IF_ACTIVE")) {
        canIfActiveMask_ = readUnsigned(*can, L"ID_MASK", 0);
        canIfActiveNames_ = readTextItems(can);
    }
    if (const XMLNode* cant = node.findChild(L"CANT_TRIGGER_IF_ACTIVE")) {
        cantIfActiveMask_ = readUnsigned(*cant, L"ID_MASK", 0);
        cantIfActiveNames_ = readTextItems(cant);
    }
    if (const XMLNode* triggers = node.findChild(L"TRIGGER_KEYS")) {
        // Key names become key codes here, once, with the layout active while reading; a later
        // change of layout does not translate them again. With no layout, every name ends up in
        // unknownNames.
        const TastaturLayout* layout = TastaturLayoutManager::instance().getActiveLayout();
        for (const XMLNode* child : triggers->children) {
            if (child->name != L"TRIGGER_KEYCOMBO") continue;
            KeyCombo combo;
            for (const std::wstring& name : readTextItems(child)) {
                unsigned char key = 0;
                if (layout && layout->findKeyByName(name, key)) combo.keys.push_back(key);
                else combo.unknownNames.push_back(name);
            }
            keyCombos_.push_back(std::move(combo));
        }
    }
    leftClickIds_ = readTextItems(node.findChild(L"TRIGGER_WINDOW_LCLICK"));
    rightClickIds_ = readTextItems(node.findChild(L"TRIGGER_WINDOW_RCLICK"));
    activateMenus_ = readTextItems(node.findChild(L"ACTIVATE_MENUS"));
    mouseOverNames_ = readTextItems(node.findChild(L"MOUSE_OVER"));
    callEvents_ = readTextItems(node.findChild(L"CALL_EVENTS"));
}

// The key passed in is not looked at; the combinations are tested against the whole key state.
// Unless the trigger is continuous, at least one key of the combination must also count as
// pressed, so holding the keys down does not fire the link over and over.
bool GUIMenuLinkN::matchesKey(KeyState& keys, const unsigned char&) {
    for (const KeyCombo& combo : keyCombos_) {
        if (!keys.areKeysDown(combo.keys, true, false)) continue;
        if (continuousKeyTrigger_ || keys.countKeysPressed(combo.keys, false) > 0) return canTrigger();
    }
    return false;
}

// Compares the window's user id, not its name, and checks the menus only once the id fits.
bool GUIMenuLinkN::matchesLeftClick(GUIWindow& window) {
    return contains(leftClickIds_, window.getUserId()) && canTrigger();
}

bool GUIMenuLinkN::matchesRightClick(GUIWindow& window) {
    return contains(rightClickIds_, window.getUserId()) && canTrigger();
}

// All the menu conditions must hold together, but one hovered window out of mouseOverNames_ is
// enough. A listed menu that cannot be found counts as no condition, and a mask of 0 switches its
// test off. If hover names are given and none of their windows is found, the answer is false.
bool GUIMenuLinkN::canTrigger() const {
    GUIMenuManagerN& manager = GUIMenuManagerN::instance();
    for (const std::wstring& name : canIfActiveNames_)
        if (const GUIMenuN* menu = manager.findMenu(name); menu && !menu->isActive()) return false;
    for (const std::wstring& name : cantIfActiveNames_)
        if (const GUIMenuN* menu = manager.findMenu(name); menu && menu->isActive()) return false;
    if (canIfActiveMask_ && !allActive(manager.menusByMask(canIfActiveMask_))) return false;
    if (cantIfActiveMask_ && !noneActive(manager.menusByMask(cantIfActiveMask_))) return false;
    if (mouseOverNames_.empty()) return true;
    for (const std::wstring& name : mouseOverNames_)
        if (GUIWindow* window = GUISystem::instance().findWindow(name))
            if (window->getInteractionState().hovered) return true;
    return false;
}

// Conditions are not tested here or when the timer runs out, so a caller that wants them must ask
// canTrigger first. The result is the break setting, even if the action is still waiting.
bool GUIMenuLinkN::trigger() {
    if (waitTimer_ <= 0) {
        execute();
    } else if (pendingTimers_.size() < maxParallel_) {
        pendingTimers_.push_back(waitTimer_);
    }
    return breakAfterAction_;
}

void GUIMenuLinkN::update(double seconds) {
    // Only the timers pending when the tick began: an action that triggers
    // its own link again schedules for a later tick, so a tiny WAITTIMER
    // cannot spin here for ever.
    size_t stepsLeft = pendingTimers_.size();
    for (size_t i = 0; i < pendingTimers_.size() && stepsLeft > 0; --stepsLeft) {
        // Worked example: timers 0.1 and 0.5 with a tick of 0.2. The first falls to -0.1, is
        // erased and executes; the second slides to index 0, which is why i stays put, and falls
        // to 0.3.
        pendingTimers_[i] -= static_cast<float>(seconds);
        if (pendingTimers_[i] > 0) {
            ++i;
            continue;
        }
        // Erased before the action runs, since execute may add to this vector. It also frees the
        // place, so a link with MAX_PARALLEL 1 can schedule itself again from its own action.
        pendingTimers_.erase(pendingTimers_.begin() + static_cast<std::ptrdiff_t>(i));
        execute();
    }
}

double GUIMenuLinkN::stillSeconds() const {
    // Infinity is the neutral start for the minimum, so links without timers never shorten the
    // wait of a caller that combines several.
    double still = std::numeric_limits<double>::infinity();
    for (float timer : pendingTimers_) still = std::min(still, std::max(0.0, static_cast<double>(timer)));
    return still;
}

void GUIMenuLinkN::callEvents() {
    for (const std::wstring& name : callEvents_)
        if (GUIMenuEventN* event = GUIMenuManagerN::instance().findEvent(name)) event->triggered.emit(*this);
}

bool GUIMenuLinkN::runBaseAction() {
    GUIMenuManagerN& manager = GUIMenuManagerN::instance();
    // Last to first, so the first name ends up current.
    for (auto name = activateMenus_.rbegin(); name != activateMenus_.rend(); ++name)
        if (GUIMenuN* menu = manager.findMenu(*name)) manager.activateMenu(*menu, -1);
    // Events come after the menus, so their handlers already find the new menus activated.
    callEvents();
    return breakAfterAction_;
}

bool GUIMenuLinkN::execute() { return runBaseAction(); }

// ---------------------------------------------------------------------------

void GUIMenuLinkNUndo::readFromXml(const XMLNode& node) {
    GUIMenuLinkN::readFromXml(node);
    if (const XMLAttribute* steps = node.findAttribute(L"UNDOS")) undoSteps_ = steps->asInt();
    skipMenus_ = readTextItems(node.findChild(L"SKIP_MENUES"));
}

// Moves by the full step count first, then one entry at a time in the same direction while the
// menu reached is on the skip list. Activate menus of the base are not run here, only the events.
bool GUIMenuLinkNUndo::execute() {
    GUIMenuManagerN& manager = GUIMenuManagerN::instance();
    GUIMenuN* current = manager.stepHistory(undoSteps_, -1);
    // Only the sign is kept: -3 gives -1. With 0 steps the direction is 0 and the loop is left
    // out, as it could never get off a skipped menu.
    const int direction = undoSteps_ < 0 ? -1 : (undoSteps_ > 0 ? 1 : 0);
    while (current && direction != 0 && contains(skipMenus_, current->getName())) {
        const int next = manager.historyIndex() + direction;
        // At either end of the history the search stops and stays on the last menu reached, even
        // if that one is to be skipped.
        if (next < 0 || next >= static_cast<int>(manager.history().size())) break;
        current = manager.stepHistory(direction, -1);
    }
    callEvents();
    return breakAfterAction_;
}

// ---------------------------------------------------------------------------

void GUIMenuCreateClickN::readFromXml(const XMLNode& node) {
    GUIMenuLinkN::readFromXml(node);
    leftClickWindows_ = readTextItems(node.findChild(L"CREATE_LCLICK"));
    rightClickWindows_ = readTextItems(node.findChild(L"CREATE_RCLICK"));
    // The cap is applied while reading, so execute can rely on times_ being at most 100; N_TIMES 0
    // clicks nothing.
    times_ = std::min(readUnsigned(node, L"N_TIMES", 1), maxSyntheticClicks);
}

bool GUIMenuCreateClickN::execute() {
    // A click that leads back here (the link fires on the window it clicks)
    // would recurse without end.
    if (clicking_) return breakAfterAction_;
    // Stays set until all rounds are done, so each early way out added below would have to reset
    // it or the link would never click again.
    clicking_ = true;
    // The handlers get a mouse with nothing pressed and nothing moved rather
    // than none, so every handler may read it.
    static const InputDeviceStates neutralInput;
    const MouseState* mouse = &neutralInput.mouse;
    GUISystem& gui = GUISystem::instance();
    // Each round clicks all left windows, then all right ones. Windows are looked up anew each
    // time, because the handlers of an earlier click may have changed which windows exist.
    for (uint32_t round = 0; round < times_; ++round) {
        for (const std::wstring& name : leftClickWindows_)
            if (GUIWindow* window = gui.findWindow(name)) {
                window->onLeftButtonDown(mouse);
                window->onLeftButtonUp(mouse);
            }
        for (const std::wstring& name : rightClickWindows_)
            if (GUIWindow* window = gui.findWindow(name)) {
                window->onRightButtonDown(mouse);
                window->onRightButtonUp(mouse);
            }
    }
    clicking_ = false;
    return breakAfterAction_;
}

// ---------------------------------------------------------------------------

void GUIMenuBlendToGoalsN::readFromXml(const XMLNode& node) {
    GUIMenuLinkN::readFromXml(node);
    for (const XMLNode* child : node.children) {
        if (child->name != L"BLENDGOAL") continue;
        Entry entry;
        if (const XMLAttribute* window = child->findAttribute(L"GUIWINDOW")) entry.window = window->value;
        // The attribute's goal goes in front of those from the text items. The order matters:
        // without TOGGLE only the first goal is used, with it the list is the cycle.
        if (const XMLAttribute* goal = child->findAttribute(L"BLENDGOAL")) entry.goals.push_back(goal->value);
        for (const std::wstring& goal : readTextItems(child)) entry.goals.push_back(goal);
        if (const XMLAttribute* speed = child->findAttribute(L"SPEED")) entry.speed = saneSpeed(speed->asDouble(), 0);
        entry.toggle = readBool(*child, L"TOGGLE", false);
        entries_.push_back(std::move(entry));
    }
}

bool GUIMenuBlendToGoalsN::execute() {
    for (Entry& entry : entries_) {
        if (entry.goals.empty()) continue;
        if (GUIWindow* window = GUISystem::instance().findWindow(entry.window)) {
            if (entry.toggle) {
                // The goal the window has now outranks the stored index, so the cycle stays in
                // step when something else moved the window. With goals A, B, C and B current, the
                // index becomes (1 + 1) % 3 = 2, which picks C.
                const std::wstring& current = window->getCurrentGoal().getName();
                const auto found = std::find(entry.goals.begin(), entry.goals.end(), current);
                if (found != entry.goals.end())
                    entry.index = (static_cast<size_t>(found - entry.goals.begin()) + 1) % entry.goals.size();
            }
            window->blendToGoal(entry.goals[entry.toggle ? entry.index : 0], entry.speed, false);
        }
        // Steps on even when the window was not found. The stored value counts only while the
        // window's current goal is not in the list.
        if (entry.toggle) entry.index = (entry.index + 1) % entry.goals.size();
    }
    return breakAfterAction_;
}

// ---------------------------------------------------------------------------

void GUIMenuCombinationN::readFromXml(const XMLNode& node) {
    GUIMenuLinkN::readFromXml(node);
    for (const XMLNode* child : node.children)
        if (child->name == L"GUIMENULINK") nested_.emplace_back(readGUIMenuLink(*child));
}

bool GUIMenuCombinationN::execute() {
    // Goes through trigger rather than execute, so each nested link keeps its own wait timer.
    // Their conditions are not checked, and their break answers are ignored, so one link cannot
    // stop those behind it.
    for (const std::unique_ptr<GUIMenuLinkN>& link : nested_) link->trigger();
    return runBaseAction();
}

void GUIMenuCombinationN::update(double seconds) {
    GUIMenuLinkN::update(seconds);
    // Nested links are owned here, and their timers run down through this call, also while the
    // combination itself has nothing pending.
    for (const std::unique_ptr<GUIMenuLinkN>& link : nested_) link->update(seconds);
}

double GUIMenuCombinationN::stillSeconds() const {
    double still = GUIMenuLinkN::stillSeconds();
    for (const std::unique_ptr<GUIMenuLinkN>& link : nested_) still = std::min(still, link->stillSeconds());
    return still;
}

// ---------------------------------------------------------------------------

void GUIMenuPlaySoundN::readFromXml(const XMLNode& node) {
    GUIMenuLinkN::readFromXml(node);
    if (const XMLAttribute* cue = node.findAttribute(L"CUE")) cue_ = cue->value;
    if (const XMLAttribute* bank = node.findAttribute(L"SOUNDBANK")) soundBank_ = bank->value;
}

bool GUIMenuPlaySoundN::execute() {
    // No sound for the cue only means silence; the base action below still runs.
    if (std::shared_ptr<PlayingSound> sound = SoundManager::instance().playSound(cue_)) sound->start(1.0, false);
    return runBaseAction();
}

// ---------------------------------------------------------------------------

GUIMenuLinkN* createGUIMenuLink(const XMLNode& element) {
    const XMLAttribute* type = element.findAttribute(L"TYPE");
    const std::wstring kind = type ? type->value : std::wstring();
    if (kind == L"CREATE_CLICK") return new GUIMenuCreateClickN();
    if (kind == L"UNDO") return new GUIMenuLinkNUndo();
    if (kind == L"EDIT_LABEL") return new GUIMenuEditLabelN();
    if (kind == L"BLENDGOAL") return new GUIMenuBlendToGoalsN();
    if (kind == L"COMBINATION") return new GUIMenuCombinationN();
    if (kind == L"SOUND") return new GUIMenuPlaySoundN();
    return new GUIMenuLinkN();
}

GUIMenuLinkN* readGUIMenuLink(const XMLNode& element) {
    GUIMenuLinkN* link = createGUIMenuLink(element);
    // Virtual, so the kind reads its own keys after those of the base. For a combination this
    // leads back here for each nested element.
    link->readFromXml(element);
    return link;
}

}  // namespace Velkor
