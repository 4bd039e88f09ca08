// The game data in romme.gob as the code looks it up: seven card sets of 68
// pictures with transparent outsides, the styles, the name lists and the
// texts of both languages.
#include "Files.h"
#include "KartensetKiv.h"
#include "Language.h"
#include "NamenManagerKiv.h"
#include "RecordingDevice.h"
#include "StyleKiv.h"
#include "Texture.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include "RommeArchiveFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace Velkor;

namespace {
// The packed data entered as the program finds it, with a device to hold its pictures.
class RommeData : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(TovTest::RommeArchiveFolder::archive()))
            GTEST_SKIP() << "built without data";
        ASSERT_TRUE(folder.enter("romme_data"));
        platform::setRenderDevice(&device);
    }
    void TearDown() override {
        platform::setRenderDevice(nullptr);
        folder.leave();
    }
    TovTest::RommeArchiveFolder folder;
    platform::RecordingDevice device;
};
} // namespace

TEST_F(RommeData, CardSetsStylesNamesAndTexts) {
    {
        for (int number = 1; number <= 7; ++number) {
            XMLNode root;
            ASSERT_TRUE(loadXMLNode(root, L"data\\Kartenset" + std::to_wstring(number) + L".set", 0)) << number;
            auto* set = new KartensetKiv(root);
            EXPECT_EQ(set->countPictures(), 68) << number;
            for (int suit = 0; suit < 4; ++suit)
                for (int rank = 0; rank < 14; ++rank)
                    for (bool german : {true, false})
                        EXPECT_NE(set->getFace(rank, suit, german), nullptr) << number << " " << rank << " " << suit;
            EXPECT_NE(set->getFace(9, 0, true), set->getFace(9, 0, false)); // B and J
            EXPECT_EQ(set->getFace(11, 0, true), set->getFace(11, 0, false));
            // hit tests read alpha: the face's centre is opaque, its corner is not
            Texture2D* face = set->getFace(12, 2, true);
            float colour[4];
            ASSERT_TRUE(face->readTexel(colour, static_cast<unsigned>(face->getRect().left + 88),
                                        static_cast<unsigned>(face->getRect().top + 128)));
            EXPECT_GT(colour[3], 0.9f) << number;
            ASSERT_TRUE(face->readTexel(colour, static_cast<unsigned>(face->getRect().left),
                                        static_cast<unsigned>(face->getRect().top)));
            EXPECT_LT(colour[3], 0.2f) << number;
            set->decRefCount();
        }

        XMLNode styles;
        ASSERT_TRUE(loadXMLNode(styles, L"data\\Styles.sty", 0));
        StyleManagerKiv& registry = StyleManagerKiv::instance();
        registry.clear();
        registry.loadStyles(styles);
        ASSERT_EQ(registry.getStyles().size(), 6u);
        EXPECT_EQ(registry.getStyle()->getName(), L"Klassisch");
        registry.clear();

        XMLNode names;
        ASSERT_TRUE(loadXMLNode(names, L"data\\Namen.nam", 0));
        NamenManagerKiv& lists = NamenManagerKiv::instance();
        lists.clear();
        lists.read(names);
        EXPECT_GE(lists.getVornamen().size(), 30u);
        EXPECT_EQ(lists.getCpuNames().size(), 3u);
        EXPECT_EQ(lists.getHumanNames().size(), 3u);
        lists.clear();

        LanguageManager languages;
        for (const wchar_t* file : {L"data\\texte.lng", L"data\\texte_eng.lng"}) {
            XMLNode texts;
            ASSERT_TRUE(loadXMLNode(texts, file, 0));
            languages.loadLanguageFile(texts);
        }
        for (const wchar_t* language : {L"GER", L"ENG"}) {
            ASSERT_TRUE(languages.setLanguage(language));
            for (const wchar_t* id : {L"AUSWERTUNG", L"ANZEIGE_HORIZ", L"ANZEIGE_VERT", L"STATISTIKEN", L"I_KNOPF_UNDO",
                                      L"I_KNOPF_SORT", L"I_KNOPF_ARRANGE", L"I_KNOPF_SPLIT"}) {
                const Text* text = languages.findText(id);
                ASSERT_NE(text, nullptr) << id;
                EXPECT_EQ(text->getLanguageName(), language);
            }
        }
        EXPECT_EQ(languages.findText(L"AUSWERTUNG")->formatText(3, std::wstring(L"Eva"), 12, 40),
                  L"Eva: 12 penalty points this round, 40 in all");
    }
}

// Only the chosen deck's picture file outlives the idle time, so that the
// first table needs no decoding; a deck chosen away from is let go again.
TEST_F(RommeData, ChosenCardSetStaysDecodedWhileIdle) {
    const bool defaultAutoSuspend = BaseTexture::defaultAutoSuspend;
    const uint32_t clock = textureClock;
    BaseTexture::defaultAutoSuspend = true;
    StyleManagerKiv& registry = StyleManagerKiv::instance();
    registry.clear();
    for (int number = 1; number <= 2; ++number) {
        XMLNode root;
        ASSERT_TRUE(loadXMLNode(root, L"data\\Kartenset" + std::to_wstring(number) + L".set", 0)) << number;
        auto* set = new KartensetKiv(root);
        registry.addKartenset(set);
        set->decRefCount();
    }
    const std::vector<KartensetKiv*> sets = {registry.getKartenset()};
    registry.setKartenset(1);
    KartensetKiv* chosen = registry.getKartenset();
    ASSERT_NE(chosen, sets[0]);
    auto fileOf = [](const KartensetKiv* set) {
        Texture2D* face = set->getFace(0, 0, true);
        return face->parentTexture() ? face->parentTexture() : face;
    };
    struct Case {
        const KartensetKiv* set;
        bool staysDecoded;
    };
    for (const Case& c : {Case{chosen, true}, Case{sets[0], false}}) {
        c.set->decodePictures();
        Texture2D* file = fileOf(c.set);
        ASSERT_FALSE(file->suspended);
        textureClock += BaseTexture::defaultAutoSuspendTime + 1;
        file->checkAutoSuspend();
        EXPECT_EQ(!file->suspended, c.staysDecoded) << c.set->getName();
    }
    registry.clear();
    BaseTexture::defaultAutoSuspend = defaultAutoSuspend;
    textureClock = clock;
}
