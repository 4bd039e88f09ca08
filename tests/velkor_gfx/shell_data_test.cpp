// The graphics data velkor_shell's archive holds, as the code looks it up:
// the texture list, every card face of the deck as a part of one atlas, the
// back cut into a texture of its own, and the branding images.
#include "AppInfo.h"
#include "Files.h"
#include "RecordingDevice.h"
#include "Slideshow.h"
#include "Texture.h"
#include "TextureManager.h"

#include "TestFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace Velkor;

TEST(ShellData, DeckListAndBrandingAsTheCodeUsesThem) {
    const std::string gob = CG_BINARY_DIR "/bin/velkor_shell/velkor_shell.gob";
    if (!std::filesystem::exists(gob)) GTEST_SKIP() << "built without data";
    const std::string oldDir = std::filesystem::current_path().string();
    const std::string dir = TovTest::makeTempDir("velkor_shell_data");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    AppInfo::instance().refreshWorkingFolder();
    GOBRegistry::instance().reset();
    std::filesystem::copy_file(gob, dir + "/velkor_shell.gob");
    GOBRegistry::instance().addArchive(new GOBFile(L"BASEGOB", L"velkor_shell.gob", 0));
    GOBRegistry::instance().rebuildDefaultOrder(1);
    platform::RecordingDevice device;
    platform::setRenderDevice(&device);
    {
        TextureManager textures;
        ASSERT_TRUE(textures.loadTextureListFile(L"data\\Textures\\textures.tex"));
        const wchar_t* suits[] = {L"KARO", L"HERZ", L"PIK", L"KREUZ"};
        const wchar_t* ranks[] = {L"A", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"10", L"J", L"Q", L"K"};
        Texture2D* atlas = textures.findTexture2D(L"CARDS");
        ASSERT_NE(atlas, nullptr);
        int faces = 0;
        for (const wchar_t* suit : suits)
            for (const wchar_t* rank : ranks) {
                Texture2D* card = textures.findTexture2D(std::wstring(L"CARD_") + suit + L"_" + rank);
                ASSERT_NE(card, nullptr) << faces;
                EXPECT_EQ(card->getWidth(), 100u);
                EXPECT_EQ(*card->getNativeTexture(), *atlas->getNativeTexture()); // one atlas for every face
                ++faces;
            }
        for (const wchar_t* joker : {L"CARD_JOKER_RED", L"CARD_JOKER_BLACK"}) {
            ASSERT_NE(textures.findTexture2D(joker), nullptr);
            ++faces;
        }
        EXPECT_EQ(faces, 54);
        // A face is a card, not a transparent cell: its centre is opaque.
        Texture2D* ace = textures.findTexture2D(L"CARD_PIK_A");
        float colour[4];
        ASSERT_TRUE(atlas->readTexel(colour, static_cast<unsigned>(ace->getRect().left + 50),
                                     static_cast<unsigned>(ace->getRect().top + 75)));
        EXPECT_GT(colour[3], 0.9f);
        Texture2D* back = textures.findTexture2D(L"CARD_BACK");
        ASSERT_NE(back, nullptr);
        ASSERT_NE(*back->getNativeTexture(), nullptr);
        EXPECT_EQ((*back->getNativeTexture())->width, 128); // cut out, power-of-two sized
        EXPECT_EQ((*back->getNativeTexture())->height, 256);
        EXPECT_EQ(back->getRect().right, 100);
    }
    const std::vector<std::wstring> branding = slideshowImages(L"branding\\");
    // Archive names come lower-case, so there the order is a.png, b.jpg.
    EXPECT_EQ(branding, (std::vector<std::wstring>{L"branding\\a.png", L"branding\\b.jpg"}));
    for (const std::wstring& image : branding) {
        Texture2D texture;
        EXPECT_TRUE(texture.loadFromFile(image, TextureCreateParams()));
        EXPECT_EQ(texture.getWidth(), 1024u);
    }
    platform::setRenderDevice(nullptr);
    GOBRegistry::instance().reset();
    ASSERT_EQ(chdir(oldDir.c_str()), 0);
    AppInfo::instance().refreshWorkingFolder();
    std::filesystem::remove_all(dir);
}
