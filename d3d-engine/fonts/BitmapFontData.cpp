/*
 * Turns characters into glyphs with a cell in a texture page and finds them again by character
 * code. buildGlyphTable selects the characters, measures them and packs their cells into pages;
 * the constructors that take this table then fill the pages, either from a face's coverage bitmaps
 * or by drawing through a render target and reading it back. A third constructor takes finished
 * pages and cells from XML. These three routes store their results in glyphs and glyphIndex, which
 * glyphFor reads. The table must be complete before a constructor gets it, because cells, page
 * numbers and margins are used as they stand.
 */
#include "BitmapFontData.h"

#include "Font.h"
#include "FontFace.h"
#include "FontManager.h"
#include "RenderToTexture.h"
#include "Sprite.h"
#include "Language.h"
#include "Logger.h"
#include "MarkupValues.h"
#include "TastaturLayout.h"
#include "Texture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Velkor {

namespace {

// Generated pages stay within this size and count, whatever the markup asks.
constexpr unsigned MAX_PAGE_SIDE = 4096;
// Page numbers run from 0 to 63. When packing would need a further page, the remaining characters
// are dropped.
constexpr int MAX_PAGES = 64;

// A function-local static is initialised on first use, so the setter also works while other
// statics are still being constructed. The pointer stays null until it is set, and nothing here
// deletes the manager.
LanguageManager*& languageSource() {
    static LanguageManager* languages = nullptr;
    return languages;
}

// Reduces a character to one 16-bit unit. Where wchar_t is wider than 16 bits, a code above 0xFFFF
// becomes its high surrogate: 0x1F600 - 0x10000 = 0xF600, shifted right by 10 is 0x3D, giving
// 0xD83D.
uint16_t firstCodeUnit(wchar_t ch) {
    const uint32_t code = static_cast<uint32_t>(ch);
    if (code > 0xFFFF) return static_cast<uint16_t>(0xD800 + (((code - 0x10000) >> 10) & 0x3FF));
    return static_cast<uint16_t>(code);
}

} // namespace

// The manager must stay alive while it is set, since defaultGlyphCharacters reads through this
// pointer on each call. Null leaves the language characters out.
void setGlyphLanguageSource(LanguageManager* languages) { languageSource() = languages; }

// Gathers the characters from fixed codes, the active keyboard layout and the language manager,
// skipping a source that is null. The list is unsorted and may hold duplicates, which cost nothing
// because buildGlyphTable only sets a flag per code.
std::vector<uint16_t> defaultGlyphCharacters() {
    std::vector<uint16_t> set;
    for (uint16_t c = 32; c <= 128; ++c) set.push_back(c);
    // In Unicode these are the section sign, superscript two, the German umlauts and sharp s, the
    // euro sign and infinity, which the run from 32 to 128 does not contain.
    for (uint16_t c : {167, 178, 196, 214, 220, 223, 228, 246, 252, 8364, 8734}) set.push_back(c);
    if (TastaturLayout* layout = TastaturLayoutManager::instance().getActiveLayout())
        for (wchar_t ch : layout->collectTypeableChars()) set.push_back(firstCodeUnit(ch));
    if (LanguageManager* languages = languageSource())
        for (wchar_t ch : languages->getCharacterSet()) set.push_back(firstCodeUnit(ch));
    // The codes 0 and 0xFFFF stand for no printable character, so a source that delivers them must
    // not claim a cell.
    set.erase(std::remove_if(set.begin(), set.end(), [](uint16_t c) { return c == 0 || c == 0xFFFF; }), set.end());
    return set;
}

