// The chat window, its keys and the notices of a table in one program, with
// the other machines' controllers talking to it through the relay server.
#include "../velkor_menus/MenuFixture.h"
#include "GUIButton.h"
#include "GUILabel.h"
#include "HumanRommePlayerKiv.h"
#include "IngameChatKiv.h"
#include "Language.h"
#include "OnlineTable.h"

using namespace onlinetest;
using namespace Velkor;

namespace {

// The parser may hand back a nameless wrapper around the real root; then its first child is the
// root, otherwise the node itself is. The result refers into the argument, so the parsed node has
// to outlive every use of it.
const XMLNode& top(const XMLNode& parsed) {
    return parsed.name.empty() && !parsed.children.empty() ? *parsed.children.front() : parsed;
}

// The windows the chat and the notices look up, the menus they ask about,
// and the texts of both notices.
std::wstring chatWindows() {
    auto label = [](const std::wstring& name, const std::wstring& textId) {
        return menutest::window(name, 0, 0, L"<LABEL_PARAMS TEXT_ID=\"" + textId + L"\"/>", L"LABEL");
    };
    auto button = [](const std::wstring& name, const std::wstring& textId) {
        return menutest::window(name, 0, 0, L"<BUTTON_PARAMS><LABEL_PARAMS TEXT_ID=\"" + textId + L"\"/></BUTTON_PARAMS>",
                                L"BUTTON");
    };
    std::wstring windows;
    // The in-game chat and the host's lobby each have their own panel and input, told apart only
    // by prefix. The line templates stay outside the loop because the in-game one is named with
    // MPI, not MPIC.
    for (const wchar_t* place : {L"MPIC", L"MPHW"}) {
        windows += menutest::window(place + std::wstring(L"_ChatPanel"), 0, 0);
        windows += label(place + std::wstring(L"_ChatNachrichtEingabe"), L"");
    }
    windows += button(L"MPI_ChatVorlage", L"") + button(L"MPHW_ChatVorlage", L"");
    windows += menutest::window(L"MPIC_IngameChatMenu", 0, 0) + button(L"MPI_ShowHideChat", L"CHATZEIGEN");
    windows += menutest::window(L"MPI_ServerClientIsBlockingMessage", 0, 0) +
               label(L"MPI_ServerClientIsBlockingLabel", L"SERVER_CLIENT_BLOCKIERT");
    // This label gets no text id because its wording depends on who reads it: the tests expect the
    // SERVER_YOU_BLOCK text on the host and the CLIENT_YOU_BLOCK text at Anna's.
    windows += menutest::window(L"MPI_ClientDontBlockMessage", 0, 0) + label(L"MPI_ClientDontBlockLabel", L"");
    return windows;
}

const wchar_t* const kMenus = L"<GUIMENUS>"
                              L"<GUIMENU NAME=\"MULTIPLAYER_INGAME_MENU\" MENU_ID=\"1\" SPEED=\"0\"/>"
                              L"<GUIMENU NAME=\"MULTIPLAYER_HOST_WAITCLIENTS_MENU\" MENU_ID=\"1\" SPEED=\"0\"/>"
                              L"<GUIMENU NAME=\"MULTIPLAYER_HOST_CREATE_MENU\" MENU_ID=\"1\" SPEED=\"0\"/>"
                              L"</GUIMENUS>";

// The blocking text takes the name first and the seconds second, the two YOU_BLOCK texts only the
// seconds. The texts ending in 0 to 3 are sent as four separate chat lines in that order. The
// quotes and bars around each text are not part of what the labels show.
const wchar_t* const kTexts =
    L"<LANGUAGE DEF_LANGUAGE=\"GER\">"
    L"<TEXT NAME=\"SERVER_CLIENT_BLOCKIERT\" LANG=\"GER\"> \"|%s ist seit über %d Sekunden am Zug.|\" </TEXT>"
    L"<TEXT NAME=\"SERVER_YOU_BLOCK\" LANG=\"GER\"> \"|Du bist seit %d Sekunden am Zug.|\" </TEXT>"
    L"<TEXT NAME=\"CLIENT_YOU_BLOCK\" LANG=\"GER\"> \"|Der Tisch wartet seit %d Sekunden.|\" </TEXT>"
    L"<TEXT NAME=\"SERVER_DO_NOT_BLOCK_CLIENT0\" LANG=\"GER\"> \"|Bitte|\" </TEXT>"
    L"<TEXT NAME=\"SERVER_DO_NOT_BLOCK_CLIENT1\" LANG=\"GER\"> \"|spiel|\" </TEXT>"
    L"<TEXT NAME=\"SERVER_DO_NOT_BLOCK_CLIENT2\" LANG=\"GER\"> \"|weiter,|\" </TEXT>"
    L"<TEXT NAME=\"SERVER_DO_NOT_BLOCK_CLIENT3\" LANG=\"GER\"> \"|danke.|\" </TEXT>"
    L"</LANGUAGE>";

// Two machines joined through the relay, sharing one process and therefore one set of GUI
// singletons. The host's chat exists in each test; Anna's is built only where her notices matter,
// and it then works on the same windows as the host's.
struct OnlineChat : OnlineFixture {
    Machine host{'1', "Tisch", true};
    Machine anna{'2', "Anna", false};
    LanguageManager texts;
    std::unique_ptr<IngameChatKiv> hostChat, annaChat;
    KeyState keys;

