#pragma once
// The root of the GUI: the top-level windows of every loaded layout (kept in
// layer order), the templates, and the hovered, focused and pressed windows;
// turns mouse events into window calls, steps and draws every tree.

#include "GUIWindow.h"
#include "InputStates.h"
#include "sigslot.h"

#include <string>
#include <vector>

namespace Velkor {

class XMLNode;

class GUISystem : public GUIWindowHost, public sigslot::has_slots {
public:
    static GUISystem& instance();
    GUISystem();
    ~GUISystem() override;
    GUISystem(const GUISystem&) = delete;
    GUISystem& operator=(const GUISystem&) = delete;

    sigslot::signal1<GUIWindow*> hoverChanged;
    sigslot::signal1<GUIWindow*> focusChanged;

    // Adds the windows, templates and texture lists of a layout file.
    void loadLayout(const XMLNode& root);
    void clear();

    // Slots for the mouse's signals.
    void onMouseButtonDown(MouseState& mouse, const VelkorMouseButton& button);
    void onMouseButtonUp(MouseState& mouse, const VelkorMouseButton& button);
    void onMouseAxis(MouseState& mouse, const VelkorAchse& axis);
    // The same by position (back-buffer pixels).
    void pressAt(float x, float y, int button, const MouseState* mouse = nullptr);
    void releaseAt(float x, float y, int button, const MouseState* mouse = nullptr);
    void moveTo(float x, float y, bool primaryDown, const MouseState* mouse = nullptr, int axis = ACHSE_X);

    void update(double seconds);
    // Seconds until a window looks different without input (0: something moves).
    double stillSeconds() const;
    void draw();
    // Screen size changed: every tree is placed again.
    void onDeviceReset();

    GUIWindow* findWindow(const std::wstring& name) const;
    GUIWindow* findTemplate(const std::wstring& name) const override;
    void collectAllWindows(std::vector<GUIWindow*>& out) const;
    void getTopLevelWindows(std::vector<GUIWindow*>& out) const;
    const std::vector<GUIWindow*>& topLevelWindows() const override { return topLevel_; }
    GUIWindow* windowAt(float x, float y, int flags) const;

    void bringToFront(GUIWindow* window) override;
    void sendToBack(GUIWindow* window) override;
    GUIWindow* getHoverWindow() const override { return hover_; }
    void setHoverWindow(GUIWindow* window) override;
    GUIWindow* getFocusWindow() const override { return focus_; }
    void setFocusWindow(GUIWindow* window) override;
    GUIWindow* getPressedWindow() const { return pressed_; }

    // Takes the caller's reference; used by loadLayout and by code-built screens.
    void addTopLevelWindow(GUIWindow* window);

private:
    void setPressed(GUIWindow* window);
    void evaluateHover(float x, float y);

    std::vector<GUIWindow*> topLevel_;
    std::vector<GUIWindow*> templates_;
    GUIWindow* hover_ = nullptr;
    GUIWindow* focus_ = nullptr;
    GUIWindow* pressed_ = nullptr;
    float dragOffset_[2] = {0, 0};
    float lastDragPosition_[2] = {0, 0};
    float lastMousePosition_[2] = {-1e9f, -1e9f};
};

// Makes the engine create the GUI system with itself and points the windows
// at it; programs with a GUI call it before building the engine.
void installGuiSystem();

}  // namespace Velkor