// Works in four passes that depend on each other: mark the wanted codes, measure them to get
// margins and the common cell height, choose a page size unless the markup gave one, then pack the
// cells. Null params gives the default set, a default style and a computed page size.
void buildGlyphTable(GlyphBuildTable& table, const XMLNode* params, int fontHeight,
                     const std::vector<uint16_t>& defaultSet, const GlyphMetrics& metrics) {
    // The table is reset completely first, so a table that was used before can be passed in again.
    table.entries.assign(GLYPH_CODES, GlyphBuildEntry{});
    table.style = FontStyle();
    table.pageWidth = table.pageHeight = 0;
    table.lastPage = 0;
    table.space = 0;
    bool sizeGiven = false;
    bool anyRange = false, defaultRanges = false;
    if (params) {
        if (const XMLNode* styleNode = params->findChild(L"FONTSTYLE")) table.style = FontStyle(*styleNode);
        if (const XMLAttribute* sizes = params->findAttribute(L"SIZE_TABLES")) {
            const std::vector<double> values = readNumberList(sizes->getValue());
            if (!values.empty()) {
                auto side = [](double v) {
                    return static_cast<unsigned>(std::clamp(v, 1.0, static_cast<double>(MAX_PAGE_SIDE)));
                };
                // A single number makes a square page, so 512 alone gives 512 x 512, while 512
                // followed by 256 gives 512 x 256. Each side is clamped to between 1 and
                // MAX_PAGE_SIDE.
                table.pageWidth = table.pageHeight = side(values[0]);
                if (values.size() > 1) table.pageHeight = side(values[1]);
                sizeGiven = true;
            }
        }
        table.space = std::clamp(readInt(*params, L"SPACE", 0), 0, 1024);
        defaultRanges = readBool(*params, L"DEFAULT_RANGES", false);
        // Ranges apply in document order and a later one overrides an earlier one: adding 32 to
        // 126 and then 48 to 57 with ADD false leaves the digits out.
        for (const XMLNode* child : params->children) {
            if (child->name != L"RANGE") continue;
            anyRange = true;
            const bool add = readBool(*child, L"ADD", true);
            const XMLAttribute* startAttr = child->findAttribute(L"START");
            const XMLAttribute* endAttr = child->findAttribute(L"END");
            // Both ends are inclusive. With neither attribute the range is 32 to 256, with only
            // START it is that single character, and with only END it runs from 32 to END. A start
            // above the end selects nothing.
            int64_t start = 32, end = 256;
            if (startAttr) {
                start = startAttr->asUnsigned();
                end = endAttr ? int64_t(endAttr->asUnsigned()) : start;
            } else if (endAttr) {
                end = endAttr->asUnsigned();
            }
            // Limits the loop to valid indexes of entries; a range that starts beyond the table
            // becomes empty.
            end = std::min<int64_t>(end, GLYPH_CODES - 1);
            for (int64_t c = start; c <= end; ++c) table.entries[static_cast<size_t>(c)].wanted = add ? 1 : 0;
        }
    }
    // The default set serves when no RANGE was given or when DEFAULT_RANGES asks for it. It is
    // applied after the ranges, so it brings back a default character that a range had removed.
    if (!anyRange || defaultRanges)
        for (uint16_t c : defaultSet)
            if (c < GLYPH_CODES) table.entries[c].wanted = 1;

    const FontStyle& style = table.style;
    // The margins are the room the background needs beyond the text, with left and top at most 0
    // and right and bottom at least 0. A shadowX of 1 with a radius of 2 gives a left margin of -1
    // and a right margin of 3.
    if (style.drawBackground) {
        table.marginLeft = std::min(style.shadowX - style.radius, 0.f);
        table.marginTop = std::min(style.shadowY - style.radius, 0.f);
        table.marginRight = std::max(style.shadowX + style.radius, 0.f);
        table.marginBottom = std::max(style.shadowY + style.radius, 0.f);
    } else {
        table.marginLeft = table.marginTop = table.marginRight = table.marginBottom = 0;
    }

    // Ink rows count from the top of the text line, so 0 to fontHeight is the line itself. Only
    // ink above or below it moves these limits.
    int inkTop = 0, inkBottom = fontHeight;
    for (int code = 0; code < GLYPH_CODES; ++code) {
        GlyphBuildEntry& e = table.entries[code];
        if (!e.wanted) continue;
        e.present = metrics.present(static_cast<uint32_t>(code)) ? 1 : 0;
        if (!e.present) continue;
        metrics.widths(static_cast<uint32_t>(code), e.a, e.b, e.c);
        int top = 0, bottom = 0;
        // inkRows is optional. Without it, or for a glyph that has no rows, the line height alone
        // decides.
        if (metrics.inkRows && metrics.inkRows(static_cast<uint32_t>(code), top, bottom) && top < bottom) {
            // A damaged face cannot ask for cells beyond a page.
            inkTop = std::min(inkTop, std::max(top, -int(MAX_PAGE_SIDE)));
            inkBottom = std::max(inkBottom, std::min(bottom, fontHeight + int(MAX_PAGE_SIDE)));
        }
    }
    // One pair of vertical margins serves all cells, so rows stay equally high. With a font height
    // of 20, no background and ink from row -2 to row 23, the margins are -2 and 3 and the cell
    // height is 2 + 3 + 20 = 25.
    table.marginTop = std::min(table.marginTop, static_cast<float>(inkTop));
    table.marginBottom = std::max(table.marginBottom, static_cast<float>(inkBottom - fontHeight));
    table.cellHeight = static_cast<int>(std::fabs(table.marginBottom) + std::fabs(table.marginTop) + fontHeight);
    // The width covers spacing, ink and side margins. For a = -2, b = 10, c = 1 and margins of -1
    // and 3 it is 1 + 2 + 10 + 1 + 3 = 17. A negative c takes nothing away, so the ink keeps its
    // room.
    auto cellWidth = [&](const GlyphBuildEntry& e) {
        return std::max(e.c, 0.f) + std::fabs(e.a) + e.b + std::fabs(table.marginLeft) + std::fabs(table.marginRight);
    };

    // Estimates the space by laying the cells out in one long row and multiplying its length by
    // the cell height. The gap after the last cell is not counted.
    if (!sizeGiven) {
        float total = 0, lastEnd = 0;
        bool any = false;
        for (int code = 0; code < GLYPH_CODES; ++code) {
            if (!table.counts(code)) continue;
            lastEnd = std::trunc(total + cellWidth(table.entries[code]));
            total = lastEnd + static_cast<float>(table.space);
            any = true;
        }
        const float area = lastEnd * static_cast<float>(table.cellHeight);
        // The comparison is negated so that an area that is not a number also ends up here instead
        // of reaching the logarithm.
        if (!any || !(area >= 1.f)) {
            // Nothing to hold: the smallest page.
            table.pageWidth = table.pageHeight = 16;
        } else {
            // The exponent of a square page's side, plus a quarter as headroom for row ends. An
            // area of 20000 gives about 7.14 + 0.25 = 7.39, hence a side of 256 and, with a
            // fraction below 0.5, a height of 128. An area of 40000 gives about 7.89 and a page of
            // 256 x 256. Above 1024 the side is capped and further pages take the rest.
            const float x = std::log(std::sqrt(area)) / std::log(2.f) + 0.25f;
            const int n = static_cast<int>(x);
            const unsigned side = 1u << std::clamp(n + 1, 0, 30);
            table.pageWidth = std::min(side, 1024u);
            table.pageHeight = std::min(x - static_cast<float>(n) >= 0.5f ? side : side / 2, 1024u);
            if (table.pageHeight == 0) table.pageHeight = 1;
        }
    }

    // Packs in ascending code order, left to right, then by rows, then by pages. Cells are
    // separated by space in both directions, and their right and bottom edges are exclusive.
    int32_t penLeft = 0, top = 0, bottom = table.cellHeight, page = 0;
    bool dropping = false;
    for (int code = 0; code < GLYPH_CODES; ++code) {
        GlyphBuildEntry& e = table.entries[code];
        e.page = page;
        if (!table.counts(code)) continue;
        if (dropping) {
            e.wanted = 0;
            continue;
        }
        const float width = cellWidth(e);
        int32_t right = static_cast<int32_t>(static_cast<float>(penLeft) + width);
        // Starts a new row when the cell would cross the right edge. On a page 64 wide, with cells
        // of 30 and a space of 2, two cells take 0 to 30 and 32 to 62; the third would end at 94
        // and moves to the next row. A cell wider than the page keeps its full width, so code that
        // touches pixels must clip it.
        if (right > static_cast<int32_t>(table.pageWidth)) {
            penLeft = 0;
            top += table.cellHeight + table.space;
            bottom += table.cellHeight + table.space;
            right = static_cast<int32_t>(width);
            if (bottom > static_cast<int32_t>(table.pageHeight)) {
                if (page + 1 >= MAX_PAGES) {
                    // More pages than any font needs: the rest stays without glyphs.
                    logWarning(L"Glyph set: more than " + std::to_wstring(MAX_PAGES) + L" pages, characters left out");
                    // From here on, each further character that counts loses its wanted flag, and
                    // the flag also keeps the warning from being logged again.
                    dropping = true;
                    e.wanted = 0;
                    continue;
                }
                ++page;
                // The entry received the old page number at the top of the loop, so it has to be
                // updated along with page.
                e.page = page;
                top = 0;
                bottom = table.cellHeight;
            }
        }
        e.cell = RECT{penLeft, top, right, bottom};
        penLeft = right + table.space;
    }
    table.lastPage = page;
}

