// Text on the GL device (Mesa's software rasteriser through SDL's offscreen
// driver) with the fonts the build packs.
#include "Files.h"
#include "FontManager.h"
#include "PackedFonts.h"
#include "RenderDevice.h"
#include "Sprite.h"
#include "Texture.h"
#include "TestFiles.h"
#include "XMLFile.h"
#include "OffscreenGL.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace Velkor;

extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2\nleak:libGLdispatch\n"; }

namespace {

class TextOnGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        TestGL::openOffscreenGL("text", 1024, 768, window, device);
    }
    void SetUp() override {
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_NE(device, nullptr);
        PackedFonts::open(device, sprite);
    }
    void TearDown() override { PackedFonts::close(); }

    static inline SDL_Window* window = nullptr;
    static inline platform::RenderDevice* device = nullptr;
    D3DXSprite sprite;
};

} // namespace

TEST_F(TextOnGL, OutlinedUmlautsInLiberationSansFillTheMeasuredBox) {
    FontManager& fonts = FontManager::instance();
    ASSERT_TRUE(PackedFonts::makeFonts(LR"(<FONTS>
        <BITMAPFONT NAME="title" FONT_NAME="Arial" HEIGHT="40" SCALE_WITH_SCREEN="0" CREATE_BITMAP_FONT_DATA="1">
          <CREATE_PARAMS><FONTSTYLE COLOR_VG="FFFFFFFF" COLOR_HG="FF000000" DRAW_HG="1" RADIUS="2" RINGS="2" SAMPLES="8" SHADOW="2 2"/></CREATE_PARAMS>
        </BITMAPFONT></FONTS>)", 1));
    auto* font = dynamic_cast<BitmapFont*>(fonts.findFont(L"title"));
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->glyphData(), nullptr) << "Liberation Sans was not found in the packed fonts";
    EXPECT_NE(font->glyphData()->glyphFor(L'\x20AC'), &font->glyphData()->glyphs[0]); // the euro sign has its own glyph

    const std::wstring text = L"\xC4\xD6\xDC\xDF\x20AC Spieler";
    const RECT area{20, 20, 340, 100};
    const RECT measured = fonts.measureText(font, text, area, DT_CENTER | DT_VCENTER | DT_NOCLIP, nullptr);
    ASSERT_LT(measured.left, measured.right);

    device->setState(platform::DrawState());
    const uint32_t background = 0xFF3060A0u;
    device->clear(platform::CLEAR_TARGET, background, 1.0f, 0);
    RECT drawn = area;
    fonts.drawTextWithFont(font, text, drawn, DT_CENTER | DT_VCENTER | DT_NOCLIP, nullptr);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(device->readPixels(pixels));
    const int w = device->width(), h = device->height();
    int left = w, top = h, right = 0, bottom = 0, white = 0, black = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
            const uint32_t argb = 0xFF000000u | p[2] << 16 | p[1] << 8 | p[0];
            if (argb == background) continue;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x + 1);
            bottom = std::max(bottom, y + 1);
            if (p[0] > 240 && p[1] > 240 && p[2] > 240) ++white;
            if (p[0] < 16 && p[1] < 16 && p[2] < 16) ++black;
        }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), 360, 120, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    TovTest::saveSurface(s, "velkor_text_umlauts");
    SDL_FreeSurface(s);

    EXPECT_GT(white, 300); // the letters
    EXPECT_GT(black, 300); // their outline and shadow
    // Ink never leaves the measured box, and reaches it on every side within a pixel.
    EXPECT_GE(left, measured.left);
    EXPECT_GE(top, measured.top);
    EXPECT_LE(right, measured.right);
    EXPECT_LE(bottom, measured.bottom);
    EXPECT_LE(left - measured.left, 1);
    EXPECT_LE(measured.right - right, 1);
    EXPECT_LE(bottom - measured.bottom, 0);
    EXPECT_LE(measured.bottom - bottom, 12); // the cell's descender room below "p"-less text

    // Glyph quads cut to their ink give the very pixels of whole cells, filtered either way.
    for (bool linear : {true, false}) {
        device->setLinearFilter(linear);
        std::vector<uint8_t> cut[2];
        for (int pass = 0; pass < 2; ++pass) {
            for (BitmapGlyph& glyph : font->glyphData()->glyphs) glyph.inkKnown = pass == 0;
            device->clear(platform::CLEAR_TARGET, background, 1.0f, 0);
            drawn = area;
            fonts.drawTextWithFont(font, text, drawn, DT_CENTER | DT_VCENTER | DT_NOCLIP, nullptr);
            ASSERT_TRUE(device->readPixels(cut[pass]));
        }
        EXPECT_TRUE(cut[0] == cut[1]) << (linear ? "linear" : "nearest");
    }
    device->setLinearFilter(true);
}

