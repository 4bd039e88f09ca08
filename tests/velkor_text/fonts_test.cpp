#include "EngineManagers.h"
#include "FontManager.h"
#include "Logger.h"
#include "RecordingDevice.h"
#include "Sprite.h"
#include "Texture.h"
#include "XMLFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include "MarkupText.h"

using namespace Velkor;

namespace {

// A glyph set whose characters are 8 pixels of ink plus 2 after (advance 10),
// 20 pixels high, each in its own cell of one 256 x 32 page.
BitmapFontData* synthetic(const std::wstring& name, float margins[4] = nullptr) {
    auto* data = new BitmapFontData();
    data->setName(name);
    auto* page = new Texture2D();
    page->createEmpty(256, 32, 1, 0, D3DFMT_A8R8G8B8, POOL_MANAGED);
    data->textures.addTexture(page, true);
    data->heightFactor = 1.f / 20.f;
    if (margins) std::copy(margins, margins + 4, data->offsets);
    const std::wstring chars = L" abcdefghijklmnopqrstuvwxyz-/\\";
    for (size_t i = 0; i < chars.size(); ++i) {
        BitmapGlyph g;
        g.texture = page;
        g.cell = RECT{static_cast<int32_t>(i * 8), 0, static_cast<int32_t>(i * 8 + 8), 20};
        g.width = 8;
        g.height = 20;
        g.a = 0;
        g.b = chars[i] == L' ' ? 0.f : 8.f;
        g.c = chars[i] == L' ' ? 6.f : 2.f;
        data->glyphs.push_back(g);
        data->glyphIndex[chars[i]] = static_cast<int16_t>(i);
    }
    return data;
}

class FontSystem : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::instance().setQuiet(true);
        platform::setRenderDevice(&device);
        sprite.OnCreateDevice();
        FontManager::instance().clear();
        FontManager::instance().setEngineSprite(&sprite);
    }
    void TearDown() override {
        FontManager::instance().clear();
        FontManager::instance().setEngineSprite(nullptr);
        platform::setRenderDevice(nullptr);
    }
    // A bitmap font "text" on the synthetic set, 20 pixels high.
    BitmapFont* syntheticFont(float margins[4] = nullptr) {
        BitmapFontData* data = synthetic(L"synth", margins);
        FontManager::instance().bitmapInterface().addFontData(data);
        data->decRefCount();
        FontManager::instance().loadFontFile(
            TovTest::parseMarkup(L"<FONTS><BITMAPFONT NAME=\"text\" BITMAPFONT_DATA=\"synth\" HEIGHT=\"20\" SCALE_WITH_SCREEN=\"0\"/></FONTS>"));
        return dynamic_cast<BitmapFont*>(FontManager::instance().findFont(L"text"));
    }
    // Lays a text out in a rectangle and returns the lines' glyph positions.
    BitmapFontText layout(const std::wstring& text, RECT rect, unsigned flags, Font* font) {
        BitmapFontText laid(font, FontStyle());
        laid.text = text;
        laid.flags = flags;
        laid.layoutRect = laid.measuredRect = rect;
        laid.layout();
        return laid;
    }
    platform::RecordingDevice device;
    D3DXSprite sprite;
};

// The characters of each laid-out line, with ' ' for a space quad.
std::vector<std::wstring> lineTexts(const BitmapFontText& laid, const BitmapFontData& data) {
    std::vector<std::wstring> out;
    for (const TextLine& line : laid.lines) {
        std::wstring s;
        for (const GlyphQuad& q : line.quads)
            for (int code = 32; code < GLYPH_CODES; ++code)
                if (data.glyphFor(static_cast<wchar_t>(code)) == q.glyph) {
                    s.push_back(static_cast<wchar_t>(code));
                    break;
                }
        out.push_back(s);
    }
    return out;
}

} // namespace

