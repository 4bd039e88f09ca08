#pragma once
// Menus: named groups of windows shown together. Activating a menu blends its
// windows to their "on" goal and, through identifier masks and name lists,
// switches other menus off and on. The menu manager reads the menu file, owns
// menus, global links and events, keeps the current menu and its history and
// hands keys, clicks and frame time to the links in force.

#include "GUIMenuLink.h"
#include "NamedObject.h"
#include "sigslot.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Velkor {

class GUIWindow;
class KeyState;
class XMLNode;

class GUIMenuN : public NamedObject {
public:
    explicit GUIMenuN(const XMLNode& element);
    ~GUIMenuN() override;
    GUIMenuN(const GUIMenuN&) = delete;
    GUIMenuN& operator=(const GUIMenuN&) = delete;

    void activate(double speed);
    void deactivate(double speed);
    // Own links, then the global links named in GUIMENULINKS that exist.
    std::vector<GUIMenuLinkN*> getLinks() const { return linksInOrder(); }
    // The same without a copy; valid until the next load of the menu file.
    const std::vector<GUIMenuLinkN*>& linksInOrder() const;
    GUIMenuLinkN* findLink(const std::wstring& name) const;

    bool isActive() const { return active_; }
    uint32_t getMenuId() const { return menuId_; }
    double getSpeed() const { return speed_; }
    bool usesOnlyOwnLinks() const { return useOnlyOwnLinks_; }
    const std::wstring& getActivateGoal() const { return activateGoal_; }
    const std::wstring& getDeactivateGoal() const { return deactivateGoal_; }
    const std::vector<GUIWindow*>& linkedWindows() const { return linkedWindows_; }
    const std::vector<bool>& ignoreOnActivate() const { return ignoreOnActivate_; }

private:
    using GoalOverride = std::pair<std::wstring, std::wstring>;
    void blendWindows(const std::wstring& goal, const std::wstring& fallback, const wchar_t* builtIn,
                      const std::vector<bool>& ignore, double speed);

    bool active_ = false;
    NameList invertNames_;
    uint32_t invertMask_ = 0xFFFFFFFFu;
    NameList sameNames_;
    uint32_t sameMask_ = 0;
    NameList ignoreNames_;
    uint32_t ignoreMask_ = 0;
    uint32_t menuId_ = 0;
    std::vector<GUIWindow*> linkedWindows_;
    std::vector<bool> ignoreOnActivate_;
    std::vector<bool> ignoreOnDeactivate_;
    NameList linkNames_;
    std::vector<GUIMenuLinkN*> ownLinks_;
    std::vector<GoalOverride> activateGoalOverrides_;
    std::vector<GoalOverride> deactivateGoalOverrides_;
    bool busy_ = false;
    double speed_ = 1.0;
    std::wstring activateGoal_;
    std::wstring activateGoalDefault_ = L"AN";
    std::wstring deactivateGoal_;
    std::wstring deactivateGoalDefault_ = L"AUS";
    bool useOnlyOwnLinks_ = false;
    std::wstring onActivateLink_;
    // Names resolved once per set of global links (they only ever grow).
    mutable std::vector<GUIMenuLinkN*> resolvedLinks_;
    mutable size_t resolvedForGlobalCount_ = static_cast<size_t>(-1);
};

class GUIMenuEventN : public NamedObject {
public:
    explicit GUIMenuEventN(const XMLNode& element) : NamedObject(element) {}
    sigslot::signal1<GUIMenuLinkN&> triggered;
};

class GUIMenuManagerN : public sigslot::has_slots {
public:
    static GUIMenuManagerN& instance();
    ~GUIMenuManagerN() override;
    GUIMenuManagerN(const GUIMenuManagerN&) = delete;
    GUIMenuManagerN& operator=(const GUIMenuManagerN&) = delete;

    // (new current menu, previous current menu or null)
    sigslot::signal2<GUIMenuN&, GUIMenuN*> menuChanged;

    void loadMenus(const XMLNode& root);
    bool activateMenu(const std::wstring& name, double speed);
    void activateMenu(GUIMenuN& menu, double speed);
    GUIMenuN* stepHistory(int steps, double speed);
    GUIMenuN* getActiveMenu() const { return currentMenu_; }
    GUIMenuN* findMenu(const std::wstring& name) const;
    GUIMenuLinkN* findLink(const std::wstring& name) const;
    GUIMenuEventN* findEvent(const std::wstring& name) const;
    std::vector<GUIMenuN*> menusByMask(uint32_t mask) const;
    // The links in force, highest priority first; each link once.
    std::vector<GUIMenuLinkN*> collectActiveLinks() const;
    void collectActiveLinks(std::vector<GUIMenuLinkN*>& links) const;
    size_t globalLinkCount() const { return globalLinks_.size(); }
    void update(double seconds);
    // Seconds until a timer or caret of the links in force changes something.
    double stillSeconds() const;

    void onKey(KeyState& keys, const unsigned char& key);
    void onWindowLeftClick(GUIWindow& window);
    void onWindowRightClick(GUIWindow& window);

    const std::vector<GUIMenuN*>& menus() const { return menus_; }
    const std::vector<GUIMenuN*>& history() const { return history_; }
    int historyIndex() const { return historyIndex_; }
    // Drops every menu, link and event (program end, tests between cases).
    void clear();

private:
    GUIMenuManagerN();
    template <typename Matches>
    void dispatch(Matches matches);
    void makeCurrent(GUIMenuN& menu, double speed, bool recordInHistory);

    std::vector<GUIMenuN*> menus_;
    std::vector<GUIMenuLinkN*> globalLinks_;
    std::vector<GUIMenuEventN*> events_;
    GUIMenuN* currentMenu_ = nullptr;
    int historyIndex_ = -1;
    std::vector<GUIMenuN*> history_;
    mutable uint64_t collectPass_ = 0;
    std::vector<GUIMenuLinkN*> updateLinks_;
};

}  // namespace Velkor
