#pragma once
// The way into an online table and out again: the relay test, opening a
// table or searching and joining one, the host's answers to join requests,
// kicking and locking, and the graceful close when the player leaves. Owns
// the game socket and the probe socket and keeps the two list panels of the
// lobby in step with its lists. The running game's packets belong to the
// multiplayer controller, which shares the socket and the client list.

#include "RelayPackets.h"
#include "RelaySettings.h"
#include "sigslot.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velkor {
class GUIButton;
class GUIMenuManagerN;
class GUISystem;
class GUIWindow;
class LanguageManager;
class TCPRelayClient;
class TCPRelayClientSocket;
class TCPRelayServerSocket;
class TCPRelaySocket;
struct ServerInfo;
} // namespace Velkor

class MessageMenusKiv;
class ProfilKiv;
class MultiplayerControllerKiv;
struct LobbyPeerEntry;

// What the lobby needs of the program around it; an empty one does nothing.
struct LobbyHooks {
    std::function<std::string()> profileNameAnsi;
    // The name the hosted table announces on the relay.
    std::function<std::string()> hostServerName;
    // A game screen is shown.
    std::function<bool()> inGame;
    // Chat lines of the table go with the connection.
    std::function<void()> freeChatLines;
};

class LobbyKiv : public sigslot::has_slots {
public:
    static constexpr int kMaxClients = 3;

    LobbyKiv(Velkor::GUISystem& gui, Velkor::GUIMenuManagerN& menus, const Velkor::LanguageManager& language,
             MessageMenusKiv& messages, MultiplayerControllerKiv& controller);
    ~LobbyKiv() override;
    LobbyKiv(const LobbyKiv&) = delete;
    LobbyKiv& operator=(const LobbyKiv&) = delete;

    LobbyHooks hooks;
    Velkor::RelaySettings relay;
    std::string clientId;
    Velkor::RelayGameInfo gameInfo;

    // --- the buttons ---
    void probeRelayConnection();
    void openRelayHost();
    void connectRelayAsClient();
    void onFindServerButton();
    void onConnectButton();
    void onClientCancelButton();
    void onAcceptButton();
    void onRefuseButton();
    void onKickButton();
    void onLockButton(Velkor::GUIWindow& button);
    // False (nothing done) without a socket or clients.
    bool onStartButton(uint32_t seed, const std::wstring& ownName, ProfilKiv* profile);

    // Leaves online play; returnMenu is shown once the close has finished.
    void leaveMultiplayer(const std::wstring& returnMenu);
    // Every update tick: the sockets run, a finished close is cleared up, a
    // waiting join request is asked about.
    void update();
    // At the program's end: every socket goes at once.
    void shutdown();
    // The server search is shown again: nothing selected.
    void resetServerSelection();
    // Back at the server search from a table or a host's answer: the list is
    // asked for anew and shown when it comes, so it holds the tables of now.
    void refreshServerList();

    bool isOnline() const { return online; }
    bool isHost() const { return hosting; }
    bool isDisconnecting() const { return disconnecting; }
    bool hasTrace() const { return online || disconnecting || socketClosed || gameSocket != nullptr; }
    // A socket is open whose news are only seen when polled.
    bool pollsNetwork() const { return hasTrace() || probeSocket != nullptr; }
    // A socket has something for update() to do at once.
    bool hasNewsWaiting() const;
    // Data came or went within the last ms milliseconds: more is likely to follow at once.
    bool heardWithin(uint64_t now, uint64_t ms) const;
    Velkor::TCPRelaySocket* socket() const { return gameSocket.get(); }

    // The lists as the panels show them.
    const std::vector<LobbyPeerEntry>& servers() const { return serverEntries; }
    const std::vector<LobbyPeerEntry>& requests() const { return joinRequests; }
    const std::vector<LobbyPeerEntry>& clients() const;
    const std::string& selectedServerId() const { return selectedServer; }
    const std::string& selectedClientId() const { return selectedClient; }

