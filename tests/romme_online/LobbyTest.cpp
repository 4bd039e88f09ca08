// The lobby of one program against scripted peers: bare relay sockets that
// ask to join, withdraw, host tables and close them, all through the real
// relay server in this process.
#include "../romme_app/menu_fixture.h"
#include "../romme_net/RelayTestSupport.h"
#include "GamePackets.h"
#include "RelayKeyStore.h"
#include "LobbyKiv.h"
#include "MessageMenusKiv.h"
#include "MultiplayerControllerKiv.h"
#include "RommeKiv.h"
#include "TCPRelaySocket.h"

namespace {

using namespace Velkor;
const RelayGameInfo kGame(L"QDK", 1, 6, 0, 0);

const std::vector<std::wstring> kMenus = {
    L"HAUPTMENU",         L"MULTIPLAYERMENU",          L"GENERALOKMENU",
    L"GENERALCANCELMENU", L"GENERALWAITMENU",          L"MULTIPLAYER_CLIENT_SEARCHSERVERS_MENU",
    L"MULTIPLAYER_CLIENT_WAITSTART_MENU",              L"MULTIPLAYER_HOST_WAITCLIENTS_MENU",
    L"MULTIPLAYER_HOST_CONNECT_CLIENTS_MENU",          L"MULTIPLAYER_CONNECTION_LOST_MENU",
    L"MULTIPLAYER_INGAME_MENU"};

// What a guest's socket heard of its host going.
struct HostGoneEar : sigslot::has_slots {
    bool told = false, kicked = false;
    void onGone(const TCPRelayClientSocket&, bool wasKicked, bool, bool) {
        told = true;
        kicked = wasKicked;
    }
};

// What a guest's socket heard of why its table ended.
struct TableEndEar : sigslot::has_slots {
    std::vector<int> reasons;
    std::vector<std::wstring> names;
    void onPacket(const std::string&, const RelayUserDatenPaket_OLD* header, const char* data, unsigned int length) {
        TableCheckPaketKiv packet;
        if (header->getPacketType() != PaketTableCheck || packet.read(data, static_cast<int>(length)) < 0 ||
            packet.kind != TableCheckPaketKiv::TableEnds)
            return;
        reasons.push_back(packet.reason);
        names.push_back(packet.playerName);
    }
};

struct LobbyFixture : menutest::MenuFixture, relaytest::RelayFixture {
    std::unique_ptr<RommeKiv> game;
    std::unique_ptr<MessageMenusKiv> messages;
    std::unique_ptr<MultiplayerControllerKiv> controller;
    std::unique_ptr<LobbyKiv> lobby;
    std::vector<TCPRelaySocket*> peers;
    bool inGame = false;

    void SetUp() override {
        MenuFixture::SetUp();
        StyleManagerKiv::instance().clear();
        StyleManagerKiv::instance().setScreenSize({1024.0f, 768.0f});
        using menutest::button;
        using menutest::label;
        loadLayout(menutest::plainWindow(L"MPC_ServerPanel") + button(L"MPC_ServerVorlage") +
                       menutest::plainWindow(L"MPHW_ClientPanel") + button(L"MPC_ClientVorlage") +
                       button(L"MPC_ConnectButton") + button(L"MPHW_KickClientButton") + button(L"MPHW_StartButton") +
                       button(L"MPHW_SperreHostButton", L"SPERRE_HOST_BUTTON") + button(L"MPHWC_ClientNameButton") +
                       label(L"MPGC_Label") + label(L"MPGO_Label") + label(L"MPGW_Label") +
                       label(L"MPCW_ConnectedWithLabel") + label(L"MPCL_Label"),
                   kMenus);
        loadTexts({{L"VERBUNDEN_MIT", L"Verbunden mit ", L"Connected to "},
                   {L"WIRD_VERBUNDEN_MIT_BUTTON", L"Anfrage an ", L"Asking "},
                   {L"WIRD_VERBUNDEN_MIT_HINWEIS", L" Bitte warten", L" Please wait"},
                   {L"PLAYER_LOST_TABLE", L"%s ist weg.", L"%s is gone."},
                   {L"PLAYER_LEFT_TABLE", L"%s ist gegangen.", L"%s went."},
                   {L"PLAYER_BROKE_RULES", L"%s hat geschummelt.", L"%s cheated."}});
        menus().activateMenu(L"HAUPTMENU", 0);
        game = std::make_unique<RommeKiv>();
        messages = std::make_unique<MessageMenusKiv>(gui(), menus(), language, textures);
        controller = std::make_unique<MultiplayerControllerKiv>(*game);
        lobby = std::make_unique<LobbyKiv>(gui(), menus(), language, *messages, *controller);
        lobby->relay.port = port();
        lobby->clientId = relaytest::peerId('1');
        lobby->hooks.profileNameAnsi = [] { return std::string("Otto"); };
        lobby->hooks.hostServerName = [] { return std::string("Ottos Tisch"); };
        lobby->hooks.inGame = [this] { return inGame; };
        messages->actions.onlineHasTrace = [this] { return lobby->hasTrace(); };
        messages->actions.leaveMultiplayer = [this](const std::wstring& menu) { lobby->leaveMultiplayer(menu); };
        messages->actions.resetServerSelection = [this] { lobby->resetServerSelection(); };
        messages->actions.refreshServerList = [this] { lobby->refreshServerList(); };
    }
    void TearDown() override {
        lobby.reset();
        controller.reset();
        messages.reset();
        game.reset();
        MenuFixture::TearDown();
    }