BitmapFontData::BitmapFontData() : NamedObject(), glyphIndex(GLYPH_CODES, 0) {}

BitmapFontData::~BitmapFontData() = default;

// Reads a finished glyph set. The texture list is loaded before anything else, because the TEXTUR
// attributes of the set and of its letters are looked up in it.
BitmapFontData::BitmapFontData(const XMLNode& node) : NamedObject(node), glyphIndex(GLYPH_CODES, 0) {
    if (const XMLNode* pages = node.findChild(L"TEXTUREN")) textures.loadTextureList(*pages);
    Texture2D* defaultPage = nullptr;
    if (const XMLAttribute* a = node.findAttribute(L"TEXTUR")) defaultPage = textures.findTexture2D(a->getValue());
    if (const XMLAttribute* a = node.findAttribute(L"ZERO_SIZE")) {
        // A zero or unreadable size keeps the factor 1.
        const float z = a->asFloat();
        if (z != 0.f && std::isfinite(z)) heightFactor = 1.f / z;
    }
    // The order is left, top, right, bottom, as in takeMargins. A short list leaves the remaining
    // offsets as they were, and values after the fourth are ignored.
    if (const XMLAttribute* a = node.findAttribute(L"OFFSETS")) {
        const std::vector<double> values = readNumberList(a->getValue());
        for (size_t i = 0; i < values.size() && i < 4; ++i) offsets[i] = static_cast<float>(values[i]);
    }
    for (const XMLNode* letter : node.children) {
        if (letter->name != L"LETTER") continue;
        std::wstring type = readText(*letter, L"TYPE");
        // The character may stand in a TYPE attribute or in the first property of a TYPE child. A
        // letter with neither is skipped, and of a longer text only the first character counts.
        if (type.empty())
            if (const XMLNode* typeNode = letter->findChild(L"TYPE"))
                if (const XMLProperty* item = typeNode->getProperty(0)) type = item->getValue();
        if (type.empty()) continue;
        const uint16_t code = firstCodeUnit(type[0]);
        BitmapGlyph glyph;
        glyph.texture = defaultPage;
        if (const XMLAttribute* page = letter->findAttribute(L"TEXTUR")) glyph.texture = textures.findTexture2D(page->getValue());
        RECT& r = glyph.cell;
        r.left = readInt(*letter, L"L", 0);
        // An explicit right edge wins over a width: L = 10 with W = 8 gives R = 18. The sum is
        // formed in 64 bits because damaged numbers could overflow a 32-bit addition. Bottom and
        // height work the same way.
        if (letter->findAttribute(L"R")) r.right = readInt(*letter, L"R", 0);
        else r.right = static_cast<int32_t>(int64_t(r.left) + readInt(*letter, L"W", 0));
        r.top = readInt(*letter, L"T", 0);
        if (letter->findAttribute(L"B")) r.bottom = readInt(*letter, L"B", 0);
        else r.bottom = static_cast<int32_t>(int64_t(r.top) + readInt(*letter, L"H", 0));
        glyph.width = static_cast<float>(int64_t(r.right) - r.left);
        glyph.height = static_cast<float>(int64_t(r.bottom) - r.top);
        // Without an ABC list the glyph has no side spacing and is as wide as its cell. A shorter
        // list replaces only the values it contains.
        glyph.a = 0;
        glyph.b = glyph.width;
        glyph.c = 0;
        if (const XMLAttribute* abc = letter->findAttribute(L"ABC")) {
            const std::vector<double> values = readNumberList(abc->getValue());
            // A damaged list's spacing is bounded so a laid-out line stays in pixel range.
            auto spacing = [&](size_t i, float fallback) {
                if (i >= values.size() || !std::isfinite(values[i])) return fallback;
                return static_cast<float>(std::clamp(values[i], -double(MAX_PAGE_SIDE), double(MAX_PAGE_SIDE)));
            };
            glyph.a = spacing(0, glyph.a);
            glyph.b = spacing(1, glyph.b);
            glyph.c = spacing(2, glyph.c);
        }
        if (glyphs.size() >= 32767) continue; // the index holds 16-bit entries
        glyphs.push_back(glyph);
        // When a character is listed twice the later letter wins; the earlier glyph stays in the
        // vector but the index no longer points at it.
        if (code < GLYPH_CODES) glyphIndex[code] = static_cast<int16_t>(glyphs.size() - 1);
    }
    loaded = true;
}

