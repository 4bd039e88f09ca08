/*
 * Carries an online table from the relay check to the return to a menu, for the host and for a
 * guest. One gameSocket serves both roles, and the hosting flag says which socket type it holds.
 * Signals of the sockets and the controller drive the menus, the entry lists and the panels built
 * from them, while update() polls the sockets and does what some handlers only note down:
 * finishing a close and asking about a waiting join request. The list of accepted guests belongs
 * to the controller and is edited here in place. A replaced socket is parked until the next
 * update(), so a slot can retire the very socket that is calling it.
 */
#include "LobbyKiv.h"

#include "GUIButton.h"
#include "GUILabel.h"
#include "GUIMenu.h"
#include "GUISystem.h"
#include "GUIWindow.h"
#include "GamePackets.h"
#include "Language.h"
#include "Logger.h"
#include "MenuWindowsKiv.h"
#include "MessageMenusKiv.h"
#include "MultiplayerControllerKiv.h"
#include "TCPRelaySocket.h"
#include "TextCodec.h"

#include <algorithm>
#include <utility>

using namespace Velkor;

namespace {
// Cuts the name in the connecting message: of a name with 20 characters the first 15 are shown,
// while a shorter one stays whole because substr() stops at its end.
constexpr size_t kShownServerNameLength = 15;

// Several guest handlers read this menu being active as "the player is no longer waiting for a
// host" and drop what arrives then.
const wchar_t* const kSearchMenu = L"MULTIPLAYER_CLIENT_SEARCHSERVERS_MENU";
const wchar_t* const kHostWaitMenu = L"MULTIPLAYER_HOST_WAITCLIENTS_MENU";
const wchar_t* const kHostAskMenu = L"MULTIPLAYER_HOST_CONNECT_CLIENTS_MENU";

// The peer id alone decides, so two peers with the same name count as two entries.
bool listed(const std::vector<LobbyPeerEntry>& list, const std::string& peerId) {
    return std::any_of(list.begin(), list.end(), [&](const LobbyPeerEntry& entry) { return entry.peerId == peerId; });
}

// Erases every entry of that peer id, last to first; true when one went.
bool eraseAll(std::vector<LobbyPeerEntry>& list, const std::string& peerId, bool* firstErased = nullptr) {
    bool erased = false;
    // Going from the back keeps the indexes still to be visited valid, since erasing shifts only
    // later entries. The test comes before the decrement, so three entries are visited as 2, 1, 0
    // and an empty list ends at once.
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i].peerId != peerId) continue;
        // The flag is only ever raised here, so the caller must start it at false.
        if (i == 0 && firstErased) *firstErased = true;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        erased = true;
    }
    return erased;
}
} // namespace

// The controller's signals are connected once for the life of the lobby, whereas socket signals
// are connected anew for each socket. The controller is kept by reference and used again in the
// destructor, so it has to outlive this object.
LobbyKiv::LobbyKiv(GUISystem& gui, GUIMenuManagerN& menus, const LanguageManager& language, MessageMenusKiv& messages,
                   MultiplayerControllerKiv& controller)
    : gameInfo(L"QDK", 1, 6, 0, 0), gui(gui), menus(menus), language(language), messages(messages),
      controller(controller) {
    controller.peerBroken.connect(this, &LobbyKiv::onPeerBroken);
    controller.tablesDiffer.connect(this, &LobbyKiv::onTablesDiffer);
    controller.tableEnding.connect(this, &LobbyKiv::onTableEnding);
}

// The slots go first, so that nothing the controller reports while shutdown() detaches it can
// reach a lobby being torn down.
LobbyKiv::~LobbyKiv() {
    controller.peerBroken.disconnect(this);
    controller.tablesDiffer.disconnect(this);
    controller.tableEnding.disconnect(this);
    shutdown();
}

// Ends everything at once, without the goodbye and the wait of leaveMultiplayer(). The controller
// lets go of the socket before it is destroyed, and quiet() cuts the slots so that the close
// during destruction does not open a message.
void LobbyKiv::shutdown() {
    releaseEntries(serverPanelEntries);
    releaseEntries(clientPanelEntries);
    controller.attach(nullptr, false);
    if (gameSocket) quiet(*gameSocket);
    if (probeSocket) quiet(*probeSocket);
    gameSocket.reset();
    probeSocket.reset();
    retiredSockets.clear();
    retiredProbes.clear();
    online = hosting = disconnecting = socketClosed = false;
}

// Without an active menu the name is empty, so comparisons with a menu name simply fail.
std::wstring LobbyKiv::activeMenu() const {
    GUIMenuN* menu = menus.getActiveMenu();
    return menu ? menu->getName() : std::wstring();
}

void LobbyKiv::activate(const wchar_t* menu) { menus.activateMenu(menu, kMenuSpeed); }

// Takes a text id; callers with finished text call showOkMessage() themselves, with an empty id
// and false as the last argument. Every message sets its own okTarget, or OK would lead where an
// earlier message pointed.
void LobbyKiv::showOk(const wchar_t* textId, int okTarget) {
    messages.showOkMessage(textId, L"", true);
    messages.okTarget = okTarget;
}

// The cast is unchecked and relies on startOnline() setting hosting just before it creates the
// matching socket. Whoever changes hosting must replace or drop gameSocket along with it. Callers
// also use the null result as the test for "not the host".
TCPRelayServerSocket* LobbyKiv::hostSocket() const {
    return hosting ? static_cast<TCPRelayServerSocket*>(gameSocket.get()) : nullptr;
}

