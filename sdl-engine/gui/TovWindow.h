#pragma once
// Base of every window and widget: a tree node with a relative rectangle,
// named designs, texture layers and animated look.

#include "core/TovGeometry.h"
#include "gui/TovTweenValue.h"
#include "gui/TovWindowDesign.h"

#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace TovEngine {

class TovMenu;
class TovMenuManager;
class TovTexture;
class TovTextureManager;
struct TovRenderContext;
struct TovKeyEvent;
struct TovKeyState;
struct TovMouseEvent;
struct TovMouseState;

class TovWindow {
public:
    explicit TovWindow(const std::string& name);
    TovWindow(const TovWindow&) = delete;
    TovWindow& operator=(const TovWindow&) = delete;

    // Virtual operations, in slot order.
    virtual void drawLayers(TovRenderContext& ctx, const TovRect& r, const TovColor& colour, double opacity);
    virtual void drawTexture(TovRenderContext& ctx, const TovRect& dst, TovTexture* texture, const TovRect& src);
    virtual void deactivate();
    virtual void activate();
    virtual ~TovWindow();
    virtual bool handleKeyEvent(const TovKeyEvent& ev, const TovKeyState& state, const TovRect& parentRect);
    virtual bool handleMouseEvent(const TovMouseEvent& ev, const TovMouseState& state, const TovRect& parentRect);
    // Visible, opaque and input-enabled: only such a window (and its children) takes the mouse.
    bool acceptsMouse() const;
    virtual void render(TovRenderContext& ctx, int pass, const TovRect& parentRect, const TovColor& colour,
                        double opacity);
    virtual void update(double dt);

    // Tree. addChild returns false when the child was refused (it then stays the caller's).
    bool addChild(TovWindow* child);
    void deleteChildren();
    void setMenu(TovMenu* menu);
    void setManager(TovMenuManager* manager);
    TovMenu* getMenu() const { return m_menu; }
    TovMenuManager* getManager() const { return m_manager; }
    TovWindow* getParent() const { return m_parent; }
    const std::vector<TovWindow*>& getChildren() const { return m_children; }
    std::string getName() const { return m_name; }
    const std::string& name() const { return m_name; }
    bool hasChild(const std::string& name, bool recursive) const;
    TovWindow* findChild(const std::string& name, bool recursive) const;
    void collectSubtree(std::vector<TovWindow*>& out);

    // Settings.
    void setKeepAspect(bool keep) { keepAspect = keep; }
    void setContentAlignment(int horizontal, int vertical) {
        horizontalAlignment = horizontal;
        verticalAlignment = vertical;
    }
    void disableCrossfade() { crossfadeLayers = false; }
    bool crossfadesLayers() const { return crossfadeLayers; }
    TovTweenRect& animatedRect() { return rect; }
    TovRect relativeRect() const { return rect.value(); }

    // Geometry (screen rectangles in logical pixels, points in screen fractions).
    TovRect rectInParent(const TovRect& parentRect) const;
    TovRect contentRectInParent(const TovRect& parentRect) const;
    TovRect screenRect(const TovRect& rootRect) const;
    TovRect screenContentRect(const TovRect& rootRect) const;
    TovRect contentBounds(const TovRect& windowRect) const;
    TovRect fitContent(const TovRect& windowRect, const TovRect& shape) const;
    TovPoint toLocal(const TovPoint& p) const;
    TovPoint localPoint(const TovPoint& screenFraction) const;
    bool containsPoint(const TovPoint& screenFraction) const;
    bool isChildClipped(const TovWindow& child, const TovRect& parentRect, bool forDrawing) const;

    bool isIdle(bool withDescendants) const;
    // Arrived as far as a user can tell: no window moves that draws something within
    // the screen rectangle (or at all, when the screen is empty), itself or below it.
    bool isIdleOnScreen(const TovRect& screen) const;
    // Something of its own is drawn (a picture layer, a text); its children not counted.
    virtual bool drawsOwnPicture() const;
    // It answers the mouse or the keys itself (buttons, sliders, input fields, lists).
    virtual bool answersInput() const { return false; }
    void preloadTextures(TovTextureManager* textures);

