#include "gui/TovScrollView.h"

#include "core/TovEvents.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovSpriteRenderer.h"
#include "gfx/TovTextTexture.h"
#include "gui/TovLabel.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <string>

namespace TovEngine {

TovScrollView::TovScrollView(const std::string& name) : TovWindow(name) {}

TovScrollView::~TovScrollView() = default;

bool TovScrollView::isContent(const TovWindow* c) const { return c->hasDesign("normal") && c->hasDesign("normal_hori"); }

void TovScrollView::applyCurrent(TovWindow* c) { c->setDesign(landscape ? "normal_hori" : "normal"); }

namespace {
bool shown(const TovWindow& w) { return w.visible.value() > 0.0; }

// A window's extent with what its shown children draw beyond it (a slider's value above it).
void extentOf(const TovWindow& w, const TovRect& parentArea, float& top, float& bottom) {
    if (!shown(w))
        return;
    // as drawn: a picture keeping its aspect takes less than its window
    const TovRect area = w.keepAspect ? w.contentRectInParent(parentArea) : w.rectInParent(parentArea);
    top = std::min(top, area.top);
    bottom = std::max(bottom, area.bottom);
    for (const TovWindow* c : w.getChildren())
        extentOf(*c, area, top, bottom);
}
} // namespace

TovRect TovScrollView::drawnPart(const TovWindow& content, const TovWindow& row) const {
    const TovRect r = row.relativeRect();
    if (!row.keepAspect || shownRect.right - shownRect.left <= 0.f || shownRect.bottom - shownRect.top <= 0.f)
        return r;
    // laid out in the content's place on the screen as drawing lays it out
    const TovRect c = content.rectInParent(shownRect);
    const float w = c.right - c.left, h = c.bottom - c.top;
    if (w <= 0.f || h <= 0.f)
        return r;
    const TovRect d = row.contentRectInParent(c);
    return TovRect((d.left - c.left) / w, (d.top - c.top) / h, (d.right - c.left) / w, (d.bottom - c.top) / h);
}

double TovScrollView::contentEnd(const TovWindow& content) const {
    const std::vector<std::pair<double, double>> spans = rows(content);
    double end = 0.0;
    for (const auto& span : spans)
        end = std::max(end, span.second);
    return spans.empty() ? 1.0 : std::min(end, 1.0);
}

std::vector<std::pair<double, double>> TovScrollView::rows(const TovWindow& content) const {
    std::vector<std::pair<double, double>> spans, out;
    // laid out in the content's place on the screen as drawing lays it out, with what a
    // row draws beyond its window (a slider's value above it): a row resting at the view's
    // top edge shows all of it
    const TovRect c = content.rectInParent(shownRect);
    const float w = c.right - c.left, h = c.bottom - c.top;
    const bool laidOut = shownRect.right - shownRect.left > 0.f && shownRect.bottom - shownRect.top > 0.f &&
                         w > 0.f && h > 0.f;
    for (const TovWindow* row : content.getChildren())
        if (shown(*row)) {
            if (!laidOut) {
                const TovRect r = drawnPart(content, *row);
                spans.emplace_back(r.top, r.bottom);
                continue;
            }
            float top = 1e30f, bottom = -1e30f;
            extentOf(*row, c, top, bottom);
            if (top < bottom)
                spans.emplace_back(double(top - c.top) / h, double(bottom - c.top) / h);
        }
    std::sort(spans.begin(), spans.end());
    for (const auto& [top, bottom] : spans) {
        // a window reaching into the row above belongs to that row
        if (!out.empty() && top < out.back().second)
            out.back().second = std::max(out.back().second, bottom);
        else
            out.emplace_back(top, bottom);
    }
    return out;
}

float TovScrollView::rowsShownTo(const TovRect& v) const {
    float end = v.bottom;
    const float viewH = v.bottom - v.top;
    for (const TovWindow* c : getChildren()) {
        if (!isContent(c) || !shown(*c))
            continue;
        const TovRect cr = c->rectInParent(v);
        if (stepsAreLines && c->getChildren().size() <= 1) {
            // one text resting on whole lines: shown down to the last line the edge leaves whole
            const double step = (landscape ? wheelStepHori : wheelStep) * viewH;
            const double first = landscape ? firstLineEndHori : firstLineEnd;
            const double firstEnd = (first > 0.0 ? first * viewH : step);
            if (step > 0.0 && cr.bottom > v.bottom + 1.f) {
                const double lines = std::floor((v.bottom - cr.top - firstEnd) / step + 1e-3);
                const float lastEnd = float(cr.top + firstEnd + std::max(lines, 0.0) * step);
                if (lastEnd > v.top + 1.f && lastEnd < v.bottom)
                    end = std::min(end, lastEnd);
            }
            continue;
        }
        if (!rowsWaitWhole)
            continue;
        // the rows with all they draw, top to bottom; overlapping ones are one row
        std::vector<std::pair<float, float>> spans, rowsHere;
        for (const TovWindow* row : c->getChildren()) {
            float top = 1e30f, bottom = -1e30f;
            extentOf(*row, cr, top, bottom);
            if (top < bottom)
                spans.emplace_back(top, bottom);
        }
        std::sort(spans.begin(), spans.end());
        for (const auto& sp : spans) {
            if (!rowsHere.empty() && sp.first < rowsHere.back().second)
                rowsHere.back().second = std::max(rowsHere.back().second, sp.second);
            else
                rowsHere.push_back(sp);
        }
        for (const auto& [top, bottom] : rowsHere) {
            // a row as tall as most of the view is shown cut rather than not at all
            if (top > v.top + 1.f && top < v.bottom && bottom > v.bottom + 1.f && bottom - top < 0.8f * viewH) {
                end = std::min(end, top);
                break;
            }
        }
    }
    return end;
}

void TovScrollView::markRowsOutOfView(const TovRect& v, float shownTo) {
    for (TovWindow* c : getChildren()) {
        if (!isContent(c))
            continue;
        const TovRect cr = c->rectInParent(v);
        for (TovWindow* row : c->getChildren()) {
            float top = 1e30f, bottom = -1e30f;
            extentOf(*row, cr, top, bottom);
            // Drawn, a row covers every pixel it touches: one ending within the view's top
            // pixel (or starting within the last shown one) would leave a line there.
            row->outOfView = top < bottom && (bottom <= v.top + 0.5f || top >= shownTo - 0.5f);
        }
    }
}

namespace {
// A label's text as laid out at r, without drawing it (logical pixels).
TovRect measured(TovLabel& label, TovRenderContext& ctx, const TovRect& r) {
    const int32_t saved = label.flags;
    label.flags |= TEXT_MEASURE_ONLY;
    label.drawLayers(ctx, r, TovColor(1.0, 1.0, 1.0), 1.0);
    label.flags = saved;
    return label.textBounds;
}
} // namespace

void TovScrollView::measureTextLinePitch(TovRenderContext& ctx, const TovRect& v) {
    textLinePitch = 0.f;
    for (TovWindow* c : getChildren()) {
        if (!isContent(c) || !shown(*c))
            continue;
        const TovRect cr = c->rectInParent(v);
        for (TovWindow* row : c->getChildren()) {
            auto* label = dynamic_cast<TovLabel*>(row);
            if (!label || !shown(*label) || !(label->flags & TEXT_WORD_WRAP) || label->displayString(ctx).empty())
                continue;
            // two lines less one in the label's font, times the size it is drawn at
            const TovRect r = label->rectInParent(cr);
            const TovRect drawn = measured(*label, ctx, r);
            const bool fit = label->fitToRect, shrink = label->shrinkOnly;
            label->fitToRect = label->shrinkOnly = false;
            const TovRect natural = measured(*label, ctx, r);
            label->fitToRect = fit;
            label->shrinkOnly = shrink;
            TovLabel probe("TEXT_LINE_PROBE", "");
            probe.setUseLiteralText(true);
            probe.font = label->font;
            probe.flags = label->flags;
            probe.setText("Ag");
            const float one = measured(probe, ctx, r).height();
            probe.setText("Ag\nAg");
            const float two = measured(probe, ctx, r).height();
            double scale = natural.height() > 0.f ? double(drawn.height()) / natural.height() : 0.0;
            // A row sharing one scale lays its text out wider at that scale: its lines are
            // that scale times the font's, whatever its height came to.
            if (label->shrinkOnly && !label->sameScaleAs.empty() && ctx.logicalWidth > 0 && ctx.logicalHeight > 0) {
                const TovRect screen(0.f, 0.f, float(ctx.logicalWidth), float(ctx.logicalHeight));
                scale = std::min(1.0, label->fitScale(ctx, r));
                for (TovLabel* other : label->sameScaleAs)
                    if (other && other->visible.value() > 0.0)
                        scale = std::min(scale, other->fitScale(ctx, other->screenRect(screen)));
            }
            if (scale > 0.0 && two > one)
                textLinePitch = float((two - one) * scale);
            return;
        }
    }
}

double TovScrollView::nextTextLine(const TovWindow& content, double now, bool up) const {
    const double h = double(content.relativeRect().bottom) - content.relativeRect().top;
    const double viewH = double(shownRect.bottom) - shownRect.top;
    if (h <= 0.0 || viewH <= 0.0)
        return now;
    const double line = textLinePitch / viewH / h, tol = 1e-4 / h;
    // A notch moves as many whole lines as come nearest a tenth of the view (one line at a
    // time, a long page took hundreds of notches), never past a row's top.
    const int perNotch = std::max(1, int(std::lround(0.1 * viewH / textLinePitch)));
    // resting places: row tops and whole lines below them while one more fits before the
    // next row (a gap counts with the row above it)
    struct Place {
        double at;
        bool rowTop;
    };
    std::vector<Place> places;
    const std::vector<std::pair<double, double>> spans = rows(content);
    for (size_t i = 0; i < spans.size(); ++i) {
        const double top = spans[i].first, end = i + 1 < spans.size() ? spans[i + 1].first : spans[i].second;
        for (double at = top; at == top || at + line <= end + tol; at += line)
            places.push_back({at, at == top});
    }
    // A row's top is a resting place however near; a notch that has moved goes no further
    // than its lines would take it (past a gap it stops short of the next row).
    const double reach = (perNotch + 0.5) * line;
    int moved = 0;
    double reached = up ? 0.0 : now;
    if (up) {
        for (auto it = places.rbegin(); it != places.rend(); ++it)
            if (it->at < now - (it->rowTop ? tol : 0.5 * line)) {
                if (moved && now - it->at > reach)
                    return reached;
                reached = it->at;
                if (++moved >= perNotch || it->rowTop)
                    return reached;
            }
        return moved ? reached : 0.0;
    }
    for (const Place& p : places)
        if (p.at > now + (p.rowTop ? tol : 0.5 * line)) {
            if (moved && p.at - now > reach)
                return reached;
            reached = p.at;
            if (++moved >= perNotch || p.rowTop)
                return reached;
        }
    return reached;
}

void TovScrollView::render(TovRenderContext& ctx, int pass, const TovRect& p, const TovColor& col, double op) {
    TovSpriteRenderer* sr = ctx.spriteRenderer;
    const TovRect v = childAreaIn(p);
    if (stepsByTextLines)
        measureTextLinePitch(ctx, v);
    const float end = sr ? rowsShownTo(v) : v.bottom;
    markRowsOutOfView(v, end);
    if (end >= v.bottom) {
        TovWindow::render(ctx, pass, p, col, op);
        return;
    }
    sr->pushClip(TovRect(v.left, v.top, v.right, end));
    TovWindow::render(ctx, pass, p, col, op);
    sr->popClip();
}

void TovScrollView::clampContent() {
    for (TovWindow* c : getChildren()) {
        if (!isContent(c))
            continue;
        // Rows end before the content's own end: the content scrolls no further than its last
        // row. One text goes on to its last line's top on whole steps.
        const float end = float(contentEnd(*c));
        const std::vector<std::pair<double, double>> spans = rows(*c);
        const bool lines = stepsAreLines && spans.size() <= 1;
        for (const char* dn : {"normal", "normal_hori"}) {
            TovRect& r = c->findDesign(dn)->rect;
            const float w = r.right - r.left, h = r.bottom - r.top;
            float left = r.left, top = r.top;
            if (horizontal && w > 1.f)
                left = std::clamp(left, -(w - 1.f), 0.f);
            if (vertical && h > 1.f) {
                float reach = std::max(0.f, h * end - 1.f);
                const double step = std::string(dn) == "normal_hori" ? wheelStepHori : wheelStep;
                if (lines && step > 0.0)
                    reach = float(std::ceil(reach / step - 1e-3) * step);
                // at its end a row's top, not a row cut, stands at the view's top edge: the
                // next row's top (less than a row of room stays below the last one)
                for (size_t i = 0; spans.size() > 1 && i + 1 < spans.size(); ++i) {
                    const double top0 = spans[i].first * h, bottom0 = spans[i].second * h;
                    if (top0 < reach - 1e-3 && reach + 1e-3 < bottom0)
                        reach = float(spans[i + 1].first * h);
                }
                top = std::clamp(top, -reach, 0.f);
            }
            r.set(left, top, left + w, top + h);
        }
        applyCurrent(c);
    }
}

void TovScrollView::wheel(bool up) {
    if (!vertical)
        return;
    const double step = landscape ? wheelStepHori : wheelStep;
    for (TovWindow* c : getChildren()) {
        if (!isContent(c))
            continue;
        const TovRect r = c->relativeRect();
        const double h = double(r.bottom) - r.top;
        if (h <= 1.0)
            continue;
        // The content's part at the view's top edge, now and one step on; inside a row
        // taller than the view a notch moves a tenth of the view at least.
        const double now = -r.top / h;
        const double aim = now + (up ? -step : step) / h;
        const double within = now + (up ? -1.0 : 1.0) * std::max(step, 0.1) / h;
        const double tol = 1e-4, oneView = 1.0 / h;
        // a row whose top lies half a step short of the aim still counts (a slider's value
        // reaching above its row moves the row's top up a little)
        const double halfStep = 0.5 * step / h;
        double next = within;
        std::vector<double> tops;
        const std::vector<std::pair<double, double>> spans = rows(*c);
        for (const auto& span : spans)
            tops.push_back(span.first);
        // shown whole now: every row from the view's top edge down to the given top ends in view
        auto wholeBefore = [&](double top) {
            for (const auto& [t, b] : spans)
                if (t > now - tol && t < top - tol && b > now + oneView + tol)
                    return false;
            return true;
        };
        if (stepsByTextLines && textLinePitch > 0.f) {
            next = nextTextLine(*c, now, up);
        } else if (tops.size() > 1) {
            // the next row's top at least one step on, within a view
            if (up) {
                for (auto it = spans.rbegin(); it != spans.rend(); ++it)
                    if (it->first < now - tol && it->first <= now - halfStep + tol) {
                        // further than a view to a row the view shows whole
                        if (now - it->first <= oneView + tol || it->second - it->first <= oneView + tol)
                            next = it->first;
                        break;
                    }
                if (next == within && within < 0.0)
                    next = 0.0;
            } else {
                for (double t : tops)
                    if (t > now + tol && t >= now + halfStep - tol) {
                        // further than a view when the rows up to it are shown whole already
                        if (t - now <= oneView + tol || wholeBefore(t))
                            next = t;
                        break;
                    }
            }
        } else if (!stepsAreLines || step <= 0.0) {
            next = aim;
        } else {
            // one text: whole lines from its top, so no line is cut at the view's top edge
            next = std::round(aim * h / step) * step / h;
        }
        const float top = float(-next * h);
        for (const char* dn : {"normal", "normal_hori"}) {
            TovRect& d = c->findDesign(dn)->rect;
            const float dh = d.bottom - d.top;
            d.set(d.left, top, d.right, top + dh);
        }
        applyCurrent(c);
    }
    clampContent();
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
        shownRect = rectInParent(p);
        // the wheel scrolls only the view under the pointer
        const TovPoint l = localPoint(TovPoint(ev.nx, ev.ny));
        if (!(l.x >= 0.0 && l.x <= 1.0 && l.y >= 0.0 && l.y <= 1.0))
            return TovWindow::handleMouseEvent(ev, state, p);
        wheel(ev.type == TOV_MOUSE_WHEEL_AWAY);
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
    // a row waiting below the shown rows takes no click
    shownRect = rectInParent(p);
    const TovPoint at = localPoint(TovPoint(ev.nx, ev.ny));
    const float viewH = shownRect.bottom - shownRect.top;
    const bool belowRows =
        viewH > 0.f && shownRect.top + float(at.y) * viewH > rowsShownTo(childAreaIn(p)) && at.y <= 1.0;
    const bool h = !belowRows && TovWindow::handleMouseEvent(ev, state, p);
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
    shownRect = r;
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