TCPRelayClientSocket* LobbyKiv::clientSocket() const {
    return hosting ? nullptr : static_cast<TCPRelayClientSocket*>(gameSocket.get());
}

// This is the controller's own list, not a copy: a guest added or erased here is added or erased
// for the controller too.
std::vector<LobbyPeerEntry>& LobbyKiv::clientList() { return controller.clientEntries; }
const std::vector<LobbyPeerEntry>& LobbyKiv::clients() const { return controller.clientEntries; }

// The selection is kept twice and must change only through here, or the controller would go on
// with the old host. An empty id means that nothing is selected.
void LobbyKiv::selectServer(const std::string& peerId) {
    selectedServer = peerId;
    controller.selectedServer = peerId;
}

// A socket closes as it goes; that close is nobody's news.
void LobbyKiv::quiet(TCPRelayClient& socket) {
    // onPeerSilent is left connected: retireProbe() cuts it itself, and for a retired game socket
    // onPeerSilent() finds that it is no longer gameSocket and returns.
    socket.onClosed.disconnect(this);
    socket.onAuthenticated.disconnect(this);
    socket.onConnectionRefused.disconnect(this);
    socket.onDialUpTimeout.disconnect(this);
}

// ------------------------------------------------------------ relay test

void LobbyKiv::probeRelayConnection() {
    if (disconnecting) return;
    // An earlier probe is silenced first, so a late report from it cannot be taken for the result
    // of the new check.
    retireProbe();
    const std::string name = hooks.profileNameAnsi ? hooks.profileNameAnsi() : std::string();
    probeSocket = std::make_unique<TCPRelayClientSocket>(clientId, name, &gameInfo);
    probeSocket->connect(relay.address, relay.port);
    // Slots are connected only to a socket that survived connect(), so an immediate failure is
    // told once, by the message here.
    if (!probeSocket->isUsable()) {
        probeSocket->requestShutdown(false, 0);
        showOk(L"NO_CONNECTION_TO_RELAY", MessageMenusKiv::OK_TO_MAIN_MENU);
        return;
    }
    probeSocket->onAuthenticated.connect(this, &LobbyKiv::onProbeAuthenticated);
    probeSocket->onConnectionRefused.connect(this, &LobbyKiv::onProbeConnectFailed);
    probeSocket->onDialUpTimeout.connect(this, &LobbyKiv::onProbeUnreachable);
    probeSocket->onPeerSilent.connect(this, &LobbyKiv::onPeerSilent);
    probeSocket->onClosed.connect(this, &LobbyKiv::onProbeDropped);
}

// The probe has done its work: what it reports after this is no news.
void LobbyKiv::onProbeAuthenticated() {
    // The slots have to go before the shutdown, or the close it causes would arrive in
    // onProbeDropped(). The object itself stays, as its signal is still running; update() retires
    // it once it is no longer usable.
    if (probeSocket) {
        probeSocket->onAuthenticated.disconnect(this);
        probeSocket->onConnectionRefused.disconnect(this);
        probeSocket->onDialUpTimeout.disconnect(this);
        probeSocket->onPeerSilent.disconnect(this);
        probeSocket->onClosed.disconnect(this);
        probeSocket->requestShutdown(false, 0);
    }
    activate(L"MULTIPLAYERMENU");
}

void LobbyKiv::onProbeConnectFailed() { showOk(L"NO_CONNECTION_TO_RELAY", MessageMenusKiv::OK_TO_MAIN_MENU); }
void LobbyKiv::onProbeUnreachable() { showOk(L"NO_INTERNET", MessageMenusKiv::OK_TO_MAIN_MENU); }
// Called by onPeerSilent() when the silent socket is the probe.
void LobbyKiv::onProbeClosed() { showOk(L"CONNECTION_TO_RELAY_HALT", MessageMenusKiv::OK_TO_MAIN_MENU); }

// The relay closed the probe's connection before signing it in: it refused
// the login (a program too old for it, or an id another installation's key
// owns) or the connection. The check ends with a message instead of
// waiting on; a refusal or time-out already on screen, or a check the player
// has given up, stays as it is.
void LobbyKiv::onProbeDropped() {
    if (activeMenu() == L"GENERALCANCELMENU") showOk(L"RELAY_REFUSED", MessageMenusKiv::OK_TO_MAIN_MENU);
}

// ------------------------------------------------------------ opening and joining

void LobbyKiv::connectCommonSlots(TCPRelaySocket& socket) {
    // These slots are the same for both roles; startOnline() adds those that exist only on the
    // host's or the guest's socket.
    socket.onAuthenticated.connect(this, &LobbyKiv::onRelayAuthenticated);
    socket.onConnectionRefused.connect(this, &LobbyKiv::onRelayConnectFailed);
    socket.onDialUpTimeout.connect(this, &LobbyKiv::onRelayUnreachable);
    socket.onClosed.connect(this, &LobbyKiv::onSocketClosed);
    socket.onPeerSilent.connect(this, &LobbyKiv::onPeerSilent);
}

