/*
 * Keeps a number inside its range and on its steps, and mirrors it in an optional knob and text
 * label. Button clicks, held buttons, drags and range changes first write the value and then run
 * applyValue, which clamps, snaps, moves the knob and prints the number. Outside a drag the value
 * from before is remembered and changed is emitted only when the result differs. A drag emits on
 * each event it handles, even if snapping left the value where it was.
 */
#include "gui/TovSlider.h"

#include "core/TovEvents.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "core/TovClock.h"

#include <cmath>
#include <cstdio>

namespace TovEngine {

namespace {
// Absorbs binary rounding (0.7 + 0.1 is 0.7999...), so a value on a step stays on it.
constexpr double kSnapEpsilon = 1e-6;
} // namespace

TovSlider::TovSlider(const std::string& name) : TovWindow(name) {}

TovSlider::~TovSlider() = default;

void TovSlider::emitIfChanged(double before) {
    if (value != before)
        changed(*this);
}

void TovSlider::applyValue() {
    // NaN fails every comparison, so the clamp below would let it through.
    if (std::isnan(value))
        value = minimum;
    value = std::clamp(value, minimum, maximum);
    const double range = maximum - minimum;
    if (snap && step > 0.0 && range > 0.0) {
        // n is the number of whole steps in the range. With range 1, step 0.05 and value 0.87, n
        // is 20, 17.4 is cut to 17 and the value becomes 0.85. The epsilon takes the sign of the
        // value because trunc cuts towards zero.
        const double n = std::trunc(range / step + kSnapEpsilon);
        value = std::trunc(n * value / range + (value >= 0.0 ? kSnapEpsilon : -kSnapEpsilon)) * step;
    }
    if (knob && range > 0.0) {
        TovWindowDesign* dn = knob->findDesign("normal");
        TovWindowDesign* dh = knob->findDesign("normal_hori");
        // Both designs are moved, so the knob stands right after a change of orientation too; with
        // one missing it is not moved.
        if (dn && dh) {
            const float f = float((value - minimum) / range);
            for (TovWindowDesign* d : {dn, dh}) {
                if (horizontal)
                    d->rect.moveTo(f, 0.5f, 0.5f, 0.5f);
                else
                    d->rect.moveTo(0.5f, f, 0.5f, 0.5f);
            }
            knob->blendToDesign(landscape ? "normal_hori" : "normal");
        }
    }
    if (valueLabel) {
        char fmt[16];
        // Builds the format first: decimals of 2 gives "%.2f". The clamp to 12 keeps it within
        // fmt.
        std::snprintf(fmt, sizeof fmt, "%%.%df", std::clamp(decimals, 0, 12));
        char buf[64];
        std::snprintf(buf, sizeof buf, fmt, value);
        valueLabel->setText(buf);
    }
}

// Takes the bounds in either order, since std::clamp needs minimum <= maximum.
void TovSlider::setRange(double a, double b) {
    const double before = value;
    minimum = std::min(a, b);
    maximum = std::max(a, b);
    applyValue();
    emitIfChanged(before);
}

void TovSlider::stepBy(double delta) {
    const double before = value;
    value += delta;
    applyValue();
    emitIfChanged(before);
}

void TovSlider::onHeld(double sign, double dt) {
    const double before = value;
    if (snap) {
        const uint32_t now = tovTicks();
        // At a rate of 3, a repeat needs more than 333 ms since the last one. The unsigned
        // difference stays right when the tick counter wraps.
        if (repeatRate > 0.0 && double(uint32_t(now - lastRepeat)) > 1000.0 / repeatRate) {
            lastRepeat = now;
            value += sign * clickIncrement;
        }
    } else {
        // Without snapping the value glides: 3.0 * 0.1 is 0.3 a second.
        value += sign * repeatRate * clickIncrement * dt;
    }
    applyValue();
    emitIfChanged(before);
}

void TovSlider::attachButton(TovButton* b, double sign) {
    // The handlers hold a bare this, so the button must not emit once the slider is gone.
    b->clicked.connect([this, sign](TovButton&) { stepBy(sign * clickIncrement); });
    b->held.connect([this, sign](TovButton&, double dt) { onHeld(sign, dt); });
    addChild(b);
    const double before = value;
    applyValue();
    emitIfChanged(before);
}

void TovSlider::setIncreaseButton(TovButton* b) {
    if (!b || increaseButton)
        return;
    increaseButton = b;
    attachButton(b, +1.0);
}

void TovSlider::setDecreaseButton(TovButton* b) {
    if (!b || decreaseButton)
        return;
    decreaseButton = b;
    attachButton(b, -1.0);
}

void TovSlider::setKnob(TovWindow* k) {
    if (!k || knob)
        return;
    knob = k;
    for (const char* dn : {"normal", "normal_hori"})
        if (TovWindowDesign* d = k->findDesign(dn))
            d->inputEnabled = false;
    k->setDesign(landscape ? "normal_hori" : "normal");
    addChild(k);
    const double before = value;
    applyValue();
    emitIfChanged(before);
}

void TovSlider::setValueLabel(TovLabel* l) {
    if (!l || valueLabel)
        return;
    valueLabel = l;
    l->setUseLiteralText(true);
    addChild(l);
    const double before = value;
    applyValue();
    emitIfChanged(before);
}

bool TovSlider::handleMouseEvent(const TovMouseEvent& ev, const TovMouseState& state, const TovRect& p) {
    if (ev.type == TOV_MOUSE_WHEEL_TOWARDS || ev.type == TOV_MOUSE_WHEEL_AWAY)
        return false;
    const TovPoint l = localPoint(TovPoint(ev.nx, ev.ny));
    if (dragging) {
        // The pointer may leave the slider during a drag; applyValue clamps what lies beyond the
        // ends.
        value = minimum + (maximum - minimum) * (horizontal ? l.x : l.y);
        applyValue();
        if (ev.type == TOV_MOUSE_UP)
            dragging = false;
        changed(*this);
        return true;
    }
    const bool h = TovWindow::handleMouseEvent(ev, state, p);
    // A press on the slider's own buttons belongs to them (buttons do not consume presses).
    const TovPoint at(ev.nx, ev.ny);
    const bool onButton = (increaseButton && increaseButton->containsPoint(at)) ||
                          (decreaseButton && decreaseButton->containsPoint(at));
    // The press only starts the drag; the value first moves with the next event.
    if (!h && !onButton && ev.type == TOV_MOUSE_DOWN && inputEnabled.value() > 0.8 && l.x >= 0.0 && l.x <= 1.0 &&
        l.y >= 0.0 && l.y <= 1.0) {
        dragging = true;
        return true;
    }
    return h;
}

} // namespace TovEngine
