/*
 * Checks texel conversion and the 2D texture life cycle against a recording device instead of real
 * graphics hardware. The first two tests are pure byte and number conversions and need no setup.
 * The others share a fixture that writes one 200 x 100 image to a temporary folder, makes that
 * folder searchable and installs the device, so textures are loaded by bare file name. Whole
 * textures and parts are then driven through loading, suspension, device loss and locking by
 * calling them or by emitting the texture signals by hand. Results are read back as packed ARGB
 * and compared with colours worked out from the image formula. Time is a plain global counter that
 * a test moves forward itself.
 */
#include "Files.h"
#include "RecordingDevice.h"
#include "Texels.h"
#include "Texture.h"
#include "TextureManager.h"
#include "TestFiles.h"
#include "XMLFile.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include "MarkupText.h"

using namespace Velkor;

namespace {

// A w x h PNG whose texel (x, y) is ARGB (255, x*10, y*10, (x+y)*5) unless said otherwise.
std::string writePng(const std::string& dir, const std::string& name, int w, int h, uint32_t (*pixel)(int, int) = nullptr) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = pixel ? pixel(x, y)
                                     : (0xFF000000u | static_cast<uint32_t>(x * 10 % 256) << 16 |
                                        static_cast<uint32_t>(y * 10 % 256) << 8 | static_cast<uint32_t>((x + y) * 5 % 256));
            // Rows are addressed through the pitch because SDL may pad a row beyond w * 4 bytes.
            // The whole 32-bit value is copied, which matches the packed ARGB8888 layout whatever
            // the byte order of the machine.
            std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4, &v, 4);
        }
    const std::string path = dir + "/" + name;
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

// Packs one texel as 0xAARRGGBB, the layout writePng uses, so both can be compared directly. A
// refused read gives 0xDEADBEEF; its alpha of 0xDE cannot be mistaken for a texel of the default
// image, whose alpha is 255.
uint32_t texelArgb(Texture2D& t, unsigned x, unsigned y) {
    float c[4] = {};
    if (!t.readTexel(c, x, y)) return 0xDEADBEEF;
    // Rounding rather than cutting recovers the stored byte even when byte / 255 * 255 lands
    // slightly below the whole number.
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(v * 255)); };
    return byte(c[3]) << 24 | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
}

// Shared ground for the texture tests. The registry, render device, clock and suspend flags are
// global, so what one test changes has to be put back before the next one runs.
class TextureTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = TovTest::makeTempDir("velkor_tex");
        // Folders left in the registry are dropped first, so that sheet.png is looked up in this
        // test's own folder.
        GOBRegistry::instance().reset();
        GOBRegistry::instance().addSearchFolder(std::filesystem::path(dir).wstring());
        writePng(dir, "sheet.png", 200, 100);
        platform::setRenderDevice(&device);
        // A fixed starting time makes idle times exact: they grow by just what a test adds to the
        // clock.
        textureClock = 100000;
    }
    void TearDown() override {
        // The device is a member of the fixture and dies with it, so the global pointer must be
        // cleared before that.
        platform::setRenderDevice(nullptr);
        GOBRegistry::instance().reset();
        // Cleared here rather than in the test that sets it, so a failed assertion that leaves the
        // test early cannot carry suspended loading into later tests.
        BaseTexture::suspendOnLoad = false;
        std::filesystem::remove_all(dir);
    }
    std::string dir;
    platform::RecordingDevice device;
};

} // namespace