// Starts either role from a clean state. The old socket is retired before hosting changes, because
// hosting decides how gameSocket is cast. Lists and selections are emptied before the new socket
// can report anything, and the panels are rebuilt at the end so that no entry of the former table
// stays on screen.
void LobbyKiv::startOnline(bool host) {
    if (gameSocket) retireGameSocket();
    tableEndText.clear();
    serverEntries.clear();
    clientList().clear();
    joinRequests.clear();
    selectServer("");
    selectedClient.clear();
    hosting = host;
    // Set again by onRelayAuthenticated(); onSocketClosed() uses it to tell a break at the relay
    // from one on the way there.
    relayReached = false;
    listRefreshing = false;
    const std::string name = host ? (hooks.hostServerName ? hooks.hostServerName() : std::string())
                                  : (hooks.profileNameAnsi ? hooks.profileNameAnsi() : std::string());
    if (host) gameSocket = std::make_unique<TCPRelayServerSocket>(clientId, name, &gameInfo);
    else gameSocket = std::make_unique<TCPRelayClientSocket>(clientId, name, &gameInfo);
    gameSocket->connect(relay.address, relay.port);
    if (!gameSocket->isUsable()) {
        showOk(L"NO_CONNECTION_TO_RELAY", MessageMenusKiv::OK_TO_MAIN_MENU);
    } else {
        connectCommonSlots(*gameSocket);
        if (TCPRelayServerSocket* server = hostSocket()) {
            server->setMaxClients(kMaxClients);
            // Without automatic acceptance a request goes through onJoinRequest() and waits for
            // the host's answer in the ask menu.
            server->setAutoAccept(false);
            server->setOpen(true);
            server->onJoinRequest.connect(this, &LobbyKiv::onJoinRequest);
            server->onClientJoined.connect(this, &LobbyKiv::onHostClientsChanged);
            server->onClientLeft.connect(this, &LobbyKiv::onClientLeft);
            server->onHostClosed.connect(this, &LobbyKiv::onHostClosed);
        } else if (TCPRelayClientSocket* client = clientSocket()) {
            client->onServerList.connect(this, &LobbyKiv::onServerList);
            client->onJoinAccepted.connect(this, &LobbyKiv::onJoinAccepted);
            client->onJoinRefused.connect(this, &LobbyKiv::onJoinRefused);
            client->onHostGone.connect(this, &LobbyKiv::onHostGone);
        }
    }
    online = true;
    controller.attach(gameSocket.get(), host);
    buildServerPanel();
    buildClientPanel();
}

void LobbyKiv::openRelayHost() {
    if (disconnecting) return;
    startOnline(true);
    // An earlier table may have left the label on the text for a locked table, while a new table
    // starts open.
    if (GUILabel* lock = menuwindows::findLabel(gui, L"MPHW_SperreHostButton")) lock->setTextId(L"SPERRE_HOST_BUTTON");
}

void LobbyKiv::connectRelayAsClient() {
    if (disconnecting) return;
    startOnline(false);
}

void LobbyKiv::onRelayAuthenticated() {
    if (disconnecting) return;
    relayReached = true;
    if (probeSocket) probeSocket->requestShutdown(false, 0);
    if (hosting) {
        activate(kHostWaitMenu);
        refreshClientListLabels();
        updateStartButton();
        return;
    }
    serverEntries.clear();
    selectServer("");
    buildServerPanel();
    updateConnectButton();
    // The fetch message shown next is what the answer is measured by: onServerList() finds another
    // menu than the search menu active, takes the list as wanted and opens the search menu in
    // place of the message.
    if (TCPRelayClientSocket* client = clientSocket()) client->requestServerList();
    messages.showCancelMessage(L"FETCH_SERVERLIST", L"", true);
    messages.cancelTarget = MessageMenusKiv::CANCEL_TO_SERVER_SEARCH;
}

void LobbyKiv::onRelayConnectFailed() {
    if (disconnecting) return;
    showOk(L"NO_CONNECTION_TO_RELAY", MessageMenusKiv::OK_TO_MAIN_MENU);
}

void LobbyKiv::onRelayUnreachable() {
    if (disconnecting) return;
    showOk(L"NO_INTERNET", MessageMenusKiv::OK_TO_MAIN_MENU);
}

// The relay connection broke while nobody was leaving: online play ends, and
// the player is told where it broke: at the relay once it had been reached
// (the host, and a client's host, may well be fine), else on the way there.
// A failure already on screen stays.
void LobbyKiv::onSocketClosed() {
    if (disconnecting) return;
    const bool inGame = hooks.inGame && hooks.inGame();
    // In a game or after sign-in this replaces whatever is on screen. The last of the three cases
    // keeps the text of the message already shown and only redirects its OK to the main menu,
    // because online play ends below.
    if (inGame || relayReached) showOk(L"CONNECTION_TO_RELAY_HALT", MessageMenusKiv::OK_TO_MAIN_MENU);
    else if (activeMenu() != L"GENERALOKMENU") showOk(L"NO_CONNECTION_TO_RELAY", MessageMenusKiv::OK_TO_MAIN_MENU);
    else messages.okTarget = MessageMenusKiv::OK_TO_MAIN_MENU;
    endOnlinePlay();
}

// Used when the connection is already gone, so there is no goodbye to wait for. The menu is left
// alone: the message shown by the caller decides where the player goes next.
void LobbyKiv::endOnlinePlay() {
    online = false;
    hosting = false;
    controller.attach(nullptr, false);
    if (gameSocket) retireGameSocket();
    if (hooks.freeChatLines) hooks.freeChatLines();
    disconnecting = socketClosed = false;
    returnMenu.clear();
}

// Needs a gameSocket, which the callers check. The controller is detached first if it still uses
// this socket. After the move gameSocket is null, so hostSocket() and clientSocket() return null
// at once, while the object lives on until the next update().
void LobbyKiv::retireGameSocket() {
    if (controller.socket() == gameSocket.get()) controller.attach(nullptr, false);
    quiet(*gameSocket);
    retiredSockets.push_back(std::move(gameSocket));
}

