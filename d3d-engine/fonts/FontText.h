#pragma once
// A text prepared for drawing, and its layout into glyph quads: words, wraps,
// line ends, alignment, clipping and measuring; drawn with a style's shadow,
// outline rings and foreground colour.

#include "FontStyle.h"
#include "Shapes.h"
#include "Win32Types.h"

#include <memory>
#include <string>
#include <vector>

namespace Velkor {

class BaseSprite;
class BitmapFontData;
struct BitmapGlyph;
class Font;

constexpr unsigned DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10,
                   DT_NOCLIP = 0x100, DT_CALCRECT = 0x400;
// The text turned a quarter about the rectangle's centre, laid out in the
// rectangle turned upright: a tall, narrow box takes one line running down
// (clockwise) or up (anticlockwise). Bits no draw-text flag uses.
constexpr unsigned DT_TURN_CLOCKWISE = 0x1000000, DT_TURN_ANTICLOCKWISE = 0x2000000;

class FontText {
public:
    FontText(Font* textFont, const FontStyle& textStyle) : font(textFont), style(textStyle) {}
    FontText(const FontText& other) = default;
    virtual ~FontText() = default;
    virtual FontText* clone() const { return new FontText(*this); }
    virtual void layout() {}

    std::wstring text;
    Font* font;
    FontStyle style;
    unsigned flags = 0;
    RECT layoutRect;
    RECT measuredRect;
};

struct GlyphQuad {
    GlyphQuad() = default;
    GlyphQuad(const BitmapGlyph* glyph, float scale);
    const BitmapGlyph* glyph = nullptr;
    FloatRect source;
    FloatRect destination;
    float xOffset = 0, inkWidth = 0, advance = 0, widthWithoutBearing = 0;
    uint32_t colour = 0xFFFFFFFF;
    int colourMode = 0; // 0 style colour, 1 own colour, 2 own times style colour
};

struct TextLine {
    float width = 0;
    std::vector<GlyphQuad> quads;
};

class BitmapFontText : public FontText {
public:
    BitmapFontText(Font* textFont, const FontStyle& textStyle) : FontText(textFont, textStyle) {}
    FontText* clone() const override { return new BitmapFontText(*this); }
    void layout() override;
    // Lays out with this glyph set instead of the font's (system fonts).
    void layoutWith(const BitmapFontData* data, float scale);
    // Draws what the layout made through the sprite (begun here when it is not).
    void draw(BaseSprite& sprite) const;

    float extraScale = -1;
    std::vector<TextLine> lines;

private:
    RECT turnedRect(const RECT& rect, int turn) const;
    // The centre a turned text turns about (whole pixels, so glyphs stay sharp).
    float turnX_ = 0, turnY_ = 0;
};

} // namespace Velkor
