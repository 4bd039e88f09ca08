// Generated glyph pages on the recording device: what the page builder sends
// to the render target, what it does where nothing can be drawn into one, and
// how the pages come back after the device was reset.
#include "EngineManagers.h"
#include "Files.h"
#include "FontManager.h"
#include "GraphicsSystem.h"
#include "PackedFonts.h"
#include "RecordingDevice.h"
#include "Sprite.h"
#include "Texture.h"
#include "XMLFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

using namespace Velkor;

namespace {

const wchar_t* kFontList = LR"(<FONTS>
    <BITMAPFONT NAME="pause" FONT_NAME="Arial" HEIGHT="30" SIZE="700" CREATE_BITMAP_FONT_DATA="1">
      <CREATE_PARAMS SPACE="1"><RANGE START="65" END="90"/>
        <FONTSTYLE COLOR_VG="FFFFFFFF" COLOR_HG="FF000000" DRAW_HG="1" RADIUS="2" RINGS="2" SAMPLES="8" SHADOW="2 2"/>
      </CREATE_PARAMS>
    </BITMAPFONT></FONTS>)";

bool contains(const std::vector<std::wstring>& log, const std::wstring& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}

size_t countStarting(const std::vector<std::wstring>& log, const std::wstring& start) {
    return static_cast<size_t>(std::count_if(log.begin(), log.end(), [&](const std::wstring& line) {
        return line.compare(0, start.size(), start) == 0;
    }));
}

// Texels with any alpha on the set's pages.
size_t inkedTexels(const BitmapFontData& data) {
    std::vector<Texture2D*> pages;
    for (const BitmapGlyph& glyph : data.glyphs)
        if (glyph.texture && std::find(pages.begin(), pages.end(), glyph.texture) == pages.end())
            pages.push_back(glyph.texture);
    size_t inked = 0;
    for (Texture2D* page : pages) {
        const NativeTexture& texels = *page->native();
        for (size_t i = 3; i < texels.bits.size(); i += 4) inked += texels.bits[i] != 0;
    }
    return inked;
}

class GlyphPages : public ::testing::Test {
protected:
    void SetUp() override {
        GraphicsSystem::instance(); // the display's loss and reset reach the textures and fonts
        PackedFonts::open(&device, sprite);
    }
    void TearDown() override { PackedFonts::close(); }
    BitmapFont* loadPauseFont() {
        if (!PackedFonts::makeFonts(kFontList, 1)) return nullptr;
        return dynamic_cast<BitmapFont*>(FontManager::instance().findFont(L"pause"));
    }
    platform::RecordingDevice device;
    D3DXSprite sprite;
};

} // namespace

TEST_F(GlyphPages, DrawnIntoTheRenderTargetWithCoverageAlpha) {
    device.reportsRenderToTexture = true;
    const platform::DrawState screen = device.state();
    BitmapFont* font = loadPauseFont();
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->glyphData(), nullptr) << "Liberation Sans was not found in the packed fonts";
    BitmapFontData& data = *font->glyphData();
    EXPECT_TRUE(data.texturesValid());
    ASSERT_EQ(data.glyphs.size(), 26u);
    const Texture2D* page = data.glyphs[0].texture;
    ASSERT_NE(page, nullptr);
    const std::wstring size = std::to_wstring(page->width) + L"x" + std::to_wstring(page->height);

    // One A8R8G8B8 target of the page's size, bound whole, cleared to white
    // without alpha with its depth, and given back once the pages are made.
    EXPECT_EQ(countStarting(device.log, L"target "), 1u);
    EXPECT_EQ(countStarting(device.log, L"begin target "), 1u);
    EXPECT_TRUE(std::any_of(device.log.begin(), device.log.end(), [&](const std::wstring& line) {
        return line.compare(0, 7, L"target ") == 0 && line.find(L" " + size + L" f21") != std::wstring::npos;
    }));
    EXPECT_TRUE(std::any_of(device.log.begin(), device.log.end(), [&](const std::wstring& line) {
        return line.compare(0, 13, L"begin target ") == 0 && line.find(L" at 0,0 " + size) != std::wstring::npos;
    }));
    EXPECT_TRUE(contains(device.log, L"clear 3 16777215 0"));
    EXPECT_TRUE(contains(device.log, L"end target"));
    EXPECT_EQ(device.liveDefaultResources(), 0u) << "nothing left to block a reset";
    EXPECT_TRUE(device.state() == screen) << "the screen's state comes back";

    // Every draw blends its colour by alpha and gathers alpha as coverage; a
    // glyph whose copies could leave its cell is cut at the cell.
    ASSERT_FALSE(device.draws.empty());
    size_t cut = 0;
    for (const auto& draw : device.draws) {
        const platform::DrawState& state = draw.state;
        EXPECT_TRUE(state.blending);
        EXPECT_EQ(state.srcBlend, platform::BlendFactor::SrcAlpha);
        EXPECT_EQ(state.destBlend, platform::BlendFactor::InvSrcAlpha);
        EXPECT_TRUE(state.separateAlphaBlend);
        EXPECT_EQ(state.srcBlendAlpha, platform::BlendFactor::One);
        EXPECT_EQ(state.destBlendAlpha, platform::BlendFactor::InvSrcAlpha);
        if (!state.scissorEnabled) continue;
        ++cut;
        const bool aCell = std::any_of(data.glyphs.begin(), data.glyphs.end(), [&](const BitmapGlyph& glyph) {
            return glyph.cell.left == state.scissorLeft && glyph.cell.top == state.scissorTop &&
                   glyph.cell.right == state.scissorRight && glyph.cell.bottom == state.scissorBottom;
        });
        EXPECT_TRUE(aCell) << state.scissorLeft << "," << state.scissorTop;
    }
    // 16 outline copies and the text for each letter; letters that stay in
    // their cells share draws.
    EXPECT_EQ(device.quadCount(), 26u * 17u);
    EXPECT_LT(device.draws.size(), 26u);
    std::printf("%zu draws, %zu of them cut at a cell\n", device.draws.size(), cut);
    // The recording target reads back as its clear colour: empty pages.
    EXPECT_EQ(inkedTexels(data), 0u);
}

