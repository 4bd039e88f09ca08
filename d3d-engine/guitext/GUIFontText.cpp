#include "GUIFontText.h"

#include "FontManager.h"

#include <cmath>

namespace Velkor {

namespace {

FloatColour toFloatColour(const D3DXCOLOR& c) { return FloatColour{c.r, c.g, c.b, c.a}; }
D3DXCOLOR toGuiColour(const FloatColour& c) { return D3DXCOLOR(c.r, c.g, c.b, c.a); }

GUIFontStyle toGuiStyle(const FontStyle& style) {
    GUIFontStyle out;
    out.name = style.getName();
    out.colorVG = toGuiColour(style.foreground);
    out.colorHG = toGuiColour(style.background);
    out.details = std::make_shared<const FontStyle>(style);
    return out;
}

// The font style to draw with: the label's colours over the rest of the style.
FontStyle toFontStyle(const GUIFontStyle& style) {
    FontStyle out;
    if (const auto* details = static_cast<const FontStyle*>(style.details.get())) out = *details;
    out.foreground = toFloatColour(style.colorVG);
    out.background = toFloatColour(style.colorHG);
    return out;
}

}  // namespace

GUIFontHandle GUIFontText::findFont(const std::wstring& name) {
    Font* font = FontManager::instance().findFont(name);
    if (!font) return nullptr;
    // The handle holds a reference so the font outlives a reload of the list while a label uses it.
    font->incRefCount();
    return GUIFontHandle(font, [](const void* held) { const_cast<Font*>(static_cast<const Font*>(held))->decRefCount(); });
}

bool GUIFontText::findFontStyle(const std::wstring& name, GUIFontStyle& out) {
    const FontStyle* style = FontManager::instance().findFontStyle(name);
    if (!style) return false;
    out = toGuiStyle(*style);
    return true;
}

GUIFontStyle GUIFontText::interpolateFontStyle(const GUIFontStyle& from, const GUIFontStyle& to, float t) {
    FontStyle blended;
    Velkor::interpolateFontStyle(blended, toFontStyle(from), toFontStyle(to), t);
    // Outline samples and rings are counts: a blend towards an outlined style
    // draws whole ones, never a fraction the outline would divide by.
    blended.samples = std::ceil(blended.samples);
    blended.rings = std::ceil(blended.rings);
    GUIFontStyle out = toGuiStyle(blended);
    out.name = t < 0.5f ? from.name : to.name;
    return out;
}

RECT GUIFontText::drawTextWithFont(const GUIFontHandle& font, const std::wstring& text, const RECT& rect,
                                   uint32_t flags, const GUIFontStyle& style) {
    RECT box = rect;
    if (!font) return box;
    Font* drawn = const_cast<Font*>(static_cast<const Font*>(font.get()));
    const FontStyle drawStyle = toFontStyle(style);
    FontManager::instance().drawTextWithFont(drawn, text, box, flags, &drawStyle);
    return box;
}

void installGuiFontText() {
    static GUIFontText renderer;
    setGuiTextRenderer(&renderer);
}

}  // namespace Velkor
