#pragma once
// The window that shows the tooltip text of the window the mouse rests on:
// it picks the hovered window's parameter set with its own id, waits, puts
// the text into its label, sizes itself to it, follows the cursor and blends
// to its goals "AN" and "AUS".

#include "GUIWindow.h"

namespace Velkor {

class GUILabel;
class GUITooltipParam;

class GUITooltip : public GUIWindow {
public:
    enum PlacementFlags : int { PLACE_POSITION = 1, PLACE_SIZE = 2 };

    explicit GUITooltip(const XMLNode& node);
    GUITooltip(const GUITooltip& other);
    ~GUITooltip() override;

    GUIWindow* clone() const override { return new GUITooltip(*this); }
    void update(double seconds) override;
    double stillSeconds(bool shown) const override;

    // The GUI system reports every hover change (also unchanged ones) and every mouse move.
    void onHoverChanged(GUIWindow* window);
    void onMouseMoved(float x, float y);
    void updatePlacement(int flags);

    bool isShown() const { return shown_; }
    GUILabel* getLabel() const { return label_; }
    GUITooltipParam* getParameter() const { return parameter_; }
    uint32_t getTooltipId() const { return tooltipId_; }
    double getDeadline() const { return deadline_; }
    double getDelay() const { return delay_; }

private:
    void restartDelay();
    void hide();
    void setHovered(GUIWindow* window);
    void setParameter(GUITooltipParam* parameter);

    GUIWindow* hovered_ = nullptr;
    GUITooltipParam* parameter_ = nullptr;
    GUILabel* label_ = nullptr;
    uint32_t tooltipId_ = 0;
    double deadline_ = 1.0;
    double delay_ = 1.0;
    GUIRect positionOffset_;
    GUIRect sizeOffset_;
    GUIRect defaultSize_;
    bool useDefaultTip_ = true;
    bool shown_ = false;
    float cursor_[4] = {0, 0, 0, 0};  // relative x, y; pixels x, y
    float anchor_[2] = {0, 0};
    float maximumDistance_ = 5.0f;
    bool onlyStatic_ = true;
    bool staticPosition_[2] = {false, false};
    bool staticSize_[2] = {false, false};
};

// Moves the window (keeping its size) into its parent's rectangle or the screen.
void keepInsideParent(GUIWindow& window);
// The box the label's text takes, measured as the label would draw it.
RECT measureLabelText(GUILabel& label);

// Every live tooltip hears of hover changes and mouse moves.
void notifyTooltipsOfHover(GUIWindow* window);
void notifyTooltipsOfMouse(float x, float y);

}  // namespace Velkor
