// Image header probes: sizes and depths from PNG, JPEG and WEBP headers, damaged headers,
// and that only the header is read.

#include "gfx/TovImageProbe.h"
#include "gfx/TovTexture.h"
#include "gfx_fixture.h"

#include <algorithm>

using namespace TovEngine;

namespace {

// Builds minimal image headers byte by byte and hands them to probeImage() through a reader
// callback that also notes how much was asked for. The later tests write real files and follow
// image textures from the probed size through create() to the decoded pixels, and check when
// static and render-target textures become ready. Those need the SDL fixture's renderer, while the
// header tests run without SDL being set up.
void be32(std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i) s += char((v >> (8 * i)) & 0xFF);
}
void be16(std::string& s, uint32_t v) {
    s += char((v >> 8) & 0xFF);
    s += char(v & 0xFF);
}

// Gives 33 bytes: signature, chunk length 13, type, then width at offset 16, height at 20, depth
// and colour type. The last seven zeros stand for compression, filter, interlace and the checksum,
// so a probe that verified the checksum would refuse these headers.
std::string pngHeader(uint32_t w, uint32_t h, int depth, int colourType) {
    std::string s("\x89PNG\r\n\x1a\n", 8);
    be32(s, 13);
    s += "IHDR";
    be32(s, w);
    be32(s, h);
    s += char(depth);
    s += char(colourType);
    s += std::string(7, '\0');
    return s;
}

// The stored length counts its own two bytes but not the marker: a 3-byte payload is stored as 5.
// Only 16 bits are written, so a payload may have at most 65533 bytes.
std::string jpegSegment(uint8_t code, const std::string& payload) {
    std::string s;
    s += char(0xFF);
    s += char(code);
    be16(s, static_cast<uint32_t>(payload.size() + 2));
    return s + payload;
}

// Height comes before width in a frame header. Each component takes three bytes, whose values do
// not matter to these cases.
std::string sof(uint8_t code, int w, int h, int components) {
    std::string p;
    p += char(8);
    be16(p, h);
    be16(p, w);
    p += char(components);
    p += std::string(3 * components, '\x11');
    return jpegSegment(code, p);
}

const std::string kSoi("\xFF\xD8", 2);

// Width and height are stored minus one in 24 bits, lowest byte first: 0x3FF stands for 1024. The
// size fields stay zero, so the expected result rests on the canvas fields alone.
std::string webpVp8x(uint32_t wMinus1, uint32_t hMinus1) {
    std::string s = "RIFF";
    s += std::string(4, '\0');
    s += "WEBPVP8X";
    s += std::string(8, '\0'); // chunk size + flags
    for (int i = 0; i < 3; ++i) s += char((wMinus1 >> (8 * i)) & 0xFF);
    for (int i = 0; i < 3; ++i) s += char((hMinus1 >> (8 * i)) & 0xFF);
    return s;
}

// One row of the table; a header that must be refused expects -1 in all three numbers.
struct Case {
    const char* what;
    std::string path;
    std::string data;
    int w, h, bpp;
};

// Acts as a file that is read from its start: data shorter than n comes back whole and still
// counts as success, so the probe has to check the length itself. The largest request is kept as a
// running maximum, which the caller must set to 0 first.
TovImageInfo probeBytes(const std::string& path, const std::string& data, size_t* largestRead = nullptr) {
    return probeImage(path, [&](size_t n, std::string& out) {
        if (largestRead) *largestRead = std::max(*largestRead, n);
        out = data.substr(0, n);
        return true;
    });
}

} // namespace