// A probe that is done or given up is no longer polled: a still screen after
// the lobby sleeps as long as one that never saw it.
void LobbyKiv::retireProbe() {
    // Does nothing without a probe, so it can be called at any time. The slots are cut before the
    // shutdown request, which keeps its close from being reported as a failed check.
    if (!probeSocket) return;
    quiet(*probeSocket);
    probeSocket->onPeerSilent.disconnect(this);
    probeSocket->requestShutdown(false, 0);
    retiredProbes.push_back(std::move(probeSocket));
}

void LobbyKiv::onPeerSilent(TCPRelaySocket* socket, const std::string& peerId, unsigned int) {
    if (disconnecting || activeMenu() == kSearchMenu) return;
    if (socket == probeSocket.get()) {
        onProbeClosed();
        return;
    }
    // Neither the probe nor the current game socket: a retired socket still reporting.
    if (socket != gameSocket.get()) return;
    // The host drops just the silent peer and keeps the table open; a guest has no table left
    // without its connection and gets the message.
    if (TCPRelayServerSocket* server = hostSocket()) server->removeClient(peerId, false);
    else showOk(L"VERBINDUNG_VERLOREN_SERVER", MessageMenusKiv::OK_TO_MAIN_MENU);
}

// A peer whose move broke the rules is let go, named as such: at the host
// the game ends for everyone; a guest names the host or the other guest
// whose move the host forwarded (the host ends the table for that guest).
void LobbyKiv::onPeerBroken(const std::string& peerId) {
    if (disconnecting || !gameSocket) return;
    if (hostSocket()) {
        endTableFor(TableCheckPaketKiv::PlayerBroke, controller.playerNameOf(peerId));
        return;
    }
    if (peerId == selectedServer) {
        showOk(L"HOST_BROKE_RULES", MessageMenusKiv::OK_TO_MAIN_MENU);
        return;
    }
    // Kept as well as shown: when the host then lets this guest go, onHostGone() shows this text
    // again instead of the general one for a closed table.
    tableEndText = formattedText(L"PLAYER_BROKE_RULES", controller.playerNameOf(peerId));
    messages.showOkMessage(L"", tableEndText, false);
    messages.okTarget = MessageMenusKiv::OK_TO_MAIN_MENU;
}

// The games on the machines are no longer one: playing on would be
// playing two games. The host ends the table; a guest says so and waits
// for it.
void LobbyKiv::onTablesDiffer(const std::string& peerId) {
    if (disconnecting || !gameSocket) return;
    if (hostSocket()) {
        endTableFor(TableCheckPaketKiv::GamesDiffered, controller.playerNameOf(peerId));
        return;
    }
    // Stored for onHostGone() in the same way as in onPeerBroken(), so the reason outlasts the
    // host's closing of the table.
    tableEndText = language.getText(L"GAMES_DIFFERED");
    messages.showOkMessage(L"", tableEndText, false);
    messages.okTarget = MessageMenusKiv::OK_TO_MAIN_MENU;
}

void LobbyKiv::onTableEnding(int reason, const std::wstring& playerName) {
    // Only the text is noted here; it appears when the host actually lets this guest go, in
    // onHostGone(). The host has its own text from endTableFor().
    if (disconnecting || hostSocket()) return;
    // The reason is used as an index, so the order must follow the reason values, with PlayerLeft
    // as the last. endTableFor() has the same table, and both must change together.
    static const wchar_t* const texts[] = {L"PLAYER_LOST_TABLE", L"PLAYER_BROKE_RULES", L"GAMES_DIFFERED",
                                           L"SERVER_CLOSED", L"PLAYER_LEFT_TABLE"};
    // An unknown reason leaves the stored text as it was; if that is empty, onHostGone() falls
    // back on its general messages.
    if (reason < 0 || reason > TableCheckPaketKiv::PlayerLeft) return;
    tableEndText = formattedText(texts[reason], playerName);
}

// If no text object is found for the id, the plain text is returned without the player's name.
std::wstring LobbyKiv::formattedText(const wchar_t* textId, const std::wstring& playerName) const {
    if (const Text* format = language.findText(textId)) return format->formatText(1, playerName);
    return language.getText(textId);
}

// The order matters: the reason is sent while the guests are still connected, then the host's own
// screen changes, and only then are the guests removed. Removed first, they could no longer be
// told why. The reason must be one of the five listed, as it is not checked here.
void LobbyKiv::endTableFor(int reason, const std::wstring& playerName) {
    TCPRelayServerSocket* server = hostSocket();
    if (!server || endingTable) return;
    static const wchar_t* const texts[] = {L"PLAYER_LOST_TABLE", L"PLAYER_BROKE_RULES", L"GAMES_DIFFERED",
                                           L"SERVER_CLOSED", L"PLAYER_LEFT_TABLE"};
    controller.sendTableEnds(reason, playerName);
    if (GUILabel* label = menuwindows::findLabel(gui, L"MPCL_Label")) label->setText(formattedText(texts[reason], playerName));
    activate(L"MULTIPLAYER_CONNECTION_LOST_MENU");
    endTableForOthers();
}

// ------------------------------------------------------------ host

void LobbyKiv::onJoinRequest(TCPRelayServerSocket&, const std::string& peerId, const std::string& name) {
    if (disconnecting) return;
    // A repeated request is dropped, whether the peer is still waiting for an answer or already at
    // the table.
    if (listed(joinRequests, peerId) || listed(clientList(), peerId)) return;
    // The request only joins the queue. update() opens the ask menu once the host is on the
    // waiting menu, so a request arriving during another question waits its turn.
    joinRequests.push_back({peerId, textcodec::ansiToWide(name)});
}