    void SetUp() override {
        OnlineFixture::SetUp();
        Logger::instance().setQuiet(true);
        guiScreen() = GUIScreen{1024, 768};
        // Menus and windows live in singletons that outlast a test, so leftovers go before the
        // small layout is loaded.
        GUIMenuManagerN::instance().clear();
        GUISystem::instance().clear();
        XMLNode language;
        ASSERT_TRUE(loadXMLNode(language, kTexts, 1));
        texts.loadLanguageFile(top(language));
        ASSERT_TRUE(texts.setLanguage(L"GER"));
        setGuiLanguage(&texts);
        XMLNode layout, menus;
        ASSERT_TRUE(loadXMLNode(layout, L"<GUI>" + menutest::quoteItems(chatWindows()) + L"</GUI>", 1));
        GUISystem::instance().loadLayout(top(layout));
        ASSERT_TRUE(loadXMLNode(menus, L"<MENUFILE>" + std::wstring(kMenus) + L"</MENUFILE>", 1));
        GUIMenuManagerN::instance().loadMenus(top(menus));
        std::memset(keys.keys, 0, sizeof keys.keys);
        std::memset(keys.pressedKeys, 0, sizeof keys.pressedKeys);

        hostChat = std::make_unique<IngameChatKiv>(GUISystem::instance(), GUIMenuManagerN::instance(), texts, host.game);
        hostChat->attach(host.controller.get());
        // Both slots hang on the key state's signals, so the tests go through key events instead
        // of calling the chat's key handlers directly.
        keys.onKeyReleased.connect(hostChat.get(), &IngameChatKiv::onChatKey);
        keys.onKeyTyped.connect(hostChat.get(), &IngameChatKiv::onChatInputDone);
        host.controller->onlineSpielParams.ANZ_STARTKARTEN = 5;
        online(*host.socket);
        join(host, anna, L"Anna");
    }
    void TearDown() override {
        // The chats go first, while the windows and the controllers they are attached to still
        // exist. The language pointer is reset last because it points at a member of this fixture,
        // which dies with the test.
        hostChat.reset();
        annaChat.reset();
        GUIMenuManagerN::instance().clear();
        GUISystem::instance().clear();
        setGuiLanguage(nullptr);
    }
    // The host draws the opener seat from the engine's generator.
    static void openerAt(int index) {
        // The draw is masked to 0..3 and reduced by the two players: 0 and 2 give seat 0, 1 and 3
        // give seat 1. Trying a seed uses up its first number, so a matching seed is set again and
        // the start of the game draws that same number. Nothing else may draw from the generator
        // in between.
        for (uint32_t seed = 1;; ++seed) {
            kissSeed(seed);
            if ((kissRandom() & 3) % 2 == static_cast<uint32_t>(index)) {
                kissSeed(seed);
                return;
            }
        }
    }
    // For the first game of a test only, since it waits for start counts of exactly 1. The limit
    // has to be set before the game starts; 0 means no limit.
    void startPlay(int secondsPerPlayer) {
        host.controller->onlineSpielParams.MP_MAX_TIME_PER_PLAYER = secondsPerPlayer;
        ASSERT_TRUE(host.controller->startGame(7, L"Tisch", nullptr));
        ASSERT_TRUE(pump([&] { return host.playStarts == 1 && anna.playStarts == 1; }));
        ASSERT_TRUE(GUIMenuManagerN::instance().activateMenu(L"MULTIPLAYER_INGAME_MENU", -1));
    }
    // Down and up again, because the chat's key slot is connected to the release.
    void press(unsigned char key) {
        keys.setKey(key, true);
        keys.setKey(key, false);
    }
    // Reads the goal a window is heading for, not how far its animation has got, so no frames need
    // to run before a check. A missing window gives "?", which equals neither AN nor AUS.
    static std::wstring goal(const std::wstring& name) {
        GUIWindow* window = GUISystem::instance().findWindow(name);
        if (!window) return L"?";
        GUIAnimationsGoal target;
        window->getTargetGoal(target);
        return target.getName();
    }
    // A button's text sits on its inner label, so buttons are tried first. The result is null for
    // an unknown name or a window of another kind.
    static GUILabel* label(const std::wstring& name) {
        GUIWindow* window = GUISystem::instance().findWindow(name);
        if (auto* button = dynamic_cast<GUIButton*>(window)) return button->getLabel();
        return dynamic_cast<GUILabel*>(window);
    }
    // The layout gives the panels no children, so each child counted is a chat line. A missing
    // panel counts as 0.
    static size_t panelLines(const std::wstring& panel) {
        GUIWindow* window = GUISystem::instance().findWindow(panel);
        return window ? window->getChildren().size() : 0;
    }
    // The player on turn lets its turn run for that many seconds.
    static void runClock(RommeKiv& game, float seconds) {
        // Steps are whole seconds and a remainder is rounded up: 32 gives 32 updates, 2.5 would
        // give 3. Only the given machine's game advances; the other's turn clock stands still.
        for (float left = seconds; left > 0; left -= 1.0f) game.update(1.0f);
    }
};

} // namespace

