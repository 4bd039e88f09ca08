#pragma once
// Menu links: the rules of the menu file. A link fires on a key combination,
// a window click or a call from a menu or another link, checks which menus
// are active and what the mouse hovers, and then runs its action at once or
// after its wait timer.

#include "NamedObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velkor {

class GUIWindow;
class KeyState;
class XMLNode;

using NameList = std::vector<std::wstring>;

// The text items of an element (none for a missing element).
NameList readTextItems(const XMLNode* element);

class GUIMenuLinkN : public NamedObject {
public:
    GUIMenuLinkN() = default;
    ~GUIMenuLinkN() override = default;
    GUIMenuLinkN(const GUIMenuLinkN&) = delete;
    GUIMenuLinkN& operator=(const GUIMenuLinkN&) = delete;

    // Reads the base keys; kinds read theirs after these.
    void readFromXml(const XMLNode& node) override;
    virtual bool matchesKey(KeyState& keys, const unsigned char& key);
    virtual bool matchesLeftClick(GUIWindow& window);
    virtual bool matchesRightClick(GUIWindow& window);
    // Runs the action now or schedules it; answers BREAK_AFTER_AKTION.
    virtual bool trigger();
    virtual void onMenuActivated() {}
    virtual void update(double seconds);
    // Seconds until a timer of the link runs out (infinity without one).
    virtual double stillSeconds() const;
    virtual void resolve() {}
    virtual bool canTrigger() const;
    virtual bool execute();

    uint32_t getPriority() const { return priority_; }
    bool breaksAfterAction() const { return breakAfterAction_; }
    size_t pendingTimers() const { return pendingTimers_.size(); }

    struct KeyCombo {
        std::vector<unsigned char> keys;
        NameList unknownNames; // kept, without effect
    };
    const std::vector<KeyCombo>& keyCombos() const { return keyCombos_; }
    // True the first time the link is met in a collection pass of the manager.
    bool markCollected(uint64_t pass) {
        if (collectedInPass_ == pass) return false;
        collectedInPass_ = pass;
        return true;
    }

protected:
    // Activate menus and call events: the action of the plain link.
    bool runBaseAction();
    void callEvents();

    NameList canIfActiveNames_;
    uint32_t canIfActiveMask_ = 0;
    NameList cantIfActiveNames_;
    uint32_t cantIfActiveMask_ = 0;
    std::vector<KeyCombo> keyCombos_;
    NameList leftClickIds_;
    NameList rightClickIds_;
    NameList activateMenus_;
    NameList mouseOverNames_;
    bool breakAfterAction_ = true;
    NameList callEvents_;
    bool continuousKeyTrigger_ = false;
    uint32_t priority_ = 0;
    uint32_t maxParallel_ = 0xFFFFFFFFu;
    float waitTimer_ = 0;
    std::vector<float> pendingTimers_;

private:
    uint64_t collectedInPass_ = 0;
};

// "UNDO": steps through the menu history, passing over SKIP_MENUES.
class GUIMenuLinkNUndo : public GUIMenuLinkN {
public:
    void readFromXml(const XMLNode& node) override;
    bool execute() override;

private:
    int undoSteps_ = -1;
    NameList skipMenus_;
};

// "CREATE_CLICK": synthetic clicks on named windows.
class GUIMenuCreateClickN : public GUIMenuLinkN {
public:
    void readFromXml(const XMLNode& node) override;
    bool execute() override;

private:
    NameList leftClickWindows_;
    NameList rightClickWindows_;
    uint32_t times_ = 1;
    bool clicking_ = false;
};

// "BLENDGOAL": windows blended to goals, optionally cycling through several.
class GUIMenuBlendToGoalsN : public GUIMenuLinkN {
public:
    void readFromXml(const XMLNode& node) override;
    bool execute() override;

private:
    struct Entry {
        std::wstring window;
        NameList goals;
        double speed = 0;
        bool toggle = false;
        size_t index = 0;
    };
    std::vector<Entry> entries_;
};

// "COMBINATION": runs its nested links, then its own base action.
class GUIMenuCombinationN : public GUIMenuLinkN {
public:
    void readFromXml(const XMLNode& node) override;
    bool execute() override;
    void update(double seconds) override;
    double stillSeconds() const override;
    const std::vector<std::unique_ptr<GUIMenuLinkN>>& nestedLinks() const { return nested_; }

private:
    std::vector<std::unique_ptr<GUIMenuLinkN>> nested_;
};

// "SOUND": plays a sound of the sound list, then the base action.
class GUIMenuPlaySoundN : public GUIMenuLinkN {
public:
    void readFromXml(const XMLNode& node) override;
    bool execute() override;

private:
    std::wstring cue_;
    std::wstring soundBank_; // read and kept; nothing uses it
};

// A new link of the kind the element's TYPE names, not yet read.
GUIMenuLinkN* createGUIMenuLink(const XMLNode& element);
// A link of the element's kind, read.
GUIMenuLinkN* readGUIMenuLink(const XMLNode& element);

// Speeds and times from the menu file: non-finite values fall back, huge ones
// are bounded, so the blends downstream only ever see sane numbers.
double saneSpeed(double value, double fallback);

}  // namespace Velkor
