#pragma once
// Labels and buttons draw their text through the font manager: fonts and
// styles by name, the hover blend of two styles, measuring and drawing.

#include "GUIText.h"

namespace Velkor {

class GUIFontText : public GUITextRenderer {
public:
    GUIFontHandle findFont(const std::wstring& name) override;
    bool findFontStyle(const std::wstring& name, GUIFontStyle& out) override;
    GUIFontStyle interpolateFontStyle(const GUIFontStyle& from, const GUIFontStyle& to, float t) override;
    RECT drawTextWithFont(const GUIFontHandle& font, const std::wstring& text, const RECT& rect, uint32_t flags,
                          const GUIFontStyle& style) override;
};

// Makes labels draw with the font manager; call where the GUI system is set
// up in a program that has the font system.
void installGuiFontText();

}  // namespace Velkor
