#include "gui/TovLabel.h"

#include "core/TovLocalization.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovTextTexture.h"
#include "gui/TovUtf8.h"

#include <algorithm>

namespace TovEngine {

namespace {
// A text of maxLength characters or more keeps its first maxLength - 1 (whole code points).
std::string limited(const std::string& s, int32_t maxLength) {
    if (maxLength >= 1 && utf8::length(s) >= size_t(maxLength))
        return utf8::cut(s, size_t(maxLength - 1));
    return s;
}
} // namespace

TovLabel::TovLabel(const std::string& name, const std::string& k) : TovWindow(name), key(k) { keepAspect = true; }

TovLabel::~TovLabel() = default;

void TovLabel::setText(const std::string& t) { text = limited(t, maxLength); }

std::string TovLabel::displayString(const TovRenderContext& ctx) const {
    std::string s;
    if (useLiteralText)
        s = text;
    else if (ctx.localization)
        s = ctx.localization->getText(key);
    return limited(s, maxLength);
}

void TovLabel::drawLayers(TovRenderContext& ctx, const TovRect& r, const TovColor& col, double op) {
    if (!shrinkOnly || sameScaleAs.empty() || ctx.logicalWidth <= 0 || ctx.logicalHeight <= 0) {
        drawText(ctx, r, col, op, fitToRect, shrinkOnly, wrapLayoutScale(ctx, r));
        return;
    }
    const TovRect screen(0.f, 0.f, float(ctx.logicalWidth), float(ctx.logicalHeight));
    double scale = fitScale(ctx, r);
    for (TovLabel* other : sameScaleAs)
        if (other && other->visible.value() > 0.0)
            scale = std::min(scale, other->fitScale(ctx, other->screenRect(screen)));
    if (scale >= 1.0) {
        drawText(ctx, r, col, op, fitToRect, shrinkOnly);
        return;
    }
    // The natural text size times the row's scale, placed as the label aligns its text. A
    // wrapped text is laid out as wide as the label's width at that scale allows (squeezed
    // into its own lines' box it wrapped anew, narrower, and came out smaller than the rest).
    TovRect natural = textBounds;  // measured by fitScale above
    const bool wrapped = (flags & TEXT_WORD_WRAP) != 0;
    if (wrapped) {
        // (the factory keeps what it measured: a still screen lays nothing out again)
        const int32_t saved = flags;
        flags |= TEXT_MEASURE_ONLY;
        drawText(ctx, r, TovColor(1.0, 1.0, 1.0), 1.0, false, false, 1.0 / scale);
        flags = saved;
        natural = textBounds;
        natural.normalize();
    }
    const float w = float((natural.right - natural.left) * scale), h = float((natural.bottom - natural.top) * scale);
    float x = r.left, y = r.top;
    if (flags & TEXT_CENTER_H)
        x = r.left + 0.5f * (r.width() - w);
    else if (flags & TEXT_ALIGN_RIGHT)
        x = r.right - w;
    if (flags & TEXT_CENTER_V)
        y = r.top + 0.5f * (r.height() - h);
    else if (flags & TEXT_ALIGN_BOTTOM)
        y = r.bottom - h;
    // Laid out again in its lines' own width (and two pixels to spare), a wrapped text keeps
    // the same lines; the box's height then sets the scale.
    const float spare = wrapped ? float(2.0 * scale) : 0.f;
    drawText(ctx, TovRect(x, y, x + w + spare, y + h), col, op, true, false, wrapped ? 1.0 / scale : 1.0);
}

double TovLabel::fitScale(TovRenderContext& ctx, const TovRect& r) {
    const FitMeasure wanted{displayString(ctx), font, ctx.textTextureFactory, r, ctx.windowWidth, ctx.windowHeight,
                            ctx.logicalWidth, ctx.logicalHeight, flags, style, outline, nativeResolution};
    if (lastFitKept && wanted == lastFit) {
        textBounds = lastFitBounds;
        return lastFitScale;
    }
    const int32_t saved = flags;
    flags |= TEXT_MEASURE_ONLY;
    drawText(ctx, r, TovColor(1.0, 1.0, 1.0), 1.0, false, false);
    flags = saved;
    textBounds.normalize();
    const double w = textBounds.right - textBounds.left, h = textBounds.bottom - textBounds.top;
    double scale = 1.0;
    if (w > 0.0)
        scale = std::min(scale, double(r.width()) / w);
    if (h > 0.0)
        scale = std::min(scale, double(r.height()) / h);
    // Only a text that was laid out is kept: without one the bounds are what they were before.
    lastFitKept = font && ctx.textTextureFactory && !wanted.text.empty() && w > 0.0 && h > 0.0;
    if (lastFitKept) {
        lastFit = wanted;
        lastFitScale = scale;
        lastFitBounds = textBounds;
    }
    return scale;
}

double TovLabel::wrapLayoutScale(TovRenderContext& ctx, const TovRect& r) {
    if (!(flags & TEXT_WORD_WRAP) || !fitToRect || !keepTextAspect)
        return 1.0;
    const double scale = fitScale(ctx, r);
    return scale > 0.0 && scale < 1.0 ? 1.0 / scale : 1.0;
}

void TovLabel::shareTextScale(const std::vector<TovLabel*>& row) {
    for (TovLabel* l : row) {
        l->sameScaleAs.clear();
        for (TovLabel* other : row)
            if (other != l)
                l->sameScaleAs.push_back(other);
    }
}

void TovLabel::drawText(TovRenderContext& ctx, const TovRect& r, const TovColor& col, double op, bool fit,
                        bool shrink, double layoutScale) {
    if (!font || !ctx.textTextureFactory)
        return;
    const std::string s = displayString(ctx);
    if (s.empty())
        return;
    TovRect windowBox = r;
    if (ctx.logicalWidth > 0 && ctx.logicalHeight > 0) {
        const double sx = double(ctx.windowWidth) / ctx.logicalWidth;
        const double sy = double(ctx.windowHeight) / ctx.logicalHeight;
        windowBox = TovRect(float(r.left * sx), float(r.top * sy), float(r.right * sx), float(r.bottom * sy));
    }
    const TovColor c = colour.value().modulated(col);
    const double alpha = double(float(opacity.value() * op));
    ctx.textTextureFactory->drawText(ctx.spriteRenderer, font, s, r, windowBox, ctx.windowWidth, ctx.windowHeight,
                                     ctx.logicalWidth, ctx.logicalHeight, style, flags, outline, fit,
                                     keepTextAspect, shrink, nativeResolution, &textBounds, nullptr, c, alpha,
                                     angle, centre, layoutScale);
}

TovRect TovLabel::measureText(const TovRect& rootRect, TovRenderContext& ctx) {
    // Laid out where drawing puts it: in the parent's content area.
    const TovRect parentRect = getParent() ? getParent()->screenContentRect(rootRect) : rootRect;
    const TovRect r = rectInParent(parentRect);
    const int32_t saved = flags;
    flags |= 0x100;
    drawLayers(ctx, r, TovColor(1.0, 1.0, 1.0), 1.0);
    flags = saved;
    textBounds.normalize();
    return textBounds;
}

TovRect TovLabel::textRect(const TovRect& rootRect, TovRenderContext& ctx) {
    const TovRect b = measureText(rootRect, ctx);
    const double w = rootRect.right - rootRect.left, h = rootRect.bottom - rootRect.top;
    if (w <= 0.0 || h <= 0.0)
        return TovRect(0.f, 0.f, 0.f, 0.f);
    TovPoint a(b.left / w, b.top / h), z(b.right / w, b.bottom / h);
    if (getParent()) {
        a = getParent()->localPoint(a);
        z = getParent()->localPoint(z);
    }
    return TovRect(float(a.x), float(a.y), float(z.x), float(z.y));
}

} // namespace TovEngine
