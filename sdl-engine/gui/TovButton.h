#pragma once
// Push, toggle and radio buttons, nine-patch frames, frame buttons and radio groups.

#include "gui/TovWindow.h"

#include <boost/signals2/signal.hpp>
#include <vector>

namespace TovEngine {

class TovRadioGroup;

class TovButton : public virtual TovWindow {
public:
    enum Mode : int32_t { Push = 0, Toggle = 1, Radio = 2 };

    TovButton(const std::string& name, int mode);
    ~TovButton() override;

    bool answersInput() const override { return true; }
    bool handleMouseEvent(const TovMouseEvent& ev, const TovMouseState& state, const TovRect& parentRect) override;
    void update(double dt) override;

    // "pressed" when checked, else "normal" (with "_hori" in landscape), at once.
    void applyStateDesign();
    void setRadioGroup(TovRadioGroup* group) { radioGroup = group; }
    TovRadioGroup* getRadioGroup() const { return radioGroup; }
    TovPoint getClickPoint() const { return clickPoint; }
    bool isPressed() const { return pressed; }
    // Ends a press whose release went elsewhere: no click, no more repeats.
    void cancelPress();

    bool checked = false;
    double holdDelay = 0.3;
    int32_t mode;

    boost::signals2::signal<void(TovButton&)> clicked;
    boost::signals2::signal<void(TovButton&, double)> held;

protected:
    // Used by derived classes that build the window part themselves.
    explicit TovButton(int mode);

private:
    bool pressed = false;
    uint32_t pressTicks = 0;
    // A press let go where it was made clicks even when the button has moved away from
    // the pointer meanwhile (a window still sliding in): the user aimed at it.
    TovPoint pressPoint{0.0, 0.0};
    TovRadioGroup* radioGroup = nullptr;
    TovPoint clickPoint{0.0, 0.0};
};

class TovFrame : public virtual TovWindow {
public:
    TovFrame(const std::string& name, double destinationBorderX, double destinationBorderY, double sourceBorderX,
             double sourceBorderY);
    ~TovFrame() override;

    void drawTexture(TovRenderContext& ctx, const TovRect& dst, TovTexture* texture, const TovRect& src) override;

    double destinationBorderX;
    double destinationBorderY;
    double sourceBorderX;
    double sourceBorderY;
    bool stretchEdges = true;

protected:
    TovFrame(double destinationBorderX, double destinationBorderY, double sourceBorderX, double sourceBorderY);
};

// A button drawn as a nine-patch frame; it fills its rectangle.
class TovFrameButton : public TovButton, public TovFrame {
public:
    TovFrameButton(const std::string& name, double destinationBorderX, double destinationBorderY,
                   double sourceBorderX, double sourceBorderY);
    // The Skat program's frame buttons also come as toggle or radio buttons.
    TovFrameButton(const std::string& name, int mode, double destinationBorderX, double destinationBorderY,
                   double sourceBorderX, double sourceBorderY);
    ~TovFrameButton() override;

    void drawTexture(TovRenderContext& ctx, const TovRect& dst, TovTexture* texture, const TovRect& src) override;
    bool handleMouseEvent(const TovMouseEvent& ev, const TovMouseState& state, const TovRect& parentRect) override;
    void update(double dt) override;
};

class TovRadioGroup {
public:
    TovRadioGroup() = default;
    TovRadioGroup(const TovRadioGroup&) = delete;
    TovRadioGroup& operator=(const TovRadioGroup&) = delete;

    // Only radio-mode buttons of a new name are taken (not owned).
    bool addButton(TovButton* button);
    void select(TovButton* button);
    void clearSelection();
    TovButton* getSelected() const { return selected; }
    const std::vector<TovButton*>& getButtons() const { return buttons; }

    boost::signals2::signal<void(const TovButton&)> selectionChanged;

private:
    std::vector<TovButton*> buttons;
    TovButton* selected = nullptr;
};

} // namespace TovEngine
