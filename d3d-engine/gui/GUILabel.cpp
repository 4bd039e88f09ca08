/*
 * Implements a window that shows text, either literal or looked up by id, with an optional cursor.
 * Fonts and styles come from one text renderer shared by all labels through a file-level pointer.
 * That pointer may be null, so the label stores names as well as lookup results, and drawSelf
 * repeats lookups that have not succeeded yet. Settings arrive from a template first and from
 * LABEL_PARAMS second, so the element wins. registerTextWidgets ties the LABEL and BUTTON element
 * names to their factories.
 */
#include "GUILabel.h"

#include "GUIButton.h"
#include "XMLNode.h"

#include <algorithm>

namespace Velkor {

namespace {

// Not owned here. Replacing it does not touch fonts or styles that labels have already resolved.
GUITextRenderer* textRenderer = nullptr;

// Casts cut towards zero: 10.9 becomes 10 and -0.5 becomes 0.
RECT truncatedRect(const FloatRect& rect) {
    RECT out;
    out.left = static_cast<int32_t>(rect.left);
    out.top = static_cast<int32_t>(rect.top);
    out.right = static_cast<int32_t>(rect.right);
    out.bottom = static_cast<int32_t>(rect.bottom);
    return out;
}

D3DXCOLOR modulate(const D3DXCOLOR& colour, const D3DXCOLOR& by) {
    return D3DXCOLOR(colour.r * by.r, colour.g * by.g, colour.b * by.b, colour.a * by.a);
}

}  // namespace

void setGuiTextRenderer(GUITextRenderer* renderer) { textRenderer = renderer; }
GUITextRenderer* guiTextRenderer() { return textRenderer; }

// An unknown word gives 0, which adds nothing when the caller combines flags with |.
uint32_t textFlagFromWord(const std::wstring& word) {
    static const std::pair<const wchar_t*, uint32_t> words[] = {
        {L"LEFT", TEXT_LEFT},       {L"TOP", TEXT_TOP},       {L"CENTER", TEXT_CENTER},
        {L"RIGHT", TEXT_RIGHT},     {L"VCENTER", TEXT_VCENTER}, {L"BOTTOM", TEXT_BOTTOM},
        {L"WORDBREAK", TEXT_WORDBREAK}, {L"NOCLIP", TEXT_NOCLIP}};
    for (const auto& entry : words)
        if (word == entry.first) return entry.second;
    return 0;
}

GUILabel::GUILabel(const XMLNode& node) : GUIWindow(node) {
    // Set before the template and LABEL_PARAMS are applied, so that ACTIVATE_PARENT can still
    // switch it off.
    getOptions().activateParent = true;
    applyTemplateByName(preTemplate());
    if (const XMLNode* params = node.findChild(L"LABEL_PARAMS")) readLabelParams(*params);
}

GUILabel::GUILabel(const std::wstring& name) : GUIWindow(name) { getOptions().activateParent = true; }

GUILabel::GUILabel(const GUILabel& other)
    : GUIWindow(other),
      fontName_(other.fontName_),
      flags_(other.flags_),
      font_(other.font_),
      usesTextId_(other.usesTextId_),
      text_(other.text_),
      textId_(other.textId_),
      cursorVisible_(other.cursorVisible_),
      cursorPos_(other.cursorPos_),
      cursorChar_(other.cursorChar_) {
    for (int i = 0; i < 3; ++i) {
        styleNames_[i] = other.styleNames_[i];
        styles_[i] = other.styles_[i];
        styleFound_[i] = other.styleFound_[i];
    }
}

void GUILabel::readLabelParams(const XMLNode& node) {
    // Slot 0 is the normal style, 1 the marked and 2 the disabled one. The general name fills all
    // three first, so the two specific attributes must be read after it.
    if (const XMLAttribute* a = node.findAttribute(L"FONT_STYLENAME"))
        styleNames_[0] = styleNames_[1] = styleNames_[2] = a->value;
    if (const XMLAttribute* a = node.findAttribute(L"FONT_STYLENAME_MARK")) styleNames_[1] = a->value;
    if (const XMLAttribute* a = node.findAttribute(L"FONT_STYLENAME_DISABLED")) styleNames_[2] = a->value;
    if (const XMLAttribute* a = node.findAttribute(L"INPUT_IGNORE")) getOptions().inputIgnore = a->asBool() ? 1 : 0;
    if (const XMLAttribute* a = node.findAttribute(L"ACTIVATE_PARENT")) getOptions().activateParent = a->asBool();
    if (const XMLAttribute* a = node.findAttribute(L"FONT_NAME")) fontName_ = a->value;
    if (const XMLAttribute* a = node.findAttribute(L"TEXT")) {
        text_ = a->value;
        usesTextId_ = false;
    }
    // Read after TEXT, so when both are present the id decides what is shown, while the literal
    // text stays stored.
    if (const XMLAttribute* a = node.findAttribute(L"TEXT_ID")) {
        textId_ = a->value;
        usesTextId_ = true;
    }
    if (const XMLAttribute* a = node.findAttribute(L"FLAGS")) {
        flags_ = 0;
        for (const std::wstring& word : splitWords(a->value)) flags_ |= textFlagFromWord(word);
    }
    // A FLAGS child element starts again from 0 and so replaces the attribute of the same name
    // instead of adding to it.
    if (const XMLNode* flagList = node.findChild(L"FLAGS")) {
        flags_ = 0;
        for (const XMLProperty* item : flagList->properties)
            for (const std::wstring& word : splitWords(item->getValue())) flags_ |= textFlagFromWord(word);
    }
    if (const XMLNode* drawer = node.findChild(L"DRAWER")) replaceDrawer(createWindowDrawer(*drawer));
    // Lookups wait until the names are final. They run even if this element names no style or
    // font, since the names may have come from the template.
    for (unsigned index = 0; index < 3; ++index) {
        styleFound_[index] = textRenderer && textRenderer->findFontStyle(styleNames_[index], styles_[index]);
    }
    setFont(fontName_);
}

void GUILabel::setText(const std::wstring& text) {
    text_ = text;
    usesTextId_ = false;
    textChanged.emit(*this);
}

void GUILabel::setTextId(const std::wstring& id) {
    textId_ = id;
    usesTextId_ = true;
    textChanged.emit(*this);
}

// The id is resolved on every call, so the result follows whatever guiText currently returns for
// it.
std::wstring GUILabel::getText() const { return usesTextId_ ? guiText(textId_) : text_; }

void GUILabel::setFont(const std::wstring& name) {
    // Cleared first so that a failed lookup cannot leave the old font under the new name; drawSelf
    // tries again while font_ is empty.
    font_.reset();
    fontName_ = name;
    if (textRenderer) font_ = textRenderer->findFont(name);
}

void GUILabel::setFontStyle(const std::wstring& name, unsigned index) {
    if (index > 2) return;
    styleNames_[index] = name;
    // Looked up into a temporary so that a failure keeps the previous style in use. The new name
    // is stored all the same, and lookUpMissingStyles retries it at the next draw.
    GUIFontStyle found;
    styleFound_[index] = textRenderer && textRenderer->findFontStyle(name, found);
    if (styleFound_[index]) styles_[index] = found;
}

void GUILabel::lookUpMissingStyles() {
    if (!textRenderer) return;
    for (unsigned index = 0; index < 3; ++index) {
        if (styleFound_[index]) continue;
        GUIFontStyle found;
        if (textRenderer->findFontStyle(styleNames_[index], found)) {
            styles_[index] = found;
            styleFound_[index] = true;
        }
    }
}

GUIFontStyle GUILabel::currentStyle() const {
    if (!isEnabledUpward()) return styles_[2];
    // With activateParent set, the parent's hover fade drives the style, so the text lights up
    // together with the widget it belongs to.
    const GUIWindow* fader = getOptions().activateParent && getParent() ? getParent() : this;
    const float t = static_cast<float>(fader->getHoverFade());
    if (!textRenderer) return t < 0.5f ? styles_[0] : styles_[1];
    return textRenderer->interpolateFontStyle(styles_[0], styles_[1], t);
}

void GUILabel::drawSelf() {
    GUIWindow::drawSelf();
    const double alpha = getAlphaInTree();
    std::wstring shown = getText();
    // Inserted into the local copy, never into text_. With "abc" and position 1 the cursor is
    // drawn as part of the string; at position 3 it falls behind the text and is handled further
    // down.
    if (cursorVisible_ && cursorPos_ < shown.size()) shown.insert(shown.begin() + cursorPos_, cursorChar_);
    lookUpMissingStyles();
    if (!font_) setFont(fontName_);
    if (!font_ || !textRenderer) return;

    // A copy, so tinting it by the drawer's colour and the tree's alpha does not build up in
    // styles_ from frame to frame.
    GUIFontStyle style = currentStyle();
    D3DXCOLOR by = getDrawer().getColor();
    by.a = static_cast<float>(by.a * alpha);
    style.colorVG = modulate(style.colorVG, by);
    style.colorHG = modulate(style.colorHG, by);
    FloatRect area;
    getRect(area);
    const RECT rect = truncatedRect(area);
    if (!shown.empty()) textRenderer->drawTextWithFont(font_, shown, rect, flags_, style);
    // Also true when the cursor was inserted above, because the string has since grown by one
    // character and the position still lies inside it.
    if (!cursorVisible_ || cursorPos_ < shown.size()) return;
    const std::wstring cursor(1, cursorChar_);
    // Empty text has no box to follow, so the cursor is laid out in the label's own rectangle.
    if (shown.empty()) {
        textRenderer->drawTextWithFont(font_, cursor, rect, flags_, style);
        return;
    }
    // The cursor sits after the text's box, bottom-aligned with it and unclipped.
    const RECT textBox = textRenderer->drawTextWithFont(font_, shown, rect, flags_ | TEXT_CALCRECT, style);
    const RECT cursorBox = textRenderer->drawTextWithFont(font_, cursor, rect, flags_ | TEXT_CALCRECT, style);
    RECT at;
    // With a text box ending at right 120 and bottom 40 and a cursor 6 wide and 16 high, the
    // cursor gets left 120, right 126, top 24 and bottom 40.
    at.left = textBox.right;
    at.right = textBox.right + (cursorBox.right - cursorBox.left);
    at.bottom = textBox.bottom;
    at.top = textBox.bottom - (cursorBox.bottom - cursorBox.top);
    textRenderer->drawTextWithFont(font_, cursor, at, flags_ | TEXT_NOCLIP, style);
}

void GUILabel::copyFromTemplate(const GUIWindow& source, int32_t parts) {
    GUIWindow::copyFromTemplate(source, parts);
    const GUILabel* from = dynamic_cast<const GUILabel*>(&source);
    if (!from) return;
    // A group is copied only if the caller asks for it and the source offers it.
    const uint32_t mask = static_cast<uint32_t>(parts) & static_cast<uint32_t>(source.getTemplateParts());
    if (mask & PART_TEXTIDS) {
        // Assigned directly, so textChanged is not emitted here as it would be by setText or
        // setTextId.
        textId_ = from->textId_;
        text_ = from->text_;
        usesTextId_ = from->usesTextId_;
    }
    if (mask & PART_FONTSTYLES) {
        fontName_ = from->fontName_;
        // Takes the names and looks the styles up again, so success depends on the present
        // renderer and not on what the template had resolved.
        for (unsigned index = 0; index < 3; ++index) setFontStyle(from->styleNames_[index], index);
        setFont(fontName_);
    }
    if (mask & PART_OPTIONS) flags_ = from->flags_;
}

namespace {
GUIWindow* makeLabel(const XMLNode& node) { return new GUILabel(node); }
GUIWindow* makeButton(const XMLNode& node) { return new GUIButton(node); }
}  // namespace

void registerTextWidgets() {
    registerGUIWidget(L"LABEL", makeLabel);
    registerGUIWidget(L"BUTTON", makeButton);
}

}  // namespace Velkor
