#include "gui/TovLabel.h"

#include "core/TovLocalization.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovTextTexture.h"
#include "gui/TovUtf8.h"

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
                                     ctx.logicalWidth, ctx.logicalHeight, style, flags, outline, fitToRect,
                                     keepTextAspect, shrinkOnly, nativeResolution, &textBounds, nullptr, c, alpha,
                                     angle, centre);
}

TovRect TovLabel::measureText(const TovRect& rootRect, TovRenderContext& ctx) {
    const TovRect parentRect = getParent() ? getParent()->screenRect(rootRect) : rootRect;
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
