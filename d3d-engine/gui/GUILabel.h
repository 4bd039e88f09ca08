#pragma once
// The text window: a literal text or the language text of an id, in a font
// and three styles (normal, mark, disabled) looked up by name, the style
// following the hover fade; optionally with an edit cursor.

#include "GUIText.h"
#include "GUIWindow.h"

#include <string>

namespace Velkor {

class GUILabel : public GUIWindow {
public:
    explicit GUILabel(const XMLNode& node);
    explicit GUILabel(const std::wstring& name);
    GUILabel(const GUILabel& other);

    sigslot::signal1<GUILabel&> textChanged;

    GUIWindow* clone() const override { return new GUILabel(*this); }
    void drawSelf() override;
    void copyFromTemplate(const GUIWindow& source, int32_t parts) override;

    void readLabelParams(const XMLNode& node);
    void setText(const std::wstring& text);
    void setTextId(const std::wstring& id);
    std::wstring getText() const;
    std::wstring getTextId() const { return textId_; }
    bool usesTextId() const { return usesTextId_; }
    void setFont(const std::wstring& name);
    void setFontStyle(const std::wstring& name, unsigned index);
    void setCursorVisible(bool visible) { cursorVisible_ = visible; }
    void setCursorPos(uint32_t position) { cursorPos_ = position; }
    void setCursorChar(wchar_t character) { cursorChar_ = character; }
    bool isCursorVisible() const { return cursorVisible_; }
    uint32_t getCursorPos() const { return cursorPos_; }
    wchar_t getCursorChar() const { return cursorChar_; }

    uint32_t getFlags() const { return flags_; }
    const std::wstring& getFontName() const { return fontName_; }
    const std::wstring& getStyleName(unsigned index) const { return styleNames_[index]; }
    bool styleFound(unsigned index) const { return styleFound_[index]; }
    const GUIFontStyle& getStyle(unsigned index) const { return styles_[index]; }
    bool hasFont() const { return font_ != nullptr; }
    // The style the label draws with now: hover-blended, or the disabled one.
    GUIFontStyle currentStyle() const;

private:
    void lookUpMissingStyles();

    std::wstring fontName_ = L"default";
    std::wstring styleNames_[3] = {L"default", L"default", L"default"};
    uint32_t flags_ = TEXT_CENTER | TEXT_VCENTER | TEXT_WORDBREAK;
    GUIFontHandle font_;
    GUIFontStyle styles_[3];
    bool styleFound_[3] = {false, false, false};
    bool usesTextId_ = false;
    std::wstring text_;
    std::wstring textId_;
    bool cursorVisible_ = false;
    uint32_t cursorPos_ = 0xFFFFFFFFu;
    wchar_t cursorChar_ = 0;
};

// Registers LABEL and BUTTON with the widget factory.
void registerTextWidgets();

}  // namespace Velkor