// Reads one texel of each format from raw bytes, compares the four floats, then writes them back.
// Bytes are listed in memory order, low byte first: for A8R8G8B8, 0x33 is blue (51 / 255 = 0.2)
// and 0xCC is alpha (204 / 255 = 0.8). Channels a format lacks have fixed expected values, such as
// alpha 1. The float format keeps -2.0 unclamped, and the signed V16U16 maps zero to the middle
// value 0.5.
TEST(Texels, ConversionPerFormat) {
    struct Case {
        D3DFORMAT format;
        std::vector<uint8_t> bytes;
        float r, g, b, a;
    } cases[] = {
        {D3DFMT_A8R8G8B8, {0x33, 0x66, 0x99, 0xCC}, 0.6f, 0.4f, 0.2f, 0.8f},
        {D3DFMT_X8R8G8B8, {0x33, 0x66, 0x99, 0x00}, 0.6f, 0.4f, 0.2f, 1.0f},
        {D3DFMT_R8G8B8, {0xFF, 0x00, 0x33}, 0.2f, 0.0f, 1.0f, 1.0f},
        {D3DFMT_R5G6B5, {0x1F, 0xF8}, 1.0f, 0.0f, 1.0f, 1.0f}, // 0xF81F
        {D3DFMT_X1R5G5B5, {0xE0, 0x03}, 0.0f, 1.0f, 0.0f, 1.0f},  // 0x03E0
        {D3DFMT_A4R4G4B4, {0x0F, 0xF0}, 0.0f, 0.0f, 1.0f, 1.0f},  // A=F R=0 G=0 B=F
        {D3DFMT_A16B16G16R16, {0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF}, 1.0f, 0.0f, 0.0f, 1.0f},
        {D3DFMT_G16R16, {0xFF, 0xFF, 0x00, 0x00}, 1.0f, 0.0f, 0.0f, 1.0f},
        {D3DFMT_A8L8, {0x80, 0xFF}, 128 / 255.f, 128 / 255.f, 128 / 255.f, 1.0f},
        {D3DFMT_L16, {0xFF, 0xFF}, 1.0f, 1.0f, 1.0f, 1.0f},
        {D3DFMT_R16F, {0x00, 0x3C}, 1.0f, 1.0f, 1.0f, 1.0f},
        {D3DFMT_A16B16G16R16F, {0x00, 0x38, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3C}, 0.5f, -2.0f, 0.0f, 1.0f},
        {D3DFMT_V16U16, {0x00, 0x00, 0x00, 0x00}, 0.5f, 0.5f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ASSERT_EQ(texelSize(c.format), c.bytes.size());
        float got[4];
        ASSERT_TRUE(readTexelAs(c.format, c.bytes.data(), got));
        EXPECT_NEAR(got[0], c.r, 1e-3f);
        EXPECT_NEAR(got[1], c.g, 1e-3f);
        EXPECT_NEAR(got[2], c.b, 1e-3f);
        EXPECT_NEAR(got[3], c.a, 1e-3f);
        // Writing what was read gives the same bytes (alpha-less formats keep their stored bits).
        std::vector<uint8_t> back(c.bytes.size(), 0);
        ASSERT_TRUE(writeTexelAs(c.format, back.data(), got));
        // The fourth byte of X8R8G8B8 belongs to no channel and was read as alpha 1, so the zero
        // stored there is not expected to come back.
        if (c.format != D3DFMT_X8R8G8B8) EXPECT_EQ(back, c.bytes);
    }
    float any[4];
    uint8_t bytes[16] = {};
    // DXT1 packs blocks of 4 x 4 texels, so there is no single texel to convert and the call must
    // refuse.
    EXPECT_FALSE(readTexelAs(D3DFMT_DXT1, bytes, any));
    // Integer channels are clamped on writing.
    const float over[4] = {2.0f, -1.0f, 0.5f, 1.0f};
    ASSERT_TRUE(writeTexelAs(D3DFMT_A8R8G8B8, bytes, over));
    // Blue lies in byte 0 and red in byte 2. Red 2.0 is held at 255 and green -1.0 at 0, while
    // blue 0.5 * 255 = 127.5 is expected as 127, cut rather than rounded up.
    EXPECT_EQ(bytes[2], 255);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[0], 127);
}

