/*
 * Declares a window whose content lives in a separate panel window, surrounded by raw pointers to
 * the bar parts: one set of vertical parts, a second vertical set with Left in its names, and one
 * horizontal set. Button clicks, thumb drags, rectangle changes and content changes come in
 * through private handlers that receive the sending window by reference. Callers can also ask for
 * movement with scrollBy, and code outside listens through the public signals, which pass the
 * panel itself. Layout results such as room, offsets and pending amounts are kept in fields and
 * exposed through read-only getters.
 */
#pragma once
// A window that shows its content windows through a clipping content panel
// and moves them with scroll buttons, draggable thumbs and the mouse wheel,
// at once or animated; bars can come and go with the content.

#include "GUIWindow.h"

namespace Velkor {

// A forward declaration keeps the button header out of this one. Code that uses a returned
// GUIButton as a GUIWindow has to include GUIButton.h itself, because the conversion needs the
// complete type.
class GUIButton;

class GUIScrollPanel : public GUIWindow {
public:
    // The values are single bits, so directions can be combined in the int that scrollBy takes: 2
    // | 8 = 10 names right and down together. The bit positions 0 to 3 follow the same order as
    // the pending amounts.
    enum ScrollDirection : int { SCROLL_LEFT = 1, SCROLL_RIGHT = 2, SCROLL_UP = 4, SCROLL_DOWN = 8 };
    // Pixels plus a fraction of the content panel's length.
    struct Step {
        // With a panel 300 long, {20, 0} comes to 20 pixels and {0, 0.1} to 30; the second grows
        // with the panel while the first stays fixed.
        float pixels = 0;
        float fraction = 0;
    };
    struct Room {
        // The order here is left, up, right, down, unlike the left, right, up, down of pending().
        // Positional initialisation or copying between the two would swap the middle values.
        float left = 0, up = 0, right = 0, down = 0;
    };

    explicit GUIScrollPanel(const XMLNode& node);
    GUIScrollPanel(const GUIScrollPanel& other);
    ~GUIScrollPanel() override;

    sigslot::signal1<GUIScrollPanel&> scrolledUp, scrolledDown, scrolledLeft, scrolledRight;
    sigslot::signal1<GUIScrollPanel&> scrolledVertically, scrolledHorizontally, scrolled;

    GUIWindow* clone() const override { return new GUIScrollPanel(*this); }
    void setUserId(const std::wstring& id) override;
    void onMouseAxis(const MouseState* mouse, int axis) override;
    void update(double seconds) override;
    bool addChild(GUIWindow* child, bool ownershipPassed, bool append) override;
    bool removeChild(GUIWindow* child) override;
    void removeAllChildren() override;
    void applyPostTemplate() override;
    void copyFromTemplate(const GUIWindow& source, int32_t parts) override;

    void scrollBy(int direction, float amount);
    void updateScrollBars();
    void layoutScrollBars(bool horizontal, bool vertical);

    GUIWindow* getPanel() const { return panel_; }
    GUIButton* getUpButton() const { return up_; }
    GUIButton* getDownButton() const { return down_; }
    GUIButton* getLeftButton() const { return left_; }
    GUIButton* getRightButton() const { return right_; }
    GUIButton* getUpButtonLeft() const { return upLeft_; }
    GUIWindow* getVerticalThumb() const { return verticalThumb_; }
    GUIWindow* getVerticalTrack() const { return verticalTrack_; }
    GUIWindow* getVerticalTrackLeft() const { return verticalTrackLeft_; }
    GUIWindow* getHorizontalThumb() const { return horizontalThumb_; }
    GUIWindow* getHorizontalTrack() const { return horizontalTrack_; }
    // The stored flag counts only once a layout has been recorded in shown_. Before that the
    // answer is false, whatever verticalShown_ holds.
    bool verticalShown() const { return shown_ == SHOWN_LAID_OUT && verticalShown_; }
    bool horizontalShown() const { return shown_ == SHOWN_LAID_OUT && horizontalShown_; }
    // This is a reference to the live field, so copy it to compare the values before and after a
    // change.
    const Room& room() const { return room_; }
    // Left, right, up, down.
    const float* pending() const { return pending_; }
    float scrollOffsetX() const { return scrollOffset_[0]; }
    float scrollOffsetY() const { return scrollOffset_[1]; }
    float scrollSpeed() const { return scrollSpeed_; }
    bool autoFocus() const { return autoFocus_; }
    bool clicksFirstInPanel() const { return clickOnFirstInPanel_; }
    bool isUserLayout() const { return isUserLayout_; }
    bool usesLayoutManager() const { return useLayoutManager_; }

private:
    enum Shown { SHOWN_NOT_LAID_OUT, SHOWN_LAID_OUT };