// The index starts out filled with 0, so a code that has no glyph of its own yields the first
// glyph, and null comes back only for a code out of range or an empty set. The pointer leads into
// the glyphs vector and is invalid once another glyph is added.
const BitmapGlyph* BitmapFontData::glyphFor(wchar_t ch) const {
    const uint32_t code = static_cast<uint32_t>(ch);
    if (code >= GLYPH_CODES) return nullptr;
    const int index = glyphIndex[code];
    if (index < 0 || static_cast<size_t>(index) >= glyphs.size()) return nullptr;
    return &glyphs[static_cast<size_t>(index)];
}

namespace {

// Straight-alpha "over" of one colour with coverage onto a B, G, R, A texel.
void blendOver(uint8_t* texel, const FloatColour& colour, float alpha) {
    if (alpha <= 0.f) return;
    const float da = texel[3] / 255.f;
    const float outA = alpha + da * (1.f - alpha);
    if (outA <= 0.f) return;
    // The old colour counts only as far as it was covered and still shows through. Alpha 0.5 over
    // a texel with alpha 0.5 gives outA = 0.75 and keep = 0.25, so two thirds of the result is the
    // new colour. Dividing by outA keeps the colour straight.
    const float keep = da * (1.f - alpha);
    const float src[3] = {colour.b, colour.g, colour.r};
    for (int i = 0; i < 3; ++i) {
        const float d = texel[i] / 255.f;
        texel[i] = static_cast<uint8_t>(std::clamp((src[i] * alpha + d * keep) / outA, 0.f, 1.f) * 255.f + 0.5f);
    }
    texel[3] = static_cast<uint8_t>(std::clamp(outA, 0.f, 1.f) * 255.f + 0.5f);
}

} // namespace

// Stores the part of the cell that has to be drawn. bits must point at the first texel of a locked
// page with four bytes per texel and alpha last; pitch is in bytes, w and h in texels.
void measureGlyphInk(BitmapGlyph& glyph, const uint8_t* bits, int pitch, int w, int h) {
    // Texels with alpha in the cell and the ring round it (a neighbour's ink
    // reaches a filtered edge), grown by the filter's reach.
    const RECT& cell = glyph.cell;
    const int cl = std::max(0, static_cast<int>(cell.left)), ct = std::max(0, static_cast<int>(cell.top));
    const int cr = std::min(w, static_cast<int>(cell.right)), cb = std::min(h, static_cast<int>(cell.bottom));
    // The limits start out reversed, so the first inked texel sets all four, and a cell without
    // ink is recognised by right lying left of left.
    int inkLeft = cr, inkTop = cb, inkRight = cl, inkBottom = ct;
    for (int py = std::max(0, ct - 1); py < std::min(h, cb + 1); ++py)
        for (int px = std::max(0, cl - 1); px < std::min(w, cr + 1); ++px)
            if (bits[static_cast<size_t>(py) * pitch + static_cast<size_t>(px) * 4 + 3] != 0) {
                // Ink at column 12 alone yields 11 to 14 with an exclusive right edge, one texel
                // more on each side. Ink of a neighbour at column 9 reaches into a cell that
                // starts at 10, and so column 10 is kept.
                inkLeft = std::min(inkLeft, px - 1);
                inkTop = std::min(inkTop, py - 1);
                inkRight = std::max(inkRight, px + 2);
                inkBottom = std::max(inkBottom, py + 2);
            }
    glyph.ink = RECT{std::max(inkLeft, cl), std::max(inkTop, ct), std::min(inkRight, cr), std::min(inkBottom, cb)};
    if (glyph.ink.right < glyph.ink.left || glyph.ink.bottom < glyph.ink.top) glyph.ink = RECT{cl, ct, cl, ct};
    // A cell that sticks out of the page was measured only in part, so its ink is not marked as
    // known.
    glyph.inkKnown = cl == cell.left && ct == cell.top && cr == cell.right && cb == cell.bottom;
}