TEST_F(OnlineChat, NumpadEnterOpensReturnSendsAndLinesFadeAfterThreeMinutes) {
    // The host must be on turn, since the undo further down is tried for its own player.
    openerAt(0);
    startPlay(0);
    EXPECT_FALSE(hostChat->isChatShown());
    GUILabel* input = label(L"MPIC_ChatNachrichtEingabe");
    ASSERT_NE(input, nullptr);
    input->setText(L"Hallo Anna");

    // Return neither opens the window nor sends while it is hidden.
    press(IngameChatKiv::kKeyReturn);
    EXPECT_FALSE(hostChat->isChatShown());
    EXPECT_EQ(input->getText(), L"Hallo Anna");
    // Numpad Enter opens it; the player's commands stop; a second one keeps it open.
    press(IngameChatKiv::kKeyNumpadEnter);
    ASSERT_TRUE(hostChat->isChatShown());
    EXPECT_EQ(goal(L"MPIC_IngameChatMenu"), L"AN");
    EXPECT_EQ(label(L"MPI_ShowHideChat")->getTextId(), L"CHATVERBERGEN");
    host.game.createUndoPoint(true, true);
    const int history = host.game.getUndoIndex();
    // There must be something to undo; otherwise an unchanged index below would prove nothing
    // about the open chat stopping the command.
    ASSERT_NE(history, host.game.getTurnUndoBase() - 1);
    host.game.executeCommandFor(COMMAND_UNDO, host.game.findLocalNetPlayer());
    press(IngameChatKiv::kKeyNumpadEnter);
    EXPECT_TRUE(hostChat->isChatShown());
    EXPECT_EQ(host.game.getUndoIndex(), history);

    // Return sends the input: shown here, at Anna's through the relay, input emptied.
    press(IngameChatKiv::kKeyReturn);
    EXPECT_EQ(input->getText(), L"");
    ASSERT_TRUE(pump([&] { return anna.chat.size() == 1; }));
    EXPECT_EQ(anna.chat.front(), L"Tisch: Hallo Anna");
    EXPECT_EQ(panelLines(L"MPIC_ChatPanel"), 1u);
    // Anna's line reaches the host's window.
    ASSERT_TRUE(anna.controller->sendChatNachricht(L"Hallo Tisch"));
    ASSERT_TRUE(pump([&] { return hostChat->lines().size() == 2; }));
    // A chat line is a button window, so its text is read through the button's label.
    GUILabel* second = dynamic_cast<GUIButton*>(hostChat->lines().back().line)->getLabel();
    EXPECT_EQ(second->getText(), L"Anna: Hallo Tisch");

    // Closed, an arriving line opens it again.
    hostChat->onCloseButton();
    EXPECT_FALSE(hostChat->isChatShown());
    EXPECT_EQ(goal(L"MPIC_IngameChatMenu"), L"AUS");
    ASSERT_TRUE(anna.controller->sendChatNachricht(L"Noch da?"));
    ASSERT_TRUE(pump([&] { return hostChat->lines().size() == 3; }));
    EXPECT_TRUE(hostChat->isChatShown());

    // Opaque until half a second before 180 s, then fading, then gone.
    GUIWindow* first = hostChat->lines().front().line;
    // The ages add up: 179.4 s is still before 179.5, so opaque; 179.8 s leaves 0.2 of the last
    // 0.5 s, so alpha 0.4; 180.05 s is past the end. All three lines arrived before the first call
    // and expire together.
    hostChat->age(179.4);
    EXPECT_DOUBLE_EQ(first->getDrawOptions().alpha, 1.0);
    hostChat->age(0.4);
    EXPECT_NEAR(first->getDrawOptions().alpha, 0.4, 1e-6);
    hostChat->age(0.25);
    EXPECT_TRUE(hostChat->lines().empty());
    EXPECT_EQ(panelLines(L"MPIC_ChatPanel"), 0u);

    // In the host's lobby Return sends the lobby's input; the host-create menu takes no chat.
    ASSERT_TRUE(GUIMenuManagerN::instance().activateMenu(L"MULTIPLAYER_HOST_CREATE_MENU", -1));
    input->setText(L"nicht hier");
    press(IngameChatKiv::kKeyReturn);
    EXPECT_EQ(input->getText(), L"nicht hier");
    // Puts the host back into the lobby's state without ending the game, so Anna stays connected
    // and can receive the line.
    host.controller->inGame = false;
    hostChat->gameScreenShown = [] { return false; };
    ASSERT_TRUE(GUIMenuManagerN::instance().activateMenu(L"MULTIPLAYER_HOST_WAITCLIENTS_MENU", -1));
    label(L"MPHW_ChatNachrichtEingabe")->setText(L"Gleich geht es los");
    press(IngameChatKiv::kKeyReturn);
    // Four lines: the host's greeting, Anna's own two, which her list holds as well, and this one.
    // The text typed in the host-create menu is not among them.
    ASSERT_TRUE(pump([&] { return anna.chat.size() == 4; }));
    EXPECT_EQ(anna.chat.back(), L"Tisch: Gleich geht es los");
    EXPECT_EQ(panelLines(L"MPHW_ChatPanel"), 1u);
}