TEST(GfxProbe, HeadersTable) {
    // Pushes the frame header to offset 20008, so the probe has to look far beyond the file's
    // first bytes.
    const std::string bigApp1 = jpegSegment(0xE1, std::string(20000, 'x'));
    // Some rows aim at one exact slip: 70000 cut to 16 bits would be 4464 and pass the size limit,
    // the PNG cut at 19 bytes ends inside the width, and the JPEG cut at 9 bytes ends just before
    // it.
    const Case cases[] = {
        {"png rgba", "a.png", pngHeader(300, 200, 8, 6), 300, 200, 32},
        {"png palette", "a.png", pngHeader(16, 16, 8, 3), 16, 16, 32},
        {"png 16-bit grey", "a.png", pngHeader(5, 7, 16, 0), 5, 7, 64},
        {"png beyond 65535 wide does not wrap", "a.png", pngHeader(70000, 10, 8, 6), -1, -1, -1},
        {"png beyond 16384 refused", "a.png", pngHeader(20000, 10, 8, 6), -1, -1, -1},
        {"png unknown colour type", "a.png", pngHeader(10, 10, 8, 5), -1, -1, -1},
        {"png zero height", "a.png", pngHeader(10, 0, 8, 6), -1, -1, -1},
        {"png truncated", "a.png", pngHeader(300, 200, 8, 6).substr(0, 19), -1, -1, -1},
        {"jpeg baseline", "a.jpg", kSoi + jpegSegment(0xE0, "JFIF\0abcdefghi") + sof(0xC0, 640, 480, 3), 640, 480, 24},
        {"jpeg progressive grey", "b.jpeg", kSoi + sof(0xC2, 33, 44, 1), 33, 44, 8},
        {"jpeg fill bytes and large exif", "c.jpg", kSoi + std::string("\xFF\xFF", 2) + bigApp1 + sof(0xC1, 9, 8, 3), 9, 8, 24},
        {"jpeg upper-case extension not probed", "a.JPG", kSoi + sof(0xC0, 640, 480, 3), -1, -1, -1},
        {"jpeg scan before frame", "a.jpg", kSoi + jpegSegment(0xDA, "xx") + sof(0xC0, 640, 480, 3), -1, -1, -1},
        {"jpeg segment length 1", "a.jpg", kSoi + std::string("\xFF\xE0\x00\x01", 4) + sof(0xC0, 64, 48, 3), -1, -1, -1},
        {"jpeg truncated frame header", "a.jpg", (kSoi + sof(0xC0, 640, 480, 3)).substr(0, 9), -1, -1, -1},
        {"jpeg segment past the end", "a.jpg", kSoi + std::string("\xFF\xE1\xFF\xF0", 4) + "abc", -1, -1, -1},
        {"jpeg without marker", "a.jpg", kSoi + "garbage", -1, -1, -1},
        {"jpeg zero-width frame", "a.jpg", kSoi + sof(0xC0, 0, 480, 3), -1, -1, -1},
        {"webp vp8x", "a.webp", webpVp8x(0x3FF, 0x1FF), 1024, 512, 32},
        {"empty file", "a.png", "", -1, -1, -1},
    };
    for (const Case& c : cases) {
        TovImageInfo info = probeBytes(c.path, c.data);
        EXPECT_EQ(info.width, c.w) << c.what;
        EXPECT_EQ(info.height, c.h) << c.what;
        EXPECT_EQ(info.bitsPerPixel, c.bpp) << c.what;
    }
}

TEST(GfxProbe, ReadsOnlyTheHeader) {
    // A large body after the frame header is never requested.
    std::string jpeg = kSoi + sof(0xC0, 100, 50, 3) + std::string(1 << 20, '\0');
    size_t largest = 0;
    TovImageInfo info = probeBytes("big.jpg", jpeg, &largest);
    EXPECT_EQ(info.width, 100);
    EXPECT_LE(largest, 4096u);

    // Without this the maximum from the JPEG would carry over into the PNG check.
    largest = 0;
    std::string png = pngHeader(300, 200, 8, 6) + std::string(1 << 20, '\0');
    EXPECT_EQ(probeBytes("big.png", png, &largest).width, 300);
    // Depth and colour type end at byte 26, so 30 bytes are enough.
    EXPECT_LE(largest, 30u);
}

class GfxImageTexture : public gfxtest::SdlFixture {};

TEST_F(GfxImageTexture, DiskImagesProbeAndDecode) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 37, 23, 32, SDL_PIXELFORMAT_RGBA8888);
    SDL_FillRect(s, nullptr, 0xFF0000FF);
    const std::string jpg = gfxtest::tempPath("probe.jpg");
    const std::string png = gfxtest::tempPath("probe.png");
    ASSERT_EQ(IMG_SaveJPG(s, jpg.c_str(), 90), 0);
    ASSERT_EQ(IMG_SavePNG(s, png.c_str()), 0);
    SDL_FreeSurface(s);

    for (const std::string& path : {jpg, png}) {
        TovImageTexture tex(nullptr, nullptr, renderer, "t", path, "");
        EXPECT_EQ(tex.getWidth(), 37) << path;
        EXPECT_EQ(tex.getHeight(), 23) << path;
        tex.create(nullptr, true);
        EXPECT_TRUE(tex.isReady()) << path;
        // A decoded JPEG also reports 32 bits, although its header alone probes as 24.
        EXPECT_EQ(tex.getBitsPerPixel(), 32) << path;
        tex.release();
        EXPECT_FALSE(tex.isReady());
    }

    // A file whose probe fails is never decoded; a missing file stays unknown.
    const std::string bad = gfxtest::tempPath("bad.png");
    std::FILE* f = std::fopen(bad.c_str(), "wb");
    std::fputs("not an image", f);
    std::fclose(f);
    for (const std::string& path : {bad, gfxtest::tempPath("missing.png")}) {
        TovImageTexture tex(nullptr, nullptr, renderer, "t", path, "");
        EXPECT_EQ(tex.getWidth(), -1);
        tex.create(nullptr, true);
        EXPECT_FALSE(tex.isReady());
    }
    std::remove(jpg.c_str());
    std::remove(png.c_str());
    std::remove(bad.c_str());
}

