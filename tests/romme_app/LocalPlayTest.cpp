// What a user met playing solo rounds on the program's own packed data: the
// profile menu after the first start, and a joker swapped out of the user's
// own group on the hand area.
#include "TableMouse.h"

#include "GUIButton.h"
#include "HumanRommePlayerKiv.h"
#include "KarteKiv.h"
#include "KartenstapelKiv.h"
#include "ProfilKiv.h"
#include "Random.h"
#include "RommeKiv.h"

#include <map>

namespace RommeAppTest {

namespace {

class LocalPlay : public TableMouse {
protected:
    void SetUp() override {
        TableMouse::SetUp();
        const std::string archive = CG_BINARY_DIR "/bin/romme/romme.gob";
        if (!std::filesystem::exists(archive)) GTEST_SKIP() << "built without data";
        std::filesystem::remove_all(dir + "/data");
        std::filesystem::remove_all(dir + "/Data");
        std::filesystem::copy_file(archive, dir + "/romme.gob");
    }
    void press(const std::wstring& userId) {
        GUIWindow* window = windowById(userId);
        ASSERT_NE(window, nullptr) << wideToUtf8(userId);
        window->leftClicked.emit(*window);
        pass();
    }
    static bool usable(const wchar_t* name) {
        GUIWindow* window = GUISystem::instance().findWindow(name);
        return window && window->getOptions().enabled;
    }
    static std::vector<std::wstring> entryNames() {
        std::vector<std::wstring> names;
        if (GUIWindow* panel = GUISystem::instance().findWindow(L"P_ProfilePanel"))
            for (GUIWindow* entry : panel->getChildren())
                if (auto* button = dynamic_cast<GUIButton*>(entry); button && button->getLabel())
                    names.push_back(button->getLabel()->getText());
        return names;
    }
};

// Three naturals of one rank in three suits and a joker, all in one hand.
struct SetWithJoker {
    KarteKiv* naturals[3] = {};
    KarteKiv* joker = nullptr;
};

bool findSetWithJoker(const std::vector<KarteKiv*>& hand, SetWithJoker& found) {
    found = {};
    std::map<int, std::map<int, KarteKiv*>> byRank; // rank -> suit -> card
    for (KarteKiv* card : hand) {
        if (card->isJoker()) found.joker = card;
        else byRank[card->getRank()][card->getSuit()] = card;
    }
    if (!found.joker) return false;
    for (const auto& [rank, suits] : byRank) {
        if (suits.size() < 3) continue;
        int taken = 0;
        for (const auto& [suit, card] : suits)
            if (taken < 3) found.naturals[taken++] = card;
        return true;
    }
    return false;
}

} // namespace

// Confirming the new profile's name without typing gives the default name of
// the language's pattern, and that profile, shown as chosen, can be deleted
// at once: Delete follows the chosen profile, not only the list.
TEST_F(LocalPlay, TheFirstProfileMadeWithoutTypingCanBeDeletedAtOnce) {
    bool menusLoaded = false;
    runProgram([&](QuendalRommeKiv&) {
        menusLoaded = GUIMenuManagerN::instance().findMenu(L"HAUPTMENU") != nullptr;
        if (!menusLoaded) return;
        ASSERT_EQ(activeMenu(), L"NEUES_PROFILE_MENU");
        press(L"NP_OKButton");
        pass(20);
        ASSERT_EQ(activeMenu(), L"PROFILE_MENU");
        EXPECT_EQ(entryNames(), std::vector<std::wstring>{L"Spieler 1"});
        ASSERT_NE(ProfilManagerKiv::instance().getActiveProfil(), nullptr);
        EXPECT_TRUE(usable(L"P_DELButton")) << "the chosen profile cannot be deleted";
        press(L"P_DELButton");
        EXPECT_EQ(ProfilManagerKiv::instance().getProfilCount(), 0);
        EXPECT_FALSE(usable(L"P_DELButton"));

        // Made again by New: the same.
        press(L"P_NEUButton");
        pass(20);
        ASSERT_EQ(activeMenu(), L"NEUES_PROFILE_MENU");
        press(L"NP_OKButton");
        pass(20);
        EXPECT_EQ(entryNames(), std::vector<std::wstring>{L"Spieler 1"});
        EXPECT_TRUE(usable(L"P_DELButton"));
    });
    if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
}

// A natural dropped on the user's own loose group takes its joker's place;
// the joker comes back into the hand, not onto the table among the melds
// where it looked laid and lay far from the user's cards.
TEST_F(LocalPlay, AJokerSwappedOutOfTheUsersOwnGroupComesBackIntoTheHand) {
    std::filesystem::create_directories(userFolder);
    writeMarkup(userFolder + "/profile.prf", "<PROFILE ACTIVE_PROFIL=\"Jana\"><PROFIL NAME=\"Jana\"/></PROFILE>");
    bool menusLoaded = false;
    runProgram([&](QuendalRommeKiv& running) {
        menusLoaded = GUIMenuManagerN::instance().findMenu(L"HAUPTMENU") != nullptr;
        if (!menusLoaded) return;
        SetWithJoker plan;
        HumanRommePlayerKiv* user = nullptr;
        for (unsigned seed = 1; seed < 300 && !plan.joker; ++seed) {
            Velkor::kissSeed(seed);
            running.startSoloGame();
            pass(60);
            user = dynamic_cast<HumanRommePlayerKiv*>(running.getGame()->getPlayer(0));
            ASSERT_NE(user, nullptr);
            if (!findSetWithJoker(user->getHandPile()->getKarten(), plan)) plan = {};
        }
        ASSERT_NE(plan.joker, nullptr) << "no deal gave a set and a joker";
        RommeKiv& game = *running.getGame();
        settle(game);
        buildGroup(game, *user, {plan.naturals[0], plan.naturals[1], plan.joker});
        const IntRect target = plan.joker->getBounds(true, false);
        dragCardTo(plan.naturals[2], {target.right - 10.0f, (target.top + target.bottom) / 2.0f});
        settle(game);

        ASSERT_EQ(plan.naturals[2]->getFirstKarte(), plan.naturals[0]->getFirstKarte()) << "the swap was made";
        EXPECT_EQ(groupSize(plan.naturals[0]), 3u);
        EXPECT_NE(plan.joker->getFirstKarte(), plan.naturals[0]->getFirstKarte()) << "the joker left the group";
        EXPECT_EQ(plan.joker->getStapel(), user->getHandPile()) << "the joker is back in the hand";
        EXPECT_EQ(plan.joker->getOwnerId(), user->getPlayerId());
        EXPECT_FALSE(plan.joker->isMarked());
        const IntRect table = game.getTableArea();
        const IntRect joker = plan.joker->getBounds(false, false);
        EXPECT_GE(joker.top, table.bottom) << "the joker lies in the hand area, below the table";
    });
    if (!menusLoaded) GTEST_SKIP() << "the archive holds no menus yet";
}

} // namespace RommeAppTest
