// The Rummy program's built sound and keyboard data: every effect the sound
// list names is a playable WAV, every music file exists, the layouts load.
#include "SoundFixture.h"

#include "KeyNames.h"
#include "TastaturLayout.h"
#include "WaveFileReader.h"

#include <sys/stat.h>

using namespace Velkor;
using namespace VelkorInputTest;

namespace {

#ifdef ROMME_STAGE
class RommeData : public SoundFixture {
protected:
    // The tests load files by relative path, so the working directory changes before AppInfo reads
    // it again. A failed chdir is fatal here, and the test body then does not run.
    void SetUp() override {
        SoundFixture::SetUp();
        ASSERT_EQ(chdir(ROMME_STAGE), 0);
        AppInfo::instance().refreshWorkingFolder();
    }
};

TEST_F(RommeData, EverySoundOfTheListLoadsAndEveryMusicFileExists) {
    XMLNode root;
    ASSERT_TRUE(loadXMLNode(root, L"data\\Sounds\\sounds.snd", 0));
    ASSERT_TRUE(SoundManager::instance().init(&config));
    SoundManager::instance().loadSounds(root);
    int sounds = 0, music = 0;
    for (const XMLNode* child : root.children) {
        // NAME and FILENAME are read before the kind of node is checked, so each child of the root
        // must carry both, even one that is neither SOUND nor MUSIC.
        const std::wstring name = child->findAttribute(L"NAME")->value;
        const std::wstring file = child->findAttribute(L"FILENAME")->value;
        if (child->name == L"SOUND") {
            ++sounds;
            WaveFileReader reader;
            ASSERT_EQ(reader.open(file), S_OK) << std::string(file.begin(), file.end());
            // Format tag 1 is plain PCM in a WAV header, so a compressed file fails here even if
            // it opens.
            EXPECT_EQ(reader.format()->formatTag, 1);
            EXPECT_GT(reader.getDataSize(), 1000u);
            EXPECT_NE(SoundManager::instance().playSound(name), nullptr);
        } else if (child->name == L"MUSIC") {
            ++music;
            std::string path(file.begin(), file.end());
            // Everything through the first backslash gives way to the music folder: with
            // ROMME_MUSIC as /m, Music\a.ogg becomes /m/a.ogg. Without a backslash, find returns
            // npos, npos + 1 wraps to 0, and the folder is only put in front.
            path.replace(0, path.find('\\') + 1, std::string(ROMME_MUSIC) + "/");
            struct stat info {};
            EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
            EXPECT_GT(info.st_size, 10000);
        }
    }
    // The exact counts also catch an empty list, for which the loop above would pass without
    // checking anything. Adding an entry to the list means changing them.
    EXPECT_EQ(sounds, 4);
    EXPECT_EQ(music, 2);
    // These names are tried apart from the list, so renaming an entry fails here although the
    // renamed sound still loads.
    for (const wchar_t* used : {L"klick_game", L"karten_move", L"karten_fehler"})
        EXPECT_NE(SoundManager::instance().playSound(used), nullptr);
}

TEST_F(RommeData, KeyboardLayoutsLoadWithTheGermanOneActive) {
    XMLNode root;
    ASSERT_TRUE(loadXMLNode(root, L"tastaturlayout.lay", 0));
    TastaturLayoutManager& manager = TastaturLayoutManager::instance();
    // The manager is a singleton. Clearing it first keeps layouts of an earlier load out of the
    // count below.
    manager.clear();
    manager.loadLayouts(root);
    ASSERT_EQ(manager.layouts().size(), 2u);
    TastaturLayout* active = manager.getActiveLayout();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->getName(), L"Deutsch");
    EXPECT_EQ(active->keyNames[Keys::BACK][0], L"Rücktaste");
    // The layout generated from the system keyboard gives this key KT_STEUER, so KT_BACKSPACE
    // shows that the file's own entry took effect.
    EXPECT_EQ(active->getKeyType(Keys::BACK, nullptr), KT_BACKSPACE);
    EXPECT_EQ(active->mouseButtonNames[0], L"Linke Maustaste");
    unsigned char key = 0;
    EXPECT_TRUE(active->findKeyByName(L"Pos1", key));
    EXPECT_EQ(key, Keys::HOME);
    EXPECT_EQ(manager.findLayout(L"English")->keyNames[Keys::SPACE][0], L"Space");
    manager.clear();
}
#endif

} // namespace