// The guest list is not touched here: onAcceptButton() adds to it, while onClientLeft() and
// onKickButton() take away.
void LobbyKiv::onHostClientsChanged(TCPRelayServerSocket&, const std::string&, int) {
    if (!disconnecting) updateStartButton();
}

void LobbyKiv::onClientLeft(TCPRelayServerSocket&, const std::string& peerId, int, bool saidGoodbye) {
    if (disconnecting) return;
    // Taken while the peer still stands in the list shared with the controller, as its entry is
    // erased below.
    const std::wstring name = controller.playerNameOf(peerId);
    bool askedAbout = false;
    eraseAll(joinRequests, peerId, &askedAbout);
    // Only the front request is the one being asked about. With A and B waiting, A's leaving
    // closes the question and the next update() asks about B, while B's leaving does not disturb
    // the question about A.
    if (askedAbout && activeMenu() == kHostAskMenu) activate(kHostWaitMenu);
    const bool wasClient = eraseAll(clientList(), peerId);
    if (selectedClient == peerId) selectedClient.clear();
    refreshClientListLabels();
    // Someone who was merely asking to join does not end a running game. The endingTable test
    // keeps the removals made by endTableForOthers() from ending the table a second time.
    if (wasClient && !endingTable && hooks.inGame && hooks.inGame())
        endTableFor(saidGoodbye ? TableCheckPaketKiv::PlayerLeft : TableCheckPaketKiv::PlayerLost, name);
    updateStartButton();
}

// The game cannot go on without the lost player: the others are let go at
// once instead of waiting on a turn nobody will play.
void LobbyKiv::endTableForOthers() {
    TCPRelayServerSocket* server = hostSocket();
    if (!server || endingTable) return;
    endingTable = true;
    // The ids are copied first, because onClientLeft() erases from the client list and a removal
    // reported during the loop would invalidate an iteration over it.
    std::vector<std::string> others;
    for (const LobbyPeerEntry& entry : clients()) others.push_back(entry.peerId);
    for (const std::string& peerId : others) server->removeClient(peerId, false);
    endingTable = false;
}

// Only noted here; update() does the clean-up after the socket's poll has returned, and only if
// leaveMultiplayer() is waiting for it.
void LobbyKiv::onHostClosed() { socketClosed = true; }

void LobbyKiv::showJoinRequestName() {
    if (joinRequests.empty()) return;
    if (GUILabel* label = menuwindows::findLabel(gui, L"MPHWC_ClientNameButton"))
        label->setText(joinRequests.front().name);
}

// A fourth client would make a fifth player: the request is refused.
void LobbyKiv::onAcceptButton() {
    TCPRelayServerSocket* server = hostSocket();
    if (!server) return;
    if (!joinRequests.empty()) {
        // A copy, since the entry is erased on the next line but its id and name are needed after
        // that.
        const LobbyPeerEntry request = joinRequests.front();
        joinRequests.erase(joinRequests.begin());
        // The limit is tested when the host answers, not when the request arrives, so a request
        // that waited while the table filled up is still turned down.
        if (static_cast<int>(clientList().size()) >= kMaxClients) {
            server->answerJoinRequest(request.peerId, false);
        } else {
            server->answerJoinRequest(request.peerId, true);
            server->requestTime();
            server->sendClockSync();
            clientList().push_back(request);
        }
    }
    // Also reached with an empty queue, for instance when the asking peer has left in the
    // meantime; the host then just returns to the waiting menu.
    refreshClientListLabels();
    activate(kHostWaitMenu);
}

void LobbyKiv::onRefuseButton() {
    TCPRelayServerSocket* server = hostSocket();
    if (!server) return;
    if (!joinRequests.empty()) {
        server->answerJoinRequest(joinRequests.front().peerId, false);
        joinRequests.erase(joinRequests.begin());
    }
    activate(kHostWaitMenu);
}

void LobbyKiv::onKickButton() {
    TCPRelayServerSocket* server = hostSocket();
    if (!server || selectedClient.empty()) return;
    // A copy, because onClientLeft() clears selectedClient when that peer goes. The erase below
    // does no harm if the entry is already gone.
    const std::string kicked = selectedClient;
    server->removeClient(kicked, true);
    eraseAll(clientList(), kicked);
    selectedClient.clear();
    refreshClientListLabels();
}

void LobbyKiv::onLockButton(GUIWindow& button) {
    TCPRelayServerSocket* server = hostSocket();
    if (!server) return;
    server->setOpen(!server->isOpen());
    // The state is read after the switch, so the label names what the next press will do: an open
    // table offers locking, a locked one offers opening.
    if (GUILabel* label = menuwindows::labelOf(&button))
        label->setTextId(server->isOpen() ? L"SPERRE_HOST_BUTTON" : L"OEFFNE_HOST_BUTTON");
}

// Returns false without doing anything if this is not the host or no guest has been accepted;
// otherwise the result is the controller's.
bool LobbyKiv::onStartButton(uint32_t seed, const std::wstring& ownName, ProfilKiv* profile) {
    TCPRelayServerSocket* server = hostSocket();
    if (!server || clientList().empty()) return false;
    messages.showCancelMessage(L"WAIT_FOR_CLIENTS", L"", true);
    messages.cancelTarget = MessageMenusKiv::CANCEL_TO_MULTIPLAYER;
    server->requestTime();
    // Closed before the game starts, so the table does not stay open to newcomers while the
    // controller sets up the players it has.
    server->setOpen(false);
    return controller.startGame(seed, ownName, profile);
}