    bool pump(const std::function<bool()>& done, int limitMs = 5000) {
        return runUntil(done, [&] {
            lobby->update();
            for (TCPRelaySocket* peer : peers) peer->update();
        }, limitMs);
    }
    void settle() { pump([] { return false; }, 150); }

    template <class Socket> std::unique_ptr<Socket> peer(char digit, const std::string& name) {
        auto socket = std::make_unique<Socket>(relaytest::peerId(digit), name, &kGame);
        peers.push_back(socket.get());
        socket->connect("127.0.0.1", port());
        EXPECT_TRUE(pump([&] { return socket->isAuthenticated(); }));
        return socket;
    }
    void ask(TCPRelayClientSocket& client) {
        RelayConnectionDatenPaket_OLD request(client.getPeerId(), lobby->clientId, client.getName(), VerbindungJoinRequest);
        client.send(&request, false, false);
    }
    void withdraw(TCPRelayClientSocket& client) {
        RelayConnectionDatenPaket_OLD leave(client.getPeerId(), lobby->clientId, client.getName(), VerbindungLeave);
        client.send(&leave, false, false);
    }
    // A guest that asks the table and is taken in.
    void seat(std::vector<std::unique_ptr<TCPRelayClientSocket>>& guests, char digit, const std::string& name) {
        guests.push_back(peer<TCPRelayClientSocket>(digit, name));
        TCPRelayClientSocket& guest = *guests.back();
        ask(guest);
        ASSERT_TRUE(pump([&] { return !lobby->requests().empty(); }));
        lobby->onAcceptButton();
        ASSERT_TRUE(pump([&] { return guest.isJoined(); }));
    }
    void host() {
        lobby->openRelayHost();
        ASSERT_TRUE(pump([&] { return currentMenu() == L"MULTIPLAYER_HOST_WAITCLIENTS_MENU"; }));
    }
    void client() {
        lobby->connectRelayAsClient();
        ASSERT_TRUE(pump([&] { return currentMenu() == L"GENERALCANCELMENU"; }));
    }
    double alpha(const std::wstring& name) { return window(name)->getDrawOptions().alpha; }
    std::wstring textIdOf(const std::wstring& name) {
        auto* found = menuwindows_label(name);
        return found ? found->getTextId() : L"?";
    }
    GUILabel* menuwindows_label(const std::wstring& name) {
        GUIWindow* found = gui().findWindow(name);
        if (auto* asButton = dynamic_cast<GUIButton*>(found)) return asButton->getLabel();
        return dynamic_cast<GUILabel*>(found);
    }
    // Selects list entry i by clicking its panel window.
    void clickEntry(const std::wstring& panel, size_t index) {
        GUIWindow* list = window(panel);
        ASSERT_NE(list, nullptr);
        std::vector<GUIWindow*> entries;
        for (GUIWindow* child : list->getChildren()) entries.push_back(child);
        ASSERT_LT(index, entries.size());
        entries[index]->leftClicked.emit(*entries[index]);
    }
    size_t panelSize(const std::wstring& panel) { return window(panel)->getChildren().size(); }
};

TEST_F(LobbyFixture, JoinRequestsQueueOncePerPeerAndWithdrawnOnesLeaveTheQueue) {
    host();
    EXPECT_DOUBLE_EQ(alpha(L"MPHW_StartButton"), 0.5);
    auto anna = peer<TCPRelayClientSocket>('2', "Anna");
    auto bert = peer<TCPRelayClientSocket>('3', "Bert");
    ask(*anna);
    ASSERT_TRUE(pump([&] { return currentMenu() == L"MULTIPLAYER_HOST_CONNECT_CLIENTS_MENU"; }));
    EXPECT_EQ(textOf(L"MPHWC_ClientNameButton"), L"Anna");
    ask(*anna);
    ask(*bert);
    ASSERT_TRUE(pump([&] { return lobby->requests().size() == 2; }));
    settle();
    EXPECT_EQ(lobby->requests().size(), 2u);
    // A withdrawn request further back is dropped; the host is still asked about Anna.
    withdraw(*bert);
    ASSERT_TRUE(pump([&] { return lobby->requests().size() == 1; }));
    EXPECT_EQ(currentMenu(), L"MULTIPLAYER_HOST_CONNECT_CLIENTS_MENU");
    // The request being asked about is withdrawn: back to the table.
    withdraw(*anna);
    ASSERT_TRUE(pump([&] { return lobby->requests().empty(); }));
    EXPECT_EQ(currentMenu(), L"MULTIPLAYER_HOST_WAITCLIENTS_MENU");
    EXPECT_TRUE(lobby->clients().empty());
}

TEST_F(LobbyFixture, AcceptedClientsFillThePanelAndKickEmptiesTheSelection) {
    host();
    auto anna = peer<TCPRelayClientSocket>('2', "Anna");
    ask(*anna);
    ASSERT_TRUE(pump([&] { return currentMenu() == L"MULTIPLAYER_HOST_CONNECT_CLIENTS_MENU"; }));
    lobby->onAcceptButton();
    ASSERT_TRUE(pump([&] { return anna->isJoined(); }));
    EXPECT_EQ(currentMenu(), L"MULTIPLAYER_HOST_WAITCLIENTS_MENU");
    ASSERT_EQ(lobby->clients().size(), 1u);
    EXPECT_EQ(panelSize(L"MPHW_ClientPanel"), 1u);
    EXPECT_DOUBLE_EQ(alpha(L"MPHW_StartButton"), 1.0);
    EXPECT_DOUBLE_EQ(alpha(L"MPHW_KickClientButton"), 0.5);

    clickEntry(L"MPHW_ClientPanel", 0);
    EXPECT_EQ(lobby->selectedClientId(), anna->getPeerId());
    EXPECT_EQ(menuwindows_label(L"ConnectedClientNr0")->getFontName(), L"ActiveServerFont");
    EXPECT_DOUBLE_EQ(alpha(L"MPHW_KickClientButton"), 1.0);

    HostGoneEar ear;
    anna->onHostGone.connect(&ear, &HostGoneEar::onGone);
    lobby->onKickButton();
    EXPECT_TRUE(lobby->clients().empty());
    EXPECT_TRUE(lobby->selectedClientId().empty());
    EXPECT_EQ(panelSize(L"MPHW_ClientPanel"), 0u);
    EXPECT_DOUBLE_EQ(alpha(L"MPHW_KickClientButton"), 0.5);
    EXPECT_DOUBLE_EQ(alpha(L"MPHW_StartButton"), 0.5);
    ASSERT_TRUE(pump([&] { return ear.kicked; }));
}

TEST_F(LobbyFixture, ALockedTableHearsNoRequestsAndAFourthClientIsRefused) {
    host();
    lobby->onLockButton(*window(L"MPHW_SperreHostButton"));
    EXPECT_EQ(textIdOf(L"MPHW_SperreHostButton"), L"OEFFNE_HOST_BUTTON");
    auto anna = peer<TCPRelayClientSocket>('2', "Anna");
    ask(*anna);
    settle();
    EXPECT_TRUE(lobby->requests().empty());
    lobby->onLockButton(*window(L"MPHW_SperreHostButton"));
    EXPECT_EQ(textIdOf(L"MPHW_SperreHostButton"), L"SPERRE_HOST_BUTTON");

    // Two guests seated, then two requests wait: the first fills the table, the second is refused.
    std::vector<std::unique_ptr<TCPRelayClientSocket>> guests;
    for (char digit : {'3', '4'}) ASSERT_NO_FATAL_FAILURE(seat(guests, digit, std::string("Gast") + digit));
    auto carl = peer<TCPRelayClientSocket>('5', "Carl");
    ask(*anna);
    ask(*carl);
    ASSERT_TRUE(pump([&] { return lobby->requests().size() == 2; }));
    bool refused = false;
    struct Ear : sigslot::has_slots {
        bool* refused;
        void onRefused(const TCPRelayClientSocket&, bool) { *refused = true; }
    } ear;
    ear.refused = &refused;
    carl->onJoinRefused.connect(&ear, &Ear::onRefused);
    lobby->onAcceptButton();
    lobby->onAcceptButton();
    EXPECT_EQ(lobby->clients().size(), 3u);
    ASSERT_TRUE(pump([&] { return refused; }));
    EXPECT_FALSE(carl->isJoined());
}

TEST_F(LobbyFixture, ServerListsListEachTableOnceAndLateOrEmptyListsAreHandled) {
    auto table = peer<TCPRelayServerSocket>('7', "Tisch");
    client();
    ASSERT_TRUE(pump([&] { return currentMenu() == L"MULTIPLAYER_CLIENT_SEARCHSERVERS_MENU"; }));
    ASSERT_EQ(lobby->servers().size(), 1u);
    EXPECT_EQ(lobby->servers()[0].name, L"Tisch");
    EXPECT_DOUBLE_EQ(alpha(L"MPC_ConnectButton"), 0.5);

    auto* relayClient = static_cast<TCPRelayClient*>(lobby->socket());
    // A doubled id is listed once.
    lobby->onFindServerButton();
    relayClient->onServerList.emit({{relaytest::peerId('8'), "Eins"}, {relaytest::peerId('8'), "Zwei"}});
    ASSERT_EQ(lobby->servers().size(), 1u);
    EXPECT_EQ(lobby->servers()[0].name, L"Eins");
    EXPECT_EQ(panelSize(L"MPC_ServerPanel"), 1u);
    // A list after the fetch was cancelled is ignored.
    lobby->onFindServerButton();
    messages->onCancelButton();
    EXPECT_EQ(currentMenu(), L"MULTIPLAYER_CLIENT_SEARCHSERVERS_MENU");
    relayClient->onServerList.emit({{relaytest::peerId('9'), "Spaet"}});
    EXPECT_EQ(lobby->servers()[0].name, L"Eins");
    // An empty list is told; OK returns to the search with nothing selected.
    lobby->onFindServerButton();
    relayClient->onServerList.emit({});
    EXPECT_EQ(currentMenu(), L"GENERALOKMENU");
    EXPECT_EQ(textIdOf(L"MPGO_Label"), L"NO_SERVERS_AVAILABLE");
    messages->onOkButton();
    EXPECT_EQ(currentMenu(), L"MULTIPLAYER_CLIENT_SEARCHSERVERS_MENU");
    EXPECT_TRUE(lobby->selectedServerId().empty());
    EXPECT_TRUE(lobby->isOnline());
}

TEST_F(LobbyFixture, AClientJoinsATableAndSeesItClose) {
    auto table = peer<TCPRelayServerSocket>('7', "Langer Tischname");
    client();
    ASSERT_TRUE(pump([&] { return currentMenu() == L"MULTIPLAYER_CLIENT_SEARCHSERVERS_MENU"; }));
    lobby->onConnectButton(); // nothing selected: nothing happens
    EXPECT_EQ(currentMenu(), L"MULTIPLAYER_CLIENT_SEARCHSERVERS_MENU");
    clickEntry(L"MPC_ServerPanel", 0);
    EXPECT_DOUBLE_EQ(alpha(L"MPC_ConnectButton"), 1.0);
    lobby->onConnectButton();
    EXPECT_EQ(textOf(L"MPGC_Label"), L"Anfrage an Langer Tischnam. Bitte warten");
    ASSERT_TRUE(pump([&] { return currentMenu() == L"MULTIPLAYER_CLIENT_WAITSTART_MENU"; }));
    EXPECT_EQ(textOf(L"MPCW_ConnectedWithLabel"), L"Verbunden mit Langer Tischnam");
    EXPECT_EQ(controller->selectedServer, table->getPeerId());
    table->closeAll(false, false);
    ASSERT_TRUE(pump([&] { return currentMenu() == L"GENERALOKMENU"; }));
    EXPECT_EQ(textIdOf(L"MPGO_Label"), L"SERVER_CLOSED");
    EXPECT_TRUE(controller->selectedServer.empty());
    // Meanwhile the host's connection ends and a table opens.
    table->requestShutdown(false, 0);
    auto next = peer<TCPRelayServerSocket>('6', "Neuer Tisch");
    // Back at the search the closed table is no longer offered: asking it would wait for ever.
    messages->onOkButton();
    EXPECT_EQ(currentMenu(), L"MULTIPLAYER_CLIENT_SEARCHSERVERS_MENU");
    EXPECT_TRUE(lobby->servers().empty());
    EXPECT_EQ(panelSize(L"MPC_ServerPanel"), 0u);
    // The list is asked for anew on the way back: the new table comes without "search again".
    ASSERT_TRUE(pump([&] { return lobby->servers().size() == 1; }));
    EXPECT_EQ(lobby->servers()[0].name, L"Neuer Tisch");
    EXPECT_EQ(panelSize(L"MPC_ServerPanel"), 1u);
    EXPECT_EQ(currentMenu(), L"MULTIPLAYER_CLIENT_SEARCHSERVERS_MENU");

    // Leaving a table before its start is a way back too.
    clickEntry(L"MPC_ServerPanel", 0);
    lobby->onConnectButton();
    ASSERT_TRUE(pump([&] { return currentMenu() == L"MULTIPLAYER_CLIENT_WAITSTART_MENU"; }));
    auto third = peer<TCPRelayServerSocket>('5', "Dritter Tisch");
    lobby->onClientCancelButton();
    EXPECT_EQ(currentMenu(), L"MULTIPLAYER_CLIENT_SEARCHSERVERS_MENU");
    ASSERT_TRUE(pump([&] { return lobby->servers().size() == 2; }));
    EXPECT_EQ(currentMenu(), L"MULTIPLAYER_CLIENT_SEARCHSERVERS_MENU");
}

// The search lists a table only while it takes guests: not while its host
// has closed it, nor once its game has started; opened again, it is listed.
TEST_F(LobbyFixture, ATableIsListedOnlyWhileItTakesGuests) {
    host();
    auto anna = peer<TCPRelayClientSocket>('2', "Anna");
    struct ListEar : sigslot::has_slots {
        std::vector<std::vector<ServerInfo>> lists;
        void onList(const std::vector<ServerInfo>& list) { lists.push_back(list); }
    } ear;
    anna->onServerList.connect(&ear, &ListEar::onList);
    const auto listedNames = [&] {
        // What the host told the relay has arrived there first.
        EXPECT_TRUE(pump([&] { return !lobby->socket()->hasOutgoingWork(); }));
        ear.lists.clear();
        anna->requestServerList();
        std::vector<std::string> names;
        if (!pump([&] { return !ear.lists.empty(); })) return std::vector<std::string>{"no list"};
        for (const ServerInfo& server : ear.lists.front()) names.push_back(server.name);
        return names;
    };
    const std::vector<std::string> open = {"Ottos Tisch"}, none;
    EXPECT_EQ(listedNames(), open);
    lobby->onLockButton(*window(L"MPHW_SperreHostButton"));
    EXPECT_EQ(listedNames(), none);
    lobby->onLockButton(*window(L"MPHW_SperreHostButton"));
    EXPECT_EQ(listedNames(), open);

    std::vector<std::unique_ptr<TCPRelayClientSocket>> guests;
    ASSERT_NO_FATAL_FAILURE(seat(guests, '3', "Bert"));
    ASSERT_TRUE(lobby->onStartButton(1, L"Otto", nullptr));
    EXPECT_EQ(listedNames(), none);
}

// A table that closed (or began its game) after the list came: asking it
// tells the guest the host closed it, and the search no longer offers it.
TEST_F(LobbyFixture, AGuestAskingATableClosedSinceTheListCameIsToldItClosed) {
    auto table = peer<TCPRelayServerSocket>('7', "Tisch");
    client();
    ASSERT_TRUE(pump([&] { return currentMenu() == L"MULTIPLAYER_CLIENT_SEARCHSERVERS_MENU"; }));
    clickEntry(L"MPC_ServerPanel", 0);
    table->setOpen(false);
    lobby->onConnectButton();
    ASSERT_TRUE(pump([&] { return currentMenu() == L"GENERALOKMENU"; }));
    EXPECT_EQ(textIdOf(L"MPGO_Label"), L"SERVER_CLOSED");
    EXPECT_TRUE(lobby->servers().empty());
    EXPECT_EQ(panelSize(L"MPC_ServerPanel"), 0u);
    auto next = peer<TCPRelayServerSocket>('6', "Neuer Tisch");
    messages->onOkButton();
    ASSERT_TRUE(pump([&] { return lobby->servers().size() == 1; }));
    EXPECT_EQ(lobby->servers()[0].name, L"Neuer Tisch");
}

// A guest is told why its table ended and for whom, not that the host closed it.
TEST_F(LobbyFixture, AGuestIsToldWhyTheHostEndedTheTable) {
    auto table = peer<TCPRelayServerSocket>('7', "Tisch");
    client();
    ASSERT_TRUE(pump([&] { return currentMenu() == L"MULTIPLAYER_CLIENT_SEARCHSERVERS_MENU"; }));
    clickEntry(L"MPC_ServerPanel", 0);
    lobby->onConnectButton();
    ASSERT_TRUE(pump([&] { return currentMenu() == L"MULTIPLAYER_CLIENT_WAITSTART_MENU"; }));
    TableCheckPaketKiv why(table->getPeerId(), lobby->clientId, TableCheckPaketKiv::TableEnds);
    why.reason = TableCheckPaketKiv::PlayerLost;
    why.playerName = L"Anna";
    table->send(&why, false, false);
    table->removeClient(lobby->clientId, false);
    ASSERT_TRUE(pump([&] { return currentMenu() == L"GENERALOKMENU"; }));
    EXPECT_EQ(textOf(L"MPGO_Label"), L"Anna ist weg.");
}

TEST_F(LobbyFixture, LeavingHoldsDisconnectingUntilTheSocketHasClosed) {
    host();
    std::vector<std::unique_ptr<TCPRelayClientSocket>> guests;
    ASSERT_NO_FATAL_FAILURE(seat(guests, '2', "Anna"));
    HostGoneEar ear;
    guests[0]->onHostGone.connect(&ear, &HostGoneEar::onGone);
    lobby->leaveMultiplayer(L"HAUPTMENU");
    EXPECT_EQ(currentMenu(), L"GENERALWAITMENU");
    EXPECT_EQ(textIdOf(L"MPGW_Label"), L"DISCONNECTING");
    EXPECT_FALSE(lobby->isOnline());
    EXPECT_TRUE(lobby->isDisconnecting());
    // Requests and leaves that arrive meanwhile change nothing.
    ASSERT_TRUE(pump([&] { return ear.told; }));
    ASSERT_TRUE(pump([&] { return currentMenu() == L"HAUPTMENU"; }));
    EXPECT_FALSE(lobby->isDisconnecting());
    EXPECT_EQ(lobby->socket(), nullptr);
    EXPECT_FALSE(lobby->hasTrace());
}

// The relay goes away while nobody leaves: online play ends, and the player
// is told, in the lobby or in the game, that the relay was lost (not the host).
TEST_F(LobbyFixture, ALostRelayConnectionEndsOnlinePlay) {
    for (const bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "in the game" : "in the lobby");
        if (!server) {
            Velkor::relay::RelayServerOptions options;
            options.port = 0;
            server = std::make_unique<Velkor::relay::RelayServer>(options, [this] { return clock.now; },
                                                                  [](int, const std::string&) {});
            ASSERT_TRUE(server->start());
            lobby->relay.port = port();
        }
        inGame = playing;
        host();
        server.reset();
        for (int i = 0; i < 500 && lobby->isOnline(); ++i) {
            lobby->update();
            usleep(2000);
        }
        EXPECT_FALSE(lobby->isOnline());
        EXPECT_EQ(currentMenu(), L"GENERALOKMENU");
        EXPECT_EQ(textIdOf(L"MPGO_Label"), L"CONNECTION_TO_RELAY_HALT");
        messages->onOkButton();
        EXPECT_EQ(currentMenu(), L"HAUPTMENU");
        lobby->update();
        EXPECT_FALSE(lobby->hasTrace());
    }
}