TEST(Texels, HalfFloatsMatchBinary16) {
    struct Case {
        float value;
        uint16_t half;
    } cases[] = {{1.0f, 0x3C00},         {-2.0f, 0xC000},        {65504.0f, 0x7BFF},      {65520.0f, 0x7C00},
                 {6.1035156e-5f, 0x0400}, {5.9604645e-8f, 0x0001}, {0.1f, 0x2E66},           {0.0f, 0x0000},
                 {-0.0f, 0x8000},         {1e-9f, 0x0000},         {INFINITY, 0x7C00},       {1.0009765625f, 0x3C01},
                 {1.00048828125f, 0x3C00} /* tie to even */,       {1.00146484375f, 0x3C02} /* tie to even up */};
    for (const Case& c : cases) EXPECT_EQ(floatToHalf(c.value), c.half) << c.value;
    // Every finite half survives the way to float and back.
    for (uint32_t h = 0; h < 0x10000; ++h) {
        // A full exponent with a nonzero mantissa is NaN. NaN has many bit patterns, so the test
        // asks for a NaN and not for the same bits. The two infinities have a zero mantissa and
        // take the exact comparison below.
        if ((h & 0x7C00) == 0x7C00 && (h & 0x3FF)) {
            EXPECT_TRUE(std::isnan(halfToFloat(static_cast<uint16_t>(h))));
            continue;
        }
        // Compared as bits, so 0x8000 must come back as negative zero. The assertion stops at the
        // first mismatch instead of reporting thousands.
        ASSERT_EQ(floatToHalf(halfToFloat(static_cast<uint16_t>(h))), h) << h;
    }
}

// A part's rectangle follows from whichever edge, centre and size keys it is given. LC 50 with W
// 21 starts at 50 - 21 / 2 = 40 and ends at 61, the half being cut to 10. Clipping to the 200 x
// 100 parent comes after the size is applied: L -10 with W 20 ends at 10 and only then has its
// left edge moved to 0, leaving a width of 10.
TEST_F(TextureTest, PartRectanglesFromTheirKeys) {
    struct Case {
        const wchar_t* attributes;
        RECT expected;
    } cases[] = {
        {L"L=\"10\" T=\"5\" W=\"30\" H=\"20\"", {10, 5, 40, 25}},
        {L"LC=\"50\" W=\"21\" TC=\"40\" H=\"11\"", {40, 35, 61, 46}},
        {L"R=\"100\" W=\"30\" B=\"90\" H=\"10\"", {70, 80, 100, 90}}, // R before W: W counts back
        {L"L=\"0\" T=\"0\" R=\"300\" B=\"20\"", {0, 0, 200, 20}},      // cut to the parent
        {L"L=\"-10\" T=\"-5\" W=\"20\" H=\"10\"", {0, 0, 10, 5}},
    };
    // Declared ahead of the parts so that it is destroyed after them; they draw on its native
    // texture.
    Texture2D parent;
    ASSERT_TRUE(parent.loadFromFile(L"sheet.png", TextureCreateParams()));
    for (const Case& c : cases) {
        const XMLNode node = TovTest::parseMarkup(std::wstring(L"<TEX_PART NAME=\"p\" ") + c.attributes + L"/>");
        Texture2D part;
        ASSERT_TRUE(part.loadPartOf(node, &parent));
        const RECT r = part.getRect();
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
        EXPECT_EQ(part.native(), parent.native()); // shares the parent's texture
    }
    // The keys may also stand in a TEX_RECT child. Here a size gives the right edge, 20 + 5 = 25,
    // while the bottom edge is given outright.
    const XMLNode rectChild = TovTest::parseMarkup(L"<TEX_PART NAME=\"q\"><TEX_RECT L=\"20\" W=\"5\" T=\"3\" B=\"9\"/></TEX_PART>");
    Texture2D part;
    ASSERT_TRUE(part.loadPartOf(rectChild, &parent));
    EXPECT_EQ(part.getRect().right, 25);
    EXPECT_EQ(part.getRect().bottom, 9);
}

