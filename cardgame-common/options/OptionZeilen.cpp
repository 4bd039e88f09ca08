/*
 * Builds the two kinds of option row, slider and spinner, from the caller's environment and
 * position. Both start from the same row designs and share the arrow and label helpers, whose
 * rectangles are relative to the row, so moving a row means changing only its ZeilenLage. The
 * environment's callbacks are optional: each is tested before it is called, and a row still gets
 * built without them.
 */
#include "options/OptionZeilen.h"

#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovSlider.h"
#include "gui/TovWindow.h"

#include <algorithm>

using namespace TovEngine;

namespace options {

namespace {

// Row-relative rectangles are given over a 10 x 10 reference.
TovRect zehntel(double l, double t, double r, double b) {
    // Values outside 0..10 reach beyond the row: 10 to 14 becomes 1.0 to 1.4, a strip to the right
    // of it.
    return TovRect(float(l / 10.0), float(t / 10.0), float(r / 10.0), float(b / 10.0));
}

void addRowDesigns(TovWindow* row, const ZeilenUmgebung& env, const ZeilenLage& lage) {
    TovWindowDesign d;
    d.rect = zeilenRect(env, lage, false);
    row->addDesign(d, "normal");
    d.rect = zeilenRect(env, lage, true);
    row->addDesign(d, "normal_hori");
    // d is reused, so these two settings carry into both disabled designs; the normal ones must be
    // added before this point.
    d.inputEnabled = false;
    d.opacity = 0.5;
    d.rect = zeilenRect(env, lage, false);
    row->addDesign(d, "disabled");
    d.rect = zeilenRect(env, lage, true);
    row->addDesign(d, "disabled_hori");
    row->setDesign("normal");
}

TovButton* arrow(const ZeilenUmgebung& env, const std::string& name, const std::string& texture, const TovRect& p,
                 const TovRect& l) {
    auto* b = new TovButton(name, TovButton::Push);
    TovWindowDesign n, pr;
    if (env.setLayer) {
        env.setLayer(n, "normal", texture);
        // The pressed picture is looked up under the same texture name with "_P" appended.
        env.setLayer(pr, "normal", texture + "_P");
    }
    n.rect = pr.rect = p;
    b->addDesign(n, "normal");
    b->addDesign(pr, "pressed");
    n.rect = pr.rect = l;
    b->addDesign(n, "normal_hori");
    b->addDesign(pr, "pressed_hori");
    b->setDesign("normal");
    return b;
}

TovButton* rightArrow(const ZeilenUmgebung& env, const std::string& name) {
    // The arrow starts at the row's right edge. With the default portrait extent of 0.25 to 0.75
    // it covers 0.75 to 0.75 + 0.4 * 0.5 = 0.95 of the parent.
    return arrow(env, "BUTTON_RIGHT_" + name, "BUTTON_OPTIONS_RIGHT", zehntel(10, 1, 14, 9), zehntel(10, 0, 13, 10));
}
TovButton* leftArrow(const ZeilenUmgebung& env, const std::string& name) {
    return arrow(env, "BUTTON_LEFT_" + name, "BUTTON_OPTIONS_LEFT", zehntel(-4, 1, 0, 9), zehntel(-3, 0, 0, 10));
}

TovLabel* valueLabel(const ZeilenUmgebung& env, const std::string& name, const TovRect& r) {
    TovLabel* label = env.makeLabel ? env.makeLabel(r, r, env.labelPrefix + name) : nullptr;
    // Taken when there is no label maker or it returned null; the plain label gets the same two
    // designs, so later design switches find their names.
    if (!label) {
        label = new TovLabel(env.labelPrefix + name, "");
        TovWindowDesign d;
        d.rect = r;
        label->addDesign(d, "normal");
        label->addDesign(d, "normal_hori");
        label->setDesign("normal");
    }
    if (env.findFont)
        label->font = env.findFont(env.valueFont);
    // The same bits as kMitteH and kMitteV in menu/ScreenBuilder.h.
    label->flags = 16 | 32;
    return label;
}

} // namespace

TovRect zeilenRect(const ZeilenUmgebung& env, const ZeilenLage& lage, bool hori) {
    if (hori)
        return TovRect(env.leftHori, float(lage.q * lage.t), env.rightHori, float((lage.q + 0.1) * lage.t));
    // The scale applies to the position as well as the height: p = 0.5 with s = 0.8 gives 0.4 to
    // 0.48, not 0.5 to 0.58.
    return TovRect(env.left, float(lage.p * lage.s), env.right, float((lage.p + 0.1) * lage.s));
}

TovSlider* createSliderRow(const ZeilenUmgebung& env, const std::string& name, const ZeilenLage& lage) {
    auto* slider = new TovSlider(name);
    addRowDesigns(slider, env, lage);

    auto* bar = new TovFrame("FRAME_BG_" + name, 0.1, 0, 0.3, 0);
    {
        TovWindowDesign d;
        if (env.setLayer)
            env.setLayer(d, "normal", "SLIDER_OPTIONS_BAR");
        // The bar is wider than the row by a tenth of its width on either side, -0.1 to 1.1.
        d.rect = zehntel(-1, 0, 11, 10);
        bar->addDesign(d, "normal");
        bar->addDesign(d, "normal_hori");
        bar->setDesign("normal");
    }
    slider->addChild(bar);

    TovButton* right = rightArrow(env, name);
    TovButton* left = leftArrow(env, name);
    TovLabel* label = valueLabel(env, name, env.sliderLabel);

    auto* knob = new TovWindow("SLIDABLE_" + name);
    {
        TovWindowDesign d;
        if (env.setLayer)
            env.setLayer(d, "normal", "SLIDER_OPTIONS_SLIDABLE");
        // The knob starts at the row's left end and takes a fifth of its width at full height.
        d.rect = zehntel(0, 0, 2, 10);
        d.overrideKeepAspect = true;
        d.keepAspect = true;
        knob->addDesign(d, "normal");
        knob->addDesign(d, "normal_hori");
        knob->setKeepAspect(true);
        knob->setDesign("normal");
    }

    // These parts go to the slider through its setters, unlike the bar; the arrows are not passed
    // to connectButton here, as the spinner's are.
    slider->setIncreaseButton(right);
    slider->setDecreaseButton(left);
    slider->setValueLabel(label);
    slider->setKnob(knob);
    return slider;
}

TovWindow* createSpinnerRow(const ZeilenUmgebung& env, const std::string& name, const ZeilenLage& lage) {
    auto* row = new TovWindow(name);
    addRowDesigns(row, env, lage);
    TovButton* left = leftArrow(env, name);
    row->addChild(left);
    TovButton* right = rightArrow(env, name);
    row->addChild(right);
    if (env.connectButton) {
        env.connectButton(left);
        env.connectButton(right);
    }
    TovLabel* label = valueLabel(env, name, zehntel(0, 0, 10, 10));
    label->shrinkOnly = true;
    label->setUseLiteralText(true);
    // No value is known at this point, so the row starts with dots as its text.
    label->setText("...");
    row->addChild(label);
    return row;
}

int spinnerSchritt(int value, int d, int lo, int hi) {
    // The sum is formed in long long because value + d could overflow int. With 0..10, value 9 and
    // d 5 give 14, clamped to 10; lo must not exceed hi, or std::clamp is undefined.
    const long long v = static_cast<long long>(value) + d;
    return int(std::clamp<long long>(v, lo, hi));
}

} // namespace options