TEST_F(GfxImageTexture, StaticAndTargetSizeChecks) {
    TovRenderTargetTexture target16(nullptr, renderer, "t16", "", 8, 8, 16);
    target16.create(nullptr, true);
    EXPECT_FALSE(target16.isReady());

    TovRenderTargetTexture target(nullptr, renderer, "t", "", 8, 8);
    target.create(nullptr, true);
    EXPECT_TRUE(target.isReady());
    target.resize(16, 4);
    EXPECT_TRUE(target.isReady());
    EXPECT_EQ(target.getRect(), TovRect(0, 0, 16, 4));

    TovStaticTexture blank(nullptr, renderer, "s", "", 0, 5, nullptr);
    blank.create(nullptr, true);
    EXPECT_FALSE(blank.isReady());
    TovStaticTexture kept(nullptr, renderer, "k", "", 4, 5, nullptr);
    // Set before create(), so that the surface is still there for getSurface() and reload().
    kept.setKeepSurface(true);
    kept.create(nullptr, true);
    ASSERT_TRUE(kept.isReady());
    EXPECT_NE(kept.getSurface(), nullptr);
    kept.reload(); // rebuilt from the kept surface
    EXPECT_TRUE(kept.isReady());
    EXPECT_NE(kept.getSurface(), nullptr);
}

// Images are decoded when their pixels are first used, not when a group is loaded: what
// the file holds at that moment is shown, and a file that broke in between leaves the
// texture not ready (never drawn) instead of failing later.
TEST_F(GfxImageTexture, DecodingWaitsForTheFirstUse) {
    const std::string png = gfxtest::tempPath("lazy.png");
    auto save = [&png](Uint32 rgba) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 37, 23, 32, SDL_PIXELFORMAT_RGBA8888);
        SDL_FillRect(s, nullptr, rgba);
        ASSERT_EQ(IMG_SavePNG(s, png.c_str()), 0);
        SDL_FreeSurface(s);
    };
    // Returns 0 without a surface, which matches neither opaque colour used here. SDL_GetRGBA
    // makes the result independent of the surface's channel order.
    auto firstPixel = [](TovTexture& t) {
        SDL_Surface* s = t.getSurface();
        if (!s) return Uint32(0);
        Uint8 r, g, b, a;
        SDL_GetRGBA(*static_cast<Uint32*>(s->pixels), s->format, &r, &g, &b, &a);
        return Uint32(r) << 24 | Uint32(g) << 16 | Uint32(b) << 8 | a;
    };

    save(0xFF0000FF);
    TovImageTexture later(nullptr, nullptr, renderer, "t", png, "");
    later.setKeepSurface(true);
    later.create(nullptr, true);
    // Asks isCreated(), not isReady(), since the latter would count as a first use and decode the
    // red image.
    EXPECT_TRUE(later.isCreated());
    save(0x0000FFFF);
    EXPECT_EQ(firstPixel(later), 0x0000FFFFu);
    EXPECT_TRUE(later.isReady());

    TovImageTexture broken(nullptr, nullptr, renderer, "b", png, "");
    broken.create(nullptr, true);
    std::FILE* f = std::fopen(png.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("no longer an image", f);
    std::fclose(f);
    // This is the first use: decoding fails here, and the texture then no longer counts as created
    // either.
    EXPECT_FALSE(broken.isReady());
    EXPECT_FALSE(broken.isCreated());
    EXPECT_EQ(broken.getSDLTexture(), nullptr);

    // Switched off, create() decodes at once: the file may go away afterwards.
    save(0xFF0000FF);
    // The switch is static and so shared by all image textures; it is turned back on right after
    // create() to leave other tests unaffected.
    TovImageTexture::setDecodeOnFirstUse(false);
    TovImageTexture now(nullptr, nullptr, renderer, "n", png, "");
    now.setKeepSurface(true);
    now.create(nullptr, true);
    TovImageTexture::setDecodeOnFirstUse(true);
    save(0x0000FFFF);
    EXPECT_EQ(firstPixel(now), 0xFF0000FFu);
    std::remove(png.c_str());
}