// ------------------------------------------------------------ client

void LobbyKiv::onFindServerButton() {
    TCPRelayClientSocket* client = clientSocket();
    if (!client) return;
    listRefreshing = false; // the list comes under the fetch message
    client->requestServerList();
    messages.showCancelMessage(L"FETCH_SERVERLIST", L"", true);
    messages.cancelTarget = MessageMenusKiv::CANCEL_TO_SERVER_SEARCH;
}

void LobbyKiv::onServerList(const std::vector<ServerInfo>& list) {
    if (disconnecting) return;
    // On the search menu only the list asked for on the way back is wanted.
    const bool refresh = std::exchange(listRefreshing, false) && activeMenu() == kSearchMenu;
    // Three cases: a list asked for by refreshServerList() refills the search menu in place; one
    // arriving on that menu without the flag belongs to a fetch the player gave up and is dropped;
    // on another menu it opens the search menu. The flag is reset by each list, so it counts for
    // one only.
    if (activeMenu() == kSearchMenu && !refresh) return;
    if (!refresh) activate(kSearchMenu);
    serverEntries.clear();
    selectServer("");
    buildServerPanel();
    updateConnectButton();
    // If a peer id comes twice, the first entry is kept, so a selection by id stays unambiguous.
    for (const ServerInfo& server : list)
        if (!listed(serverEntries, server.peerId))
            serverEntries.push_back({server.peerId, textcodec::ansiToWide(server.name)});
    buildServerPanel();
    if (list.empty() && !refresh) showOk(L"NO_SERVERS_AVAILABLE", MessageMenusKiv::OK_TO_SERVER_SEARCH);
}

// Asks without a message on screen and quietly does nothing before sign-in. The flag set here is
// what lets onServerList() accept the answer on the search menu.
void LobbyKiv::refreshServerList() {
    TCPRelayClientSocket* client = clientSocket();
    if (!client || disconnecting || !client->isAuthenticated()) return;
    client->requestServerList();
    listRefreshing = true;
}

void LobbyKiv::onConnectButton() {
    TCPRelayClientSocket* client = clientSocket();
    if (!client || selectedServer.empty()) return;
    const auto server = std::find_if(serverEntries.begin(), serverEntries.end(),
                                     [&](const LobbyPeerEntry& entry) { return entry.peerId == selectedServer; });
    const std::wstring name = server == serverEntries.end() ? std::wstring() : server->name;
    const std::wstring text = language.getText(L"WIRD_VERBUNDEN_MIT_BUTTON") + name.substr(0, kShownServerNameLength) +
                              L"." + language.getText(L"WIRD_VERBUNDEN_MIT_HINWEIS");
    // The message also takes the player off the search menu. That is needed for the answer, since
    // onJoinAccepted() and onJoinRefused() ignore whatever arrives while the search menu is
    // active.
    messages.showCancelMessage(L"", text, false);
    messages.cancelTarget = MessageMenusKiv::CANCEL_TO_MULTIPLAYER;
    const RelayConnectionDatenPaket_OLD request(clientId, selectedServer,
                                                hooks.profileNameAnsi ? hooks.profileNameAnsi() : std::string(),
                                                VerbindungJoinRequest);
    client->send(&request, false, false);
}

// Withdraws from the chosen host but keeps the relay connection. The search menu is activated
// before the refresh, so an acceptance still on its way is ignored and the new list fills the
// panel without a fetch message.
void LobbyKiv::onClientCancelButton() {
    TCPRelayClientSocket* client = clientSocket();
    if (!client || selectedServer.empty()) return;
    RelayConnectionDatenPaket_OLD leave(clientId, selectedServer,
                                        hooks.profileNameAnsi ? hooks.profileNameAnsi() : std::string(), VerbindungLeave);
    leave.setFlag(0);
    client->send(&leave, false, false);
    activate(kSearchMenu);
    refreshServerList();
}

void LobbyKiv::onJoinAccepted(const TCPRelayClientSocket&, const std::string& hostPeerId) {
    if (disconnecting || activeMenu() == kSearchMenu) return;
    activate(L"MULTIPLAYER_CLIENT_WAITSTART_MENU");
    // The selection moves to the accepting host only if that host is listed; otherwise the earlier
    // choice stays. From here on onPeerBroken() uses it to recognise the host.
    if (listed(serverEntries, hostPeerId)) selectServer(hostPeerId);
    const auto server = std::find_if(serverEntries.begin(), serverEntries.end(),
                                     [&](const LobbyPeerEntry& entry) { return entry.peerId == selectedServer; });
    if (GUILabel* label = menuwindows::findLabel(gui, L"MPCW_ConnectedWithLabel"))
        label->setText(language.getText(L"VERBUNDEN_MIT") + (server == serverEntries.end() ? L"" : server->name));
}

// A table closed or in play since the list came says so, not its host:
// it is no longer offered.
void LobbyKiv::onJoinRefused(const TCPRelayClientSocket&, bool tableClosed) {
    if (disconnecting || activeMenu() == kSearchMenu) return;
    // Must come before the selection is cleared, as selectedServer names the entry to erase. A
    // host that merely said no stays listed and can be asked again.
    if (tableClosed && !selectedServer.empty() && eraseAll(serverEntries, selectedServer)) buildServerPanel();
    selectServer("");
    updateConnectButton();
    showOk(tableClosed ? L"SERVER_CLOSED" : L"CONNECTION_REFUSED_BY_SERVER", MessageMenusKiv::OK_TO_SERVER_SEARCH);
}