    // --- panels ---
    void buildServerPanel();
    void buildClientPanel();
    void refreshServerListLabels();
    void refreshClientListLabels();
    void onServerEntryClicked(Velkor::GUIWindow& entry);
    void onClientEntryClicked(Velkor::GUIWindow& entry);
    void updateConnectButton();
    void updateKickButton();
    void updateStartButton();
    void showJoinRequestName();

private:
    // Probe slots.
    void onProbeAuthenticated();
    void onProbeConnectFailed();
    void onProbeUnreachable();
    void onProbeClosed();
    void onProbeDropped();
    // Game socket slots, host and client.
    void onRelayAuthenticated();
    void onRelayConnectFailed();
    void onRelayUnreachable();
    void onSocketClosed();
    void onPeerSilent(Velkor::TCPRelaySocket* socket, const std::string& peerId, unsigned int milliseconds);
    void onPeerBroken(const std::string& peerId);
    void onTablesDiffer(const std::string& peerId);
    void onTableEnding(int reason, const std::wstring& playerName);
    // The host ends a running table: every guest is told why and for whom
    // (a TableCheckPaketKiv reason), the host's own screen says it too.
    void endTableFor(int reason, const std::wstring& playerName);
    std::wstring formattedText(const wchar_t* textId, const std::wstring& playerName) const;
    void onJoinRequest(Velkor::TCPRelayServerSocket& socket, const std::string& peerId, const std::string& name);
    void onHostClientsChanged(Velkor::TCPRelayServerSocket& socket, const std::string& peerId, int count);
    void onClientLeft(Velkor::TCPRelayServerSocket& socket, const std::string& peerId, int count, bool saidGoodbye);
    void endTableForOthers();
    void onHostClosed();
    void onServerList(const std::vector<Velkor::ServerInfo>& list);
    void onJoinAccepted(const Velkor::TCPRelayClientSocket& socket, const std::string& hostPeerId);
    void onJoinRefused(const Velkor::TCPRelayClientSocket& socket, bool tableClosed);
    void onHostGone(const Velkor::TCPRelayClientSocket& socket, bool kicked, bool left, bool lost);

    Velkor::TCPRelayServerSocket* hostSocket() const;
    Velkor::TCPRelayClientSocket* clientSocket() const;
    void connectCommonSlots(Velkor::TCPRelaySocket& socket);
    void startOnline(bool host);
    // The socket goes, but not inside its own signal: it waits for the next update.
    void retireGameSocket();
    void retireProbe();
    void quiet(Velkor::TCPRelayClient& socket);
    void finishLeaving();
    void endOnlinePlay();
    std::vector<LobbyPeerEntry>& clientList();
    void selectServer(const std::string& peerId);
    std::wstring activeMenu() const;
    void activate(const wchar_t* menu);
    void showOk(const wchar_t* textId, int okTarget);
    void buildPanel(const wchar_t* panelName, const wchar_t* templateName, const wchar_t* entryName,
                    const std::vector<LobbyPeerEntry>& list, std::vector<Velkor::GUIButton*>& entries,
                    void (LobbyKiv::*clicked)(Velkor::GUIWindow&));
    void styleEntries(const std::vector<LobbyPeerEntry>& list, const std::vector<Velkor::GUIButton*>& entries,
                      const std::string& selected);
    static void releaseEntries(std::vector<Velkor::GUIButton*>& entries);

    Velkor::GUISystem& gui;
    Velkor::GUIMenuManagerN& menus;
    const Velkor::LanguageManager& language;
    MessageMenusKiv& messages;
    MultiplayerControllerKiv& controller;

    std::unique_ptr<Velkor::TCPRelaySocket> gameSocket;
    std::unique_ptr<Velkor::TCPRelayClientSocket> probeSocket;
    std::vector<std::unique_ptr<Velkor::TCPRelaySocket>> retiredSockets;
    std::vector<std::unique_ptr<Velkor::TCPRelayClientSocket>> retiredProbes;
    std::vector<LobbyPeerEntry> serverEntries;
    std::vector<LobbyPeerEntry> joinRequests;
    // Selections by peer id: each list holds a peer id at most once.
    std::string selectedServer;
    std::string selectedClient;
    std::vector<Velkor::GUIButton*> serverPanelEntries;
    std::vector<Velkor::GUIButton*> clientPanelEntries;
    bool online = false;
    bool hosting = false;
    // The game socket was authenticated at the relay.
    bool relayReached = false;
    // The host is letting its remaining clients go after one was lost.
    bool endingTable = false;
    // A guest: what the host said when it ended the table, shown once the
    // host lets it go; empty while it said nothing.
    std::wstring tableEndText;
    bool disconnecting = false;
    bool socketClosed = false;
    // A list was asked for on the way back to the server search.
    bool listRefreshing = false;
    std::wstring returnMenu;
};
