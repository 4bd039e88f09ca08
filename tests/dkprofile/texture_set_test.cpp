// Choosing card sets and backs, card faces by id and the worn look per card.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <sstream>

#include "gfx/TovTextureDescription.h"
#include "profile/KartenOptionen.h"
#include "profile/KartenTexturSet.h"

using namespace profile;
using TovEngine::TovTextureRegion;

namespace {

// Regions without textures: selection and lookup work on them alone.
struct KartenTexturFixture : ::testing::Test {
    void SetUp() override
    {
        // Loading comes before the faces are put in, so that it cannot replace them, and before
        // the counter is connected, so that signale starts at 0 in each test.
        set.load();
        for (int s = 0; s < KartenTexturSet::kAnzahlSets; ++s)
            for (int i = 0; i < 24; ++i) {
                // The name tells set and face, "4:6" for face 6 of set 4. Each face is an object
                // of its own, so comparing pointers checks both at once.
                faces[s][i].name = std::to_string(s) + ":" + std::to_string(i);
                set.kartenSets[s].karten[i] = &faces[s][i];
            }
        set.changed.connect([this] { ++signale; });
    }

    // Members are built in the order they are declared, and the set needs the manager in its
    // constructor.
    TovEngine::TovTextureManager manager{nullptr, nullptr};
    KartenTexturSet set{manager};
    std::array<std::array<TovTextureRegion, 24>, 13> faces;
    int signale = 0;
};

} // namespace

// Missing textures must not stop the program: sets and backs are there in full number, a face is
// null, and a back can still be asked for its size.
TEST_F(KartenTexturFixture, LoadWithoutTexturesLeavesNullReferences)
{
    KartenTexturSet leer(manager);
    EXPECT_EQ(leer.getKartenTextur(5), nullptr); // nothing selected yet
    leer.load();
    EXPECT_EQ(leer.rueckseiten.size(), 20u);
    EXPECT_EQ(leer.kartenSets.size(), 13u);
    EXPECT_EQ(leer.getSelectedSetIndex(), 0);
    EXPECT_EQ(leer.getSelectedDeckblattIndex(), 0);
    EXPECT_EQ(leer.getKartenTextur(5), nullptr);
    EXPECT_EQ(leer.getDeckblatt()->getRect().w, 0);
    EXPECT_EQ(leer.kartenSets[9].getOffset().y, 10.0);
    KartenTexturRef vorderseite, maske;
    // Both references start out empty and are checked for staying so; a caller has to expect that.
    leer.distributeAgeMasks(3, vorderseite, maske); // no backgrounds: nothing written
    EXPECT_EQ(vorderseite.region, nullptr);
}

TEST_F(KartenTexturFixture, SelectionFoldsSetsIgnoresBadBacksAndSignalsChanges)
{
    // The rows build on each other, as a signal is due only when the selection changes. From 0, -1
    // gives 12, 15 gives 15 - 13 = 2, 2 changes nothing, and 26 gives 0. For -30 the selection
    // stays at 0 without a signal, not at the 9 that a full modulo would give.
    struct Fall {
        int index;
        int erwartet;
        int signale;
    } faelle[] = {{-1, 12, 1}, {15, 2, 1}, {2, 2, 0}, {26, 0, 1}, {-30, 0, 0}};
    for (const auto& f : faelle) {
        signale = 0;
        set.selectKartenSet(f.index);
        EXPECT_EQ(set.getSelectedSetIndex(), f.erwartet) << f.index;
        EXPECT_EQ(signale, f.signale) << f.index;
    }
    signale = 0;
    // Backs are not folded the way sets are: 25 and -1 are ignored, and 0 is already selected, so
    // no signal comes.
    set.selectDeckblatt(25);
    set.selectDeckblatt(-1);
    set.selectDeckblatt(0);
    EXPECT_EQ(signale, 0);
    set.selectDeckblatt(19);
    EXPECT_EQ(set.getSelectedDeckblattIndex(), 19);
    EXPECT_EQ(signale, 1);

    // the Bube of Pik (kartenId 30 -> face 6) of the selected set
    set.selectKartenSet(4);
    EXPECT_EQ(set.getKartenTextur(30), &faces[4][6]);

    KartenOptionen o;
    o.KartenAlter = 2;
    signale = 0;
    set.applyOptions(o);
    EXPECT_EQ(set.getSelectedSetIndex(), 5);
    EXPECT_EQ(set.getSelectedDeckblattIndex(), 8);
    EXPECT_EQ(set.getAlterStufe(), 2);
    // Set 4 becomes 5, back 19 becomes 8 and the worn level becomes 2: one signal for each change.
    EXPECT_EQ(signale, 3);
}

TEST_F(KartenTexturFixture, WornBackgroundsFollowTheirWeightsAndStayPerCard)
{
    std::array<TovTextureRegion, 3> hintergrund;
    std::array<TovTextureRegion, 2> masken;
    for (auto& h : hintergrund)
        set.vorderseiten[2].push_back({&h, {6.0, 9.0}});
    // The weights belong to the backgrounds by position, so the third should get about 0.6 of the
    // cards.
    set.gewichte[2] = {0.2, 0.2, 0.6};
    for (auto& m : masken)
        set.altersMasken[2][1].push_back({&m, {6.0, 9.0}});
    set.setAlterStufe(2);

    std::array<int, 3> anzahl{};
    for (int id = 0; id < 48; ++id) {
        KartenTexturRef v, m, v2, m2;
        // Asking twice for the same card has to give the same pair; otherwise its look would
        // change from one drawing to the next.
        set.distributeAgeMasks(id, v, m);
        set.distributeAgeMasks(id, v2, m2);
        ASSERT_EQ(v.region, v2.region);
        ASSERT_EQ(m.region, m2.region);
        // The distance from the start of the array is the background's index. This works only
        // because the region points into hintergrund.
        const int b = static_cast<int>(v.region - hintergrund.data());
        ++anzahl[b];
        // masks exist only for background 1
        EXPECT_EQ(m.region != nullptr, b == 1);
    }
    // By weight, 48 cards would split into 9.6, 9.6 and 28.8. The exact counts, 48 in sum, also
    // pin down which way the choice falls, so another way of choosing shows up here even if it
    // keeps the weights.
    EXPECT_EQ(anzahl, (std::array<int, 3>{11, 9, 28}));
}

