#pragma once
// What labels need of the font system: fonts and styles looked up by name,
// the blend of two styles, and measuring and drawing a text with a style in a
// rectangle. The font manager plugs itself in; without it labels draw no text.

#include "D3DXMath.h"
#include "Win32Types.h"

#include <memory>
#include <string>

namespace Velkor {

// Draw-text format flags, with the values the font system's draw call takes.
enum GUITextFlags : uint32_t {
    TEXT_LEFT = 0,
    TEXT_TOP = 0,
    TEXT_CENTER = 0x1,
    TEXT_RIGHT = 0x2,
    TEXT_VCENTER = 0x4,
    TEXT_BOTTOM = 0x8,
    TEXT_WORDBREAK = 0x10,
    TEXT_NOCLIP = 0x100,
    TEXT_CALCRECT = 0x400,
};

// A font as the font system hands it out; shared, so holding one keeps it alive.
using GUIFontHandle = std::shared_ptr<const void>;

// A copy of a named font style: the two colours the label modulates, and the
// rest of the font system's style behind a handle.
struct GUIFontStyle {
    std::wstring name;
    D3DXCOLOR colorVG{1, 1, 1, 1};
    D3DXCOLOR colorHG{0, 0, 0, 0};
    std::shared_ptr<const void> details;
};

class GUITextRenderer {
public:
    virtual ~GUITextRenderer() = default;
    virtual GUIFontHandle findFont(const std::wstring& name) = 0;
    virtual bool findFontStyle(const std::wstring& name, GUIFontStyle& out) = 0;
    // t 0 gives from, 1 gives to.
    virtual GUIFontStyle interpolateFontStyle(const GUIFontStyle& from, const GUIFontStyle& to, float t) = 0;
    // With TEXT_CALCRECT in flags only measures: the text's box is returned.
    virtual RECT drawTextWithFont(const GUIFontHandle& font, const std::wstring& text, const RECT& rect,
                                  uint32_t flags, const GUIFontStyle& style) = 0;
};

void setGuiTextRenderer(GUITextRenderer* renderer);
GUITextRenderer* guiTextRenderer();

// "LEFT", "CENTER", ... compared whole and case-sensitively; 0 for other words.
uint32_t textFlagFromWord(const std::wstring& word);

}  // namespace Velkor
