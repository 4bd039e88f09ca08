/*
 * Turns pointer events into presses, clicks and hold repeats, draws frames as nine-patches and
 * manages the selection in radio groups. A left press over a button arms it, the release fires
 * clicked, and update fires held once the press has lasted long enough. The checked flag picks the
 * design, so code that changes it must call applyStateDesign afterwards. A radio click goes on to
 * its group, which unchecks the others. The frame button joins button and frame over one shared
 * virtual window.
 */
#include "gui/TovButton.h"

#include "core/TovEvents.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovSpriteRenderer.h"
#include "core/TovClock.h"

#include <algorithm>
#include <cmath>

namespace TovEngine {

// ---- button -------------------------------------------------------------------

TovButton::TovButton(const std::string& name, int m) : TovWindow(name), mode(m) { keepAspect = true; }

TovButton::TovButton(int m) : TovWindow(std::string()), mode(m) { keepAspect = true; }

TovButton::~TovButton() = default;

void TovButton::applyStateDesign() { setDesign(withHori(checked ? "pressed" : "normal")); }

bool TovButton::handleMouseEvent(const TovMouseEvent& ev, const TovMouseState& state, const TovRect& p) {
    if (ev.type == TOV_MOUSE_WHEEL_TOWARDS || ev.type == TOV_MOUSE_WHEEL_AWAY)
        return false;
    TovPoint l = localPoint(TovPoint(ev.nx, ev.ny));
    // Converts a point measured against the drawn content into one measured against the whole
    // rectangle, so the margins around the content take clicks too. With content from 0.25 to
    // 0.75, an l.x of -0.5 becomes 0.25 - 0.25 = 0, the left edge.
    if (keepAspect && !hitContentOnly) {
        const TovRect& cf = contentFractions;
        l = TovPoint(cf.left + l.x * (double(cf.right) - cf.left), cf.top + l.y * (double(cf.bottom) - cf.top));
    }
    const bool onButton = l.x >= 0.0 && l.x <= 1.0 && l.y >= 0.0 && l.y <= 1.0;
    const bool stillAimed = pressed && std::abs(ev.nx - pressPoint.x) <= 0.01 &&
                            std::abs(ev.ny - pressPoint.y) <= 0.01;
    const bool inside = onButton || stillAimed;
    // The window part goes first: when it reports the event as handled, the button neither arms
    // nor clicks.
    const bool h = TovWindow::handleMouseEvent(ev, state, p);
    if (!h && inputEnabled.value() > 0.8 && inside) {
        if (!pressed && ev.type == TOV_MOUSE_DOWN && ev.button == TOV_MOUSE_LEFT) {
            pressed = true;
            pressTicks = tovTicks();
            pressPoint = TovPoint(ev.nx, ev.ny);
            if (mode == Push) {
                checked = true;
                applyStateDesign();
            }
            return false; // the windows below still see the press
        }
        if (pressed && ev.type == TOV_MOUSE_UP && ev.button == TOV_MOUSE_LEFT) {
            pressed = false;
            if (mode == Push)
                checked = false;
            else if (mode == Toggle)
                checked = !checked;
            else if (mode == Radio) {
                checked = true;
                if (radioGroup)
                    radioGroup->select(this);
            }
            // The click point and the design are set before clicked fires, so its handlers read
            // the finished state. For a radio button the group's selectionChanged may already have
            // fired by then.
            clickPoint = l;
            applyStateDesign();
            clicked(*this);
            return true;
        }
    }
    // Ends a press without a click once the pointer has left or the left button is up. Toggle and
    // radio buttons need no undo, since their checked flag changes only on release.
    if (pressed && (!inside || !state.buttonDown[TOV_MOUSE_LEFT])) {
        pressed = false;
        if (mode == Push) {
            checked = false;
            applyStateDesign();
        }
    }
    return h;
}

void TovButton::cancelPress() {
    if (!pressed)
        return;
    pressed = false;
    if (mode == Push) {
        checked = false;
        applyStateDesign();
    }
}

void TovButton::update(double dt) {
    TovWindow::update(dt);
    // The unsigned 32-bit difference stays right when the tick counter wraps: from 4294967290 to
    // 10 gives 16. Past holdDelay, held fires on each update until the press ends.
    if (pressed && double(uint32_t(tovTicks() - pressTicks)) > holdDelay * 1000.0)
        held(*this, dt);
}

// ---- frame --------------------------------------------------------------------

TovFrame::TovFrame(const std::string& name, double dbx, double dby, double sbx, double sby)
    : TovWindow(name), destinationBorderX(dbx), destinationBorderY(dby), sourceBorderX(sbx), sourceBorderY(sby) {}

TovFrame::TovFrame(double dbx, double dby, double sbx, double sby)
    : TovWindow(std::string()), destinationBorderX(dbx), destinationBorderY(dby), sourceBorderX(sbx),
      sourceBorderY(sby) {}

TovFrame::~TovFrame() = default;

void TovFrame::drawTexture(TovRenderContext& ctx, const TovRect& dst, TovTexture* t, const TovRect& src) {
    if (!t || !ctx.spriteRenderer)
        return;
    ctx.spriteRenderer->drawNinePatch(t, dst, &src, stretchEdges, std::max(0.0, destinationBorderX),
                                      std::max(0.0, destinationBorderY), std::max(0.0, sourceBorderX),
                                      std::max(0.0, sourceBorderY));
}

// ---- frame button -------------------------------------------------------------

TovFrameButton::TovFrameButton(const std::string& name, double dbx, double dby, double sbx, double sby)
    : TovFrameButton(name, Push, dbx, dby, sbx, sby) {}

// The most derived class constructs the virtual TovWindow, so the name is passed here and the
// empty names given by the two parents are ignored. TovButton's constructor turns keepAspect on,
// hence the reset in the body.
TovFrameButton::TovFrameButton(const std::string& name, int m, double dbx, double dby, double sbx, double sby)
    : TovWindow(name), TovButton(m), TovFrame(dbx, dby, sbx, sby) {
    stretchEdges = true;
    keepAspect = false;
}

TovFrameButton::~TovFrameButton() = default;

void TovFrameButton::drawTexture(TovRenderContext& ctx, const TovRect& dst, TovTexture* t, const TovRect& src) {
    TovFrame::drawTexture(ctx, dst, t, src);
}

bool TovFrameButton::handleMouseEvent(const TovMouseEvent& ev, const TovMouseState& state, const TovRect& p) {
    return TovButton::handleMouseEvent(ev, state, p);
}

void TovFrameButton::update(double dt) { TovButton::update(dt); }

// ---- radio group --------------------------------------------------------------

bool TovRadioGroup::addButton(TovButton* b) {
    // Names must be unique because select tells buttons apart by name. The button's own group
    // pointer is not set here; clicks reach the group only after setRadioGroup.
    if (!b || b->mode != TovButton::Radio)
        return false;
    for (const TovButton* x : buttons)
        if (x->name() == b->name())
            return false;
    buttons.push_back(b);
    return true;
}

// Selecting the current name again does nothing, so selectionChanged stays silent. The checked
// flag of b is left to the caller; the click handler sets it beforehand.
void TovRadioGroup::select(TovButton* b) {
    if (!b)
        return;
    if (selected && selected->name() == b->name())
        return;
    for (TovButton* x : buttons)
        if (x->name() != b->name()) {
            x->checked = false;
            x->applyStateDesign();
        }
    selected = b;
    selectionChanged(*b);
}

// No signal fires here. Resetting selected lets the same button be selected, and signalled, again.
void TovRadioGroup::clearSelection() {
    for (TovButton* x : buttons) {
        x->checked = false;
        x->applyStateDesign();
    }
    selected = nullptr;
}

} // namespace TovEngine
