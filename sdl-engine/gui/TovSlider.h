/*
 * Declares the slider, whose settings are plain public fields. Code that writes value, minimum,
 * maximum or step directly must call applyValue afterwards to clamp, snap and refresh knob and
 * label, and no changed signal comes from that. setRange and the attaching setters do both
 * themselves.
 */
#pragma once
// A value between a minimum and a maximum, snapped to a step, with optional knob,
// value label and decrease / increase buttons.

#include "gui/TovWindow.h"

#include <boost/signals2/signal.hpp>

namespace TovEngine {

class TovButton;
class TovLabel;

class TovSlider : public TovWindow {
public:
    explicit TovSlider(const std::string& name);
    ~TovSlider() override;

    bool answersInput() const override { return true; }
    bool handleMouseEvent(const TovMouseEvent& ev, const TovMouseState& state, const TovRect& parentRect) override;

    void applyValue();
    void setRange(double a, double b);
    void setIncreaseButton(TovButton* button);
    void setDecreaseButton(TovButton* button);
    void setKnob(TovWindow* knob);
    void setValueLabel(TovLabel* label);
    bool isDragging() const { return dragging; }

    double value = 0.0;
    double minimum = 0.0;
    double maximum = 1.0;
    bool snap = true;
    double step = 0.05;
    double clickIncrement = 0.1;
    // Repeats a second while a button is held; without snap it scales the smooth movement instead.
    double repeatRate = 3.0;
    bool horizontal = true;
    int decimals = 2;

    boost::signals2::signal<void(const TovSlider&)> changed;

private:
    void stepBy(double delta);
    void onHeld(double sign, double dt);
    void attachButton(TovButton* button, double sign);
    void emitIfChanged(double before);

    // Each attached part can be set once; a later call with another is ignored.
    TovButton* increaseButton = nullptr;
    TovButton* decreaseButton = nullptr;
    // Tick time of the last held repeat, used only with snap.
    uint32_t lastRepeat = 0;
    TovWindow* knob = nullptr;
    TovLabel* valueLabel = nullptr;
    bool dragging = false;
};

} // namespace TovEngine
