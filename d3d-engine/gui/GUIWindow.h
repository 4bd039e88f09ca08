#pragma once
// The GUI window: built from a WINDOW element, placed by its records, blended
// between named goals, holding its children in draw order (first = back) and
// answering the mouse input the GUI system hands it.

#include "GUIDrawer.h"
#include "GUIGoal.h"
#include "GUIRecords.h"
#include "GUITooltipParam.h"
#include "Interpolation.h"
#include "NamedObject.h"
#include "RenderDevice.h"
#include "Shapes.h"
#include "sigslot.h"

#include <memory>
#include <string>
#include <vector>

namespace Velkor {

class GUIWindow;
class MouseState;
class XMLNode;

using GUIGoalPlan = MultiInterpolationUser<GUIAnimationsGoal, float>;

// What windows need of the GUI system: the shared focus and hover windows,
// the order of the top-level windows and the templates.
class GUIWindowHost {
public:
    virtual ~GUIWindowHost() = default;
    virtual GUIWindow* getFocusWindow() const = 0;
    virtual void setFocusWindow(GUIWindow* window) = 0;
    virtual GUIWindow* getHoverWindow() const = 0;
    virtual void setHoverWindow(GUIWindow* window) = 0;
    virtual void bringToFront(GUIWindow* window) = 0;
    virtual void sendToBack(GUIWindow* window) = 0;
    virtual const std::vector<GUIWindow*>& topLevelWindows() const = 0;
    virtual GUIWindow* findTemplate(const std::wstring& name) const = 0;
};
void setGuiWindowHost(GUIWindowHost* host);
GUIWindowHost* guiWindowHost();

struct GUIWindowState {
    bool focused = false;
    double focusedTime = 0;
    double unfocusedTime = 0;
    bool hovered = false;
    double hoveredTime = 0;
    double unhoveredTime = 0;
    double hoverFade = 0;
    bool pressedOnce = false;
    double pressTime = 0;
    double prePressTime = 0;
};

// Hit-test query flag: an input query honours INPUT_IGNORE and ACTIVATE_PARENT.
enum GUIQueryFlags : int { QUERY_INPUT = 2, QUERY_HOVER = 4 };

// Every clipping window gets its own stencil bit instead of one per depth.
void setUseQualityStencil(bool quality);
bool useQualityStencil();
// Stencil bits 1..7 hold clip regions; bit 0 is the whole screen.
constexpr int maxStencilBit = 7;

// Seconds between press and release that make a click.
constexpr double clickMinTime = 0;
constexpr double clickMaxTime = 2;

class GUIWindow : public NamedObject {
public:
    explicit GUIWindow(const XMLNode& node);
    explicit GUIWindow(const std::wstring& name);
    GUIWindow(const GUIWindow& other);
    GUIWindow& operator=(const GUIWindow&) = delete;
    ~GUIWindow() override;

    sigslot::signal1<GUIWindow&> focusGained, focusLost;
    sigslot::signal1<GUIWindow&> mouseEntered, mouseLeft;
    sigslot::signal1<GUIWindow&> dragMoved;
    sigslot::signal4<GUIWindow&, bool&, bool&, bool&> beforeDrawSelf;
    sigslot::signal2<GUIWindow&, const bool&> afterDrawSelf, afterDrawChildren;
    sigslot::signal1<GUIWindow&> leftClicked, rightClicked;
    sigslot::signal1<GUIWindow&> rectChanged;
    sigslot::signal2<GUIWindow&, GUIAnimationsGoal&> goalStarted, goalReached;
    sigslot::signal0 layerChanged;
    sigslot::signal2<GUIWindow&, const bool&> leftButtonDown, rightButtonDown, leftButtonUp, rightButtonUp;
    sigslot::signal1<GUIWindow&> childRemoving, childAdding;
    sigslot::signal2<GUIWindow&, const bool&> childRemoved, childAdded;

