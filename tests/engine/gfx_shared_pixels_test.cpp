// Two texture sheets of the same picture names (two looks of a program): a picture whose file
// holds the same bytes in both takes the pixels already made in the other sheet instead of
// being decoded again, at a switch and when decoded ahead; every other picture shows its own.

#include "gfx/TovDecodeAhead.h"
#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"
#include "gfx_fixture.h"

#include <iterator>
#include <memory>

using namespace TovEngine;

namespace {

// What each picture is in the two looks, and whether the second look may take the first's pixels.
struct Picture {
    const char* name;
    int width1, width2;
    uint32_t rgba1, rgba2;
    bool drawnInFirst; // decoded in the first look before the switch
    bool shared;
};

const Picture kPictures[] = {
    {"same.png", 12, 12, 0x10C040FF, 0x10C040FF, true, true},
    {"recoloured.png", 12, 12, 0xC01040FF, 0x2040C0FF, true, false},
    {"resized.png", 12, 20, 0x4040C0FF, 0x4040C0FF, true, false},
    {"undrawn.png", 12, 12, 0xC0C040FF, 0xC0C040FF, false, false},
    {"picked.png", 12, 12, 0x40C0C0FF, 0x40C0C0FF, true, false}, // keeps its surface
};

class GfxSharedPixels : public gfxtest::SdlFixture {
protected:
    void SetUp() override {
        SdlFixture::SetUp();
        archive = gfxtest::tempPath("looks.gob");
        std::vector<std::pair<std::string, std::string>> entries;
        std::string index = "]looks/one\n]looks/two\n";
        for (const Picture& p : kPictures) {
            entries.push_back({std::string("looks/one/") + p.name, gfxtest::pngBytes(p.width1, 8, p.rgba1)});
            entries.push_back({std::string("looks/two/") + p.name, gfxtest::pngBytes(p.width2, 8, p.rgba2)});
            index += std::string("looks/one/") + p.name + "\nlooks/two/" + p.name + "\n";
        }
        entries.push_back({"looks/one.yaml", "TextureDirectory: looks/one\nPickableTextures: [picked.png]\n"});
        entries.push_back({"looks/two.yaml", "TextureDirectory: looks/two\nPickableTextures: [picked.png]\n"});
        gfxtest::writeGob(archive, entries);
        files = std::make_unique<TovFileSystem>();
        files->parseAssetIndex(index);
        ASSERT_TRUE(files->openGobArchive(archive));
        first = std::make_unique<TovTextureManager>(files.get(), renderer, "looks/one.yaml");
        second = std::make_unique<TovTextureManager>(files.get(), renderer, "looks/two.yaml");
        for (const Picture& p : kPictures) {
            TovTexture* t = first->findTexture(p.name);
            ASSERT_NE(t, nullptr) << p.name;
            t->create(nullptr, true);
            if (p.drawnInFirst)
                ASSERT_TRUE(t->isReady()) << p.name;
        }
    }
    void beforeRendererGoes() override {
        second.reset();
        first.reset();
        files.reset();
        std::remove(archive.c_str());
    }

    // The colour a texture draws at its centre.
    uint32_t drawn(TovTexture& t) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_Rect to{0, 0, t.getWidth(), 8};
        SDL_RenderCopy(renderer, t.getSDLTexture(), nullptr, &to);
        return pixel(t.getWidth() / 2, 4);
    }

    std::string archive;
    std::unique_ptr<TovFileSystem> files;
    std::unique_ptr<TovTextureManager> first, second;
};

} // namespace

TEST_F(GfxSharedPixels, ASwitchTakesThePixelsOfTheSameFilesAndDecodesTheRestOnDrawing) {
    std::vector<TovTexture*> loaded;
    first->collectLoadedTextures(loaded);
    ASSERT_EQ(loaded.size(), std::size(kPictures));
    second->loadLayerTextures(loaded);
    for (const Picture& p : kPictures) {
        TovTexture* mine = second->findTexture(p.name);
        EXPECT_TRUE(mine->isCreated()) << p.name;
        EXPECT_EQ(mine->isDecoded(), p.shared) << p.name;
        if (p.shared)
            EXPECT_EQ(mine->getSDLTexture(), first->findTexture(p.name)->getSDLTexture()) << p.name;
    }
    // The look left gives its pictures back: the shared ones stay with the second look.
    first->unloadAllTextures();
    for (const Picture& p : kPictures) {
        TovTexture* mine = second->findTexture(p.name);
        EXPECT_EQ(drawn(*mine), p.rgba2) << p.name;
        EXPECT_TRUE(mine->isDecoded()) << p.name;
    }
    EXPECT_NE(second->findTexture("picked.png")->getSurface(), nullptr);
    // Released in its turn and made again, a shared picture decodes its own file.
    TovTexture* same = second->findTexture("same.png");
    same->release();
    same->create(nullptr, true);
    EXPECT_EQ(drawn(*same), kPictures[0].rgba2);
}

TEST_F(GfxSharedPixels, DecodingAheadTakesThePixelsOfTheSameFiles) {
    std::vector<TovDecodeAhead::Wanted> wanted;
    for (const Picture& p : kPictures)
        wanted.push_back({second->findTexture(p.name), first->findTexture(p.name)});
    TovDecodeAhead ahead;
    ahead.start(std::move(wanted));
    for (int i = 0; i < 1000 && ahead.pending(); ++i) {
        ahead.step();
        SDL_Delay(1);
    }
    ASSERT_FALSE(ahead.pending());
    size_t shared = 0;
    for (const Picture& p : kPictures) {
        TovTexture* mine = second->findTexture(p.name);
        EXPECT_TRUE(mine->isDecoded()) << p.name;
        EXPECT_EQ(mine->getSDLTexture() == first->findTexture(p.name)->getSDLTexture(), p.shared) << p.name;
        shared += p.shared;
    }
    EXPECT_EQ(ahead.readCounts().shared, shared);
    first->unloadAllTextures();
    for (const Picture& p : kPictures)
        EXPECT_EQ(drawn(*second->findTexture(p.name)), p.rgba2) << p.name;
}
