#pragma once
// One screen: a root window tree plus overlay windows, at most one of them shown.

#include "core/TovGeometry.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace TovEngine {

class TovWindow;
class TovMenuManager;
struct TovRenderContext;

class TovMenu {
public:
    explicit TovMenu(const std::string& name);
    ~TovMenu();
    TovMenu(const TovMenu&) = delete;
    TovMenu& operator=(const TovMenu&) = delete;

    std::string getName() const { return m_name; }
    TovMenuManager* getManager() const { return m_manager; }
    void setManager(TovMenuManager* manager);

    // The builder stores the root and binds its tree to this menu and its manager.
    void setRootWindow(TovWindow* root) { m_root = root; }
    void bindRootWindow(TovWindow* root);
    void bindRootWindow();
    TovWindow* getRootWindow() const { return m_root; }

    // Overlays. A window may be registered in several menus; it is deleted once,
    // by the last menu that still holds it.
    void registerWindow(TovWindow* window);
    bool hasWindow(const std::string& name) const;
    TovWindow* findRegisteredWindow(const std::string& name) const;
    // Removes the entry; the window is kept (it is the caller's again) unless deleteWindow is set.
    void unregisterWindow(const std::string& name, bool deleteWindow = false);
    void blendInWindow(const std::string& name, bool useDesign = false, const std::string& design = "");
    TovWindow* blendOutWindow(bool useDesign = false, const std::string& design = "");
    void showWindow(const std::string& name, bool useDesign = false, const std::string& design = "");
    void hideWindow(bool useDesign = false, const std::string& design = "");
    void startBlendIn();
    // Leaves the menu without overlays: the shown one hidden at once, the fading one dropped.
    void clearOverlays();

    void setHorizontalLayout(bool landscape);
    void collectWindows(std::vector<TovWindow*>& out) const;
    void update(double dt);
    void render(TovRenderContext& ctx, int pass, const TovRect& parentRect);

    bool isActive() const { return m_active; }
    void setActive(bool a) { m_active = a; }
    TovWindow* getShownWindow() const { return m_shown; }
    TovWindow* getFadingWindow() const { return m_fading ? m_fadingWindow : nullptr; }
    bool isFading() const { return m_fading; }
    const std::vector<std::string>& registeredNames() const { return m_order; }

private:
    friend class TovWindow;
    // Drops every reference to a window that is being deleted elsewhere.
    void forgetWindow(TovWindow* window);
    void dropFromFading(TovWindow* window);
    void releaseRef(TovWindow* window);
    void setShown(TovWindow* window);
    void setFading(TovWindow* window, bool fading);

    TovMenuManager* m_manager = nullptr;
    std::string m_name;
    TovWindow* m_root = nullptr;
    bool m_active = false;
    std::unordered_map<std::string, TovWindow*> m_windows;
    std::vector<std::string> m_order; // registration order, for stable collection
    TovWindow* m_shown = nullptr;
    TovWindow* m_fadingWindow = nullptr;
    bool m_fading = false;
};

} // namespace TovEngine