    virtual GUIWindow* clone() const { return new GUIWindow(*this); }
    virtual void setUserId(const std::wstring& id) { userId_ = id; }
    const std::wstring& getUserId() const { return userId_; }

    // --- input ---
    virtual void onLeftButtonDown(const MouseState* mouse);
    virtual void onLeftButtonUp(const MouseState* mouse);
    virtual void onRightButtonDown(const MouseState* mouse);
    virtual void onRightButtonUp(const MouseState* mouse);
    virtual void onMouseAxis(const MouseState* mouse, int axis);
    GUIWindow* windowAt(const float point[2], const FloatRect& clip, int flags);
    bool isOverlappedFromFront() const;
    bool setPosition(float x, float y);
    GUIWindow* getDragContainer();

    // --- per frame ---
    virtual void update(double seconds);
    // Seconds until the window itself (not its children) looks different
    // without input: 0 while it moves, infinity while it holds still. shown:
    // every window above it is visible.
    virtual double stillSeconds(bool shown) const;
    // The least of stillSeconds over the window and its children.
    double stillSecondsInTree(bool shown) const;
    // The stencil pass, then the colour pass, over the back buffer.
    virtual void drawTree(bool ownBatch);
    virtual void draw(const FloatRect& clip);
    virtual void drawShape();
    virtual void drawSelf();
    virtual bool shouldDrawChild(size_t, GUIWindow*) { return true; }
    double getAlphaInTree() const;
    double getHoverFade() const { return state_.hoverFade; }
    GUIWindowDrawer& getDrawer() const { return *drawer_; }
    // Takes ownership; null keeps the present drawer.
    void replaceDrawer(GUIWindowDrawer* drawer) {
        if (drawer) drawer_.reset(drawer);
    }
    const std::vector<std::unique_ptr<GUIWindowMover>>& getMovers() const { return movers_; }
    // Set when the stencil ran out of bits and the children clip to the rectangle.
    bool clipsByRectangle() const { return scissorClip_; }

    // --- tooltips ---
    GUITooltipParam* getTooltipById(int32_t id) const;
    GUITooltipParam* getFirstTooltip() const { return tooltips_.empty() ? nullptr : tooltips_.front(); }
    void shareTooltipsFrom(const GUIWindow& other);
    const std::vector<GUITooltipParam*>& getTooltips() const { return tooltips_; }

    // --- tree ---
    virtual void moveChildToFront(GUIWindow* child);
    virtual void bringToFront();
    virtual void moveChildToBack(GUIWindow* child);
    virtual void sendToBack();
    virtual bool isEnabledInTree() const;
    bool isEnabledUpward() const;
    virtual void setFocus(bool on);
    virtual bool allowsFocusChange() { return true; }
    virtual void setHover(bool on, GUIWindow* successor);
    virtual bool acceptsMouseDown() { return true; }
    virtual bool allowsHoverChange() { return true; }
    virtual bool addChild(GUIWindow* child, bool ownershipPassed, bool append);
    virtual bool removeChild(GUIWindow* child);
    virtual void removeAllChildren();
    void setParent(GUIWindow* parent);
    GUIWindow* getParent() const { return parent_; }
    const std::vector<GUIWindow*>& getChildren() const { return children_; }
    GUIWindow* findChild(const std::wstring& name);
    void collectDescendants(std::vector<GUIWindow*>& out) const;
    void appendChildrenTo(std::vector<GUIWindow*>& out) const;

    // --- templates ---
    virtual void applyPostTemplate();
    virtual void applyTemplateByName(const GUITemplateRef& reference);
    virtual void copyFromTemplate(const GUIWindow& source, int32_t parts);
    int32_t getTemplateParts() const { return templateParts_; }

    // --- records and layout ---
    GUIOptions& getOptions() { return options_; }
    const GUIOptions& getOptions() const { return options_; }
    GUIDrawOptions& getDrawOptions() { return drawOptions_; }
    const GUIDrawOptions& getDrawOptions() const { return drawOptions_; }
    GUIWindowParams& getWindowParams() { return placement_; }
    GUIRect& getMinSize() { return minSize_; }
    GUIRect& getMaxSize() { return maxSize_; }
    GUIWindowState& getInteractionState() { return state_; }
    void getRect(FloatRect& out) const { out = rect_; }
    const FloatRect& rect() const { return rect_; }
    void recalcLayout();
    void* getUserData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }

