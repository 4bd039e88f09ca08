// The click handler's rows through real clicks: a solo game from start to the
// evaluation, the next round and back to the main menu; settings stored only
// into an existing profile; the language, name and plain rows.
#include "AppFixture.h"

#include "ProfilMenuKiv.h"
#include "SpielParamsMenuKiv.h"

#include "AppWindows.h"
#include "MyGlobals.h"
#include "RommeKiv.h"

namespace RommeAppTest {

namespace {
// Clicks through the running program by window id and checks the active menu, the game, the
// profile and the labels after each step. Two tests start with this profile on disk, the other one
// with none and makes it through the menu. A menu that is not reached by a click is activated
// directly and given a pass before its windows are used. Profiles, names and menus live in
// singletons, so the steps within a test build on each other and cannot be reordered.
const char* const kOneProfile =
    "<PROFILE ACTIVE_PROFIL=\"Erika\"><PROFIL NAME=\"Erika\" E_SPIELER_ANZ_CPU=\"3\" AUTOLAYOUTCARDS=\"1\"/></PROFILE>";
}

TEST_F(AppFixture, ASoloGameRunsFromStartThroughTheEvaluationBackToTheMainMenu) {
    std::filesystem::create_directories(userFolder);
    // Written before runProgram, because the profile has to be there when the program starts.
    writeMarkup(userFolder + "/profile.prf", kOneProfile);
    runProgram([&](QuendalRommeKiv& running) {
        ASSERT_EQ(activeMenu(), L"HAUPTMENU");
        click(L"H_Einzelspieler");
        EXPECT_EQ(activeMenu(), L"EINZELSPIELER_MENU");
        click(L"E_Start");
        EXPECT_EQ(activeMenu(), L"INGAMEMENU");
        RommeKiv* game = running.getGame();
        ASSERT_NE(game, nullptr);
        EXPECT_TRUE(running.isInGame());
        EXPECT_TRUE(game->isRunning());
        EXPECT_TRUE(game->isRoundStarted());
        // The human and the three computer players from E_SPIELER_ANZ_CPU.
        ASSERT_EQ(game->getPlayerCount(), 4);
        EXPECT_TRUE(game->getPlayer(0)->isHuman());
        EXPECT_EQ(game->getPlayer(0)->getProfil(), ProfilManagerKiv::instance().getActiveProfil());
        EXPECT_TRUE(findWindow(L"I_ButtonBar_Hori")->getOptions().visible);
        EXPECT_TRUE(findWindow(L"I_IngameAutoLayoutButton")->getOptions().visible);
        click(L"I_IngameAutoLayoutButton");
        // The profile starts with AUTOLAYOUTCARDS set to 1, so one click switches it off.
        EXPECT_FALSE(ProfilManagerKiv::instance().getActiveProfil()->getAutoLayoutCards());
        click(L"I_ButtonSort_Hori");
        click(L"I_ButtonUndo_Hori");
        EXPECT_TRUE(game->isRunning());

        const int round = game->getRoundNumber();
        std::vector<PlayerKiv*> players;
        for (int i = 0; i < game->getPlayerCount(); ++i) players.push_back(game->getPlayer(i));
        // Ends the round by raising the game's own signal with all players, instead of playing it
        // out. The pass after it lets the menu change take effect.
        game->roundOver.emit(*game, players);
        pass();
        EXPECT_EQ(activeMenu(), L"AUSWERTUNGSMENUE");
        EXPECT_TRUE(running.isInGame()); // still drawn, darkened
        EXPECT_FALSE(game->isRunning());
        const std::wstring evaluation = labelText(L"A_AuswertungsLabel");
        // Four line ends, as many as there are players.
        EXPECT_EQ(std::count(evaluation.begin(), evaluation.end(), L'\n'), 4) << wideToUtf8(evaluation);
        EXPECT_NE(evaluation.find(L"Erika: "), std::wstring::npos);
        EXPECT_FALSE(findWindow(L"I_ButtonBar_Hori")->getOptions().visible);

        click(L"A_WeiterButton");
        EXPECT_EQ(activeMenu(), L"INGAMEMENU");
        EXPECT_TRUE(game->isRunning());
        // Compared with the number taken before the round ended, so the button must start a new
        // round and not resume the old one.
        EXPECT_GT(game->getRoundNumber(), round);

        click(L"PB_BeendenButton");
        EXPECT_EQ(activeMenu(), L"HAUPTMENU");
        EXPECT_FALSE(running.isInGame());
        // The game is still read through the old pointer, so going back to the main menu stops it
        // but must not destroy it.
        EXPECT_FALSE(game->isRunning());
        EXPECT_FALSE(game->isRoundStarted());
        EXPECT_FALSE(findWindow(L"I_IngameAutoLayoutButton")->getOptions().visible);

        click(L"H_Statistik");
        EXPECT_EQ(activeMenu(), L"STATISITKEN_MENU");
        EXPECT_NE(labelText(L"ST_StatsLabel").find(L"Erika"), std::wstring::npos);
    });
}

TEST_F(AppFixture, SettingsAreStoredOnlyIntoAnActiveProfile) {
    runProgram([&](QuendalRommeKiv& running) {
        // A solo and an online rule edited, then both rule menus left.
        const auto editRulesAndLeave = [&] {
            // Values and changed flags are set directly, as an edit in the menus would leave them.
            // The two clicks then leave the solo and the online rules, and the second decides
            // which menu is active afterwards.
            running.rules().soloCpuPlayers = 2;
            running.rules().soloParamsChanged = true;
            running.rules().onlineSpielParams.ANZ_DECKS = 3;
            running.rules().onlineParamsChanged = true;
            click(L"E_Abbrechen");
            click(L"MP_SpielParamsBack");
        };
        ASSERT_EQ(ProfilManagerKiv::instance().getActiveProfil(), nullptr);
        editRulesAndLeave();
        // With no profile to store into, the flags stay set and the edits remain pending.
        EXPECT_TRUE(running.rules().soloParamsChanged);
        EXPECT_TRUE(running.rules().onlineParamsChanged);
        EXPECT_EQ(activeMenu(), L"MULTIPLAYER_HOST_WAITCLIENTS_MENU");
        // Leaving the menus must not create a profile on the side.
        EXPECT_EQ(ProfilManagerKiv::instance().getProfilCount(), 0);

        GUIMenuManagerN::instance().activateMenu(L"NEUES_PROFILE_MENU", -1);
        pass();
        // Confirmed without typing, so the name the menu offers is taken.
        click(L"NP_OKButton");
        ProfilKiv* made = ProfilManagerKiv::instance().getActiveProfil();
        ASSERT_NE(made, nullptr);
        // A new active profile brings its own settings; edits made now are stored.
        editRulesAndLeave();
        // A cleared flag alone would not prove a save, so the two values are also checked in the
        // profile.
        EXPECT_FALSE(running.rules().soloParamsChanged);
        EXPECT_FALSE(running.rules().onlineParamsChanged);
        EXPECT_EQ(made->getCpuCount(), 2);
        EXPECT_EQ(made->onlineParams.ANZ_DECKS, 3);
    });
}

TEST_F(AppFixture, LanguageNameAndPlainRows) {
    std::filesystem::create_directories(userFolder);
    writeMarkup(userFolder + "/profile.prf", kOneProfile);
    runProgram([&](QuendalRommeKiv& running) {
        LanguageManager& texts = engine().getLanguageManager();
        click(L"H_SpracheEnglisch");
        // The global setting and the loaded texts are kept separately and must change together.
        EXPECT_EQ(myGlobals()->lang, L"ENG");
        EXPECT_EQ(texts.getLanguageName(), L"ENG");
        click(L"H_SpracheDeutsch");
        EXPECT_EQ(myGlobals()->lang, L"GER");
        EXPECT_EQ(texts.getLanguageName(), L"GER");

        // The computer names come from the name menu's labels, button labels too.
        GUIMenuManagerN::instance().activateMenu(L"CHANGE_NAME_CPU_MENU", -1);
        pass();
        // The active profile's names replaced the shipped ones at start.
        EXPECT_EQ(findLabel(L"CNC_NameLabel0")->getText(), L"Alfred");
        findLabel(L"CNC_NameLabel0")->setText(L"Ölaf");
        findLabel(L"CNC_NameLabel1")->setText(L"Berta");
        click(L"CNC_OKButton");
        EXPECT_EQ(NamenManagerKiv::instance().getCpuName(0), L"Ölaf");
        EXPECT_EQ(NamenManagerKiv::instance().getCpuName(1), L"Berta");
        // The third label was not edited, so its name must come through unchanged.
        EXPECT_EQ(NamenManagerKiv::instance().getCpuName(2), L"Eva");
        // Accepting the names marks the solo rules as changed, even though a profile is active.
        EXPECT_TRUE(running.rules().soloParamsChanged);

        // Ids of no row change nothing.
        GUIMenuManagerN::instance().activateMenu(L"HAUPTMENU", -1);
        pass();
        click(L"Unbekannt");
        click(L"Deko");
        EXPECT_EQ(activeMenu(), L"HAUPTMENU");

        // The host's next round without a connection gives online play up.
        GUIMenuManagerN::instance().activateMenu(L"MULTIPLAYERMENU", -1);
        pass();
        // There is no connection in this test, so the click must end at the main menu and not in a
        // new round.
        click(L"MPAH_WeiterButton");
        EXPECT_EQ(activeMenu(), L"HAUPTMENU");

        GUIMenuManagerN::instance().activateMenu(L"CREDITS_MENU", -1);
        pass();
        // The German text follows from the last language click above.
        EXPECT_EQ(labelText(L"C_CreditsLabel"), L"Mitwirkende\n\nVersion 1.5");
    });
}

} // namespace RommeAppTest