TEST_F(TextOnGL, ProgramFontListDrawsEveryFontAndStyle) {
    FontManager& fonts = FontManager::instance();
    ASSERT_TRUE(PackedFonts::makeFonts(L"data\\fonts.fnt", 0));
    for (const wchar_t* style : {L"default", L"PauseText", L"INGAME_PLAYER_AKTIV"})
        EXPECT_NE(fonts.findFontStyle(style), nullptr) << style;
    // The baked glyph set reads back whole, the characters the markup reserves included.
    BitmapFontData* baked = fonts.bitmapInterface().findFontData(L"Spielername");
    ASSERT_NE(baked, nullptr);
    EXPECT_GT(baked->glyphs.size(), 190u);
    for (wchar_t ch : std::wstring(L"\"<>|\xE4\xDF\x20AC")) {
        const BitmapGlyph* glyph = baked->glyphFor(ch);
        ASSERT_NE(glyph, nullptr);
        EXPECT_NE(glyph, &baked->glyphs[0]) << static_cast<int>(ch);
        EXPECT_NE(glyph->texture, nullptr);
    }

    device->setState(platform::DrawState());
    device->clear(platform::CLEAR_TARGET, 0xFF1E5A32u, 1.0f, 0);
    struct Line {
        const wchar_t* font;
        const wchar_t* style;
        const wchar_t* text;
        RECT rect;
    } lines[] = {
        {L"default", L"default", L"Rommé: Karten ablegen", {0, 0, 480, 30}},
        {L"PauseFont", L"PauseText", L"Pause", {0, 30, 480, 100}},
        {L"Spielername", L"INGAME_PLAYER_AKTIV", L"Jörg \"Ass\" <1>", {0, 100, 480, 140}},
    };
    for (Line& line : lines) {
        RECT measured = line.rect;
        fonts.drawTextByFontName(line.font, line.text, measured, DT_CENTER | DT_VCENTER | DT_CALCRECT, line.style);
        EXPECT_LT(measured.left, measured.right) << testing::PrintToString(std::wstring(line.font));
        fonts.drawTextByFontName(line.font, line.text, line.rect, DT_CENTER | DT_VCENTER, line.style);
    }
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(device->readPixels(pixels));
    // The upper left corner, where the lines are.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), 480, 140, 32, device->width() * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    TovTest::saveSurface(s, "velkor_text_fontlist");
    SDL_FreeSurface(s);
}