void LobbyKiv::onHostGone(const TCPRelayClientSocket&, bool kicked, bool left, bool lost) {
    if (activeMenu() == kSearchMenu) return;
    // A table that let its guests go has closed: the search no longer offers
    // it, where a request would go unanswered.
    if (!kicked && !left && !selectedServer.empty() && eraseAll(serverEntries, selectedServer)) buildServerPanel();
    selectServer("");
    updateConnectButton();
    // The player's own leaving is reported here too, which is why this handler does not return
    // early while disconnecting. The flag lets update() finish what leaveMultiplayer() began.
    if (left) {
        socketClosed = true;
        return;
    }
    // What the host said as it ended the table, else that it closed it.
    if (!kicked && !tableEndText.empty()) {
        messages.showOkMessage(L"", tableEndText, false);
        messages.okTarget = MessageMenusKiv::OK_TO_SERVER_SEARCH;
        // Used once, so it cannot explain the end of a later table.
        tableEndText.clear();
        return;
    }
    // Being kicked counts before a lost connection, and that before a plain close. OK leads to the
    // server search in all three cases, not to the main menu.
    showOk(kicked ? L"KICKED_BY_SERVER" : lost ? L"VERBINDUNG_VERLOREN_SERVER" : L"SERVER_CLOSED",
           MessageMenusKiv::OK_TO_SERVER_SEARCH);
}

void LobbyKiv::resetServerSelection() {
    selectServer("");
    refreshServerListLabels();
}

// ------------------------------------------------------------ leaving

void LobbyKiv::leaveMultiplayer(const std::wstring& menu) {
    // With a usable socket the goodbye is sent and update() finishes once the close is reported;
    // otherwise leaving ends at once. Clearing online keeps update() from opening the ask menu
    // meanwhile.
    online = false;
    retireProbe();
    controller.attach(nullptr, false);
    if (disconnecting) {
        // The close runs already; it ends in the menu asked for last.
        if (!menu.empty()) returnMenu = menu;
        return;
    }
    returnMenu = menu;
    if (gameSocket && gameSocket->isUsable()) {
        messages.showWaitMessage(L"DISCONNECTING", L"", true);
        if (TCPRelayServerSocket* server = hostSocket()) server->closeAll(false, true);
        else if (TCPRelayClientSocket* client = clientSocket()) client->leave(true);
        // From now on most handlers ignore news, and new probes or tables are refused, until
        // finishLeaving() clears the flag.
        disconnecting = true;
        socketClosed = false;
        return;
    }
    if (gameSocket) retireGameSocket();
    finishLeaving();
}

void LobbyKiv::finishLeaving() {
    hosting = false;
    if (hooks.freeChatLines) hooks.freeChatLines();
    // The target is copied and the state reset before the menu is activated, so whatever the new
    // menu starts is not turned away by the disconnecting test. An empty target leaves the current
    // menu as it is.
    const std::wstring menu = returnMenu;
    returnMenu.clear();
    disconnecting = socketClosed = false;
    if (!menu.empty() && menu != activeMenu()) menus.activateMenu(menu, kMenuSpeed);
}

// Both times must come from the same clock. With now 10000, last traffic at 9400 and ms 1000 the
// difference is 600, so the answer is true. A time of 0 means nothing heard yet. If now were the
// earlier one, the unsigned difference would become huge and count as not heard.
bool LobbyKiv::heardWithin(uint64_t now, uint64_t ms) const {
    for (const Velkor::TCPRelayClient* socket : {static_cast<const Velkor::TCPRelayClient*>(gameSocket.get()),
                                                 static_cast<const Velkor::TCPRelayClient*>(probeSocket.get())})
        if (socket && socket->lastTrafficAt() != 0 && now - socket->lastTrafficAt() <= ms) return true;
    return false;
}

bool LobbyKiv::hasNewsWaiting() const {
    return (gameSocket && gameSocket->hasNewsWaiting()) || (probeSocket && probeSocket->hasNewsWaiting());
}

void LobbyKiv::update() {
    // Sockets retired since the last call are destroyed here, before any socket is polled, when
    // their own signals have returned. For that reason update() must not be called from a socket's
    // slot.
    retiredSockets.clear();
    retiredProbes.clear();
    if (probeSocket) {
        // Slots run inside this call and may empty probeSocket, hence the second null test below.
        probeSocket->update();
        // Closed (refused, dropped or shut down after its check): nothing more to hear.
        if (probeSocket && !probeSocket->isUsable()) retireProbe();
    }
    if (gameSocket) gameSocket->update();
    // Checked after the poll, so a close reported in it is completed in the same call.
    if (disconnecting && socketClosed) {
        if (gameSocket) retireGameSocket();
        finishLeaving();
    }
    // Asking only from the waiting menu keeps it to one question at a time; the answer returns to
    // that menu, and the next call takes up the next request.
    if (online && hosting && !joinRequests.empty() && activeMenu() == kHostWaitMenu) {
        activate(kHostAskMenu);
        showJoinRequestName();
    }
}

// ------------------------------------------------------------ panels

void LobbyKiv::releaseEntries(std::vector<GUIButton*>& entries) {
    // Gives back the reference held on each button. The pointers must not be used afterwards, so
    // the list is emptied with them.
    for (GUIButton* entry : entries) entry->decRefCount();
    entries.clear();
}