// The relay refuses the id when another installation's key owns it: the
// relay check ends with a message, not with a wait that never ends; a check
// the player has given up stays given up.
TEST_F(LobbyFixture, ARefusedRelayCheckEndsWithAMessage) {
    {
        // Another installation (its own key) took this id first.
        relaytest::RawPeer earlier;
        ASSERT_TRUE(earlier.connectTo(port()));
        ASSERT_TRUE(runUntil([&] { return earlier.hasMessage("toauthent"); }, [&] { earlier.step(); }));
        earlier.transfer.enqueue(earlier.login(lobby->clientId, "Otto", 'C'));
        ASSERT_TRUE(runUntil([&] { return earlier.hasMessage("authentic"); }, [&] { earlier.step(); }));
    }
    settle();
    for (const bool givenUp : {false, true}) {
        SCOPED_TRACE(givenUp ? "given up" : "waiting");
        messages->showCancelMessage(L"WARTE_AUF_RELAY", L"", true);
        messages->cancelTarget = MessageMenusKiv::CANCEL_TO_MAIN_MENU;
        lobby->probeRelayConnection();
        if (givenUp) {
            messages->onCancelButton();
            settle();
            EXPECT_EQ(currentMenu(), L"HAUPTMENU");
            continue;
        }
        ASSERT_TRUE(pump([&] { return currentMenu() == L"GENERALOKMENU"; }));
        EXPECT_EQ(textIdOf(L"MPGO_Label"), L"RELAY_REFUSED");
        messages->onOkButton();
        EXPECT_EQ(currentMenu(), L"HAUPTMENU");
    }
}

