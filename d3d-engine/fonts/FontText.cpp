/*
 * Turns a string into positioned glyph quads and draws them as sprites. layout picks glyph data
 * and scale and passes them to layoutWith, which splits the text into words, wraps them into
 * lines, aligns, clips and measures, and leaves the result in lines. draw only reads those quads,
 * so it needs a layout first and a new one after the text, rectangle or flags change. Turned text
 * is laid out in an upright rectangle and rotated at drawing time about the centre that layoutWith
 * stored.
 */
#include "FontText.h"

#include "BitmapFontData.h"
#include "Font.h"
#include "Sprite.h"

#include <algorithm>
#include <cmath>

namespace Velkor {

namespace {

// Laid-out positions come from data files; a damaged one must not overflow the integer rect.
int32_t toPixel(float value) {
    // NaN is unequal to itself. clamp would let it through, and converting it to an integer is
    // undefined.
    if (!(value == value)) return 0;
    return static_cast<int32_t>(std::clamp(value, -16777216.f, 16777216.f));
}

// 1 clockwise, -1 anticlockwise, 0 upright (both bits cancel).
int quarterTurns(unsigned flags) {
    return ((flags & DT_TURN_CLOCKWISE) ? 1 : 0) - ((flags & DT_TURN_ANTICLOCKWISE) ? 1 : 0);
}

} // namespace

// Without a glyph the quad keeps its defaults: no width, no advance, and nothing for draw to show.
GlyphQuad::GlyphQuad(const BitmapGlyph* g, float s) : glyph(g) {
    if (!g) return;
    source = FloatRect::fromWinRect(g->cell);
    // Only a negative a shifts the left edge, while advance takes the signed sum. With a = -2, b =
    // 10, c = 1 and scale 1, xOffset is -2, inkWidth 11 and advance 9.
    xOffset = std::min(g->a, 0.f) * s;
    inkWidth = (std::max(g->a, 0.f) + g->b + std::max(g->c, 0.f)) * s;
    advance = (g->a + g->b + g->c) * s;
    widthWithoutBearing = (g->a + g->b + std::max(g->c, 0.f)) * s;
}

namespace {

struct Word {
    std::wstring text;
    bool blankBefore = false; // a blank or tab stood between it and the word before
};
using SourceLine = std::vector<Word>;

// Cuts text into source lines of words. A hyphen or slash ends a word but stays with it, so "a-b
// c" gives "a-", "b" and "c", and only "c" has blankBefore set. Empty lines inside the text are
// kept, those at the start and end are dropped, and text made only of blanks gives no lines.
std::vector<SourceLine> splitWords(const std::wstring& text) {
    std::vector<SourceLine> lines(1);
    std::wstring current;
    bool blank = false;
    // The blank mark is cleared only when a word takes it, so a run of several blanks counts as
    // one.
    auto endWord = [&] {
        if (!current.empty()) {
            lines.back().push_back(Word{current, blank});
            blank = false;
        }
        current.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t ch = text[i];
        switch (ch) {
        case L' ':
        case L'\t':
            endWord();
            blank = true;
            break;
        case L'-':
        case L'\\':
        case L'/':
            current.push_back(ch);
            endWord();
            break;
        case L'\r':
        case L'\n':
            endWord();
            // Blanks before a line end must not carry over to the first word of the next line.
            blank = false;
            // A carriage return with a line feed after it is one line end, not two.
            if (ch == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
            lines.emplace_back();
            break;
        default:
            current.push_back(ch);
        }
    }
    // The last word has no separator after it to end it.
    endWord();
    while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

} // namespace

// A font that is not a BitmapFont gives null data, and layoutWith then leaves no lines. A negative
// extraScale means none is set.
void BitmapFontText::layout() {
    auto* bitmapFont = dynamic_cast<BitmapFont*>(font);
    const BitmapFontData* data = bitmapFont ? bitmapFont->glyphData() : nullptr;
    float scale = 0;
    if (data) {
        // layoutWith divides this scale by heightFactor again, so the line height comes out as the
        // font height, times extraScale where one is set.
        scale = font->getHeight(true) * data->heightFactor;
        if (extraScale >= 0) scale *= extraScale;
    }
    layoutWith(data, scale);
}

void BitmapFontText::layoutWith(const BitmapFontData* data, float s) {
    lines.clear();
    const int turn = quarterTurns(flags);
    RECT upright = layoutRect;
    if (turn != 0) {
        const int32_t centreX = layoutRect.left + (layoutRect.right - layoutRect.left) / 2;
        const int32_t centreY = layoutRect.top + (layoutRect.bottom - layoutRect.top) / 2;
        // Width and height change places about the same centre. A layoutRect of 0, 0, 40, 200 has
        // its centre at 20, 100 and becomes -80, 80, 120, 120, which is 200 wide and 40 high.
        const int32_t halfWidth = (layoutRect.bottom - layoutRect.top) / 2;
        const int32_t halfHeight = (layoutRect.right - layoutRect.left) / 2;
        upright = RECT{centreX - halfWidth, centreY - halfHeight, centreX + halfWidth, centreY + halfHeight};
        turnX_ = static_cast<float>(centreX);
        turnY_ = static_cast<float>(centreY);
    }
    const RECT& r = upright;
    if (flags & DT_CALCRECT) {
        if (text.empty()) {
            measuredRect.left = measuredRect.right = (r.left + r.right) / 2;
            measuredRect.top = measuredRect.bottom = (r.top + r.bottom) / 2;
        } else {
            // Starts inside out so that the min and max steps below close around the quads: for a
            // rectangle from 0 to 100 and a quad from 10 to 30, left goes from 100 to 10 and right
            // from 0 to 30.
            measuredRect = RECT{r.right, r.bottom, r.left, r.top};
        }
    }
    // lines is already cleared here, so a later draw shows no stale text.
    if (!data || !font) return;

    const std::vector<SourceLine> sourceLines = splitWords(text);
    const float lineHeight = data->heightFactor != 0.f ? s / data->heightFactor : 0.f;
    // Half a pixel is held back: in a rectangle 100 wide, a line may be at most 99.5 wide before
    // it wraps.
    const float available = static_cast<float>(r.right - r.left) - 0.5f;
    const GlyphQuad spaceQuad(data->glyphFor(L' '), s);

    std::vector<GlyphQuad> wordQuads;
    for (const SourceLine& source : sourceLines) {
        // An empty source line also gets its TextLine, so it takes up height and counts in
        // vertical alignment.
        lines.emplace_back();
        for (const Word& word : source) {
            wordQuads.clear();
            float wordWidth = 0;
            for (wchar_t ch : word.text) {
                const BitmapGlyph* glyph = data->glyphFor(ch);
                // A character the data has no glyph for is left out and takes no width.
                if (!glyph) continue;
                wordQuads.emplace_back(glyph, s);
                wordWidth += wordQuads.back().advance;
            }
            TextLine* line = &lines.back();
            const float gap = word.blankBefore ? spaceQuad.advance : 0.f;
            // The gap counts in the test: 60 used, a gap of 5 and a word of 35 make 100, which is
            // over 99.5 and wraps. A line without quads never wraps, so a word wider than the
            // rectangle stays on it instead of leaving an empty line above.
            if ((flags & DT_WORDBREAK) && !line->quads.empty() && line->width + wordWidth + gap > available) {
                lines.emplace_back();
                line = &lines.back();
            }
            // A space only where the text had a blank: "und/oder" stays whole.
            if (!line->quads.empty() && word.blankBefore) {
                // The space is a quad of its own, so alignment and measuring count it. A word that
                // has just wrapped gets none, as its line is still empty.
                line->quads.push_back(spaceQuad);
                line->width += spaceQuad.advance;
            }
            line->quads.insert(line->quads.end(), wordQuads.begin(), wordQuads.end());
            line->width += wordWidth;
        }
    }

    const float left = static_cast<float>(r.left), right = static_cast<float>(r.right);
    const float top = static_cast<float>(r.top), bottom = static_cast<float>(r.bottom);
    const float lineCount = static_cast<float>(lines.size());
    const float* margins = data->offsets;
    for (size_t j = 0; j < lines.size(); ++j) {
        TextLine& line = lines[j];
        const float jf = static_cast<float>(j);
        float y = top + jf * lineHeight;
        // Later tests override earlier ones: DT_BOTTOM wins over DT_VCENTER, and DT_RIGHT over
        // DT_CENTER. Truncating puts the line on a whole pixel. Two lines of height 20 centred
        // between 0 and 100 start at 30 and 50.
        if (flags & DT_VCENTER) y = std::trunc(((top + bottom) - lineCount * lineHeight) * 0.5f + jf * lineHeight);
        if (flags & DT_BOTTOM) y = std::trunc(bottom - lineCount * lineHeight + jf * lineHeight);
        float x = left;
        if (flags & DT_CENTER) x = std::trunc(((left + right) - line.width) * 0.5f);
        if (flags & DT_RIGHT) x = std::trunc(right - line.width);
        for (GlyphQuad& q : line.quads) {
            // The margins move only the edges of the quad. The pen x goes on by advance alone, so
            // they do not change the spacing.
            q.destination.left = x + q.xOffset + margins[0];
            q.destination.right = x + q.inkWidth + margins[2];
            q.destination.top = y + margins[1];
            q.destination.bottom = y + lineHeight + margins[3];
            x += q.advance;
        }
        if (!(flags & DT_NOCLIP)) {
            std::vector<GlyphQuad> kept;
            kept.reserve(line.quads.size());
            for (GlyphQuad q : line.quads) {
                FloatRect& d = q.destination;
                // Quads that lie outside or only touch an edge are dropped; those that cross it
                // are cut below.
                if (d.right <= left || d.left >= right || d.bottom <= top || d.top >= bottom) continue;
                if (q.glyph) {
                    const float cellLeft = static_cast<float>(q.glyph->cell.left);
                    const float cellTop = static_cast<float>(q.glyph->cell.top);
                    const float w = d.right - d.left, h = d.bottom - d.top;
                    if (d.left < left && w > 0) {
                        // The source is cut by the same share as the destination, or the glyph
                        // would be squeezed. With a quad 10 wide, 3 of it outside and a glyph
                        // width of 20, the source starts 6 further right.
                        q.source.left = cellLeft + (left - d.left) / w * q.glyph->width;
                        d.left = left;
                    }
                    if (d.right > right && w > 0) {
                        // w is still the width before any cut, so d.right - w is the original left
                        // edge even when the left side was cut above. This needs d.right to be
                        // changed last.
                        q.source.right = cellLeft + (right - (d.right - w)) / w * q.glyph->width;
                        d.right = right;
                    }
                    if (d.top < top && h > 0) {
                        q.source.top = cellTop + (top - d.top) / h * q.glyph->height;
                        d.top = top;
                    }
                    if (d.bottom > bottom && h > 0) {
                        q.source.bottom = cellTop + (bottom - (d.bottom - h)) / h * q.glyph->height;
                        d.bottom = bottom;
                    }
                }
                kept.push_back(q);
            }
            line.quads.swap(kept);
        }
        // Measured after clipping, so cut parts and dropped quads do not count.
        if (flags & DT_CALCRECT) {
            for (const GlyphQuad& q : line.quads) {
                measuredRect.left = std::min(measuredRect.left, toPixel(q.destination.left));
                measuredRect.top = std::min(measuredRect.top, toPixel(q.destination.top));
                measuredRect.right = std::max(measuredRect.right, toPixel(q.destination.right));
                measuredRect.bottom = std::max(measuredRect.bottom, toPixel(q.destination.bottom));
            }
        }
    }
    // The quads were measured in the upright rectangle; the caller needs the area on the screen.
    if (turn != 0 && (flags & DT_CALCRECT)) measuredRect = turnedRect(measuredRect, turn);
}

// Uses the centre stored by layoutWith, so it is valid only after a turned layout. About the
// centre 20, 100, a clockwise turn takes -80, 80, 120, 120 back to 0, 0, 40, 200.
RECT BitmapFontText::turnedRect(const RECT& rect, int turn) const {
    // A quarter turn about the centre: x - cx becomes -(y - cy) clockwise, y - cy anticlockwise.
    const int32_t cx = static_cast<int32_t>(turnX_), cy = static_cast<int32_t>(turnY_);
    if (turn > 0) return RECT{cx - (rect.bottom - cy), cy + (rect.left - cx), cx - (rect.top - cy), cy + (rect.right - cx)};
    return RECT{cx + (rect.top - cy), cy - (rect.right - cx), cx + (rect.bottom - cy), cy - (rect.left - cx)};
}

void BitmapFontText::draw(BaseSprite& sprite) const {
    const bool begun = sprite.IsInBegin();
    // Only a sprite begun here is ended here; a batch the caller opened stays open.
    if (!begun) sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
    const unsigned scaleMode = SDP_SCALE;
    const int turn = quarterTurns(flags);
    auto put = [&](Texture2D* texture, const RECT& source, const FloatRect& destination, uint32_t colour) {
        if (turn == 0) {
            sprite.DrawTextureInRect(texture, &source, &destination, &scaleMode, &scaleMode, &colour);
            return;
        }
        const float sourceWidth = static_cast<float>(source.right) - static_cast<float>(source.left);
        const float sourceHeight = static_cast<float>(source.bottom) - static_cast<float>(source.top);
        // An empty source would divide by zero in the scaling below.
        if (sourceWidth <= 0 || sourceHeight <= 0) return;
        const D3DXVECTOR2 scaling((destination.right - destination.left) / sourceWidth,
                                  (destination.bottom - destination.top) / sourceHeight);
        const D3DXVECTOR2 at(destination.left, destination.top);
        // The pivot is the text centre measured from this quad's own corner, so the quads turn
        // together about one point and not each about itself.
        const D3DXVECTOR2 pivot(turnX_ - at.x, turnY_ - at.y);
        const float angle = static_cast<float>(turn) * 1.57079633f;
        sprite.DrawTexture2D(texture, &source, &scaling, &pivot, &angle, &at, &colour);
    };
    auto drawQuad = [&](const GlyphQuad& q, const FloatRect& destination, uint32_t colour) {
        if (!q.glyph || !q.glyph->texture) return;
        RECT source{toPixel(q.source.left), toPixel(q.source.top), toPixel(q.source.right), toPixel(q.source.bottom)};
        const RECT& ink = q.glyph->ink;
        const float width = destination.right - destination.left, height = destination.bottom - destination.top;
        // Drawn one texel to one pixel, the parts without ink add nothing: drawing
        // only the inked part gives the same pixels with fewer fragments.
        auto span = [](int32_t from, int32_t to) { return static_cast<float>(to) - static_cast<float>(from); };
        if (q.glyph->inkKnown && width == span(source.left, source.right) &&
            height == span(source.top, source.bottom)) {
            const RECT kept{std::max(source.left, ink.left), std::max(source.top, ink.top),
                            std::min(source.right, ink.right), std::min(source.bottom, ink.bottom)};
            // The visible part of the glyph holds no ink.
            if (kept.right <= kept.left || kept.bottom <= kept.top) return;
            // The destination shrinks by the same texels as the source: source 0 to 10 with ink 2
            // to 8, drawn at 50 to 60, becomes 52 to 58.
            const FloatRect trimmed(destination.left + span(source.left, kept.left),
                                    destination.top + span(source.top, kept.top),
                                    destination.right - span(kept.right, source.right),
                                    destination.bottom - span(kept.bottom, source.bottom));
            put(q.glyph->texture, kept, trimmed, colour);
            return;
        }
        put(q.glyph->texture, source, destination, colour);
    };
    auto drawCopies = [&](int screenX, int screenY, uint32_t colour) {
        // A shadow falls the same way on the screen however the text is turned.
        const int dx = turn > 0 ? screenY : turn < 0 ? -screenY : screenX;
        // The turn comes later and maps x, y to -y, x when clockwise, so the offset is turned back
        // first: 3, 5 becomes 5, -3, which the turn brings back to 3, 5.
        const int dy = turn > 0 ? -screenX : turn < 0 ? screenX : screenY;
        for (const TextLine& line : lines)
            for (const GlyphQuad& q : line.quads) {
                const FloatRect d(std::trunc(q.destination.left) + dx, std::trunc(q.destination.top) + dy,
                                  std::trunc(q.destination.right) + dx, std::trunc(q.destination.bottom) + dy);
                drawQuad(q, d, colour);
            }
    };
    // The background goes first so that the text covers it. Its copies all take the style's
    // background colour, even for quads with their own colour.
    if (style.drawBackground) {
        const uint32_t background = packColour(style.background);
        // Offsets stay in range even for a damaged style (NaN reads as 0).
        auto offset = [](float v) { return v == v ? static_cast<int>(std::clamp(v, -65536.f, 65536.f)) : 0; };
        if (style.samples < 1.f) drawCopies(offset(style.shadowX), offset(style.shadowY), background);
        if (style.samples > 0.f && style.rings > 0.f) {
            // A style blended between two others can carry fractions below one: count those as one copy.
            const float sampleCount = std::max(1.f, std::trunc(style.samples));
            const float ringCount = std::max(1.f, std::trunc(style.rings));
            // Bounded: a damaged style cannot ask for endless copies.
            for (int i = 0; static_cast<float>(i) < style.samples && i < 360; ++i) {
                const float angle = static_cast<float>(i) / sampleCount * 360.f * 0.0174532924f;
                for (int k = 1; k <= 64; ++k) {
                    drawCopies(offset(k * std::cos(angle) / ringCount * style.radius + style.shadowX),
                               offset(k * std::sin(angle) / ringCount * style.radius + style.shadowY), background);
                    // Tested after drawing, so a ring count below one still gives one ring.
                    if (!(static_cast<float>(k) < style.rings)) break;
                }
            }
        }
    }
    const uint32_t foreground = packColour(style.foreground);
    for (const TextLine& line : lines)
        for (const GlyphQuad& q : line.quads) {
            uint32_t colour = foreground;
            // layoutWith leaves quads at mode 0. Another mode has to be set on them after layout,
            // and the next layout loses it.
            if (q.colourMode == 1) colour = q.colour;
            if (q.colourMode == 2) {
                FloatColour own = unpackColour(q.colour);
                // Alpha is multiplied too, so fading the style also fades glyphs with their own
                // colour.
                own = {own.r * style.foreground.r, own.g * style.foreground.g, own.b * style.foreground.b,
                       own.a * style.foreground.a};
                colour = packColour(own);
            }
            drawQuad(q, q.destination, colour);
        }
    if (!begun) sprite.End();
}

} // namespace Velkor