// The factor is the reciprocal of the height the set was built for, so a line height multiplied by
// it gives the scale: 1 at the original size, 2 at twice that size.
void BitmapFontData::takeMargins(const GlyphBuildTable& table, int fontHeight) {
    offsets[0] = table.marginLeft;
    offsets[1] = table.marginTop;
    offsets[2] = table.marginRight;
    offsets[3] = table.marginBottom;
    heightFactor = fontHeight > 0 ? 1.f / static_cast<float>(fontHeight) : 1.f;
}

// Stores the page as a plain pointer and takes no reference; the callers hand the page to
// textures, which has to keep it. With a full index nothing is added and nothing is reported, so a
// caller that needs the new glyph must compare the size.
void BitmapFontData::addGlyph(const GlyphBuildTable& table, int code, Texture2D* page) {
    if (glyphs.size() >= 32767) return; // the index holds 16-bit entries
    const GlyphBuildEntry& e = table.entries[static_cast<size_t>(code)];
    BitmapGlyph glyph;
    glyph.texture = page;
    glyph.cell = e.cell;
    glyph.width = static_cast<float>(e.cell.right - e.cell.left);
    glyph.height = static_cast<float>(e.cell.bottom - e.cell.top);
    glyph.a = e.a;
    glyph.b = e.b;
    glyph.c = e.c;
    glyphs.push_back(glyph);
    glyphIndex[static_cast<size_t>(code)] = static_cast<int16_t>(glyphs.size() - 1);
}

BitmapFontData::BitmapFontData(const GlyphBuildTable& table, platform::FontFace& face, int fontHeight)
    : NamedObject(), glyphIndex(GLYPH_CODES, 0) {
    takeMargins(table, fontHeight);
    rasterise(table, face);
}

BitmapFontData::BitmapFontData(const GlyphBuildTable& table, D3DXFont& source, int fontHeight)
    : NamedObject(), glyphIndex(GLYPH_CODES, 0) {
    // The margins have to be stored before the pages are made, because drawThroughTarget positions
    // the characters by offsets.
    takeMargins(table, fontHeight);
    platform::RenderDevice* device = platform::renderDevice();
    // A signed pass leaves every pixel alone: a page drawn then would stay empty.
    if (device && device->canRenderToTexture() && !device->isSigning()) {
        drawThroughTarget(table, source);
        return;
    }
    // Without a usable device the source's face is rasterised instead. If there is no face either,
    // no page is made and the set stays empty.
    if (platform::FontFace* face = source.face()) rasterise(table, *face);
}