// Once the lobby is left, its relay check is no longer polled (a still screen
// after it sleeps as long as before it) and what the check reports later is
// no news: the player who gave up stays where he went.
TEST_F(LobbyFixture, ALeftLobbyPollsNoRelayCheck) {
    for (const bool givenUp : {false, true}) {
        SCOPED_TRACE(givenUp ? "the check given up at once" : "the check passed, the lobby shown, then left");
        messages->showCancelMessage(L"WARTE_AUF_RELAY", L"", true);
        messages->cancelTarget = MessageMenusKiv::CANCEL_TO_MAIN_MENU;
        lobby->probeRelayConnection();
        EXPECT_TRUE(lobby->pollsNetwork());
        if (!givenUp) ASSERT_TRUE(pump([&] { return currentMenu() == L"MULTIPLAYERMENU"; }));
        // The main menu leaves online play, as the program does when it shows.
        menus().activateMenu(L"HAUPTMENU", 0);
        lobby->leaveMultiplayer(L"HAUPTMENU");
        settle();
        EXPECT_EQ(currentMenu(), L"HAUPTMENU");
        EXPECT_FALSE(lobby->pollsNetwork());
        EXPECT_FALSE(lobby->hasTrace());
    }
}

// The program killed a moment ago still holds its connection at the relay:
// started again, it proves the id with the key kept in its user folder and
// gets in at once, with no wait and no refusal.
TEST_F(LobbyFixture, AProgramStartedAgainAfterACrashIsNeverRefused) {
    relaytest::RawPeer crashed;
    crashed.key = Velkor::installationRelayKey();
    ASSERT_TRUE(crashed.connectTo(port()));
    ASSERT_TRUE(runUntil([&] { return crashed.hasMessage("toauthent"); }, [&] { crashed.step(); }));
    crashed.transfer.enqueue(crashed.login(lobby->clientId, "Otto", 'C'));
    ASSERT_TRUE(runUntil([&] { return crashed.hasMessage("authentic"); }, [&] { crashed.step(); }));
    settle();
    messages->showCancelMessage(L"WARTE_AUF_RELAY", L"", true);
    messages->cancelTarget = MessageMenusKiv::CANCEL_TO_MAIN_MENU;
    lobby->probeRelayConnection();
    ASSERT_TRUE(pump([&] { return currentMenu() != L"GENERALCANCELMENU"; }));
    EXPECT_EQ(currentMenu(), L"MULTIPLAYERMENU");
}