// A part with CUT copies its area into a texture of its own, where a plain part shares the
// parent's. POW2 rounds only the native size up, 100 x 60 to 128 x 64; the reported size and the
// rectangle keep the size asked for.
TEST_F(TextureTest, CutPartsOwnTheirTexelsWithPowerOfTwoSizes) {
    Texture2D parent;
    ASSERT_TRUE(parent.loadFromFile(L"sheet.png", TextureCreateParams()));
    for (bool pow2 : {true, false}) {
        const XMLNode node = TovTest::parseMarkup(std::wstring(L"<TEX_PART NAME=\"c\" CUT=\"1\" POW2=\"") + (pow2 ? L"1" : L"0") +
                                   L"\" L=\"30\" T=\"20\" W=\"100\" H=\"60\"/>");
        Texture2D part;
        ASSERT_TRUE(part.loadPartOf(node, &parent));
        EXPECT_EQ(part.native()->width, pow2 ? 128 : 100);
        EXPECT_EQ(part.native()->height, pow2 ? 64 : 60);
        EXPECT_EQ(part.getWidth(), 100u);
        EXPECT_EQ(part.getHeight(), 60u);
        // The rectangle is in the part's own texture now, so it ends at 100 and not at the
        // parent's 130.
        EXPECT_EQ(part.getRect().right, 100);
        EXPECT_EQ(texelArgb(part, 0, 0), texelArgb(parent, 30, 20));
        // The last texel shows that the area was copied without scaling: 30 + 99 = 129 and 20 + 59
        // = 79.
        EXPECT_EQ(texelArgb(part, 99, 59), texelArgb(parent, 129, 79));
    }
    // The part keeps its parent alive.
    auto* owner = new Texture2D();
    ASSERT_TRUE(owner->loadFromFile(L"sheet.png", TextureCreateParams()));
    Texture2D shared;
    ASSERT_TRUE(shared.loadPartOf(TovTest::parseMarkup(L"<TEX_PART L=\"1\" T=\"1\" W=\"2\" H=\"2\"/>"), owner));
    owner->decRefCount();
    EXPECT_EQ(shared.parentTexture()->getRefCount(), 1);
}

// A bad entry costs itself and its own parts, not the rest of the list. The part that reuses the
// name a is skipped, yet a2 after it still loads. The second texture named a is skipped together
// with its part new, and the one with no image file on disk takes orphan with it.
TEST_F(TextureTest, ListsSkipDuplicatesAndBrokenEntries) {
    const XMLNode list = TovTest::parseMarkup(L"<TEXTURES>"
                               L"<TEXTUR2D NAME=\"a\"><FILE FILENAME=\"sheet.png\"/>"
                               L"<TEX_PART NAME=\"a1\" L=\"0\" T=\"0\" W=\"8\" H=\"8\"/>"
                               L"<TEX_PART NAME=\"a\" L=\"0\" T=\"0\" W=\"4\" H=\"4\"/>"
                               L"<TEX_PART NAME=\"a2\" L=\"8\" T=\"0\" W=\"8\" H=\"8\"/></TEXTUR2D>"
                               L"<TEXTUR2D NAME=\"a\"><FILE FILENAME=\"sheet.png\"/>"
                               L"<TEX_PART NAME=\"new\" L=\"0\" T=\"0\" W=\"8\" H=\"8\"/></TEXTUR2D>"
                               L"<TEXTUR2D NAME=\"missing\"><FILE FILENAME=\"nowhere.png\"/>"
                               L"<TEX_PART NAME=\"orphan\" L=\"0\" T=\"0\" W=\"8\" H=\"8\"/></TEXTUR2D>"
                               L"<TEXTUR2D NAME=\"nofile\"/>"
                               L"</TEXTURES>");
    TextureManager manager;
    manager.loadTextureList(list);
    std::vector<std::wstring> names;
    for (Texture2D* t : manager.textures2D()) names.push_back(t->getName());
    // Compares order as well as content: a texture stands ahead of its parts, and these follow in
    // document order.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"a", L"a1", L"a2"}));
    EXPECT_EQ(manager.findTexture2D(L"A"), nullptr); // exact names
    ASSERT_NE(manager.findTexture2D(L"a2"), nullptr);
    EXPECT_EQ(manager.findTexture2D(L"a2")->getRect().left, 8);
}