// Fills the pages on the CPU. For each character the background layer is blended first and the
// text over it, clipped to the cell, and then the finished cell is measured while the page is
// still locked. A page that cannot be created or locked is skipped with its characters and clears
// loaded; the other pages are still made.
void BitmapFontData::rasterise(const GlyphBuildTable& table, platform::FontFace& face) {
    const FontStyle& style = table.style;

    // The background copies as offsets from the text: one shadow, or the rings.
    std::vector<std::pair<int, int>> copies;
    if (style.drawBackground) {
        if (style.samples < 1.f) copies.emplace_back(static_cast<int>(style.shadowX), static_cast<int>(style.shadowY));
        if (style.samples > 0.f && style.rings > 0.f) {
            const float sampleCount = std::trunc(style.samples), ringCount = std::trunc(style.rings);
            for (int i = 0; static_cast<float>(i) < style.samples && i < 360; ++i) {
                // Spreads the samples evenly round the circle, in radians. With 8 samples, 2 rings
                // and a radius of 4, the directions are 45 degrees apart and the copies lie 2 and
                // 4 pixels out, moved by the shadow offset and cut toward zero. The limits of 360
                // samples and 64 rings bound the work for extreme styles.
                const float angle = static_cast<float>(i) / sampleCount * 360.f * 0.0174532924f;
                for (int k = 1; k <= 64; ++k) {
                    copies.emplace_back(
                        static_cast<int>(k * std::cos(angle) / ringCount * style.radius + style.shadowX),
                        static_cast<int>(k * std::sin(angle) / ringCount * style.radius + style.shadowY));
                    if (!(static_cast<float>(k) < style.rings)) break;
                }
            }
        }
    }

    const int w = static_cast<int>(table.pageWidth), h = static_cast<int>(table.pageHeight);
    std::vector<float> background;
    platform::GlyphCoverage coverage;
    loaded = true;
    for (int page = 0; page <= table.lastPage; ++page) {
        auto* texture = new Texture2D();
        texture->canSuspend = false;
        texture->setName(getName() + L"#" + std::to_wstring(page));
        if (!texture->createEmpty(static_cast<unsigned>(w), static_cast<unsigned>(h), 1, 0, D3DFMT_A8R8G8B8,
                                  POOL_MANAGED)) {
            // The page was not handed to textures yet, so its reference has to be dropped here.
            texture->decRefCount();
            loaded = false;
            continue;
        }
        int pitch = 0;
        uint8_t* bits = nullptr;
        const RECT whole{0, 0, w, h};
        if (!texture->lockRect(0, pitch, bits, whole, 0)) {
            texture->decRefCount();
            loaded = false;
            continue;
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* t = bits + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4;
                // Uncovered texels are white with alpha 0 rather than black, so that filtering at
                // a glyph's edge does not pull in a dark fringe. Rows are addressed by pitch,
                // which may be larger than the width in bytes.
                t[0] = t[1] = t[2] = 0xFF;
                t[3] = 0;
            }
        for (int code = 0; code < GLYPH_CODES; ++code) {
            const GlyphBuildEntry& e = table.entries[code];
            if (!table.counts(code) || e.page != page) continue;
            // Moves the pen right by the glyph's overhang and the left margin so that both fit in
            // the cell. With a cell at 40, a = -2.5 and a margin of -1, the pen stands at 40 + 2 +
            // 1 = 43.
            const int penX = static_cast<int>(static_cast<float>(e.cell.left) - static_cast<float>(static_cast<int>(std::min(e.a, 0.f))) -
                                              table.marginLeft);
            const int lineTop = static_cast<int>(static_cast<float>(e.cell.top) - table.marginTop);
            // A character without coverage, such as a space, skips the drawing but still gets its
            // glyph below, since its spacing is needed.
            if (face.render(static_cast<uint32_t>(code), coverage) && coverage.width > 0 && coverage.height > 0) {
                // The cell's rectangle; copies of the glyph never leave it.
                const int cl = std::max(0, static_cast<int>(e.cell.left)), ct = std::max(0, static_cast<int>(e.cell.top));
                const int cr = std::min(w, static_cast<int>(e.cell.right)), cb = std::min(h, static_cast<int>(e.cell.bottom));
                const int cw = cr - cl, ch = cb - ct;
                if (cw > 0 && ch > 0) {
                    auto coverageAt = [&](int px, int py, int dx, int dy) -> float {
                        // Maps a page pixel back into the coverage bitmap of the copy moved by dx
                        // and dy. Pixels outside the bitmap count as uncovered.
                        const int gx = px - (penX + coverage.left + dx), gy = py - (lineTop + coverage.top + dy);
                        if (gx < 0 || gy < 0 || gx >= coverage.width || gy >= coverage.height) return 0.f;
                        return coverage.alpha[static_cast<size_t>(gy) * coverage.width + gx] / 255.f;
                    };
                    if (!copies.empty()) {
                        // One layer in the background colour: the union of every copy.
                        background.assign(static_cast<size_t>(cw) * ch, 1.f);
                        for (const auto& [dx, dy] : copies) {
                            const int x0 = std::max(cl, penX + coverage.left + dx), y0 = std::max(ct, lineTop + coverage.top + dy);
                            const int x1 = std::min(cr, penX + coverage.left + dx + coverage.width);
                            const int y1 = std::min(cb, lineTop + coverage.top + dy + coverage.height);
                            for (int py = y0; py < y1; ++py)
                                for (int px = x0; px < x1; ++px)
                                    background[static_cast<size_t>(py - ct) * cw + (px - cl)] *=
                                        1.f - coverageAt(px, py, dx, dy) * style.background.a;
                        }
                        for (int py = ct; py < cb; ++py)
                            for (int px = cl; px < cr; ++px) {
                                // The buffer holds the share left uncovered, multiplied down by
                                // each copy. Two copies that cover half leave 0.5 x 0.5 = 0.25, so
                                // the layer's alpha is 0.75, whatever the order of the copies.
                                const float alpha = 1.f - background[static_cast<size_t>(py - ct) * cw + (px - cl)];
                                blendOver(bits + static_cast<size_t>(py) * pitch + static_cast<size_t>(px) * 4,
                                          style.background, alpha);
                            }
                    }
                    for (int py = ct; py < cb; ++py)
                        for (int px = cl; px < cr; ++px) {
                            const float alpha = coverageAt(px, py, 0, 0) * style.foreground.a;
                            blendOver(bits + static_cast<size_t>(py) * pitch + static_cast<size_t>(px) * 4,
                                      style.foreground, alpha);
                        }
                }
            }
            const size_t before = glyphs.size();
            addGlyph(table, code, texture);
            // If addGlyph refused because the index is full, back() would be an earlier glyph, so
            // only a newly added one is measured.
            if (glyphs.size() > before) measureGlyphInk(glyphs.back(), bits, pitch, w, h);
        }
        texture->unlockRect(0);
        textures.addTexture(texture, true);
    }
}

namespace {

// The page's clear colour: white, nothing covered.
constexpr uint32_t kPageClear = 0x00FFFFFF;

// Loads a page from the read-back target. The target holds the drawing
// blended over the clear colour with the alpha of every layer kept as
// coverage; a page keeps straight colours (its draws blend by its alpha), so
// the clear colour's share is taken out again: colour = (target - clear x
// (1 - alpha)) / alpha.
void loadPage(const uint8_t* from, int fromPitch, uint8_t* to, int toPitch, int w, int h) {
    const float clear[3] = {(kPageClear & 0xFF) / 255.f, ((kPageClear >> 8) & 0xFF) / 255.f,
                            ((kPageClear >> 16) & 0xFF) / 255.f};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* s = from + static_cast<size_t>(y) * fromPitch + static_cast<size_t>(x) * 4;
            uint8_t* d = to + static_cast<size_t>(y) * toPitch + static_cast<size_t>(x) * 4;
            d[3] = s[3];
            const float alpha = s[3] / 255.f;
            for (int i = 0; i < 3; ++i) {
                // With alpha 0 the division below is impossible, and the texel keeps the clear
                // colour.
                if (s[3] == 0) {
                    d[i] = s[i];
                    continue;
                }
                // A black edge with alpha 128 reads back as 127, since white shows through by
                // 127/255. Subtracting that share leaves 0, which is the black that was drawn.
                const float straight = (s[i] / 255.f - clear[i] * (1.f - alpha)) / alpha;
                d[i] = static_cast<uint8_t>(std::clamp(straight, 0.f, 1.f) * 255.f + 0.5f);
            }
        }
}

} // namespace