// A guest's program dies mid-game without a word (its connection just ends):
// the host hears of it within moments, shows the lost connection, and the
// other guest is let go instead of waiting on a turn nobody will play.
TEST_F(LobbyFixture, AGuestLostMidGameIsKnownAtOnceAndTheOtherGuestIsLetGo) {
    host();
    std::vector<std::unique_ptr<TCPRelayClientSocket>> guests;
    for (char digit : {'2', '3'}) ASSERT_NO_FATAL_FAILURE(seat(guests, digit, std::string("Gast") + digit));
    // Both guests have spoken to the host since they joined, as playing guests do.
    for (auto& guest : guests) {
        RelayConnectionDatenPaket_OLD ping(guest->getPeerId(), lobby->clientId, guest->getName(), VerbindungPing);
        guest->send(&ping, false, false);
    }
    settle();
    inGame = true;
    menus().activateMenu(L"MULTIPLAYER_INGAME_MENU", 0);
    HostGoneEar other;
    other.kicked = true;
    guests[1]->onHostGone.connect(&other, &HostGoneEar::onGone);
    peers.erase(std::find(peers.begin(), peers.end(), guests[0].get()));
    guests[0].reset();
    TableEndEar why;
    guests[1]->onUserPacket.connect(&why, &TableEndEar::onPacket);
    ASSERT_TRUE(pump([&] { return currentMenu() == L"MULTIPLAYER_CONNECTION_LOST_MENU" && other.told; }, 3000))
        << "other guest told: " << other.told;
    // The host sees who was lost; the other guest hears it before it is let go.
    EXPECT_EQ(textOf(L"MPCL_Label"), L"Gast2 ist weg.");
    EXPECT_EQ(why.reasons, std::vector<int>{TableCheckPaketKiv::PlayerLost});
    EXPECT_EQ(why.names, std::vector<std::wstring>{L"Gast2"});
    EXPECT_FALSE(other.kicked);
    EXPECT_TRUE(lobby->clients().empty());
}

