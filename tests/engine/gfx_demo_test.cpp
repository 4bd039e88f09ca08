// A small scene through the whole graphics path: atlas regions from a description in an
// archive, a nine-patch frame, a tiled area and wrapped text, drawn off-screen and checked.

#include "gfx/TovFont.h"
#include "gfx/TovSpriteRenderer.h"
#include "gfx/TovTextTexture.h"
#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"
#include "gfx_fixture.h"

#include <functional>
#include <memory>

using namespace TovEngine;

namespace {

// Packs generated PNGs, a texture description and a font into one archive and lets the file system
// feed the font and texture managers from it. The regions, tile and font they hand out are drawn
// by the sprite renderer and the text factory into one off-screen target, where single pixels are
// read back and compared with the source colours. The fixture holds the objects that depend on the
// renderer or the file system, so that teardown can release them in order.
std::string pngOf(int w, int h, const std::function<uint32_t(int, int)>& rgbaAt) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA8888);
    // The pitch is in bytes and may include row padding, so rows are pitch / 4 pixels apart, not
    // w.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] = rgbaAt(x, y);
    const std::string path = gfxtest::tempPath("demo_src.png");
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    std::string bytes = gfxtest::readBinary(path);
    std::remove(path.c_str());
    return bytes;
}

// Red is the top byte and alpha the lowest, as pixel() returns them: kRed is red 0xE0, green and
// blue 0x20, opaque.
constexpr uint32_t kRed = 0xE02020FF, kGreen = 0x20C040FF, kBlue = 0x2040E0FF, kYellow = 0xF0D020FF;
constexpr uint32_t kBorder = 0xC8C8C8FF, kInside = 0x5A2828FF, kDark = 0x303030FF, kLight = 0xB0B0B0FF;