namespace {

// The system font "source" (Liberation Sans through the face table) at 24 pixels.
D3DXFont* loadSourceFont() {
    if (!PackedFonts::makeFonts(LR"(<FONTS><D3DXFONT NAME="source" FONT_NAME="Arial" HEIGHT="24" SIZE="700"
                                  SCALE_WITH_SCREEN="0"/></FONTS>)", 1))
        return nullptr;
    return dynamic_cast<D3DXFont*>(FontManager::instance().findFont(L"source"));
}

// What a table of cells reads of the face: which characters it has and their widths.
GlyphMetrics metricsOf(platform::FontFace& face) {
    return GlyphMetrics{[&face](uint32_t code) { return face.hasChar(code); },
                        [&face](uint32_t code, float& a, float& b, float& c) {
                            const platform::GlyphWidths widths = face.widths(code);
                            a = widths.a;
                            b = widths.b;
                            c = widths.c;
                        }};
}

// The cells of the printable ASCII characters for the font in the style.
GlyphBuildTable tableFor(D3DXFont& source, const std::wstring& styleMarkup) {
    XMLNode params;
    loadXMLNode(params, L"<CREATE_PARAMS SPACE=\"1\"><RANGE START=\"33\" END=\"126\"/>" + styleMarkup + L"</CREATE_PARAMS>",
                1);
    GlyphBuildTable table;
    buildGlyphTable(table, &params, source.scaledHeight(), {}, metricsOf(*source.face()));
    return table;
}

// The pages of a glyph set in the order its glyphs first use them.
std::vector<Texture2D*> pagesOf(const BitmapFontData& data) {
    std::vector<Texture2D*> pages;
    for (const BitmapGlyph& glyph : data.glyphs)
        if (glyph.texture && std::find(pages.begin(), pages.end(), glyph.texture) == pages.end())
            pages.push_back(glyph.texture);
    return pages;
}

// The largest differences between the pages of two sets, in 1/255 steps:
// of alpha, and of each colour as it shows once blended (colour x alpha).
struct PageDifference {
    int alpha = 0, shown = 0;
};

PageDifference comparePages(const BitmapFontData& drawn, const BitmapFontData& rasterised) {
    PageDifference most;
    const std::vector<Texture2D*> a = pagesOf(drawn), b = pagesOf(rasterised);
    EXPECT_EQ(a.size(), b.size());
    for (size_t page = 0; page < std::min(a.size(), b.size()); ++page) {
        const NativeTexture& x = *a[page]->native();
        const NativeTexture& y = *b[page]->native();
        EXPECT_EQ(x.width, y.width);
        EXPECT_EQ(x.height, y.height);
        for (int row = 0; row < std::min(x.height, y.height); ++row)
            for (int column = 0; column < std::min(x.width, y.width); ++column) {
                const uint8_t* s = &x.bits[static_cast<size_t>(row) * x.pitch + column * 4];
                const uint8_t* t = &y.bits[static_cast<size_t>(row) * y.pitch + column * 4];
                most.alpha = std::max(most.alpha, std::abs(s[3] - t[3]));
                for (int i = 0; i < 3; ++i) {
                    const int shown = static_cast<int>(std::lround(std::abs(s[i] * s[3] - t[i] * t[3]) / 255.0));
                    most.shown = std::max(most.shown, shown);
                }
            }
    }
    return most;
}

} // namespace

// A page drawn through the render target with the system font's drawing
// shows what the face rasterised on the CPU shows. The target rounds every
// layer to 8 bits (a ring of 16 copies is 16 roundings, the CPU rounds the
// union once) and the page's colour is recovered from the target by dividing
// by alpha, so texels may differ by a few steps of 1/255: 3 for alpha and for
// the colour as it shows (colour x alpha). Edges blended without their own
// alpha function, or ink cut at the system font's cell, differ by far more.
TEST_F(TextOnGL, PagesDrawnThroughTheTargetMatchTheRasterisedPages) {
    D3DXFont* source = loadSourceFont();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->face(), nullptr) << "Liberation Sans was not found in the packed fonts";
    const struct {
        const char* name;
        const wchar_t* style;
    } cases[] = {
        {"plain white", L"<FONTSTYLE COLOR_VG=\"FFFFFFFF\"/>"},
        {"shadow", L"<FONTSTYLE COLOR_VG=\"FFF2F0E8\" COLOR_HG=\"C0000000\" DRAW_HG=\"1\" SHADOW=\"1 1\"/>"},
        {"two rings", L"<FONTSTYLE COLOR_VG=\"FFFFFFFF\" COLOR_HG=\"FF000000\" DRAW_HG=\"1\" RADIUS=\"2\" RINGS=\"2\" "
                      L"SAMPLES=\"8\" SHADOW=\"2 2\"/>"},
        {"half-pixel ring", L"<FONTSTYLE COLOR_VG=\"FFFFD040\" COLOR_HG=\"E0000000\" DRAW_HG=\"1\" RADIUS=\"1.5\" "
                            L"RINGS=\"1\" SAMPLES=\"8\" SHADOW=\"1 1\"/>"},
        {"see-through text", L"<FONTSTYLE COLOR_VG=\"80FF4020\" COLOR_HG=\"A0204080\" DRAW_HG=\"1\" SHADOW=\"2 1\"/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GlyphBuildTable table = tableFor(*source, c.style);
        const int height = source->scaledHeight();
        auto* drawn = new BitmapFontData(table, *source, height);
        auto* rasterised = new BitmapFontData(table, *source->face(), height);
        EXPECT_TRUE(drawn->texturesValid());
        ASSERT_EQ(drawn->glyphs.size(), rasterised->glyphs.size());
        ASSERT_GT(drawn->glyphs.size(), 90u);
        for (size_t i = 0; i < drawn->glyphs.size(); ++i) {
            EXPECT_EQ(drawn->glyphs[i].cell.left, rasterised->glyphs[i].cell.left);
            EXPECT_EQ(drawn->glyphs[i].cell.top, rasterised->glyphs[i].cell.top);
        }
        const PageDifference difference = comparePages(*drawn, *rasterised);
        EXPECT_LE(difference.alpha, 3);
        EXPECT_LE(difference.shown, 3);
        std::printf("%s: alpha within %d, shown colour within %d (of 255)\n", c.name, difference.alpha,
                    difference.shown);
        drawn->decRefCount();
        rasterised->decRefCount();
    }
    EXPECT_TRUE(device->state() == platform::DrawState()) << "the screen's state comes back";
}

// The program's pause text (its generated font, drawn through the target)
// reads on screen as it does from pages rasterised on the CPU: pale yellow
// letters in a black outline, pixel for pixel within the pages' rounding.
TEST_F(TextOnGL, ProgramPauseTextReadsAsFromRasterisedPages) {
    FontManager& fonts = FontManager::instance();
    ASSERT_TRUE(PackedFonts::makeFonts(L"data\\fonts.fnt", 0));
    auto* font = dynamic_cast<BitmapFont*>(fonts.findFont(L"PauseFont"));
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->glyphData(), nullptr);
    ASSERT_TRUE(font->glyphData()->texturesValid());