// Draws the pages on the device with the system font, reads each one back and loads it into a
// managed texture. The screen's sprite batch is suspended for this and resumed at the end, and the
// device state is put back after each page that was begun.
void BitmapFontData::drawThroughTarget(const GlyphBuildTable& table, D3DXFont& source) {
    platform::RenderDevice* device = platform::renderDevice();
    const int w = static_cast<int>(table.pageWidth), h = static_cast<int>(table.pageHeight);
    RenderToTexture target({0, 0, w, h}, D3DFMT_A8R8G8B8, D3DFMT_D24X8, true);
    target.recreate();
    loaded = true;

    // Every character at once: the system font's glyphs are made in one go.
    std::wstring wanted;
    for (int code = 0; code < GLYPH_CODES; ++code)
        if (table.counts(code)) wanted.push_back(static_cast<wchar_t>(code));
    // Set before the preload, so that it is already in force when the glyphs are made.
    source.setWholeInk(true);
    source.preloadText(wanted);

    BaseSprite& sprite = FontManager::instance().sprite();
    // Null if the sprite is of another class; draw states then go straight to the device and there
    // are no batch flags to save.
    auto* batching = dynamic_cast<D3DXSprite*>(&sprite);
    // Quads queued for the screen go there before the target is bound.
    const bool screenBatch = sprite.IsInBegin();
    const unsigned screenFlags = batching ? batching->beginFlags : 0;
    if (screenBatch) sprite.Suspend();
    const platform::DrawState screenState = device->state();
    // Alpha gathers as coverage (each layer covers what the earlier left
    // uncovered), not blended by itself.
    platform::DrawState pageState;
    // Each layer adds its alpha to what the earlier ones left open: 0.5 followed by 0.5 gives 0.5
    // + 0.5 x 0.5 = 0.75, the same sum as in blendOver.
    pageState.separateAlphaBlend = true;
    pageState.srcBlendAlpha = platform::BlendFactor::One;
    pageState.destBlendAlpha = platform::BlendFactor::InvSrcAlpha;

    D3DXFontInterface& systemFonts = FontManager::instance().d3dxInterface();
    // Where a glyph's drawing can reach: the system font's glyph (its ink, at
    // its size) grown by the background copies' farthest offsets. A glyph
    // that stays in its cell is drawn without the cell's scissor, so the
    // page's glyphs share draws; any doubt takes the scissor.
    const BitmapFontData* drawnWith = source.glyphsFor(std::wstring());
    const float lineHeight = source.getHeight(true);
    const FontStyle& style = table.style;
    // Only at a scale of exactly 1 do the stored ink limits equal pixels on the page.
    bool reachKnown = drawnWith && lineHeight * drawnWith->heightFactor == 1.f;
    float reach[4] = {0, 0, 0, 0}; // left, top, right, bottom
    if (style.drawBackground) {
        // Rings lie radius / trunc(rings) apart and their number is rounded up. With a radius of 4
        // and 2.5 rings there are three of them, 2 pixels apart, so the outermost reaches 6 and
        // not 4.
        float ringReach = 0;
        if (style.samples > 0.f && style.rings > 0.f)
            ringReach = std::fabs(style.radius) * std::min(64.f, std::ceil(style.rings)) /
                        std::max(1.f, std::trunc(style.rings));
        const float shadow[2] = {style.shadowX, style.shadowY};
        for (int axis = 0; axis < 2; ++axis) {
            // Offsets are cut toward zero: never beyond these.
            reach[axis] = std::min(0.f, shadow[axis] - ringReach);
            reach[axis + 2] = std::max(0.f, shadow[axis] + ringReach);
        }
        // A style value that is infinite or not a number gives no usable limit, so the scissor is
        // then used for each glyph.
        for (float r : reach) reachKnown = reachKnown && std::isfinite(r);
    }
    std::vector<uint8_t> texels; // the target as read back: B, G, R, A
    for (int page = 0; page <= table.lastPage; ++page) {
        if (!target.beginScene()) {
            logWarning(L"Glyph set " + getName() + L": page " + std::to_wstring(page) + L" cannot be drawn");
            loaded = false;
            continue;
        }
        auto* texture = new Texture2D();
        texture->canSuspend = false;
        texture->setName(getName() + L"#" + std::to_wstring(page));
        const bool made = texture->createEmpty(static_cast<unsigned>(w), static_cast<unsigned>(h), 1, 0,
                                               D3DFMT_A8R8G8B8, POOL_MANAGED);
        device->clear(platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, kPageClear, 1.0f, 0);
        device->setState(pageState);
        sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
        // Remembers where this page's glyphs begin, so that exactly these are measured after the
        // read-back.
        const size_t firstGlyph = glyphs.size();
        for (int code = 0; code < GLYPH_CODES; ++code) {
            const GlyphBuildEntry& e = table.entries[static_cast<size_t>(code)];
            if (!table.counts(code) || e.page != page) continue;
            const float x = static_cast<float>(e.cell.left) - static_cast<float>(static_cast<int>(std::min(e.a, 0.f)));
            // Takes the margins off the cell again, which leaves the text line. A cell from 30 to
            // 55 with margins of -2 and 3 gives 32 to 52, the 20 rows of the font height.
            RECT rect{static_cast<int32_t>(x - offsets[0]), static_cast<int32_t>(static_cast<float>(e.cell.top) - offsets[1]),
                      static_cast<int32_t>(x + e.b + e.c - offsets[2]),
                      static_cast<int32_t>(static_cast<float>(e.cell.bottom) - offsets[3])};
            // Each glyph's copies stay in its cell, as rasterised ones do.
            bool inside = false;
            if (const BitmapGlyph* drawn = reachKnown ? drawnWith->glyphFor(static_cast<wchar_t>(code)) : nullptr;
                drawn && drawn->inkKnown) {
                // Predicts where the system font will put its glyph: the pen moved by the overhang
                // and the set's left offset, and the line measured upward from the rectangle's
                // bottom, because the text is drawn with DT_BOTTOM.
                const float left = static_cast<float>(rect.left) + std::min(drawn->a, 0.f) + drawnWith->offsets[0];
                const float top = std::trunc(static_cast<float>(rect.bottom) - lineHeight) + drawnWith->offsets[1];
                // The ink without the texel the filter may reach round it (kept at the cell's edge).
                const RECT& ink = drawn->ink;
                const RECT& from = drawn->cell;
                const int inkLeft = ink.left > from.left ? ink.left + 1 : ink.left;
                const int inkTop = ink.top > from.top ? ink.top + 1 : ink.top;
                const int inkRight = ink.right < from.right ? ink.right - 1 : ink.right;
                const int inkBottom = ink.bottom < from.bottom ? ink.bottom - 1 : ink.bottom;
                // Each of the four sides, moved out by the background's reach, has to stay within
                // the cell; if one crosses, the glyph is drawn with the scissor.
                inside = left + static_cast<float>(inkLeft - from.left) + reach[0] >= e.cell.left &&
                         top + static_cast<float>(inkTop - from.top) + reach[1] >= e.cell.top &&
                         left + static_cast<float>(inkRight - from.left) + reach[2] <= e.cell.right &&
                         top + static_cast<float>(inkBottom - from.top) + reach[3] <= e.cell.bottom;
            }
            // Starting from pageState also switches off a scissor that the previous glyph needed.
            platform::DrawState cellState = pageState;
            if (!inside) {
                cellState.scissorEnabled = true;
                cellState.scissorLeft = e.cell.left;
                cellState.scissorTop = e.cell.top;
                cellState.scissorRight = e.cell.right;
                cellState.scissorBottom = e.cell.bottom;
            }
            // The state is touched only when it really differs, so a run of glyphs that need no
            // scissor goes through without a state change.
            if (!(device->state() == cellState)) {
                if (batching) batching->setDrawState(cellState);
                else device->setState(cellState);
            }
            // DT_NOCLIP makes the rectangle a position only, so the background may extend into the
            // margins.
            systemFonts.drawText(&source, std::wstring(1, static_cast<wchar_t>(code)), rect, DT_BOTTOM | DT_NOCLIP,
                                 &table.style);
            // The ink cannot be measured yet, because the pixels become readable only after the
            // read-back.
            addGlyph(table, code, texture);
        }
        // The batch ends first, so its quads still reach the bound target. Both results go into
        // variables, so that endScene runs even when End fails.
        const bool spriteEnded = sprite.End();
        const bool sceneEnded = target.endScene();
        device->setState(screenState);
        int readWidth = 0, readHeight = 0;
        int pitch = 0;
        uint8_t* bits = nullptr;
        // The order matters: lockRect comes last, so a failure before it leaves nothing to unlock.
        // The size read back must match, since loadPage walks w x h texels with a source pitch of
        // w * 4.
        if (!made || !spriteEnded || !sceneEnded ||
            !device->readRenderTargetBytes(target.getSurface(), texels, readWidth, readHeight) || readWidth != w ||
            readHeight != h || !texture->lockRect(0, pitch, bits, RECT{0, 0, w, h}, 0)) {
            logWarning(L"Glyph set " + getName() + L": page " + std::to_wstring(page) + L" not copied");
            loaded = false;
        } else {
            loadPage(texels.data(), w * 4, bits, pitch, w, h);
            for (size_t i = firstGlyph; i < glyphs.size(); ++i) measureGlyphInk(glyphs[i], bits, pitch, w, h);
            texture->unlockRect(0);
        }
        // The page is handed over even when the copy failed, because the glyphs added above
        // already point at it.
        textures.addTexture(texture, true);
    }
    if (screenBatch) {
        // The screen's batch goes on as it was begun, not as the pages were.
        if (batching) batching->beginFlags = screenFlags;
        sprite.Resume();
    }
}

} // namespace Velkor