// With suspendOnLoad set, loading registers the textures but decodes no image. The test then
// follows what each question costs: the sheet can give its width without being decoded, the cut
// part cannot, and asking for the native texture brings the sheet in.
TEST_F(TextureTest, SuspendedListsReadHeadersOnlyAndLoadOnUse) {
    BaseTexture::suspendOnLoad = true;
    TextureManager manager;
    manager.loadTextureList(TovTest::parseMarkup(L"<T><TEXTUR2D NAME=\"s\" CAN_SUPEND=\"0\"><FILE FILENAME=\"sheet.png\"/>"
                                  L"<TEX_PART NAME=\"cut\" CUT=\"1\" L=\"0\" T=\"0\" W=\"8\" H=\"8\"/></TEXTUR2D></T>"));
    Texture2D* sheet = manager.findTexture2D(L"s");
    Texture2D* cut = manager.findTexture2D(L"cut");
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(cut, nullptr);
    EXPECT_TRUE(sheet->created);
    EXPECT_EQ(sheet->native(), nullptr);
    EXPECT_TRUE(sheet->sizeKnown);
    EXPECT_EQ(sheet->getWidth(), 200u); // from the header, still not decoded
    EXPECT_EQ(sheet->native(), nullptr);
    EXPECT_FALSE(cut->sizeKnown);
    EXPECT_EQ(cut->getWidth(), 8u); // a cut part must be made to know its size
    ASSERT_NE(cut->native(), nullptr);
    // Asking for the native texture is a use, so it ends the suspension. The result points to the
    // texture pointer, hence the dereference before the null check.
    ASSERT_NE(*sheet->getNativeTexture(), nullptr);
    EXPECT_FALSE(sheet->suspended);
    // CAN_SUPEND 0 only stops later suspension.
    sheet->suspendNow();
    EXPECT_FALSE(sheet->suspended);
}

// A texture is suspended when it has been idle strictly longer than its time: with 5000, an idle
// time of 5000 leaves it loaded and 5001 suspends it. A time of 0 follows the same rule, so it
// survives a check made at the very moment of use.
TEST_F(TextureTest, AutoSuspensionNeedsMoreThanItsTime) {
    struct Case {
        uint32_t time, idle;
        bool suspended;
    } cases[] = {{0, 0, false}, {0, 1, true}, {5000, 5000, false}, {5000, 5001, true}};
    for (const Case& c : cases) {
        Texture2D t;
        ASSERT_TRUE(t.loadFromFile(L"sheet.png", TextureCreateParams()));
        t.setAutoSuspend(true, c.time);
        t.getNativeTexture(); // stamps the use
        textureClock += c.idle;
        // Moving the clock does nothing by itself; suspension is decided when this signal is
        // emitted.
        textureSuspendCheck().emit();
        EXPECT_EQ(t.suspended, c.suspended) << c.time << " " << c.idle;
        EXPECT_EQ(t.native() == nullptr, c.suspended);
        // Used again: back, with the same texels.
        EXPECT_EQ(texelArgb(t, 3, 4) == 0xDEADBEEF, c.suspended); // a suspended texture refuses texel reads
        ASSERT_NE(*t.getNativeTexture(), nullptr);
        // Texel (3, 4) follows the image formula: red 30 is 0x1E, green 40 is 0x28 and blue (3 +
        // 4) * 5 = 35 is 0x23.
        EXPECT_EQ(texelArgb(t, 3, 4), 0xFF1E2823u);
    }
}

