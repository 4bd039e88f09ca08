// The game data in romme.gob as the code looks it up: seven card sets of 68
// pictures with transparent outsides, the styles, the name lists and the
// texts of both languages.
#include "Files.h"
#include "KartensetKiv.h"
#include "Language.h"
#include "NamenManagerKiv.h"
#include "PictureTexels.h"
#include "RecordingDevice.h"
#include "StyleKiv.h"
#include "Texture.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include "RommeArchiveFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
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

// A card in a fanned hand or a meld shows only its left strip: the hand steps
// its cards by the styles' pile step, a meld by their group step. In every
// card set, the strips of any two cards of a suit (German and English faces,
// and the joker) tell the cards apart, in the narrowest strip any layout
// leaves; and in the hand's strip, so do those of any two cards of a colour
// (3 of hearts and 3 of diamonds). Apart means their pixels differ in a
// letter's worth of places, not in the odd speck.
struct StripCase {
    const char* what;
    bool meldsToo;                            // the narrowest strip, melds' included
    std::vector<std::vector<int>> suitGroups; // cards compared within each group of suits
};

const StripCase stripCases[] = {
    {"cards of a suit", true, {{0}, {1}, {2}, {3}}},
    {"cards of a colour", false, {{0, 1}, {2, 3}}},
};

class CardsInTheStrip : public RommeData, public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    // The step the hand lays cards out by (or the narrowest of it and the
    // melds' step) in any style, as a share of a card's width.
    static float narrowestStep(bool meldsToo) {
        XMLNode styles;
        EXPECT_TRUE(loadXMLNode(styles, L"data\\Styles.sty", 0));
        StyleManagerKiv& registry = StyleManagerKiv::instance();
        registry.clear();
        registry.loadStyles(styles);
        float step = 1.0f;
        for (const StyleKiv* style : registry.getStyles())
            step = std::min({step, style->working.pileStep.x, meldsToo ? style->working.groupStep.x : 1.0f});
        EXPECT_FALSE(registry.getStyles().empty());
        registry.clear();
        return step;
    }

    // The face's left strip, width texels wide, as premultiplied 8-bit colour.
    static std::vector<int> strip(Texture2D* face, int width) {
        std::vector<int> colours;
        const NativeTexturePtr* native = face->getNativeTexture();
        if (!native || !*native) return colours;
        RECT area = face->getRect();
        area.right = area.left + width;
        visitTexels(**native, area, [&](int, int, const float rgba[4]) {
            for (int c = 0; c < 3; ++c) colours.push_back(static_cast<int>(std::lround(rgba[c] * rgba[3] * 255.0f)));
            return true;
        });
        return colours;
    }
};

TEST_P(CardsInTheStrip, EveryTwoCardsDifferInTheirVisibleStrip) {
    const auto [number, caseIndex] = GetParam();
    const StripCase& tested = stripCases[caseIndex];
    const float step = narrowestStep(tested.meldsToo);
    ASSERT_GT(step, 0.05f);
    XMLNode root;
    ASSERT_TRUE(loadXMLNode(root, L"data\\Kartenset" + std::to_wstring(number) + L".set", 0));
    auto* set = new KartensetKiv(root);
    const char* const ranks[14] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "jack", "queen", "king", "ace", "joker"};
    const char* const suits[4] = {"hearts", "diamonds", "spades", "clubs"};
    // A letter's stroke: two texels wide over some thirty.
    const int clearly = 60;
    for (const std::vector<int>& group : tested.suitGroups) {
        std::vector<Texture2D*> faces;
        std::vector<std::string> names;
        for (int suit : group)
            for (int rank = 0; rank < 14; ++rank)
                for (bool german : {true, false}) {
                    Texture2D* face = set->getFace(rank, suit, german);
                    ASSERT_NE(face, nullptr) << rank;
                    if (std::find(faces.begin(), faces.end(), face) != faces.end()) continue;
                    faces.push_back(face);
                    names.push_back(std::string(ranks[rank]) + (rank < 13 ? std::string(" of ") + suits[suit] : "") +
                                    (german ? "" : " (English)"));
                }
        std::vector<std::vector<int>> strips;
        for (size_t i = 0; i < faces.size(); ++i) {
            const RECT area = faces[i]->getRect();
            strips.push_back(strip(faces[i], static_cast<int>(step * static_cast<float>(area.right - area.left))));
            ASSERT_FALSE(strips.back().empty()) << names[i];
        }
        for (size_t a = 0; a < strips.size(); ++a)
            for (size_t b = a + 1; b < strips.size(); ++b) {
                ASSERT_EQ(strips[a].size(), strips[b].size());
                int differing = 0;
                for (size_t i = 0; i + 2 < strips[a].size(); i += 3)
                    if (std::abs(strips[a][i] - strips[b][i]) + std::abs(strips[a][i + 1] - strips[b][i + 1]) +
                            std::abs(strips[a][i + 2] - strips[b][i + 2]) > 96)
                        ++differing;
                EXPECT_GE(differing, clearly) << "card set " << number << ": the " << names[a] << " and the "
                                              << names[b] << " differ in " << differing << " texels of their "
                                              << strips[a].size() / 3 << "-texel strip";
            }
    }
    set->decRefCount();
}

INSTANTIATE_TEST_SUITE_P(CardSets, CardsInTheStrip,
                         ::testing::Combine(::testing::Range(1, 8), ::testing::Range(0, 2)), [](const auto& info) {
                             std::string name = "Set" + std::to_string(std::get<0>(info.param)) + "_" +
                                                stripCases[std::get<1>(info.param)].what;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });
