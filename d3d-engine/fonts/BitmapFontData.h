#pragma once
// Glyph sets: pages of glyph pictures with each character's cell and widths,
// read from markup or built from a typeface by rasterising every wanted
// character with a style (shadow and outline rings baked in).

#include "FontStyle.h"
#include "TextureManager.h"
#include "Win32Types.h"
#include "XMLNode.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace Velkor {

class D3DXFont;
class Texture2D;
namespace platform {
class FontFace;
}

struct BitmapGlyph {
    Texture2D* texture = nullptr; // a page of the set's own texture manager
    RECT cell;
    // The part of the cell a draw can take colour from (ink and one texel
    // round it, so filtering finds nothing outside); inkKnown when measured.
    RECT ink{0, 0, 0, 0};
    bool inkKnown = false;
    float width = 0, height = 0;
    float a = 0, b = 0, c = 0;
};

constexpr int GLYPH_CODES = 65535; // code units 0 .. 65534

struct GlyphBuildEntry {
    RECT cell;
    float a = 0, b = 0, c = 0;
    uint8_t present = 0;
    uint8_t wanted = 0;
    int32_t page = 0;
};

// Where a table gets a typeface's coverage and widths from (a face, or a fake in tests).
struct GlyphMetrics {
    std::function<bool(uint32_t)> present;
    std::function<void(uint32_t, float& a, float& b, float& c)> widths;
    // Optional: the first and the end row of a character's ink from the top of
    // the font's cell. Given, the cells grow to hold every counting character's ink.
    std::function<bool(uint32_t, int& top, int& bottom)> inkRows = nullptr;
};

// The cells of every wanted character on pages, as the generator lays them out.
struct GlyphBuildTable {
    std::vector<GlyphBuildEntry> entries; // GLYPH_CODES entries
    FontStyle style;
    unsigned pageWidth = 0, pageHeight = 0;
    int lastPage = 0;
    float marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    int cellHeight = 0;
    int space = 0;
    bool counts(int code) const { return entries[code].present && entries[code].wanted; }
};

// Reads CREATE_PARAMS (may be null), marks the wanted characters (defaultSet
// when there is no RANGE or DEFAULT_RANGES is on), takes widths and packs the
// cells for a font of the given pixel height.
void buildGlyphTable(GlyphBuildTable& table, const XMLNode* createParams, int fontHeight,
                     const std::vector<uint16_t>& defaultSet, const GlyphMetrics& metrics);

class BitmapFontData : public NamedObject {
public:
    BitmapFontData();
    // The markup form: TEXTUREN pages, TEXTUR, ZERO_SIZE, OFFSETS and LETTER entries.
    explicit BitmapFontData(const XMLNode& node);
    // Rasterises every counting character of the table from the face onto new pages.
    BitmapFontData(const GlyphBuildTable& table, platform::FontFace& face, int fontHeight);
    // Draws every counting character of the table with the system font in the
    // table's style into each page through a render target, then copies the
    // target into the page. A device that cannot render to textures (or no
    // device, or a frame only being signed) gets the pages rasterised from the
    // font's face as above.
    BitmapFontData(const GlyphBuildTable& table, D3DXFont& source, int fontHeight);
    ~BitmapFontData() override;

    bool texturesValid() const { return loaded; }
    // The glyph of a character, or null when it has none.
    const BitmapGlyph* glyphFor(wchar_t ch) const;

    bool loaded = false;
    std::vector<BitmapGlyph> glyphs;
    std::vector<int16_t> glyphIndex; // GLYPH_CODES entries
    TextureManager textures;
    float heightFactor = 1; // 1 / the pixel height the glyphs were made for
    float offsets[4] = {0, 0, 0, 0}; // left, top, right, bottom margins

private:
    void takeMargins(const GlyphBuildTable& table, int fontHeight);
    void rasterise(const GlyphBuildTable& table, platform::FontFace& face);
    void drawThroughTarget(const GlyphBuildTable& table, D3DXFont& source);
    void addGlyph(const GlyphBuildTable& table, int code, Texture2D* page);
};

// The ink rectangle of a glyph's cell on a page of w x h texels (B, G, R, A rows of pitch bytes).
void measureGlyphInk(BitmapGlyph& glyph, const uint8_t* bits, int pitch, int w, int h);

// The characters every generated set holds: 32..128, a few of Latin-1, the
// euro and infinity signs, what the active keyboard layout types and what the
// loaded texts use.
std::vector<uint16_t> defaultGlyphCharacters();

} // namespace Velkor
