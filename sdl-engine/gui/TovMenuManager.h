#pragma once
// Owns every menu by name, keeps one current and switches between them.

#include "core/TovGeometry.h"

#include <boost/signals2/signal.hpp>
#include <string>
#include <unordered_map>
#include <vector>

namespace TovEngine {

class TovMenu;
class TovWindow;
class TovInputLabel;
class TovTextureManager;
struct TovRenderContext;

struct TovKeyEvent;
struct TovKeyState;
struct TovMouseEvent;
struct TovMouseState;

// Where the programs' menus behave differently.
struct TovMenuSettings {
    // Blending in the overlay that is shown already restarts its blend-in (the Skat program).
    bool restartShownBlendIn = false;
    // releaseInputFocus takes the focus from any label of this manager, focused or not.
    bool releaseFocusUnchecked = false;

    static TovMenuSettings doppelkopf() { return TovMenuSettings(); }
    static TovMenuSettings lurvenko() {
        TovMenuSettings s;
        s.restartShownBlendIn = true;
        s.releaseFocusUnchecked = true;
        return s;
    }
};

class TovMenuManager {
public:
    using MenuSignal = boost::signals2::signal<void(const TovMenu*, const TovMenu*)>;

    TovMenuManager();
    ~TovMenuManager();
    TovMenuManager(const TovMenuManager&) = delete;
    TovMenuManager& operator=(const TovMenuManager&) = delete;

    // Takes the menu; returns false (the menu stays the caller's) for a taken name.
    bool addMenu(TovMenu* menu);
    TovMenu* findMenu(const std::string& name) const;
    void deleteAllMenus();
    void setHorizontalLayout(bool landscape);
    bool isLandscape() const { return landscape; }
    void applyDesignVariant(int n);
    void collectWindows(std::vector<TovWindow*>& out) const;
    TovWindow* findWindow(const std::string& name) const;
    void switchToMenu(bool animated, const std::string& name);
    void update(double dt);
    void buildTextureGroups(TovTextureManager* textures);
    void releaseInputFocus(TovInputLabel* label);

    // The screen the menus are drawn in (logical pixels), told by the application whenever its
    // size changes, however it draws them: a leaving menu's windows that have left it are not
    // waited for.
    void setScreen(const TovRect& screenRect) { lastScreen = screenRect; }

    // What the application does with the manager each frame.
    void render(TovRenderContext& ctx, int pass, const TovRect& screenRect);
    bool handleKeyEvent(const TovKeyEvent& ev, const TovKeyState& state, const TovRect& screenRect);
    bool handleMouseEvent(const TovMouseEvent& ev, const TovMouseState& state, const TovRect& screenRect);
    // SDL text input (UTF-8) for the focused input label; the application routes
    // SDL_TEXTINPUT here in queue order, so the text comes before its key's release.
    bool handleTextInput(const std::string& utf8);

    TovMenu* getCurrentMenu() const { return currentMenu; }
    TovMenu* getNextMenu() const { return nextMenu; }
    bool isSwitching() const { return switching; }
    // A switch under way, or the current menu fading or one of its windows moving (a panel
    // sliding in may change no pixel in its first passes: a loop that sleeps then shows it
    // a sleep's length late).
    bool isMoving() const;

    TovInputLabel* focusedLabel = nullptr;
    TovMenuSettings settings;

    MenuSignal menuChanged;
    MenuSignal menuChangeStarted;
    MenuSignal menuEntered;

private:
    void releaseFocusForSwitch();
    void startNextBlendIn();
    void enterNextMenu();
    void cancelPresses(TovMenu* menu);
    std::vector<TovMenu*> menusInOrder() const;

    std::unordered_map<std::string, TovMenu*> menus;
    std::vector<std::string> order; // registration order
    TovMenu* currentMenu = nullptr;
    TovMenu* nextMenu = nullptr;
    bool switching = false;
    bool landscape = false;
    // Where the menus are drawn; empty until the application or a draw says.
    TovRect lastScreen{0.f, 0.f, 0.f, 0.f};
};

} // namespace TovEngine