// Runs textures from an image file, a shared part, a cut part and two empty ones through loss and
// reset of the device. Those in the default pool must drop their native texture on loss and have
// one again after the reset; the managed one keeps its own throughout.
TEST_F(TextureTest, EverySourceKindComesBackAfterALostDevice) {
    TextureCreateParams defaultPool;
    defaultPool.pool = POOL_DEFAULT;
    Texture2D file;
    ASSERT_TRUE(file.loadFromFile(L"sheet.png", TextureCreateParams()));
    // A file texture reloads with default parameters: make it follow the device by hand.
    TextureManager manager;
    manager.loadTextureList(TovTest::parseMarkup(L"<T><TEXTUR2D NAME=\"e\"><FILE FILENAME=\"sheet.png\"/><FILE_INFO Pool=\"DEFAULT\"/>"
                                  L"<TEX_PART NAME=\"shared\" L=\"10\" T=\"10\" W=\"20\" H=\"20\"/>"
                                  L"<TEX_PART NAME=\"cut\" CUT=\"1\" L=\"5\" T=\"6\" W=\"20\" H=\"20\"/>"
                                  L"</TEXTUR2D></T>"));
    Texture2D empty;
    ASSERT_TRUE(empty.createEmpty(16, 16, 1, USAGE_RENDERTARGET, D3DFMT_A8R8G8B8, POOL_DEFAULT));
    // Started suspended, first made inside a resume: follows the device all the same.
    BaseTexture::suspendOnCreate = true;
    Texture2D late;
    BaseTexture::suspendOnCreate = false;
    ASSERT_TRUE(late.createEmpty(8, 8, 1, 0, D3DFMT_A8R8G8B8, POOL_DEFAULT));
    // The native texture is first made here, by the resume and not by createEmpty, and it must
    // still be reached by the device signals.
    ASSERT_NE(*late.getNativeTexture(), nullptr);

    Texture2D* entry = manager.findTexture2D(L"e");
    Texture2D* shared = manager.findTexture2D(L"shared");
    Texture2D* cut = manager.findTexture2D(L"cut");
    ASSERT_TRUE(entry && shared && cut);
    // Samples a grid with step 3, positions 0 to 18, so 7 x 7 texels from each of the three
    // textures with an image behind them. Adding the rectangle's corner moves the samples of
    // shared by (10, 10). The two empty textures are left out because no file can restore their
    // content.
    auto snapshot = [&]() {
        std::vector<uint32_t> texels;
        for (Texture2D* t : {entry, shared, cut})
            for (unsigned y = 0; y < 20; y += 3)
                for (unsigned x = 0; x < 20; x += 3) texels.push_back(texelArgb(*t, x + t->getRect().left, y + t->getRect().top));
        return texels;
    };
    const auto before = snapshot();
    textureDeviceLost().emit();
    for (Texture2D* t : {entry, shared, cut, &empty, &late}) {
        EXPECT_TRUE(t->lost);
        EXPECT_EQ(t->native(), nullptr);
    }
    textureDeviceReset().emit();
    for (Texture2D* t : {entry, shared, cut, &empty, &late}) {
        EXPECT_FALSE(t->lost);
        EXPECT_NE(t->native(), nullptr);
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_NE(file.native(), nullptr); // managed: untouched
    EXPECT_FALSE(empty.canSuspend);    // a render target is never suspended
}

// Fills both rows with the same red ramp, 0, 1/3, 2/3, 1, so the expected samples depend on u
// alone, then tests locking and the three sampling modes on it.
TEST_F(TextureTest, LockedTexelsAndSampling) {
    Texture2D t;
    ASSERT_TRUE(t.createEmpty(4, 2, 1, 0, D3DFMT_A8R8G8B8, POOL_MANAGED));
    for (unsigned x = 0; x < 4; ++x) {
        const float c[4] = {x / 3.0f, 0, 0, 1};
        ASSERT_TRUE(t.writeTexel(c, x, 0));
        ASSERT_TRUE(t.writeTexel(c, x, 1));
    }
    EXPECT_FALSE(t.canSuspend); // written texels no longer match the source
    int pitch = 0;
    uint8_t* bits = nullptr;
    ASSERT_TRUE(t.lockRect(0, pitch, bits, RECT{0, 0, 4, 2}, 0));
    EXPECT_FALSE(t.lockRect(0, pitch, bits, RECT{0, 0, 4, 2}, 0)); // one lock at a time
    float c[4];
    // Columns run from 0 to 3, so x = 4 is the first one outside.
    EXPECT_FALSE(t.readLockedTexel(c, 4, 0));
    struct Case {
        float u, v;
        int mode;
        float red;
    } cases[] = {
        {0.3f, 0.5f, 0, 1 / 3.0f},    // nearest: texel 1
        {-0.5f, 0.5f, 0, 0.0f},       // below the range: the first texel
        {2.0f, 0.5f, 0, 1.0f},        // above: the last
        {0.375f, 0.5f, 1, 0.5f},      // bilinear: half way between texels 1 and 2
        {-3.0f, -1.0f, 1, 0.0f},      // clamped below in both directions
        {0.375f, 0.5f, 2, 0.5f},      // bicubic on a linear ramp is linear
    };
    for (const Case& s : cases) {
        const float uv[2] = {s.u, s.v};
        ASSERT_TRUE(t.sampleLockedTexel(c, uv, s.mode));
        // The tolerance leaves room for the 8-bit storage, where one step is about 0.004.
        EXPECT_NEAR(c[0], s.red, 2e-2f) << s.u << " mode " << s.mode;
    }
    EXPECT_TRUE(t.unlockRect(0));
    // Tried after the unlock, so the refusal must come from the rectangle, 5 wide on a texture of
    // 4, and not from a lock still held.
    EXPECT_FALSE(t.lockRect(0, pitch, bits, RECT{0, 0, 5, 2}, 0)); // outside the texture
}