// Loading a font list draws no pages: a font's are drawn when its text first
// is drawn, once, and not by a pass that only signs the frame.
TEST_F(GlyphPages, DrawnWhenTheTextFirstIsNotAtLoad) {
    device.reportsRenderToTexture = true;
    BitmapFont* font = loadPauseFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->data, nullptr);
    EXPECT_EQ(countStarting(device.log, L"begin target "), 0u);
    auto drawText = [&] {
        RECT rect{0, 0, 400, 60};
        FontManager::instance().drawTextWithFont(font, L"PAUSE", rect, DT_CENTER | DT_VCENTER, nullptr);
    };
    // A pass that only signs the frame could not draw the pages.
    device.beginSignature();
    drawText();
    device.endSignature();
    EXPECT_EQ(font->data, nullptr);
    for (int time = 0; time < 2; ++time) drawText();
    ASSERT_NE(font->data, nullptr);
    EXPECT_EQ(countStarting(device.log, L"begin target "), 1u);
    EXPECT_EQ(inkedTexels(*font->data), 0u) << "drawn through the target, not rasterised";
}

TEST_F(GlyphPages, RasterisedWhereTheDeviceCannotRenderToTextures) {
    BitmapFont* font = loadPauseFont();
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->glyphData(), nullptr);
    EXPECT_TRUE(font->glyphData()->texturesValid());
    EXPECT_EQ(countStarting(device.log, L"target "), 0u);
    EXPECT_TRUE(device.draws.empty());
    EXPECT_GT(inkedTexels(*font->glyphData()), 26u * 100u);
}

TEST_F(GlyphPages, ARestoredDeviceDrawsThePagesAgain) {
    device.reportsRenderToTexture = true;
    BitmapFont* font = loadPauseFont();
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->glyphData(), nullptr);
    ASSERT_EQ(countStarting(device.log, L"begin target "), 1u);
    const size_t glyphCount = font->glyphData()->glyphs.size();
    const float cellHeight = font->glyphData()->glyphs[0].height;

    // A reset as the display makes it: the device is refused while a default
    // resource lives, so the builder's target must be gone.
    DisplayDevice& display = D3DInterface::instance().getDisplay();
    display.onDeviceLost.emit();
    ASSERT_TRUE(device.reset(1280, 1024, false));
    display.onDeviceReset.emit();

    ASSERT_NE(font->glyphData(), nullptr);
    EXPECT_GT(font->glyphData()->glyphs[0].height, cellHeight) << "a font that scales with the screen grows";
    EXPECT_TRUE(font->glyphData()->texturesValid());
    EXPECT_EQ(font->glyphData()->glyphs.size(), glyphCount);
    EXPECT_EQ(countStarting(device.log, L"begin target "), 2u);
    EXPECT_EQ(device.liveDefaultResources(), 0u);
    EXPECT_EQ(font->getHeight(true), 40.f) << "30 on 768 lines is 40 on 1024";
}

// A font made while the screen's sprite batch is open (one added late):
// what was queued for the screen is drawn there first, and the batch goes
// on afterwards as it was begun.
TEST_F(GlyphPages, AScreenBatchOpenMeanwhileKeepsItsQuadsAndFlags) {
    device.reportsRenderToTexture = true;
    FontManager::instance().createAllFonts(); // fonts added from now on are made at once
    auto* page = new Texture2D();
    ASSERT_TRUE(page->createEmpty(4, 4, 1, 0, D3DFMT_A8R8G8B8, POOL_MANAGED));
    ASSERT_TRUE(sprite.Begin(D3DXSPRITE_DONOTSAVESTATE, nullptr));
    const RECT whole{0, 0, 4, 4};
    const D3DXVECTOR2 at(100, 50);
    ASSERT_TRUE(sprite.DrawTexture2D(page, &whole, nullptr, nullptr, nullptr, &at, nullptr));

    BitmapFont* font = loadPauseFont();
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->glyphData(), nullptr);
    ASSERT_FALSE(device.draws.empty());
    EXPECT_EQ(device.draws[0].corners[0].x, 100.f) << "the screen's quad went out first";
    EXPECT_FALSE(device.draws[0].state.blending) << "as its batch was begun";
    EXPECT_FALSE(device.draws[0].state.scissorEnabled);
    ASSERT_TRUE(sprite.IsInBegin());
    EXPECT_EQ(sprite.beginFlags, D3DXSPRITE_DONOTSAVESTATE);

    const size_t before = device.draws.size();
    ASSERT_TRUE(sprite.DrawTexture2D(page, &whole, nullptr, nullptr, nullptr, &at, nullptr));
    EXPECT_TRUE(sprite.End());
    ASSERT_EQ(device.draws.size(), before + 1);
    EXPECT_FALSE(device.draws.back().state.blending);
    EXPECT_FALSE(device.draws.back().state.scissorEnabled);
    page->decRefCount();
}