// A guest that leaves mid-game is named as leaving, not as lost: at the
// host and at the other guest.
TEST_F(LobbyFixture, AGuestWhoLeavesMidGameIsNamedAsLeaving) {
    host();
    std::vector<std::unique_ptr<TCPRelayClientSocket>> guests;
    for (char digit : {'2', '3'}) ASSERT_NO_FATAL_FAILURE(seat(guests, digit, std::string("Gast") + digit));
    inGame = true;
    menus().activateMenu(L"MULTIPLAYER_INGAME_MENU", 0);
    TableEndEar why;
    guests[1]->onUserPacket.connect(&why, &TableEndEar::onPacket);
    guests[0]->leave(false);
    ASSERT_TRUE(pump([&] { return currentMenu() == L"MULTIPLAYER_CONNECTION_LOST_MENU" && !guests[1]->isJoined(); },
                     3000));
    EXPECT_EQ(textOf(L"MPCL_Label"), L"Gast2 ist gegangen.");
    EXPECT_EQ(why.reasons, std::vector<int>{TableCheckPaketKiv::PlayerLeft});
    EXPECT_EQ(why.names, std::vector<std::wstring>{L"Gast2"});
}

// The host's program ends without a word: its guest reads that the
// connection to the host was lost, not that the host closed the table.
TEST_F(LobbyFixture, AGuestWhoseHostIsLostIsToldSo) {
    auto table = peer<TCPRelayServerSocket>('7', "Tisch");
    client();
    ASSERT_TRUE(pump([&] { return currentMenu() == L"MULTIPLAYER_CLIENT_SEARCHSERVERS_MENU"; }));
    clickEntry(L"MPC_ServerPanel", 0);
    lobby->onConnectButton();
    ASSERT_TRUE(pump([&] { return currentMenu() == L"MULTIPLAYER_CLIENT_WAITSTART_MENU"; }));
    peers.erase(std::find(peers.begin(), peers.end(), table.get()));
    table.reset();
    ASSERT_TRUE(pump([&] { return currentMenu() == L"GENERALOKMENU"; }, 3000));
    EXPECT_EQ(textIdOf(L"MPGO_Label"), L"VERBINDUNG_VERLOREN_SERVER");
}

