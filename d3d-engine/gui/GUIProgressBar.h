/*
 * Declares a bar that callers drive with setProgress, passing a fraction of the maximum, and
 * observe through its two signals. The progress window and the label are fixed children: the bar
 * creates them, refuses other additions and removals, and forwards its user id to both.
 * getShownProgress gives the rounded fraction that updateProgressWindow and drawing work from.
 */
#pragma once
// A value between 0 and a maximum shown by a growing, fading or animated
// progress window (or a texture revealed to the fraction) with a caption.

#include "GUIWindow.h"

namespace Velkor {

class GUILabel;

class GUIProgressBar : public GUIWindow {
public:
    enum Type : int32_t {
        LEFT_RIGHT = 0,
        RIGHT_LEFT = 1,
        TOP_BOTTOM = 2,
        BOTTOM_TOP = 3,
        MODULATE = 10,
        ANIMATION = 11,
    };

    explicit GUIProgressBar(const XMLNode& node);
    explicit GUIProgressBar(const std::wstring& name);
    GUIProgressBar(const GUIProgressBar& other);
    ~GUIProgressBar() override;

    // The float refers to a local of setProgress, so a listener must copy it to keep it.
    sigslot::signal2<GUIProgressBar&, const float&> progressChanged;
    sigslot::signal1<GUIProgressBar&> progressFinished;

    GUIWindow* clone() const override { return new GUIProgressBar(*this); }
    void setUserId(const std::wstring& id) override;
    void drawShape() override;
    void drawSelf() override;
    bool addChild(GUIWindow*, bool, bool) override { return false; }
    bool removeChild(GUIWindow*) override { return false; }
    void removeAllChildren() override;
    void copyFromTemplate(const GUIWindow& source, int32_t parts) override;
    bool shouldDrawChild(size_t index, GUIWindow* child) override;

    void setProgress(float fraction);
    float getShownProgress() const;
    void updateProgressWindow();

    float getMaximum() const { return maximum_; }
    float getValue() const { return value_; }
    int32_t getType() const { return type_; }
    float getGranularity() const { return granularity_; }
    bool cutsTexture() const { return cutTexture_; }
    bool onlyOneFinishMessage() const { return onlyOneFinish_; }
    bool isFinished() const { return finished_; }
    GUIWindow* getProgressWindow() const { return progress_; }
    GUILabel* getLabel() const { return label_; }

private:
    void prepareParts();
    void attachParts(bool captureGoals);

    float maximum_ = 1.0f;
    // In units of maximum_: setProgress(0.5) with a maximum of 200 stores 100.
    float value_ = 0;
    bool cutTexture_ = false;
    int32_t type_ = LEFT_RIGHT;
    GUIWindow* progress_ = nullptr;
    GUILabel* label_ = nullptr;
    // Step of the shown fraction, not of the value; 0 or less turns rounding off.
    float granularity_ = 0;
    bool useModulateColour_ = false;
    // True only while drawShape is calling drawSelf.
    bool drawingShape_ = false;
    bool onlyOneFinish_ = false;
    bool finished_ = false;
};

}  // namespace Velkor