    // The same cells rasterised from the face.
    D3DXFont source(*font);
    source.create();
    ASSERT_NE(source.face(), nullptr);
    platform::FontFace& face = *source.face();
    GlyphBuildTable table;
    buildGlyphTable(table, &font->createParams, source.scaledHeight(), defaultGlyphCharacters(), metricsOf(face));
    auto* rasterised = new BitmapFontData(table, face, source.scaledHeight());
    rasterised->heightFactor = font->glyphData()->heightFactor;
    ASSERT_EQ(rasterised->glyphs.size(), font->glyphData()->glyphs.size());

    auto drawPause = [&](std::vector<uint8_t>& pixels) {
        device->setState(platform::DrawState());
        device->clear(platform::CLEAR_TARGET, 0xFF1E5A32u, 1.0f, 0);
        RECT rect{0, 0, 480, 120};
        fonts.drawTextByFontName(L"PauseFont", L"Pause \xC4\xD6\xDC gjpqy", rect, DT_CENTER | DT_VCENTER, L"PauseText");
        ASSERT_TRUE(device->readPixels(pixels));
    };
    std::vector<uint8_t> drawn, reference;
    drawPause(drawn);
    BitmapFontData* generated = font->glyphData();
    font->data = rasterised;
    drawPause(reference);
    font->data = generated;
    rasterised->decRefCount();

    const int w = device->width();
    int letters = 0, black = 0, most = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 480; ++x) {
            const uint8_t* p = &drawn[(static_cast<size_t>(y) * w + x) * 4];
            const uint8_t* q = &reference[(static_cast<size_t>(y) * w + x) * 4];
            for (int i = 0; i < 3; ++i) most = std::max(most, std::abs(p[i] - q[i]));
            // The style's pale yellow letters (B, G, R bytes).
            if (p[2] > 240 && p[1] > 215 && p[0] > 140 && p[0] < 180) ++letters;
            if (p[0] < 16 && p[1] < 16 && p[2] < 16) ++black;
        }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(drawn.data(), 480, 120, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    TovTest::saveSurface(s, "velkor_text_pause");
    SDL_FreeSurface(s);
    std::printf("pause text: %d letter and %d outline pixels, largest difference %d of 255\n", letters, black, most);
    EXPECT_GT(letters, 1500);
    EXPECT_GT(black, 1500); // their outline and shadow
    EXPECT_LE(most, 3);
}
