// Volume and cube textures from texture lists, and mip levels, on the
// recording device.
#include "Files.h"
#include "RecordingDevice.h"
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
#include <functional>
#include <string>
#include "MarkupText.h"

using namespace Velkor;

namespace {

// Stripes of 4-texel bands, band n coloured (n*40, 255 - n*40, x*10): one band a slice or face.
void writeBands(const std::string& path, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer division gives rows 0 to 3 band 0, rows 4 to 7 band 1 and so on. The tallest
            // image here has six bands, and 5 * 40 = 200 stays below 256, so no two bands share a
            // colour.
            const uint32_t band = static_cast<uint32_t>(y / 4);
            const uint32_t v = 0xFF000000u | (band * 40 % 256) << 16 | (255 - band * 40 % 256) << 8 |
                               static_cast<uint32_t>(x * 10);
            // The pitch may be larger than w * 4, so it and not the width leads to the next row.
            std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4, &v, 4);
        }
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

// Packs four floats in the order red, green, blue, alpha into 0xAARRGGBB for comparison with
// band(). The caller must have checked that the read succeeded.
uint32_t argb(const float c[4]) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(v * 255)); };
    return byte(c[3]) << 24 | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
}

// The colour writeBands gives column x of band n; the two formulas must be changed together. Band
// 2 at x = 3 is red 80, green 175, blue 30.
uint32_t band(uint32_t n, uint32_t x) { return 0xFF000000u | (n * 40 % 256) << 16 | (255 - n * 40 % 256) << 8 | x * 10; }

// Gives each test a folder with four images whose shapes decide how they can be cut: three bands,
// six bands, a single square, and one that is wider than high. The list entries name them without
// a path, so the folder has to be in the registry before anything is loaded.
class VolumeCube : public ::testing::Test {
protected:
    void SetUp() override {
        dir = TovTest::makeTempDir("velkor_vol");
        GOBRegistry::instance().reset();
        GOBRegistry::instance().addSearchFolder(std::filesystem::path(dir).wstring());
        writeBands(dir + "/strip4x12.png", 4, 12);
        writeBands(dir + "/strip4x24.png", 4, 24);
        writeBands(dir + "/square4.png", 4, 4);
        writeBands(dir + "/wide8x4.png", 8, 4);
        platform::setRenderDevice(&device);
    }
    void TearDown() override {
        // Cleared while the device member still exists, so the global pointer does not outlive it.
        platform::setRenderDevice(nullptr);
        GOBRegistry::instance().reset();
        std::filesystem::remove_all(dir);
    }
    std::string dir;
    platform::RecordingDevice device;
};

} // namespace

