// The lobby menus on the program's own data, in German and English: the
// multiplayer entry, opening a table, the host's client list with a selected
// guest, the join question, the client's table list and its waiting screen.
// With CG_SCREENSHOT_DIR set each is written there as romme_lobby_<menu>_<lang>.png.
#include "ProgramDataScreens.h"
#include "GamePackets.h"
#include "LobbyKiv.h"
#include "MessageMenusKiv.h"
#include "MultiplayerControllerKiv.h"
#include "RommeKiv.h"
#include "StyleKiv.h"
#include "TCPRelaySocket.h"

using namespace Velkor;

namespace {

using namespace romme_screens;

class LobbyScreens : public ProgramDataScreens {
protected:
    static void SetUpTestSuite() { openProgramData("romme lobby", "romme_lobby_screens", L"BG"); }
    static void TearDownTestSuite() { closeProgramData(); }
};

} // namespace

TEST_F(LobbyScreens, EveryLobbyMenuShowsItsTextsAndListsInBothLanguages) {
    StyleManagerKiv::instance().clear();
    RommeKiv game;
    MessageMenusKiv messages(GUISystem::instance(), GUIMenuManagerN::instance(), *languages, *textures);
    MultiplayerControllerKiv controller(game);
    for (const wchar_t* language : {L"GER", L"ENG"}) {
        SCOPED_TRACE(std::string(language, language + 3));
        const std::string suffix = language == std::wstring(L"GER") ? "_de.png" : "_en.png";
        ASSERT_TRUE(languages->setLanguage(language));
        LobbyKiv lobby(GUISystem::instance(), GUIMenuManagerN::instance(), *languages, messages, controller);
        lobby.clientId = std::string(100, '1');
        // Nobody listens there: the sockets exist, nothing arrives.
        lobby.relay.port = 9;
        lobby.hooks.hostServerName = [] { return std::string("J\xFCrgens Tisch"); };

        for (const auto& [menu, file] : {std::pair{L"MULTIPLAYERMENU", "romme_lobby_multiplayer"},
                                         std::pair{L"MULTIPLAYER_HOST_CREATE_MENU", "romme_lobby_create"}}) {
            ASSERT_TRUE(GUIMenuManagerN::instance().activateMenu(menu, -1));
            settleGui();
            screenshot(file + suffix);
        }

        // The host: two guests, the second selected; then a third asks to join.
        lobby.openRelayHost();
        ASSERT_TRUE(GUIMenuManagerN::instance().activateMenu(L"MULTIPLAYER_HOST_WAITCLIENTS_MENU", -1));
        controller.clientEntries = {{std::string(100, '2'), L"Friederike-Anne"}, {std::string(100, '3'), L"Özlem"}};
        lobby.buildClientPanel();
        GUIWindow* panel = GUISystem::instance().findWindow(L"MPHW_ClientPanel");
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->getChildren().size(), 2u);
        lobby.onClientEntryClicked(*panel->getChildren()[1]);
        settleGui();
        EXPECT_EQ(labelOf(L"ConnectedClientNr1")->getFontName(), L"ActiveServerFont");
        EXPECT_EQ(labelOf(L"ConnectedClientNr0")->getFontName(), L"ServerFont");
        EXPECT_DOUBLE_EQ(GUISystem::instance().findWindow(L"MPHW_StartButton")->getDrawOptions().alpha, 1.0);
        EXPECT_FALSE(labelOf(L"MPHW_SperreHostButton")->getText().empty());
        screenshot("romme_lobby_host" + suffix);
        static_cast<TCPRelayServerSocket*>(lobby.socket())->onJoinRequest.emit(
            *static_cast<TCPRelayServerSocket*>(lobby.socket()), std::string(100, '4'), "Karl");
        // As the frame does when a request waits (no relay runs here).
        ASSERT_TRUE(GUIMenuManagerN::instance().activateMenu(L"MULTIPLAYER_HOST_CONNECT_CLIENTS_MENU", -1));
        lobby.showJoinRequestName();
        EXPECT_EQ(labelOf(L"MPHWC_ClientNameButton")->getText(), L"Karl");
        settleGui();
        screenshot("romme_lobby_request" + suffix);
        lobby.shutdown();

        // The client: three tables, the second selected; then joined.
        lobby.connectRelayAsClient();
        ASSERT_TRUE(GUIMenuManagerN::instance().activateMenu(L"GENERALCANCELMENU", -1));
        static_cast<TCPRelayClient*>(lobby.socket())->onServerList.emit(
            {{std::string(100, '5'), "J\xFCrgens Tisch"}, {std::string(100, '6'), "Romm\xE9-Runde"}, {std::string(100, '7'), "Abendspiel"}});
        ASSERT_EQ(lobby.servers().size(), 3u);
        GUIWindow* servers = GUISystem::instance().findWindow(L"MPC_ServerPanel");
        ASSERT_NE(servers, nullptr);
        ASSERT_EQ(servers->getChildren().size(), 3u);
        lobby.onServerEntryClicked(*servers->getChildren()[1]);
        settleGui();
        EXPECT_DOUBLE_EQ(GUISystem::instance().findWindow(L"MPC_ConnectButton")->getDrawOptions().alpha, 1.0);
        screenshot("romme_lobby_search" + suffix);
        lobby.onConnectButton();
        EXPECT_EQ(GUIMenuManagerN::instance().getActiveMenu()->getName(), L"GENERALCANCELMENU");
        static_cast<TCPRelayClientSocket*>(lobby.socket())->onJoinAccepted.emit(
            *static_cast<TCPRelayClientSocket*>(lobby.socket()), std::string(100, '6'));
        settleGui();
        EXPECT_EQ(GUIMenuManagerN::instance().getActiveMenu()->getName(), L"MULTIPLAYER_CLIENT_WAITSTART_MENU");
        EXPECT_NE(labelOf(L"MPCW_ConnectedWithLabel")->getText().find(L"Romm\xE9-Runde"), std::wstring::npos);
        screenshot("romme_lobby_waitstart" + suffix);
        lobby.shutdown();
    }
}