// Makes one button per list entry in the same order, because the click handlers turn a button's
// position back into a list index. If the panel or the template is not found, entries stays empty;
// the sizes then differ from a filled list, and the next label refresh tries to build again.
void LobbyKiv::buildPanel(const wchar_t* panelName, const wchar_t* templateName, const wchar_t* entryName,
                          const std::vector<LobbyPeerEntry>& list, std::vector<GUIButton*>& entries,
                          void (LobbyKiv::*clicked)(GUIWindow&)) {
    releaseEntries(entries);
    GUIWindow* panel = gui.findWindow(panelName);
    if (!panel) return;
    panel->removeAllChildren();
    panel->getOptions().setLayoutManager(L"DEFAULT");
    GUIWindow* source = gui.findWindow(templateName);
    if (!source) source = gui.findTemplate(templateName);
    // The cast yields null both for a template that was not found and for one that is not a
    // button, so one test covers both.
    auto* vorlage = dynamic_cast<GUIButton*>(source);
    if (!vorlage) return;
    for (size_t i = 0; i < list.size(); ++i) {
        auto* entry = static_cast<GUIButton*>(vorlage->clone());
        // The position is part of the name, as in FoundServerNr0 and FoundServerNr1.
        entry->setName(entryName + std::to_wstring(i));
        if (GUILabel* label = entry->getLabel()) label->setText(list[i].name);
        // The copy takes over the template's options, so visibility and layout are set explicitly
        // in case the template itself is hidden.
        entry->getOptions().visible = true;
        entry->getOptions().usableForLayoutManager = true;
        entry->getOptions().layoutParam = L"TOP";
        entry->leftClicked.connect(this, clicked);
        entries.push_back(entry);
        panel->addChild(entry, false, true);
    }
}

// Pairs buttons and entries by position and stops at the shorter of the two. Names are written
// again as well, since an entry may have been replaced without the count changing. With an empty
// selection no entry is marked.
void LobbyKiv::styleEntries(const std::vector<LobbyPeerEntry>& list, const std::vector<GUIButton*>& entries,
                            const std::string& selected) {
    for (size_t i = 0; i < entries.size() && i < list.size(); ++i) {
        GUILabel* label = entries[i]->getLabel();
        if (!label) continue;
        label->setText(list[i].name);
        const bool active = !selected.empty() && list[i].peerId == selected;
        label->setFontStyle(active ? L"ACTIVE_SERVER_NORMAL" : L"INACTIVE_SERVER_NORMAL", kStyleNormal);
        label->setFontStyle(active ? L"ACTIVE_SERVER_MARKED" : L"INACTIVE_SERVER_MARKED", kStyleMarked);
        label->setFont(active ? L"ActiveServerFont" : L"ServerFont");
    }
}

void LobbyKiv::buildServerPanel() {
    buildPanel(L"MPC_ServerPanel", L"MPC_ServerVorlage", L"FoundServerNr", serverEntries, serverPanelEntries,
               &LobbyKiv::onServerEntryClicked);
    // New buttons carry the template's look, so the marking has to follow every rebuild.
    styleEntries(serverEntries, serverPanelEntries, selectedServer);
    updateConnectButton();
}

void LobbyKiv::buildClientPanel() {
    buildPanel(L"MPHW_ClientPanel", L"MPC_ClientVorlage", L"ConnectedClientNr", clientList(), clientPanelEntries,
               &LobbyKiv::onClientEntryClicked);
    styleEntries(clientList(), clientPanelEntries, selectedClient);
    updateStartButton();
    updateKickButton();
}

void LobbyKiv::refreshServerListLabels() {
    // Buttons are rebuilt only if the count changed. A click on an entry normally changes the
    // marking alone, and this way the clicked button is not released while its own signal is still
    // running.
    if (serverEntries.size() != serverPanelEntries.size()) return buildServerPanel();
    styleEntries(serverEntries, serverPanelEntries, selectedServer);
    updateConnectButton();
}

void LobbyKiv::refreshClientListLabels() {
    // If one guest leaves and another joins between two refreshes, the count is the same and the
    // existing button simply gets the new name.
    if (clientList().size() != clientPanelEntries.size()) return buildClientPanel();
    styleEntries(clientList(), clientPanelEntries, selectedClient);
    updateStartButton();
    updateKickButton();
}

void LobbyKiv::onServerEntryClicked(GUIWindow& entry) {
    const auto found = std::find(serverPanelEntries.begin(), serverPanelEntries.end(), &entry);
    // For a button that is not in the list the index equals the list's size; it is used only after
    // both tests below have passed.
    const size_t index = static_cast<size_t>(found - serverPanelEntries.begin());
    if (found != serverPanelEntries.end() && index < serverEntries.size()) {
        selectServer(serverEntries[index].peerId);
        refreshServerListLabels();
    }
    updateConnectButton();
}

void LobbyKiv::onClientEntryClicked(GUIWindow& entry) {
    const auto found = std::find(clientPanelEntries.begin(), clientPanelEntries.end(), &entry);
    const size_t index = static_cast<size_t>(found - clientPanelEntries.begin());
    if (found != clientPanelEntries.end() && index < clientList().size()) {
        selectedClient = clientList()[index].peerId;
        refreshClientListLabels();
    }
    updateStartButton();
    updateKickButton();
}

void LobbyKiv::updateConnectButton() { menuwindows::setUsable(gui.findWindow(L"MPC_ConnectButton"), !selectedServer.empty()); }
void LobbyKiv::updateKickButton() { menuwindows::setUsable(gui.findWindow(L"MPHW_KickClientButton"), !selectedClient.empty()); }
// Only accepted guests count, not waiting requests, which matches the test in onStartButton().
void LobbyKiv::updateStartButton() { menuwindows::setUsable(gui.findWindow(L"MPHW_StartButton"), !clients().empty()); }