// The slices of a volume are stacked from top to bottom in one image, and the slice height is the
// image height divided by the depth: 12 / 3 = 4. Without a depth the image is one slice of height
// 12. A depth of 5 does not divide 12, a depth of 24 exceeds the rows, and a height of 6 would
// need 18 rows, so these entries must fail, as must those with no usable file.
TEST_F(VolumeCube, VolumeEntriesCutTheirImageIntoSlices) {
    struct Case {
        const wchar_t* entry;
        bool loads;
        unsigned width, height, depth;
    } cases[] = {
        {L"<TEXTUR3D NAME=\"v\"><FILE FILENAME=\"strip4x12.png\"/><FILE_INFO DEpth=\"3\"/></TEXTUR3D>", true, 4, 4, 3},
        {L"<TEXTUR3D NAME=\"v\"><FILE FILENAME=\"strip4x12.png\"/></TEXTUR3D>", true, 4, 12, 1},
        {L"<TEXTUR3D NAME=\"v\"><FILE FILENAME=\"strip4x12.png\"/><FILE_INFO DEpth=\"3\" Width=\"4\" Height=\"4\"/>"
         L"</TEXTUR3D>", true, 4, 4, 3},
        {L"<TEXTUR3D NAME=\"v\"><FILE FILENAME=\"strip4x12.png\"/><FILE_INFO DEpth=\"5\"/></TEXTUR3D>", false, 0, 0, 0},
        {L"<TEXTUR3D NAME=\"v\"><FILE FILENAME=\"strip4x12.png\"/><FILE_INFO DEpth=\"24\"/></TEXTUR3D>", false, 0, 0, 0},
        {L"<TEXTUR3D NAME=\"v\"><FILE FILENAME=\"strip4x12.png\"/><FILE_INFO DEpth=\"3\" Height=\"6\"/></TEXTUR3D>",
         false, 0, 0, 0},
        {L"<TEXTUR3D NAME=\"v\"><FILE FILENAME=\"nowhere.png\"/></TEXTUR3D>", false, 0, 0, 0},
        {L"<TEXTUR3D NAME=\"v\"/>", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Created with new and given back through decRefCount at the end of the round, also when
        // the load was meant to fail.
        auto* volume = new Texture3D();
        ASSERT_EQ(volume->loadFromNode(TovTest::parseMarkup(c.entry)), c.loads);
        EXPECT_EQ(volume->created, c.loads);
        if (c.loads) {
            EXPECT_EQ(volume->getName(), L"v");
            EXPECT_EQ(volume->width, c.width);
            EXPECT_EQ(volume->height, c.height);
            EXPECT_EQ(volume->depth, c.depth);
            float texel[4];
            ASSERT_TRUE(volume->readTexel(texel, 3, 0, c.depth - 1));
            // Row 0 of the last slice shows where the cut was made: with three slices it is image
            // row 8, band 2, and with one slice it is image row 0, band 0.
            EXPECT_EQ(argb(texel), band(c.depth == 3 ? 2 : 0, 3));
            // Slices count from 0, so the depth itself is the first index outside.
            EXPECT_FALSE(volume->readTexel(texel, 0, 0, c.depth));
            const platform::TextureId id = volume->getD3DVolumeTexture();
            ASSERT_NE(id, 0u);
            // The id is looked up in the device's own records, which shows that a volume of the
            // right depth was really created there and not just an id handed out.
            const auto& stored = device.textures.at(id);
            EXPECT_EQ(stored.kind, platform::RecordingDevice::Kind::Volume);
            EXPECT_EQ(stored.depth, static_cast<int>(c.depth));
            EXPECT_EQ(volume->getD3DVolumeTexture(), id); // made once
        } else {
            // A failed load leaves nothing to create a device texture from, and 0 is the id that
            // stands for none.
            EXPECT_EQ(volume->getD3DVolumeTexture(), 0u);
        }
        volume->decRefCount();
    }
}

// A cube takes an image of six square faces stacked from top to bottom, or one square repeated on
// each face. Face 5 tells the two apart: it shows band 5 of the strip, but band 0 when a square is
// shared. A 4 x 12 strip has three squares and an 8 x 4 image is wider than high, so neither fits,
// and a stated size of 8 contradicts faces of 4.
TEST_F(VolumeCube, CubeEntriesTakeSixFacesOrOneForAll) {
    struct Case {
        const wchar_t* entry;
        bool loads;
        uint32_t lastFaceBand; // band shown by face -Z
    } cases[] = {
        {L"<TEXTURCUBE NAME=\"c\"><FILE FILENAME=\"strip4x24.png\"/></TEXTURCUBE>", true, 5},
        {L"<TEXTURCUBE NAME=\"c\"><FILE FILENAME=\"strip4x24.png\"/><FILE_INFO Size=\"4\"/></TEXTURCUBE>", true, 5},
        {L"<TEXTURCUBE NAME=\"c\"><FILE FILENAME=\"square4.png\"/></TEXTURCUBE>", true, 0},
        {L"<TEXTURCUBE NAME=\"c\"><FILE FILENAME=\"strip4x24.png\"/><FILE_INFO Size=\"8\"/></TEXTURCUBE>", false, 0},
        {L"<TEXTURCUBE NAME=\"c\"><FILE FILENAME=\"strip4x12.png\"/></TEXTURCUBE>", false, 0},
        {L"<TEXTURCUBE NAME=\"c\"><FILE FILENAME=\"wide8x4.png\"/></TEXTURCUBE>", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        auto* cube = new TextureCube();
        ASSERT_EQ(cube->loadFromNode(TovTest::parseMarkup(c.entry)), c.loads);
        if (c.loads) {
            EXPECT_EQ(cube->size, 4u);
            float texel[4];
            ASSERT_TRUE(cube->readTexel(texel, 5, 2, 1));
            // Face 5, column 2 of the strip is red 200, green 55, blue 20. Row 1 lies inside the
            // same band, so it does not change the colour.
            EXPECT_EQ(argb(texel), band(c.lastFaceBand, 2));
            EXPECT_FALSE(cube->readTexel(texel, 6, 0, 0));
            const platform::TextureId id = cube->getD3DCubeTexture();
            ASSERT_NE(id, 0u);
            EXPECT_EQ(device.textures.at(id).kind, platform::RecordingDevice::Kind::Cube);
            // 4 x 4 texels of 4 bytes on 6 faces make 384 bytes.
            EXPECT_EQ(device.textures.at(id).pixels.size(), 4u * 4 * 4 * 6);
        }
        cube->decRefCount();
    }
}

// Loads volume, cube and flat textures from one list, then sends the device signals. The volume
// and the cube are in the default pool, so they must give up their device textures on loss and be
// usable again after the reset.
TEST_F(VolumeCube, ListsHoldAllThreeKindsAndDefaultPoolOnesFollowTheDevice) {
    TextureManager manager;
    manager.loadTextureList(TovTest::parseMarkup(L"<TEXTURES>"
                                  L"<TEXTUR3D NAME=\"v\"><FILE FILENAME=\"strip4x12.png\"/>"
                                  L"<FILE_INFO DEpth=\"3\" Pool=\"DEFAULT\"/></TEXTUR3D>"
                                  L"<TEXTUR3D NAME=\"v\"><FILE FILENAME=\"strip4x24.png\"/></TEXTUR3D>"
                                  L"<TEXTUR3D NAME=\"broken\"><FILE FILENAME=\"nowhere.png\"/></TEXTUR3D>"
                                  L"<TEXTURCUBE NAME=\"c\"><FILE FILENAME=\"square4.png\"/>"
                                  L"<FILE_INFO Pool=\"DEFAULT\"/></TEXTURCUBE>"
                                  L"<TEXTUR2D NAME=\"flat\"><FILE FILENAME=\"square4.png\"/></TEXTUR2D>"
                                  L"</TEXTURES>"));
    ASSERT_EQ(manager.textures3D().size(), 1u);
    ASSERT_EQ(manager.texturesCube().size(), 1u);
    EXPECT_EQ(manager.textures2D().size(), 1u);
    EXPECT_EQ(manager.findTexture3D(L"broken"), nullptr);
    Texture3D* volume = manager.findTexture3D(L"v");
    TextureCube* cube = manager.findTextureCube(L"c");
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(cube, nullptr);
    // The second entry named v gives no depth and would have made a volume of one slice, so 3
    // shows which entry was kept.
    EXPECT_EQ(volume->depth, 3u); // the first entry of a name wins
    // Device textures are made on request. Without these two calls the device would hold nothing
    // for the loss to take back.
    ASSERT_NE(volume->getD3DVolumeTexture(), 0u);
    ASSERT_NE(cube->getD3DCubeTexture(), 0u);

    // Counts the signals sent by the textures themselves. Deriving from has_slots lets sigslot
    // drop the connections when this object is destroyed, which happens before the manager goes,
    // as it is declared later.
    struct Events : sigslot::has_slots {
        int lost = 0, restored = 0;
        void onLost(BaseTexture*) { ++lost; }
        void onRestored(BaseTexture*) { ++restored; }
    } events;
    for (BaseTexture* t : {static_cast<BaseTexture*>(volume), static_cast<BaseTexture*>(cube)}) {
        t->onLost.connect(&events, &Events::onLost);
        t->onRestored.connect(&events, &Events::onRestored);
    }
    textureDeviceLost().emit();
    // One signal from each of the two textures; a count above 2 would mean that one of them
    // reported the same loss twice.
    EXPECT_EQ(events.lost, 2);
    EXPECT_TRUE(device.textures.empty()); // both device textures given back
    textureDeviceReset().emit();
    EXPECT_EQ(events.restored, 2);
    EXPECT_EQ(volume->depth, 3u);
    float texel[4];
    // Slice 1 must hold band 1 again, red 40, green 215 and blue 10 at x = 1, so the texels are
    // checked and not just the depth.
    ASSERT_TRUE(volume->readTexel(texel, 1, 1, 1));
    EXPECT_EQ(argb(texel), band(1, 1));
    EXPECT_NE(volume->getD3DVolumeTexture(), 0u);
    EXPECT_NE(cube->getD3DCubeTexture(), 0u);
}

// Compares the level count recorded by the device with what was asked for when the texture was
// made. A recorded 0 means the whole chain, and a texture with no mip levels asked for is recorded
// with 1.
TEST_F(VolumeCube, MipLevelsAskedForReachTheDevice) {
    struct Case {
        const char* label;
        // Makes a texture, requests its device texture and hands the id out through the parameter.
        // The caller receives a reference it has to give back.
        std::function<BaseTexture*(platform::TextureId&)> make;
        int levels; // -1: none asked for
    } cases[] = {
        {"empty, one level",
         [](platform::TextureId& id) {
             auto* t = new Texture2D();
             t->createEmpty(8, 8, 1, 0, D3DFMT_A8R8G8B8, POOL_MANAGED);
             id = (*t->getNativeTexture())->deviceTexture();
             return t;
         },
         -1},
        {"empty, automatic mipmaps: the whole chain",
         [](platform::TextureId& id) {
             auto* t = new Texture2D();
             // One level is passed, but the automatic mipmap usage overrides it, so the device is
             // expected to record 0.
             t->createEmpty(6, 6, 1, USAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, POOL_MANAGED);
             id = (*t->getNativeTexture())->deviceTexture();
             return t;
         },
         0},
        {"image file: always the whole chain",
         [](platform::TextureId& id) {
             auto* t = new Texture2D();
             t->loadFromFile(L"square4.png", TextureCreateParams());
             id = (*t->getNativeTexture())->deviceTexture();
             return t;
         },
         0},
        {"list entry with MipLevels 3",
         [](platform::TextureId& id) {
             auto* t = new Texture2D();
             t->loadFromNode(TovTest::parseMarkup(L"<TEXTUR2D NAME=\"m\"><FILE FILENAME=\"strip4x24.png\"/>"
                                   L"<FILE_INFO MipLevels=\"3\"/></TEXTUR2D>"));
             id = (*t->getNativeTexture())->deviceTexture();
             return t;
         },
         3},
        {"volume with MipLevels 2",
         [](platform::TextureId& id) {
             auto* t = new Texture3D();
             t->loadFromNode(TovTest::parseMarkup(L"<TEXTUR3D NAME=\"v\"><FILE FILENAME=\"strip4x12.png\"/>"
                                   L"<FILE_INFO DEpth=\"3\" MipLevels=\"2\"/></TEXTUR3D>"));
             id = t->getD3DVolumeTexture();
             return t;
         },
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        platform::TextureId id = 0;
        BaseTexture* texture = c.make(id);
        ASSERT_NE(id, 0u);
        // The -1 in the table is a marker and not a level count, so it is turned into the single
        // level the device should have recorded.
        EXPECT_EQ(static_cast<int>(device.textures.at(id).mipLevels), c.levels < 0 ? 1 : c.levels);
        // The reference is kept until the record has been read, so the texture is still alive
        // during the lookup.
        texture->decRefCount();
    }
}