// When a table ends, everyone reads why and for whom: the host the player it
// lost, a guest what the host told it, in both languages.
TEST_F(LobbyScreens, ATableThatEndsSaysWhyAndForWhomInBothLanguages) {
    StyleManagerKiv::instance().clear();
    RommeKiv game;
    MessageMenusKiv messages(GUISystem::instance(), GUIMenuManagerN::instance(), *languages, *textures);
    MultiplayerControllerKiv controller(game);
    for (const wchar_t* language : {L"GER", L"ENG"}) {
        SCOPED_TRACE(std::string(language, language + 3));
        const std::string suffix = language == std::wstring(L"GER") ? "_de.png" : "_en.png";
        ASSERT_TRUE(languages->setLanguage(language));
        auto expected = [&](const wchar_t* id, const std::wstring& name) {
            const Text* format = languages->findText(id);
            return format ? format->formatText(1, name) : std::wstring(L"?");
        };
        LobbyKiv lobby(GUISystem::instance(), GUIMenuManagerN::instance(), *languages, messages, controller);
        lobby.clientId = std::string(100, '1');
        lobby.relay.port = 9; // nobody listens: the sockets exist, nothing arrives
        lobby.hooks.inGame = [] { return true; };

        // The host loses a guest mid-game.
        lobby.openRelayHost();
        controller.clientEntries = {{std::string(100, '2'), L"Friederike-Anne"}, {std::string(100, '3'), L"\xD6zlem"}};
        auto* server = static_cast<TCPRelayServerSocket*>(lobby.socket());
        server->onClientLeft.emit(*server, std::string(100, '2'), 1, false);
        settleGui();
        EXPECT_EQ(GUIMenuManagerN::instance().getActiveMenu()->getName(), L"MULTIPLAYER_CONNECTION_LOST_MENU");
        EXPECT_EQ(labelOf(L"MPCL_Label")->getText(), expected(L"PLAYER_LOST_TABLE", L"Friederike-Anne"));
        screenshot("romme_table_lost" + suffix);
        lobby.shutdown();

        // A guest leaves mid-game of its own accord.
        lobby.openRelayHost();
        controller.clientEntries = {{std::string(100, '2'), L"Friederike-Anne"}, {std::string(100, '3'), L"\xD6zlem"}};
        server = static_cast<TCPRelayServerSocket*>(lobby.socket());
        server->onClientLeft.emit(*server, std::string(100, '3'), 1, true);
        settleGui();
        EXPECT_EQ(GUIMenuManagerN::instance().getActiveMenu()->getName(), L"MULTIPLAYER_CONNECTION_LOST_MENU");
        EXPECT_EQ(labelOf(L"MPCL_Label")->getText(), expected(L"PLAYER_LEFT_TABLE", L"\xD6zlem"));
        screenshot("romme_table_left" + suffix);
        lobby.shutdown();

        // A guest whose host's connection ends without a word.
        lobby.connectRelayAsClient();
        auto* orphan = static_cast<TCPRelayClientSocket*>(lobby.socket());
        orphan->onHostGone.emit(*orphan, false, false, true);
        settleGui();
        EXPECT_EQ(GUIMenuManagerN::instance().getActiveMenu()->getName(), L"GENERALOKMENU");
        EXPECT_EQ(labelOf(L"MPGO_Label")->getText(), languages->getText(L"VERBINDUNG_VERLOREN_SERVER"));
        lobby.shutdown();

        // A guest's own machine finds the move against the rules that the host
        // forwarded from another guest: that guest is named, not the host.
        lobby.connectRelayAsClient();
        controller.clientEntries = {{std::string(100, '3'), L"\xD6zlem"}};
        controller.peerBroken.emit(std::string(100, '3'));
        settleGui();
        EXPECT_EQ(GUIMenuManagerN::instance().getActiveMenu()->getName(), L"GENERALOKMENU");
        EXPECT_EQ(labelOf(L"MPGO_Label")->getText(), expected(L"PLAYER_BROKE_RULES", L"\xD6zlem"));
        lobby.shutdown();
        controller.clientEntries.clear();

        // A guest hears that another guest was given up for a move against the rules.
        lobby.connectRelayAsClient();
        auto* client = static_cast<TCPRelayClientSocket*>(lobby.socket());
        controller.tableEnding.emit(TableCheckPaketKiv::PlayerBroke, L"\xD6zlem");
        client->onHostGone.emit(*client, false, false, false);
        settleGui();
        EXPECT_EQ(GUIMenuManagerN::instance().getActiveMenu()->getName(), L"GENERALOKMENU");
        EXPECT_EQ(labelOf(L"MPGO_Label")->getText(), expected(L"PLAYER_BROKE_RULES", L"\xD6zlem"));
        screenshot("romme_table_broken" + suffix);
        // Its own table is not the host's.
        controller.tablesDiffer.emit(std::string(100, '1'));
        settleGui();
        EXPECT_EQ(labelOf(L"MPGO_Label")->getText(), languages->getText(L"GAMES_DIFFERED"));
        screenshot("romme_table_differs" + suffix);
        lobby.shutdown();
    }
}