// Host and Anna play a turn each, once with a limit of 30 s per player and
// once without one.
TEST_F(OnlineChat, NoticesFollowTheTurnClockAndNeverShowWithoutALimit) {
    annaChat = std::make_unique<IngameChatKiv>(GUISystem::instance(), GUIMenuManagerN::instance(), texts, anna.game);
    annaChat->attach(anna.controller.get());
    // The pass with a limit comes first, so the second also checks that the notice Anna was left
    // with is gone again.
    for (const int limit : {30, 0}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        const bool shown = limit > 0;
        // Two seconds past the limit, or ten minutes when there is none, long enough for a wrongly
        // shown notice to turn up.
        const float waited = shown ? static_cast<float>(limit) + 2.0f : 600.0f;
        openerAt(0);
        // Start counts run on across both passes, so each waits for one more than before; this is
        // why startPlay does not fit here.
        const int starts = host.playStarts;
        host.controller->onlineSpielParams.MP_MAX_TIME_PER_PLAYER = limit;
        ASSERT_TRUE(host.controller->startGame(7, L"Tisch", nullptr));
        ASSERT_TRUE(pump([&] { return host.playStarts == starts + 1 && anna.playStarts == starts + 1; }));
        ASSERT_TRUE(GUIMenuManagerN::instance().activateMenu(L"MULTIPLAYER_INGAME_MENU", -1));

        // The host holds the table up: it is told so.
        ASSERT_EQ(host.game.getCurrentIndex(), 0);
        runClock(host.game, waited);
        EXPECT_EQ(goal(L"MPI_ClientDontBlockMessage") == L"AN", shown);
        // The text names the limit of 30 s although the clock has run for 32.
        if (shown) EXPECT_EQ(label(L"MPI_ClientDontBlockLabel")->getText(), L"Du bist seit 30 Sekunden am Zug.");

        // Its turn ends: the notice goes; Anna is on turn everywhere.
        auto* player = static_cast<RommePlayerKiv*>(host.game.getCurrentPlayer());
        // A turn by hand: discard, take the card out of the hand, mark the turn finished, and only
        // then send the player data, so that it carries the finished turn to Anna.
        KarteKiv* card = player->getKarten().front();
        ASSERT_TRUE(host.game.discard(card));
        player->removeKarte(card);
        player->setTurnFinished(true);
        host.controller->sendPlayerDaten(*player);
        // The turn passes on inside the games' updates, so both are driven while waiting. The
        // steps are tiny to keep the new turn's clock near zero.
        ASSERT_TRUE(pump([&] {
            host.game.update(0.01f);
            anna.game.update(0.01f);
            return host.game.getCurrentIndex() == 1 && anna.game.getCurrentIndex() == 1;
        }));
        EXPECT_NE(goal(L"MPI_ClientDontBlockMessage"), L"AN");

        // Anna takes too long: the host sees who, Anna is told.
        runClock(host.game, waited);
        EXPECT_EQ(goal(L"MPI_ServerClientIsBlockingMessage") == L"AN", shown);
        EXPECT_EQ(hostChat->blockingPeerId() == host.game.getPlayer(1)->getPeerId(), shown);
        if (shown)
            EXPECT_EQ(label(L"MPI_ServerClientIsBlockingLabel")->getText(), L"Anna ist seit über 30 Sekunden am Zug.");
        // Each machine measures the turn by its own game, so Anna's clock has to run separately
        // before she is told.
        runClock(anna.game, waited);
        EXPECT_EQ(goal(L"MPI_ClientDontBlockMessage") == L"AN", shown);
        if (shown) EXPECT_EQ(label(L"MPI_ClientDontBlockLabel")->getText(), L"Der Tisch wartet seit 30 Sekunden.");

        // Reminding sends her the four lines (none without a blocking player) and closes the notice.
        const size_t lines = anna.chat.size();
        hostChat->onInformButton();
        EXPECT_NE(goal(L"MPI_ServerClientIsBlockingMessage"), L"AN");
        EXPECT_EQ(hostChat->blockingPeerId(), "");
        if (shown) {
            ASSERT_TRUE(pump([&] { return anna.chat.size() == lines + 4; }));
            EXPECT_EQ(std::vector<std::wstring>(anna.chat.end() - 4, anna.chat.end()),
                      (std::vector<std::wstring>{L"Bitte", L"spiel", L"weiter,", L"danke."}));
        } else {
            // No message is expected, so there is no condition to wait for; the traffic is left to
            // settle before the count is compared.
            settle();
            EXPECT_EQ(anna.chat.size(), lines);
        }
    }
}

// The host's notice stands while the table's players are made anew (the next game
// starts): reminding still reaches the peer it named, and reads nothing of the old players.
TEST_F(OnlineChat, TheBlockingNoticeOutlivesThePlayersItNamed) {
    openerAt(1);
    startPlay(30);
    ASSERT_EQ(host.game.getCurrentIndex(), 1);
    // Kept as a copy of the text, because the player it comes from is replaced below.
    const std::string annasPeer = host.game.getPlayer(1)->getPeerId();
    runClock(host.game, 32.0f);
    ASSERT_EQ(goal(L"MPI_ServerClientIsBlockingMessage"), L"AN");
    host.game.clearRoundStarted();
    host.game.createPlayers(2, 0);
    EXPECT_EQ(hostChat->blockingPeerId(), annasPeer);
    const size_t lines = anna.chat.size();
    hostChat->onInformButton();
    ASSERT_TRUE(pump([&] { return anna.chat.size() == lines + 4; }));
    EXPECT_EQ(anna.chat.back(), L"danke.");
}