    void readParams(const XMLNode& params);
    void readBar(const XMLNode& params, bool vertical);
    void createMissingParts();
    void nameParts();
    // The action is a plain function pointer, so a lambda passed here cannot capture anything;
    // what it needs from the panel has to come through the second argument.
    void forEachPart(void (*action)(GUIWindow&, GUIScrollPanel&));
    void connectBars();
    void adoptContentAndPanel(std::vector<GUIWindow*> content);
    void connectPanel();
    void placeBarParts(bool horizontal, bool vertical);
    void detachBarParts();
    bool contentBounds(FloatRect& panel, FloatRect& content) const;
    void moveContent(float dx, float dy);
    void settle(double seconds);
    void scrollStep(int direction, float amount, bool animated);
    void clickFirstInPanel();
    void requestScroll(int direction, float amount);

    void onButtonClicked(GUIWindow& button);
    void onThumbDragged(GUIWindow& thumb);
    void onRectChanged(GUIWindow& window);
    void onContentAdded(GUIWindow& window, const bool& added);
    void onContentRemoved(GUIWindow& window, const bool& removed);

    // The part pointers start out null, and their getters hand them on unchecked.
    GUIWindow* panel_ = nullptr;
    GUIButton* up_ = nullptr;
    GUIButton* down_ = nullptr;
    GUIWindow* verticalThumb_ = nullptr;
    GUIWindow* verticalTrack_ = nullptr;
    GUIButton* upLeft_ = nullptr;
    GUIButton* downLeft_ = nullptr;
    GUIWindow* verticalThumbLeft_ = nullptr;
    GUIWindow* verticalTrackLeft_ = nullptr;
    GUIButton* left_ = nullptr;
    GUIButton* right_ = nullptr;
    GUIWindow* horizontalThumb_ = nullptr;
    GUIWindow* horizontalTrack_ = nullptr;

    bool isUserLayout_ = false;
    bool clickOnFirstInPanel_ = false;
    bool useLeftRight_ = false;
    bool noButtons_ = false;
    bool useLayoutManager_ = false;
    std::wstring layoutManagerName_;
    std::wstring layoutManagerParams_;
    bool drawInClientOnly_ = true;
    bool verticalScroll_ = false;
    bool horizontalScroll_ = false;
    bool autoScroll_ = false;
    bool autoFocus_ = false;
    int focusBorder_ = 0;
    // By default a step is a fixed 20 pixels and a wheel step is a tenth of the panel's length.
    Step verticalStep_{20, 0}, horizontalStep_{20, 0};
    Step verticalWheel_{0, 0.1f}, horizontalWheel_{0, 0.1f};
    bool verticalRaster_ = false, horizontalRaster_ = false;
    float scrollSpeed_ = -1;
    float sizeAbsolut_[2] = {50, 50};
    float sizeRelativ_[2] = {0, 0};
    float scrollSizeRelativ_[2] = {1, 1};

    Shown shown_ = SHOWN_NOT_LAID_OUT;
    bool verticalShown_ = false, horizontalShown_ = false;
    // Index 0 is the horizontal offset and index 1 the vertical one, as the two getters read them.
    float scrollOffset_[2] = {0, 0};
    Room room_;
    float pending_[4] = {0, 0, 0, 0};
    GUIWindow* focusTarget_ = nullptr;
    FloatRect focusZone_{0, 0, 1, 1};
    bool updatingBars_ = false;
    bool scrolling_ = false;
    // Set while this panel moves its content itself: one bar update follows.
    bool movingContent_ = false;
};

}  // namespace Velkor
