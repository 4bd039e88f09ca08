#include "gui/TovScrollView.h"

#include "core/TovEvents.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovSpriteRenderer.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>

namespace TovEngine {

TovScrollView::TovScrollView(const std::string& name) : TovWindow(name) {}

TovScrollView::~TovScrollView() = default;

bool TovScrollView::isContent(const TovWindow* c) const { return c->hasDesign("normal") && c->hasDesign("normal_hori"); }

void TovScrollView::applyCurrent(TovWindow* c) { c->setDesign(landscape ? "normal_hori" : "normal"); }

void TovScrollView::clampContent() {
    for (TovWindow* c : getChildren()) {
        if (!isContent(c))
            continue;
        for (const char* dn : {"normal", "normal_hori"}) {
            TovRect& r = c->findDesign(dn)->rect;
            const float w = r.right - r.left, h = r.bottom - r.top;
            float left = r.left, top = r.top;
            if (horizontal && w > 1.f)
                left = std::clamp(left, -(w - 1.f), 0.f);
            if (vertical && h > 1.f)
                top = std::clamp(top, -(h - 1.f), 0.f);
            r.set(left, top, left + w, top + h);
        }
        applyCurrent(c);
    }
}

void TovScrollView::placeChildren() {
    for (TovWindow* c : getChildren()) {
        if (!isContent(c))
            continue;
        for (const char* dn : {"normal", "normal_hori"}) {
            TovRect& r = c->findDesign(dn)->rect;
            const float w = r.right - r.left, h = r.bottom - r.top;
            if (vertical && h > 1.f)
                r.set(r.left, -(h - 1.f), r.left + w, 1.f);
        }
        applyCurrent(c);
    }
    clampContent();
}

void TovScrollView::scrollBy(double dx, double dy, const std::vector<TovRect>* bases) {
    const auto& kids = getChildren();
    for (size_t i = 0; i < kids.size(); ++i) {
        TovWindow* c = kids[i];
        if (!isContent(c))
            continue;
        const TovRect base = (bases && i < bases->size()) ? (*bases)[i] : c->relativeRect();
        for (const char* dn : {"normal", "normal_hori"}) {
            TovRect& r = c->findDesign(dn)->rect;
            const float w = r.right - r.left, h = r.bottom - r.top;
            float left = r.left, top = r.top;
            if (horizontal && w > 1.f)
                left = float(base.left + dx);
            if (vertical && h > 1.f)
                top = float(base.top + dy);
            r.set(left, top, left + w, top + h);
        }
        applyCurrent(c);
    }
    clampContent();
}

bool TovScrollView::handleMouseEvent(const TovMouseEvent& ev, const TovMouseState& state, const TovRect& p) {
    if (!acceptsMouse()) {
        dragging = false;
        return false;
    }
    if (ev.type == TOV_MOUSE_WHEEL_TOWARDS || ev.type == TOV_MOUSE_WHEEL_AWAY) {
        // the wheel scrolls only the view under the pointer
        const TovPoint l = localPoint(TovPoint(ev.nx, ev.ny));
        if (!(l.x >= 0.0 && l.x <= 1.0 && l.y >= 0.0 && l.y <= 1.0))
            return TovWindow::handleMouseEvent(ev, state, p);
        const double step = landscape ? wheelStepHori : wheelStep;
        const double notch = ev.type == TOV_MOUSE_WHEEL_TOWARDS ? -step : step;
        scrollBy(0.0, vertical ? notch : 0.0);
        return true;
    }
    if (dragging) {
        if (ev.type == TOV_MOUSE_UP) {
            dragging = false;
            if (!moved)
                return TovWindow::handleMouseEvent(ev, state, p);
            return false;
        }
        if (ev.type == TOV_MOUSE_MOVE && state.buttonDown[TOV_MOUSE_LEFT]) {
            const TovPoint l = localPoint(TovPoint(ev.nx, ev.ny));
            const double dx = l.x - dragStart.x, dy = l.y - dragStart.y;
            if (std::sqrt(dx * dx + dy * dy) > 0.05)
                moved = true;
            scrollBy(horizontal ? dx : 0.0, vertical ? dy : 0.0, &startRects);
            return true;
        }
        return false;
    }
    const bool h = TovWindow::handleMouseEvent(ev, state, p);
    if (!h && ev.type == TOV_MOUSE_DOWN) {
        const TovPoint l = localPoint(TovPoint(ev.nx, ev.ny));
        if (l.x >= 0.0 && l.x <= 1.0 && l.y >= 0.0 && l.y <= 1.0) {
            dragging = true;
            moved = false;
            dragStart = l;
            startRects.clear();
            for (const TovWindow* c : getChildren())
                startRects.push_back(c->relativeRect());
            return true;
        }
    }
    return h;
}

void TovScrollView::drawLayers(TovRenderContext& ctx, const TovRect& r, const TovColor& col, double op) {
    TovWindow::drawLayers(ctx, r, col, op);
    if (!ctx.spriteRenderer)
        return;
    const TovColor c = indicatorColour.modulated(col);
    auto to8 = [](double v) { return Uint8(std::clamp(v, 0.0, 1.0) * 255.0); };
    const Uint8 red = to8(c.r), green = to8(c.g), blue = to8(c.b), alpha = to8(indicatorAlpha * op);
    const double vw = double(r.right) - r.left, vh = double(r.bottom) - r.top;
    for (const TovWindow* child : getChildren()) {
        const TovRect cr = child->relativeRect();
        const double chh = double(cr.bottom) - cr.top, cw = double(cr.right) - cr.left;
        // Only content that can scroll gets a bar.
        if (vertical && chh > 1.0) {
            const double barH = 0.05 * vh, barW = 0.01 * vw;
            double cy = r.top + vh * (-cr.top / (chh - 1.0));
            cy = std::clamp(cy, r.top + barH / 2, r.bottom - barH / 2);
            ctx.spriteRenderer->fillRect(float(r.right - barW), float(cy - barH / 2), float(barW), float(barH), red,
                                         green, blue, alpha);
        }
        if (horizontal && cw > 1.0) {
            const double barW = 0.05 * vw, barH = 0.01 * vh;
            double cx = r.left + vw * (-cr.left / (cw - 1.0));
            cx = std::clamp(cx, r.left + barW / 2, r.right - barW / 2);
            ctx.spriteRenderer->fillRect(float(cx - barW / 2), float(r.bottom - barH), float(barW), float(barH), red,
                                         green, blue, alpha);
        }
    }
}

} // namespace TovEngine