    // --- goals ---
    void blendToGoal(const std::wstring& name, double speed, bool force);
    void jumpToGoal(const std::wstring& name);
    void applyGoal(const GUIAnimationsGoal& goal);
    const GUIAnimationsGoal& findGoal(const std::wstring& name) const;
    bool hasGoal(const std::wstring& name) const;
    const GUIAnimationsGoal& getCurrentGoal() const { return currentGoal_; }
    const GUIAnimationsGoal& getBaseGoal() const { return baseGoal_; }
    GUIAnimationsGoal& getTargetGoal(GUIAnimationsGoal& out) const;
    void retargetGoal(const GUIAnimationsGoal& goal);
    void captureBaseGoal();
    void captureCurrentGoal();
    GUIGoalPlan& getPlan() { return plan_; }
    const std::vector<std::unique_ptr<GUIAnimationsGoal>>& getNamedGoals() const { return goals_; }

    // Layer of the draw options, the sort key among siblings.
    uint32_t layer() const { return drawOptions_.layer; }

protected:
    // Reads the window keys of the element; widgets call it before their own.
    void readWindow(const XMLNode& node);
    const GUITemplateRef& preTemplate() const { return preTemplate_; }
    // Widgets that keep built-in children manage the list themselves.
    std::vector<GUIWindow*>& childList() { return children_; }
    void detachChild(GUIWindow* child);

private:
    void initialise();
    void playFocusAnimation(bool forward);
    void advanceAnimations(double seconds);
    void stencilPass(int& counter, int parentBit, const FloatRect& clip, bool create);
    bool meets(const FloatRect& clip) const;
    void onGoalBlend(GUIGoalPlan* plan, const GUIAnimationsGoal& from, const GUIAnimationsGoal& to, float weight,
                     GUIAnimationsGoal& out);
    void onGoalReached(GUIGoalPlan* plan);
    void onChildLayerChanged();
    void sortChildren();
    GUIAnimationsGoal liveGoal() const;

    GUIWindowParams placement_;
    GUIRect minSize_;
    GUIRect maxSize_;
    GUIDrawOptions drawOptions_;
    GUIOptions options_;
    GUIWindowState state_;
    FloatRect rect_;
    std::vector<std::unique_ptr<GUIAnimationsGoal>> goals_;
    GUIAnimationsGoal baseGoal_;
    GUIAnimationsGoal currentGoal_;
    GUIGoalPlan plan_;
    std::vector<GUIWindow*> children_;
    GUIWindow* parent_ = nullptr;
    void* userData_ = nullptr;
    GUITemplateRef preTemplate_;
    GUITemplateRef postTemplate_;
    int32_t templateParts_ = PART_ALL;
    std::wstring userId_;
    // The plan reports its end before its last blend step; the report waits
    // for that step so it carries the goal arrived at.
    bool goalReachedPending_ = false;
    std::unique_ptr<GUIWindowDrawer> drawer_;
    std::vector<std::unique_ptr<GUIWindowMover>> movers_;
    std::vector<GUITooltipParam*> tooltips_;
    bool scissorClip_ = false;
    platform::DrawState savedState_;

public:
    int32_t stencilBit = -1;
};

// The widget factory: builds the class its TYPE attribute names.
GUIWindow* createGUIWindow(const XMLNode& node);
using GUIWidgetMaker = GUIWindow* (*)(const XMLNode& node);
// Widgets register their TYPE word; unknown words build a plain window.
void registerGUIWidget(const std::wstring& type, GUIWidgetMaker maker);

// Stable sort by layer, smaller first.
void sortByLayer(std::vector<GUIWindow*>& windows);

}  // namespace Velkor