    // Designs.
    void addDesign(const TovWindowDesign& design, const std::string& name);
    bool hasDesign(const std::string& name) const;
    TovWindowDesign* findDesign(const std::string& name);
    void collectDesigns(std::vector<TovWindowDesign*>& out);
    std::string getDesignName() const { return m_designName; }
    void setDesign(const std::string& name);
    void blendToDesign(const std::string& name);
    void changeDesign(bool animated, const std::string& name);
    void reapplyDesign(bool animated);
    // A slide into the parent's area from wholly outside it goes on from one 60 Hz step
    // past the edge: its unseen part would show nothing new for several frames.
    void skipUnseenPartOfSlide();

    // Tree-wide design operations.
    void setHorizontalLayout(bool landscape);
    void blendIn();
    void blendOut();
    void showInstantly();
    void hideInstantly();
    void applyDesignVariant(int n);

    // Menus that hold this window as a registered overlay (kept by TovMenu).
    const std::vector<TovMenu*>& registeredMenus() const { return m_registeredIn; }
    // Set by owners other than menus (the tutorial manager): menus never delete it.
    void setOwnedOutsideMenus(bool v) { m_ownedOutsideMenus = v; }
    bool isOwnedOutsideMenus() const { return m_ownedOutsideMenus; }

    // Plain fields set by the builders.
    bool focused = false;
    bool landscape = false;
    bool keepAspect = false;
    bool inheritColour = true;
    bool inheritOpacity = true;
    bool hitContentOnly = false;
    int32_t horizontalAlignment = 1;
    int32_t verticalAlignment = 1;
    TovRect contentFractions{0.f, 0.f, 1.f, 1.f};
    TovRect contentRect{0.f, 0.f, 1.f, 1.f};
    int32_t blendMode = 1;
    int32_t flip = 0;
    TovLayerMap layers;
    TovLayerMap incomingLayers;
    // A row its scroll view does not show (moved out above the view, or waiting below the
    // rows shown): not drawn, so a pixel it shares with a shown row is that row's. Set as
    // the view draws.
    bool outOfView = false;

    // Animated values.
    TovTweenRect rect;
    TovTweenValue visible;
    TovTweenValue inputEnabled;
    TovTweenValue opacity;
    TovTweenColor colour;
    TovTweenInt drawPass;
    TovTweenValue crossfade;
    TovTweenRect clipRect;
    TovTweenValue clipChildren;
    TovTweenValue clipMouse;
    TovTweenValue clipKeys;

    boost::signals2::signal<void()> deactivated;
    boost::signals2::signal<void()> activated;

protected:
    // Draws one layer with the window's opacity and colour (factor: crossfade share).
    void drawLayer(TovRenderContext& ctx, const TovRect& r, const TovTextureRegion& region, const TovColor& colour,
                   double factor, double opacity);
    // Rectangle handed to the children: rectInParent, or the content for keep-aspect windows.
    TovRect childAreaIn(const TovRect& parentRect) const;
    std::string withHori(const std::string& name) const { return landscape ? name + "_hori" : name; }
    bool inHiddenDesign() const;

private:
    friend class TovMenu;
    void onCrossfadeEnd();
    void stopAll();
    void completeCrossfade();

    TovMenuManager* m_manager = nullptr;
    TovMenu* m_menu = nullptr;
    TovWindow* m_parent = nullptr;
    std::vector<TovWindow*> m_children;
    std::unordered_map<std::string, TovWindowDesign> m_designs;
    std::string m_designName;
    std::string m_name;
    bool crossfadeLayers = true;
    std::vector<TovMenu*> m_registeredIn;
    bool m_ownedOutsideMenus = false;
};

} // namespace TovEngine