// A guest whose move broke the rules is let go as a lost one: the game ends
// for everyone with the lost-player message, the other guest is let go too.
TEST_F(LobbyFixture, AGuestThatBreaksTheRulesIsLetGoAndTheGameEndsForEveryone) {
    host();
    std::vector<std::unique_ptr<TCPRelayClientSocket>> guests;
    for (char digit : {'2', '3'}) ASSERT_NO_FATAL_FAILURE(seat(guests, digit, std::string("Gast") + digit));
    inGame = true;
    menus().activateMenu(L"MULTIPLAYER_INGAME_MENU", 0);
    TableEndEar why;
    guests[1]->onUserPacket.connect(&why, &TableEndEar::onPacket);
    controller->peerBroken.emit(guests[0]->getPeerId());
    ASSERT_TRUE(pump([&] { return currentMenu() == L"MULTIPLAYER_CONNECTION_LOST_MENU" && !guests[0]->isJoined() &&
                                  !guests[1]->isJoined(); }, 3000));
    EXPECT_EQ(textOf(L"MPCL_Label"), L"Gast2 hat geschummelt.");
    EXPECT_EQ(why.reasons, std::vector<int>{TableCheckPaketKiv::PlayerBroke});
    EXPECT_EQ(why.names, std::vector<std::wstring>{L"Gast2"});
    EXPECT_TRUE(lobby->clients().empty());
}

// Without a game socket every lobby button is a no-op.
TEST_F(LobbyFixture, LobbyButtonsDoNothingWithoutAGameSocket) {
    const std::vector<std::pair<const char*, std::function<void()>>> buttons = {
        {"find", [&] { lobby->onFindServerButton(); }},   {"connect", [&] { lobby->onConnectButton(); }},
        {"cancel", [&] { lobby->onClientCancelButton(); }}, {"accept", [&] { lobby->onAcceptButton(); }},
        {"refuse", [&] { lobby->onRefuseButton(); }},     {"kick", [&] { lobby->onKickButton(); }},
        {"lock", [&] { lobby->onLockButton(*window(L"MPHW_SperreHostButton")); }},
        {"start", [&] { EXPECT_FALSE(lobby->onStartButton(1, L"Otto", nullptr)); }}};
    for (const auto& [name, press] : buttons) {
        SCOPED_TRACE(name);
        press();
        EXPECT_EQ(currentMenu(), L"HAUPTMENU");
        EXPECT_EQ(textIdOf(L"MPHW_SperreHostButton"), L"SPERRE_HOST_BUTTON");
    }
}

} // namespace
