// The chat window with its lines and both notices over the online game, on
// the program's own data, in German and English: the notices carry the
// player's name and the time, the newest lines lie inside the chat panel.
// With CG_SCREENSHOT_DIR set each language is written there as
// romme_online_chat_<lang>.png.
#include "ProgramDataScreens.h"
#include "HumanRommePlayerKiv.h"
#include "IngameChatKiv.h"
#include "MultiplayerControllerKiv.h"
#include "RommeKiv.h"
#include "StyleKiv.h"

using namespace Velkor;

extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2\nleak:libGLdispatch\n"; }

namespace {

using namespace romme_screens;

class OnlineChatScreens : public ProgramDataScreens {
protected:
    static void SetUpTestSuite() { openProgramData("romme chat", "romme_chat", L"Ingame0_HG"); }
    static void TearDownTestSuite() { closeProgramData(); }
};

} // namespace

TEST_F(OnlineChatScreens, ChatLinesAndBothNoticesOverTheGameInBothLanguages) {
    StyleManagerKiv::instance().clear();
    StyleManagerKiv::instance().setScreenSize({static_cast<float>(screenWidth), static_cast<float>(screenHeight)});
    RommeKiv game;
    GameParams rules;
    rules.MP_MAX_TIME_PER_PLAYER = 90;
    game.setGameParams(rules);
    game.createPlayers(2, 0);
    game.getPlayer(0)->setName(L"Jürgen");
    game.getPlayer(1)->setName(L"Friederike-Anne");
    auto* slow = dynamic_cast<HumanRommePlayerKiv*>(game.getPlayer(1));
    ASSERT_NE(slow, nullptr);
    MultiplayerControllerKiv table(game);
    table.isHost = true;
    table.inGame = true;

    for (const wchar_t* language : {L"GER", L"ENG"}) {
        SCOPED_TRACE(std::string(language, language + 3));
        ASSERT_TRUE(languages->setLanguage(language));
        ASSERT_TRUE(GUIMenuManagerN::instance().activateMenu(L"MULTIPLAYER_INGAME_MENU", -1));
        settleGui();
        IngameChatKiv chat(GUISystem::instance(), GUIMenuManagerN::instance(), *languages, game);
        chat.attach(&table);

        // More lines than the window holds; the newest must be the ones in view.
        const std::wstring said[] = {L"Jürgen: Hallo zusammen!", L"Friederike-Anne: Hallo Jürgen, gleich geht's los.",
                                     L"Jürgen: Wer gibt?", L"Friederike-Anne: Der Rechner.",
                                     L"Jürgen: Ich habe schon zwei Folgen auf der Hand.",
                                     L"Friederike-Anne: Und ich drei Buben!", L"Jürgen: Dann leg sie doch raus.",
                                     L"Friederike-Anne: Gleich, ich denke noch nach.", L"Jürgen: Du bist dran!",
                                     L"Friederike-Anne: Schon gut, schon gut …",
                                     L"Jürgen: " + std::wstring(L"Das ist eine sehr lange Zeile, die nicht in eine Zeile passt. ") +
                                         L"Sie muss trotzdem ganz im Chatfenster bleiben und darf nicht hinausragen."};
        for (const std::wstring& line : said) chat.appendChatLine(line);
        EXPECT_TRUE(chat.isChatShown());
        chat.showClientBlocking(slow);
        chat.showDontBlockMessage(slow);
        settleGui();

        const std::wstring blockingText = labelOf(L"MPI_ServerClientIsBlockingLabel")->getText();
        EXPECT_NE(blockingText.find(L"Friederike-Anne"), std::wstring::npos);
        EXPECT_NE(blockingText.find(L"90"), std::wstring::npos);
        EXPECT_NE(labelOf(L"MPI_ClientDontBlockLabel")->getText().find(L"90"), std::wstring::npos);
        EXPECT_EQ(labelOf(L"MPI_ShowHideChat")->getTextId(), L"CHATVERBERGEN");
        // The newest line lies inside the chat panel.
        FloatRect panel, newest;
        GUISystem::instance().findWindow(L"MPIC_ChatPanel")->getRect(panel);
        chat.lines().back().line->getRect(newest);
        EXPECT_GE(newest.top, panel.top - 1);
        EXPECT_LE(newest.bottom, panel.bottom + 1);
        EXPECT_LE(newest.right, panel.right + 1);
        screenshot(std::string("romme_online_chat_") + (language == std::wstring(L"GER") ? "de" : "en") + ".png");
        chat.freeChatLines();
    }
}