// Compares channel by channel; the shift starts at 8, so alpha is left out. kBorder and kInside
// differ by 200 - 90 = 110 in red, far beyond the default tolerance.
bool near(uint32_t a, uint32_t b, int tolerance = 24) {
    for (int shift = 8; shift < 32; shift += 8) {
        int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

class GfxDemo : public gfxtest::SdlFixture {
protected:
    // Users go before what they use: both managers were given the raw pointer from files.get(), so
    // files is reset last. After a test that stopped early some pointers are null, and resetting
    // those does nothing.
    void beforeRendererGoes() override {
        factory.reset();
        sheet.reset();
        fonts.reset();
        files.reset();
        if (!archive.empty()) std::remove(archive.c_str());
    }
    std::string archive;
    std::unique_ptr<TovFileSystem> files;
    std::unique_ptr<TovFontManager> fonts;
    std::unique_ptr<TovTextureManager> sheet;
    std::unique_ptr<TovTextTextureFactory> factory;
};

} // namespace

TEST_F(GfxDemo, DrawsAtlasNinePatchTilesAndText) {
    // The rects are left, top, right, bottom: GREEN covers x 32 to 63 of the top half. FRAME in
    // the group is the alias for frame.png.
    const char* description = R"(TextureDirectory: demo
TextureGroups:
  TG_DEMO: [atlas.png, FRAME, tile.png]
TextureAliases:
  FRAME: frame.png
TextureAtlases:
  CARDS:
    Texture: atlas.png
    Rects:
      RED: [0, 0, 32, 32]
      GREEN: [32, 0, 64, 32]
      BLUE: [0, 32, 32, 64]
      YELLOW: [32, 32, 64, 64]
)";
    archive = gfxtest::tempPath("demo.gob");
    gfxtest::writeGob(archive,
                      {{"demo/atlas.png", pngOf(64, 64, [](int x, int y) {
                            return y < 32 ? (x < 32 ? kRed : kGreen) : (x < 32 ? kBlue : kYellow);
                        })},
                       {"demo/frame.png", pngOf(30, 30, [](int x, int y) {
                            return (x < 10 || x >= 20 || y < 10 || y >= 20) ? kBorder : kInside;
                        })},
                       {"demo/tile.png", pngOf(34, 34, [](int x, int y) { return ((x / 8 + y / 8) % 2) ? kLight : kDark; })},
                       {"demo/sheet.yaml", description},
                       {"fonts/DejaVuSans.ttf", gfxtest::readBinary(gfxtest::testFontPath())}});
    files = std::make_unique<TovFileSystem>();
    files->parseAssetIndex("]demo\ndemo/atlas.png\ndemo/frame.png\ndemo/tile.png\n");
    ASSERT_TRUE(files->openGobArchive(archive));
    fonts = std::make_unique<TovFontManager>(files.get());
    fonts->loadFont("FONT_TEXT_NORMAL_DESIGN0", "fonts/DejaVuSans.ttf", 18, TovFontManager::kReferenceDiagonal);
    sheet = std::make_unique<TovTextureManager>(files.get(), renderer, "demo/sheet.yaml");
    sheet->loadTextureGroup("TG_DEMO");
    factory = std::make_unique<TovTextTextureFactory>(renderer);

    TovSDLSpriteRenderer sprites(renderer);
    TovSDLRenderToTexture frame(renderer, 400, 300);
    frame.begin();
    ASSERT_TRUE(frame.isActive());
    sprites.clear(TovColor(20 / 255.0, 30 / 255.0, 60 / 255.0));

    const char* names[] = {"RED", "GREEN", "BLUE", "YELLOW"};
    for (int i = 0; i < 4; ++i) {
        TovTextureRegion* r = sheet->findRegion(names[i]);
        ASSERT_NE(r, nullptr) << names[i];
        TovRect dst(10.f + 60 * i, 10, 60.f + 60 * i, 60);
        sprites.drawTexture(r->texture, &dst, &r->rect);
    }
    TovTextureRegion* frameRegion = sheet->findRegion("FRAME");
    ASSERT_NE(frameRegion, nullptr);
    // Destination borders are fractions of the 240 x 100 area: 24 pixels at the sides, 20 at top
    // and bottom. So (14, 84) and (246, 176) lie in corners and (130, 130) in the centre.
    sprites.drawNinePatch(frameRegion->texture, TovRect(10, 80, 250, 180), nullptr, false, 0.1, 0.2, 1.0 / 3, 1.0 / 3);
    sprites.drawTiled(sheet->findTexture("tile.png"), TovRect(260, 10, 390, 180), nullptr, false, false);

    TovFontRecord* font = fonts->findFont("FONT_TEXT_NORMAL_DESIGN0");
    ASSERT_NE(font, nullptr);
    const TovRect textBox(10, 190, 390, 290);
    TovRect measured;
    const std::string text = "Wrapped text of several words on more than one line.\nA second paragraph.";
    const int flags = TEXT_CENTER_H | TEXT_CENTER_V | TEXT_WORD_WRAP;
    factory->drawText(&sprites, font, text, textBox, textBox, 400, 300, 400, 300, 0, flags | TEXT_MEASURE_ONLY, 0,
                      false, false, false, false, &measured);
    factory->drawText(&sprites, font, text, textBox, textBox, 400, 300, 400, 300, 0, flags, 0, false, false, false,
                      false, nullptr, nullptr, TovColor(1, 1, 0.8), 1.0);

    // Atlas regions.
    EXPECT_TRUE(near(pixel(35, 35), kRed));
    EXPECT_TRUE(near(pixel(95, 35), kGreen));
    EXPECT_TRUE(near(pixel(155, 35), kBlue));
    EXPECT_TRUE(near(pixel(215, 35), kYellow));
    // Nine-patch: border around, inside in the middle.
    EXPECT_TRUE(near(pixel(14, 84), kBorder));
    EXPECT_TRUE(near(pixel(246, 176), kBorder));
    EXPECT_TRUE(near(pixel(130, 130), kInside));
    // Tiles of 32 pixels: the checker repeats every 32 pixels from the area's corner.
    EXPECT_EQ(pixel(262, 12), pixel(262 + 32, 12 + 32));
    EXPECT_FALSE(near(pixel(262, 12), pixel(262 + 8, 12)));
    // Text: several lines inside the box, bright pixels inside it, none below it.
    EXPECT_GE(measured.height(), 3 * TTF_FontHeight(font->font) - 1);
    EXPECT_LE(measured.width(), textBox.width() + 10);
    int bright = 0;
    // Red alone tells text from background, 255 against 20; the other shapes end at y 180, above
    // this box.
    for (int y = 190; y < 290; ++y)
        for (int x = 10; x < 390; ++x)
            if (((pixel(x, y) >> 24) & 0xFF) > 200) ++bright;
    EXPECT_GT(bright, 200);
    // This is the clear colour 20, 30, 60, held to a tighter tolerance than the shapes.
    EXPECT_TRUE(near(pixel(200, 295), 0x141E3CFF, 4));

    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, 400, 300, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch);
    EXPECT_EQ(IMG_SavePNG(shot, (gfxtest::outputDir() + "/gfx_demo.png").c_str()), 0);
    SDL_FreeSurface(shot);
    // Ended only after the checks and the screenshot, because both read the current render target.
    frame.end();
}
