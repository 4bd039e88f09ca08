/*
 * Assembles a slider window from parts of its own: two buttons, a track, a knob and a label, held
 * as raw pointers beside the window tree they belong to. The child list is closed to callers, so
 * addChild and removeAllChildren cannot change the parts those pointers name. Outside code reads
 * the state through the getters and sets it with setValue.
 */
#pragma once
// A value of a range shown as a knob on a track, with optional step buttons
// and a label; dragging the knob or stepping reports valueChanged.

#include "GUIWindow.h"

namespace Velkor {

class GUIButton;
class GUILabel;

class GUISlider : public GUIWindow {
public:
    explicit GUISlider(const XMLNode& node);
    GUISlider(const GUISlider& other);
    ~GUISlider() override;

    // The value arrives by reference, so a slot that wants to keep it must copy it.
    sigslot::signal2<GUISlider&, const float&> valueChanged;

    // Goes through the copy constructor and hands the new object to the caller.
    GUIWindow* clone() const override { return new GUISlider(*this); }
    void setUserId(const std::wstring& id) override;
    void update(double seconds) override;
    // Refuses whatever is passed in; the window is not adopted.
    bool addChild(GUIWindow*, bool, bool) override { return false; }
    void removeAllChildren() override {}
    void copyFromTemplate(const GUIWindow& source, int32_t parts) override;

    void setValue(float value);
    void updateKnob();

    float getValue() const { return value_; }
    float getMinValue() const { return minValue_; }
    float getMaxValue() const { return maxValue_; }
    float getValueChange() const { return valueChange_; }
    float getGranularity() const { return granularity_; }
    bool isHorizontal() const { return horizontal_; }
    GUIButton* getLeftButton() const { return leftButton_; }
    GUIButton* getRightButton() const { return rightButton_; }
    GUIWindow* getTrack() const { return track_; }
    GUIWindow* getKnob() const { return knob_; }
    GUILabel* getLabel() const { return label_; }

private:
    void changeValue(float candidate);
    void onStep(GUIWindow& button);
    void onKnobDragged(GUIWindow& knob);
    void onTrackChanged(GUIWindow& track);
    void connectButton(GUIButton* button);
    void connectKnob();
    void connectTrack();
    // Track adopts the knob; label, buttons and track become children.
    void buildTree();

    GUIButton* leftButton_ = nullptr;
    GUIButton* rightButton_ = nullptr;
    GUIWindow* track_ = nullptr;
    GUIWindow* knob_ = nullptr;
    GUILabel* label_ = nullptr;
    bool horizontal_ = true;
    bool showButtons_ = false;
    bool showLabel_ = false;
    bool showLabelOnKnob_ = false;
    bool alternateMode_ = false;
    bool useLoadedLabelPosition_ = false;
    float minValue_ = 0;
    // These defaults put the value midway: (5 - 0) / (10 - 0) = 0.5.
    float maxValue_ = 10;
    float value_ = 5;
    float valueChange_ = 3;
    float granularity_ = -1;
    GUIRect knobHome_;
};

}  // namespace Velkor