TEST(KartenTexturNamen, EveryRegionNameOnce)
{
    const auto namen = KartenTexturSet::alleRegionNamen();
    // The 13 sets of 24 faces make 312 names, and with the others the sum is 369.
    EXPECT_EQ(namen.size(), 20u + 9u + 27u + 13u * 24u + 1u);
    // A set drops repeated names, so equal sizes mean that no name occurs twice.
    EXPECT_EQ(std::set<std::string>(namen.begin(), namen.end()).size(), namen.size());
    EXPECT_NE(std::find(namen.begin(), namen.end(), "INGAME_KARTENSET_12_KARTE_3_7"), namen.end());
}

// The data audit checks the listed regions against the built archive; every
// card face, back and the card mask must be among them. Backgrounds and wear
// masks are optional: missing ones only thin out the worn look.
TEST(KartenTexturNamen, DataAuditListsEveryRequiredRegion)
{
    std::ifstream liste(std::string(CG_SOURCE_DIR) + "/tests/data/expected_textures.txt");
    // The list is optional, so the test is skipped rather than failed where it is absent.
    if (!liste)
        GTEST_SKIP() << "no data audit list";
    std::set<std::string> gelistet;
    std::string zeile;
    while (std::getline(liste, zeile)) {
        std::istringstream z(zeile);
        std::string beschreibung, region;
        // The region is the second word of a line. Lines with fewer than two words are passed
        // over, and anything after the second is ignored.
        if (z >> beschreibung >> region)
            gelistet.insert(region);
    }
    for (const std::string& name : KartenTexturSet::alleRegionNamen()) {
        // rfind() with position 0 can match only at the start, which makes it a test for the
        // prefix.
        if (name.rfind("INGAME_VORDERSEITE_", 0) == 0 || name.rfind("INGAME_ALTERSMASKE_", 0) == 0)
            continue;
        EXPECT_TRUE(gelistet.count(name)) << name;
    }
}

// Skat sets hold 32 faces (seven to ace) looked up by card id, Doppelkopf's 24 (nine to ace) by id % 24.
TEST(KartenTexturNamen, SkatSetsHoldThirtyTwoFacesByCardId)
{
    // The last number in a name is the rank. Skat uses 0 to 7, eight for each of four suits, which
    // makes 32; Doppelkopf starts at 2 and has six, which makes 24. So rank 1 must be missing
    // there, and rank 8 in Skat.
    struct Fall { ProfilVariante variante; size_t faces; const char* has; const char* hasNot; };
    const Fall faelle[] = {
        {ProfilVariante::Doppelkopf, 24, "INGAME_KARTENSET_0_KARTE_2_2", "INGAME_KARTENSET_0_KARTE_2_1"},
        {ProfilVariante::Skat, 32, "INGAME_KARTENSET_0_KARTE_2_0", "INGAME_KARTENSET_0_KARTE_2_8"},
    };
    for (const Fall& f : faelle) {
        const auto namen = KartenTexturSet::alleRegionNamen(f.variante);
        EXPECT_EQ(namen.size(), 20u + 9u + 27u + 13u * f.faces + 1u);
        EXPECT_EQ(std::set<std::string>(namen.begin(), namen.end()).size(), namen.size());
        EXPECT_NE(std::find(namen.begin(), namen.end(), f.has), namen.end());
        EXPECT_EQ(std::find(namen.begin(), namen.end(), f.hasNot), namen.end());
    }

    TovEngine::TovTextureManager manager{nullptr, nullptr};
    std::array<TovTextureRegion, 32> faces;
    KartenTexturSet skat{manager, ProfilVariante::Skat}, doko{manager};
    // Both sets get all 32 regions. A Doppelkopf lookup without the % 24 would then return face 24
    // for id 24 and be noticed, where face 0 is expected.
    for (KartenTexturSet* set : {&skat, &doko}) {
        set->load();
        for (size_t i = 0; i < faces.size(); ++i)
            set->kartenSets[0].karten[i] = &faces[i];
    }
    struct Id { int id; int skatFace; int dokoFace; };
    // A face of -1 stands for a null result. Id 31 is face 31 in Skat but 31 - 24 = 7 in
    // Doppelkopf, and 32 is past the end only in Skat. Id -1 needs a check of its own, since -1 %
    // 24 is -1 in C++ and no valid index.
    for (Id c : {Id{0, 0, 0}, Id{23, 23, 23}, Id{24, 24, 0}, Id{31, 31, 7}, Id{32, -1, 8}, Id{47, -1, 23}, Id{-1, -1, -1}}) {
        TovTextureRegion* s = skat.getKartenTextur(c.id);
        TovTextureRegion* d = doko.getKartenTextur(c.id);
        EXPECT_EQ(s, c.skatFace < 0 ? nullptr : &faces[size_t(c.skatFace)]) << c.id;
        EXPECT_EQ(d, c.dokoFace < 0 ? nullptr : &faces[size_t(c.dokoFace)]) << c.id;
    }
}