TEST_F(FontSystem, FontListNamesStylesAndLateFonts) {
    FontManager& fonts = FontManager::instance();
    fonts.loadFontFile(TovTest::parseMarkup(LR"(<FONTS>
        <FONTSTYLE NAME="s" COLOR_VG="FF102030" COLOR_HG="80000000" DRAW_HG="1" RADIUS="2" SHADOW="1 3"/>
        <FONTSTYLE NAME="s" COLOR_VG="FFFFFFFF"/>
        <FONTSTYLE NAME="bare"/>
        <FONTSTYLE NAME="twice" SHADOW="2"><SHADOW Y="4"/></FONTSTYLE>
        <D3DXFONT NAME="both" HEIGHT="12"/>
        <D3DXFONT NAME="both" HEIGHT="99"/>
        <BITMAPFONT NAME="both"/>
        </FONTS>)"));
    const FontStyle* s = fonts.findFontStyle(L"s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(packColour(s->foreground), 0xFF102030u); // the first of a name wins
    EXPECT_EQ(packColour(s->background), 0x80000000u);
    EXPECT_FLOAT_EQ(s->shadowX, 1);
    EXPECT_FLOAT_EQ(s->shadowY, 3);
    // A style without colours: opaque white on transparent black.
    EXPECT_EQ(packColour(fonts.findFontStyle(L"bare")->foreground), 0xFFFFFFFFu);
    EXPECT_EQ(packColour(fonts.findFontStyle(L"bare")->background), 0x00000000u);
    EXPECT_FLOAT_EQ(fonts.findFontStyle(L"twice")->shadowX, 2);
    EXPECT_FLOAT_EQ(fonts.findFontStyle(L"twice")->shadowY, 4);

    // Bitmap before system font of one name; the first system font of the name stays.
    EXPECT_NE(dynamic_cast<BitmapFont*>(fonts.findFont(L"both")), nullptr);
    EXPECT_EQ(fonts.d3dxInterface().fontNamed(L"both")->height, 12);
    EXPECT_EQ(fonts.findFont(L"nobody"), nullptr);

    // A font added after createAllFonts is created at once.
    fonts.createAllFonts();
    fonts.loadFontFile(TovTest::parseMarkup(L"<FONTS><BITMAPFONT NAME=\"late\"/></FONTS>"));
    ASSERT_NE(fonts.findFont(L"late"), nullptr);
    EXPECT_TRUE(fonts.findFont(L"late")->created);

    // Interpolation: the ends give each style; the background when either draws it.
    FontStyle out;
    const FontStyle& from = *fonts.findFontStyle(L"bare");
    interpolateFontStyle(out, from, *s, 0.f);
    EXPECT_EQ(packColour(out.foreground), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(out.radius, 0);
    EXPECT_TRUE(out.drawBackground);
    interpolateFontStyle(out, from, *s, 1.f);
    EXPECT_EQ(packColour(out.foreground), 0xFF102030u);
    EXPECT_FLOAT_EQ(out.radius, 2);
    EXPECT_FLOAT_EQ(out.shadowY, 3);
}

TEST_F(FontSystem, OneWaitForNewFontResourcesOnly) {
    FontManager& fonts = FontManager::instance();
    fonts.loadFontFile(TovTest::parseMarkup(L"<F><FONT_RESOURCE NAME=\"a\" FILENAME=\"missing.ttf\"/>"
                             L"<FONT_RESOURCE NAME=\"b\" FILENAME=\"missing.ttf\"/></F>"));
    EXPECT_EQ(fonts.registrationWaits, 1);
    EXPECT_NE(fonts.findFontResource(L"a"), nullptr); // unreadable, still listed
    fonts.loadFontFile(TovTest::parseMarkup(L"<F><FONT_RESOURCE NAME=\"a\" FILENAME=\"x.ttf\"/></F>"));
    EXPECT_EQ(fonts.registrationWaits, 1);
    EXPECT_EQ(platform::faceRegistrationDelayMs(), 0);
    fonts.registrationWaits = 0;
}

TEST_F(FontSystem, GlyphSetMarkupAndScaledHeight) {
    BitmapFontData data(TovTest::parseMarkup(LR"(<BITMAPFONT_DATA NAME="d" OFFSETS="1 2" ZERO_SIZE="0">
        <LETTER TYPE="a" L="5" W="10" T="1" H="4"/>
        <LETTER TYPE="b" L="5" R="9" ABC="1 2"/>
        <LETTER><TYPE>"|c|"</TYPE></LETTER>
        <LETTER L="1"/>
        <LETTER TYPE="a" L="0" R="3"/>
        </BITMAPFONT_DATA>)"));
    EXPECT_FLOAT_EQ(data.offsets[0], 1);
    EXPECT_FLOAT_EQ(data.offsets[1], 2);
    EXPECT_FLOAT_EQ(data.offsets[2], 0);
    EXPECT_FLOAT_EQ(data.heightFactor, 1); // ZERO_SIZE 0 keeps factor 1
    ASSERT_EQ(data.glyphs.size(), 4u);     // the untyped letter is skipped
    EXPECT_EQ(data.glyphs[0].cell.right, 15);
    EXPECT_EQ(data.glyphs[0].cell.bottom, 5);
    EXPECT_FLOAT_EQ(data.glyphs[0].b, 10);
    EXPECT_FLOAT_EQ(data.glyphs[1].a, 1);
    EXPECT_FLOAT_EQ(data.glyphs[1].b, 2);
    EXPECT_FLOAT_EQ(data.glyphs[1].c, 0);
    EXPECT_EQ(data.glyphFor(L'a'), &data.glyphs[3]); // a later letter redirects
    EXPECT_EQ(data.glyphFor(L'z'), &data.glyphs[0]); // never defined: glyph 0

    // A damaged spacing is bounded, so laying out a line cannot leave the integer pixel range.
    BitmapFontData damaged(TovTest::parseMarkup(LR"(<BITMAPFONT_DATA NAME="d"><LETTER TYPE="a" L="0" W="10" ABC="1e60 -1e60 nan"/></BITMAPFONT_DATA>)"));
    ASSERT_EQ(damaged.glyphs.size(), 1u);
    EXPECT_FLOAT_EQ(damaged.glyphs[0].a, 4096);
    EXPECT_FLOAT_EQ(damaged.glyphs[0].b, -4096);
    EXPECT_FLOAT_EQ(damaged.glyphs[0].c, 0);

    XMLNode node = TovTest::parseMarkup(L"<BITMAPFONT HEIGHT=\"20\"/>");
    BitmapFont font(node);
    device.backHeight = 768;
    EXPECT_FLOAT_EQ(font.getHeight(true), 20);
    device.backHeight = 1080;
    EXPECT_FLOAT_EQ(font.getHeight(true), 28);
    EXPECT_FLOAT_EQ(font.getHeight(false), 20);

    // A damaged list's huge cell is bounded before screen scaling multiplies it.
    BitmapFont huge(TovTest::parseMarkup(L"<BITMAPFONT HEIGHT=\"2147483647\" WIDTH=\"-2147483647\"/>"));
    EXPECT_FLOAT_EQ(huge.getHeight(false), 4096);
    EXPECT_FLOAT_EQ(huge.getHeight(true), 5760);
}

TEST(GlyphTable, MarginsPagesRangesAndBreaks) {
    // Every character 10 wide (A 1, B 8, C 1), only 'a'..'z' and 0x100..0x17F present.
    GlyphMetrics metrics{[](uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 0x100 && c < 0x180); },
                         [](uint32_t, float& a, float& b, float& c) {
                             a = 1;
                             b = 8;
                             c = 1;
                         }};
    const std::vector<uint16_t> defaults = [] {
        std::vector<uint16_t> d;
        for (uint16_t c = 'a'; c <= 'z'; ++c) d.push_back(c);
        return d;
    }();
    auto table = [&](const std::wstring& params) {
        GlyphBuildTable t;
        XMLNode node;
        if (!params.empty()) node = TovTest::parseMarkup(params);
        buildGlyphTable(t, params.empty() ? nullptr : &node, 20, defaults, metrics);
        return t;
    };

    GlyphBuildTable styled = table(LR"(<CREATE_PARAMS><FONTSTYLE DRAW_HG="1" RADIUS="2" SHADOW="1 3"/></CREATE_PARAMS>)");
    EXPECT_FLOAT_EQ(styled.marginLeft, -1);
    EXPECT_FLOAT_EQ(styled.marginTop, 0);
    EXPECT_FLOAT_EQ(styled.marginRight, 3);
    EXPECT_FLOAT_EQ(styled.marginBottom, 5);
    EXPECT_EQ(styled.cellHeight, 25); // 5 taller than the font

    // 26 cells of 10 x 20: area 5200, x = log2(72.1) + 0.25 = 6.42 -> 128 x 64.
    GlyphBuildTable plain = table(L"");
    EXPECT_EQ(plain.pageWidth, 128u);
    EXPECT_EQ(plain.pageHeight, 64u);
    // Twelve cells a row, the thirteenth starts the next row; the fourth row starts page 1.
    EXPECT_EQ(plain.entries['l'].cell.left, 110);
    EXPECT_EQ(plain.entries['m'].cell.left, 0);
    EXPECT_EQ(plain.entries['m'].cell.top, 20);
    EXPECT_EQ(plain.entries['y'].page, 0);
    EXPECT_EQ(plain.entries['y'].cell.top, 40);
    EXPECT_EQ(plain.lastPage, 0);
    GlyphBuildTable small = table(LR"(<CREATE_PARAMS SIZE_TABLES="64" SPACE="2"/>)");
    EXPECT_EQ(small.pageWidth, 64u);
    EXPECT_EQ(small.pageHeight, 64u);
    EXPECT_EQ(small.entries['f'].cell.left, 0);  // 5 cells of 10 + 2 fit in 64
    EXPECT_EQ(small.entries['f'].cell.top, 22);
    EXPECT_EQ(small.entries['k'].cell.top, 44);
    EXPECT_EQ(small.entries['p'].page, 1);
    EXPECT_EQ(small.entries['p'].cell.top, 0);
    EXPECT_EQ(table(LR"(<CREATE_PARAMS SIZE_TABLES="512 256"/>)").pageHeight, 256u);

    // RANGE entries: ADD 0 inside the default set removes only without DEFAULT_RANGES.
    GlyphBuildTable removed = table(LR"(<CREATE_PARAMS><RANGE ADD="0" START="98" END="99"/><RANGE START="256" END="258"/></CREATE_PARAMS>)");
    EXPECT_FALSE(removed.counts('a')); // with ranges and no DEFAULT_RANGES the default set is not marked
    EXPECT_TRUE(removed.counts(0x101));
    GlyphBuildTable restored = table(LR"(<CREATE_PARAMS DEFAULT_RANGES="1"><RANGE ADD="0" START="98" END="99"/></CREATE_PARAMS>)");
    EXPECT_TRUE(restored.counts('b'));
    EXPECT_TRUE(restored.counts('a'));
    GlyphBuildTable single = table(LR"(<CREATE_PARAMS><RANGE START="300"/></CREATE_PARAMS>)");
    EXPECT_TRUE(single.counts(300));
    EXPECT_FALSE(single.counts(301));
    GlyphBuildTable none = table(LR"(<CREATE_PARAMS><RANGE START="900" END="999"/></CREATE_PARAMS>)");
    EXPECT_EQ(none.pageWidth, 16u); // nothing counts: the smallest page
}

TEST_F(FontSystem, LayoutWrapsBreaksAndSpaces) {
    BitmapFont* font = syntheticFont();
    ASSERT_NE(font, nullptr);
    const BitmapFontData& data = *font->glyphData();
    const RECT wide{0, 0, 400, 200};
    struct Case {
        const wchar_t* text;
        RECT rect;
        unsigned flags;
        std::vector<std::wstring> lines;
    } cases[] = {
        {L"ab cd", {0, 0, 45, 200}, DT_WORDBREAK, {L"ab", L"cd"}},
        {L"ab cd", {0, 0, 45, 200}, 0, {L"ab cd"}},
        {L"abcdefgh", {0, 0, 20, 200}, DT_WORDBREAK | DT_NOCLIP, {L"abcdefgh"}}, // a long word never breaks
        {L"ab-cd", wide, DT_WORDBREAK, {L"ab-cd"}},                  // no space after the hyphen
        {L"ab-cd", {0, 0, 35, 200}, DT_WORDBREAK, {L"ab-", L"cd"}},
        {L"und/oder", wide, 0, {L"und/oder"}},
        {L"und/oder", {0, 0, 45, 200}, DT_WORDBREAK, {L"und/", L"oder"}},
        {L"a - b", wide, 0, {L"a - b"}},
        {L"a   \tb", wide, 0, {L"a b"}},
        {L"ab\r\ncd", wide, 0, {L"ab", L"cd"}},
        {L"ab\r\rcd", wide, 0, {L"ab", L"", L"cd"}},
        {L"\n\nab\n\n", wide, 0, {L"ab"}},
    };
    for (const Case& c : cases) {
        const BitmapFontText laid = layout(c.text, c.rect, c.flags, font);
        EXPECT_EQ(lineTexts(laid, data), c.lines) << "text " << testing::PrintToString(std::wstring(c.text));
    }

    // Positions: two lines of 20, right wins over centre, bottom over vertical centre.
    const BitmapFontText both = layout(L"ab\ncd", RECT{0, 0, 100, 100}, DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM, font);
    ASSERT_EQ(both.lines.size(), 2u);
    EXPECT_FLOAT_EQ(both.lines[0].quads[0].destination.left, 80);
    EXPECT_FLOAT_EQ(both.lines[0].quads[0].destination.top, 60);
    EXPECT_FLOAT_EQ(both.lines[1].quads[1].destination.bottom, 100);
    const BitmapFontText centred = layout(L"ab", RECT{0, 0, 101, 101}, DT_CENTER | DT_VCENTER, font);
    EXPECT_FLOAT_EQ(centred.lines[0].quads[0].destination.left, 40); // trunc((101 - 20) / 2)
    EXPECT_FLOAT_EQ(centred.lines[0].quads[0].destination.top, 40);
}

TEST_F(FontSystem, ClippingAndMeasuring) {
    float margins[4] = {-1, 0, 3, 5};
    BitmapFont* font = syntheticFont(margins);
    ASSERT_NE(font, nullptr);
    FontManager& fonts = FontManager::instance();

    // Without DT_NOCLIP the quads are cut at the rectangle and the source follows.
    const BitmapFontText cut = layout(L"ab", RECT{0, 0, 15, 10}, 0, font);
    ASSERT_EQ(cut.lines[0].quads.size(), 2u);
    const GlyphQuad& a = cut.lines[0].quads[0];
    EXPECT_FLOAT_EQ(a.destination.left, 0); // was -1
    // 'a' is the second cell; one of the quad's 14 pixels (ink 10, margins 1 and 3) is cut.
    EXPECT_FLOAT_EQ(a.source.left, 8 + 8.f * 1 / 14);
    EXPECT_FLOAT_EQ(a.destination.bottom, 10);
    EXPECT_FLOAT_EQ(a.source.bottom, 20.f * 10 / 25);
    const GlyphQuad& b = cut.lines[0].quads[1];
    EXPECT_FLOAT_EQ(b.destination.right, 15); // was 23
    EXPECT_FLOAT_EQ(b.source.right, 16 + 8.f * 6 / 14);
    EXPECT_TRUE(layout(L"abc", RECT{0, 0, 15, 10}, 0, font).lines[0].quads.size() == 2); // 'c' wholly outside

    RECT measured{0, 0, 15, 10};
    fonts.drawTextWithFont(font, L"abc", measured, DT_CALCRECT, nullptr);
    EXPECT_EQ(measured.left, 0);
    EXPECT_EQ(measured.right, 15);
    EXPECT_EQ(measured.bottom, 10);
    measured = RECT{0, 0, 15, 10};
    fonts.drawTextWithFont(font, L"abc", measured, DT_CALCRECT | DT_NOCLIP, nullptr);
    EXPECT_EQ(measured.left, -1);
    EXPECT_EQ(measured.top, 0);
    EXPECT_EQ(measured.right, 33);  // 20 + 10 + 3
    EXPECT_EQ(measured.bottom, 25); // 20 + 5
    measured = RECT{10, 20, 31, 41};
    fonts.drawTextWithFont(font, L"", measured, DT_CALCRECT, nullptr);
    EXPECT_EQ(measured.left, 20);
    EXPECT_EQ(measured.right, 20);
    EXPECT_EQ(measured.top, 30);
    EXPECT_EQ(measured.bottom, 30);
    EXPECT_TRUE(device.draws.empty()); // measuring draws nothing
}

TEST_F(FontSystem, StylePassesDrawCopies) {
    BitmapFont* font = syntheticFont();
    ASSERT_NE(font, nullptr);
    FontManager& fonts = FontManager::instance();
    fonts.loadFontFile(TovTest::parseMarkup(LR"(<F>
        <FONTSTYLE NAME="outline" COLOR_VG="FFFFFFFF" COLOR_HG="FF000000" DRAW_HG="1" SAMPLES="8" RINGS="2" RADIUS="2"/>
        <FONTSTYLE NAME="shadow" COLOR_VG="FFFFFFFF" COLOR_HG="FF000000" DRAW_HG="1" SHADOW="2 2"/>
        <FONTSTYLE NAME="halfway" COLOR_VG="FFFFFFFF" COLOR_HG="FF000000" DRAW_HG="1" SAMPLES="0.5" RINGS="0.5" RADIUS="2"/>
        <FONTSTYLE NAME="far" COLOR_VG="FFFFFFFF" COLOR_HG="FF000000" DRAW_HG="1" SAMPLES="2" RINGS="1" RADIUS="1e30"/>
        </F>)"));
    auto quadsDrawn = [&](const wchar_t* style) {
        device.draws.clear();
        RECT rect{0, 0, 200, 50};
        fonts.drawTextByFontName(L"text", L"a", rect, 0, style);
        return device.quadCount();
    };
    EXPECT_EQ(quadsDrawn(L"outline"), 17u); // 8 directions x 2 rings + the text
    EXPECT_EQ(quadsDrawn(L"shadow"), 2u);
    // Between a plain style and an outlined one (a hover blend) the counts are
    // fractions: still whole copies at finite offsets.
    EXPECT_EQ(quadsDrawn(L"halfway"), 3u); // the shadow copy, one ring copy, the text
    EXPECT_EQ(quadsDrawn(L"far"), 3u);
    EXPECT_EQ(quadsDrawn(L"unknown"), 0u);
    // The shadow copy lies 2 pixels right and down in the background colour.
    ASSERT_EQ(device.draws.size(), 0u);
    quadsDrawn(L"shadow");
    ASSERT_FALSE(device.draws.empty());
    const platform::QuadVertex& shadowCorner = device.draws[0].corners[0];
    const platform::QuadVertex& textCorner = device.draws[0].corners[4];
    EXPECT_EQ(shadowCorner.colour, 0xFF000000u);
    EXPECT_EQ(textCorner.colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(shadowCorner.x - textCorner.x, 2);
    EXPECT_FLOAT_EQ(shadowCorner.y - textCorner.y, 2);
}

TEST_F(FontSystem, EngineCreatesTheFontsOfItsFontSystem) {
    installFontSystem();
    EXPECT_EQ(fontSystemInstance(), &FontManager::instance());
    FontManager::instance().loadFontFile(TovTest::parseMarkup(L"<F><BITMAPFONT NAME=\"b\"/><D3DXFONT NAME=\"d\" FONT_NAME=\"NoSuchFace\"/></F>"));
    createAllEngineFonts();
    EXPECT_TRUE(FontManager::instance().bitmapInterface().created);
    EXPECT_TRUE(FontManager::instance().findFont(L"b")->created);
    // A face nobody has: the font exists, draws and measures nothing.
    auto* missing = dynamic_cast<D3DXFont*>(FontManager::instance().findFont(L"d"));
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->failed);
    RECT rect{1, 2, 3, 4};
    FontManager::instance().drawTextWithFont(missing, L"x", rect, DT_CALCRECT, nullptr);
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.bottom, 4);
}
