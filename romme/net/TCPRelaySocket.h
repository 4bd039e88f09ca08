#pragma once
// Game sockets over the relay connection: a host keeps the clients of one
// hosted game, a client joins one host. Packets wait in a queue until the
// relay connection is authenticated; connection packets (join, accept,
// refuse, ping, clock sync, leave, kick) are handled here, game packets go to
// the application. Senders are judged by the id the relay server stamped on,
// never by what a packet claims.

#include "RelayPackets.h"
#include "TCPRelayClient.h"

#include <memory>
#include <string>
#include <vector>

namespace Velkor {

enum RelayVerbindungsTyp : int32_t {
    VerbindungJoinRequest = 2,
    VerbindungAccepted = 3,
    VerbindungRefused = 4,
    VerbindungNone = 5,
    VerbindungPing = 6,
    VerbindungPong = 7,
    VerbindungClockSync = 8,
    VerbindungTimeRequest = 9,
    VerbindungTimeAnswer = 10,
    VerbindungLeave = 11,
    VerbindungKick = 12,
    // A host to its own id: whether its table takes guests (flag 1) or not
    // (flag 0). The relay lists the table by it; a relay that does not know
    // it hands it back, and the host ignores it.
    VerbindungTableState = 13,
};

// The flag of a leave the relay sends for a peer whose connection ended
// without a word; a peer's own leave carries 1.
constexpr uint8_t kLeaveFlagConnectionLost = 2;
// The flag of a refusal from a table that takes no guests (closed or in
// play); one its host player gave, or a full table's, carries 1.
constexpr uint8_t kRefusedFlagTableClosed = 0;

struct RelayPeer {
    explicit RelayPeer(std::string id);
    std::string peerId;
    uint64_t lastHeard = 0;
    uint64_t lastPing = 0;
    double latency = 0;
};

class TCPRelaySocket : public TCPRelayClient {
public:
    static constexpr uint32_t kPingIntervalMs = 30000;
    static constexpr uint32_t kSilentAfterMs = 60000;

    TCPRelaySocket(const std::string& peerId, const std::string& name, bool host, const RelayGameInfo* gameInfo);
    ~TCPRelaySocket() override;

    void connect(const std::string& address, int port);
    // Queues a copy (or sends now when asked and possible); the caller keeps the packet.
    virtual void send(const RelayBaseDatenpaket_OLD* packet, bool now, bool front);
    bool hasPendingWork() override;
    bool hasOutgoingWork() override;
    void update() override;
    void dropQueuedPacketsTo(const std::string& peerId);
    size_t queuedPackets() const { return queue_.size(); }

    virtual void onConnectionPacket(const std::string& sender, const RelayConnectionDatenPaket_OLD& packet) = 0;
    // A connection packet of this game in another version.
    virtual void onOtherVersion(const std::string& sender, const RelayConnectionDatenPaket_OLD& packet) {}
    virtual bool sendNow(const RelayBaseDatenpaket_OLD* packet, bool front) = 0;
    virtual double getLatency(const std::string& peerId) = 0;
    virtual void requestTime() = 0;
    virtual void sendClockSync() = 0;

    void onRelayedData(const std::string& sender, const char* data, unsigned int length);

    std::string pendingHostId;

    sigslot::signal4<const std::string&, const RelayBaseDatenpaket_OLD*, const char*, unsigned int> onPacket;
    sigslot::signal4<const std::string&, const RelayUserDatenPaket_OLD*, const char*, unsigned int> onUserPacket;
    sigslot::signal3<TCPRelaySocket*, const std::string&, unsigned int> onPeerSilent;

protected:
    // A connection packet from this socket, flagged as given.
    RelayConnectionDatenPaket_OLD connectionPacket(const std::string& receiver, int32_t type, uint8_t flag = 1) const;
    bool relayPacket(const RelayBaseDatenpaket_OLD& packet, const std::string& receiver);
    // Pings and silence checks for one peer.
    void keepAlive(RelayPeer& peer, uint64_t now);
    static bool usableTime(double seconds);
    void syncClockTo(double sendTime, double latency);
    void measureLatency(RelayPeer& peer, double sendTime);

    RelayGameInfo gameInfo_;

private:
    std::vector<std::unique_ptr<RelayBaseDatenpaket_OLD>> queue_;
};

class TCPRelayServerSocket : public TCPRelaySocket {
public:
    TCPRelayServerSocket(const std::string& peerId, const std::string& name, const RelayGameInfo* gameInfo);

    void setMaxClients(int maximum) { maxClients_ = maximum; }
    // Tells the relay when it changes: a closed table is not listed.
    void setOpen(bool open);
    bool isOpen() const { return open_; }
    void setAutoAccept(bool autoAccept) { autoAccept_ = autoAccept; }
    bool isClosing() const { return closing_; }

    void answerJoinRequest(const std::string& peerId, const bool& accept);
    void removeClient(const std::string& peerId, bool kicked);
    void closeAll(bool kicked, bool shutDown);
    RelayPeer* findClient(const std::string& peerId);
    bool isClient(const std::string& peerId) { return findClient(peerId) != nullptr; }
    int clientCount() const { return static_cast<int>(clients_.size()); }

    void update() override;
    void onConnectionPacket(const std::string& sender, const RelayConnectionDatenPaket_OLD& packet) override;
    // A program of another version asking to join is told no in its own
    // version, the only one it hears: it would wait for an answer for ever.
    void onOtherVersion(const std::string& sender, const RelayConnectionDatenPaket_OLD& packet) override;
    bool sendNow(const RelayBaseDatenpaket_OLD* packet, bool front) override;
    double getLatency(const std::string& peerId) override;
    void requestTime() override;
    void sendClockSync() override;
    void onCloseDone();

    sigslot::signal3<TCPRelayServerSocket&, const std::string&, const std::string&> onJoinRequest;
    sigslot::signal3<TCPRelayServerSocket&, const std::string&, int> onClientJoined;
    // The client, the clients left, and whether it said goodbye itself (not
    // let go by this host, nor lost with its connection).
    sigslot::signal4<TCPRelayServerSocket&, const std::string&, int, bool> onClientLeft;
    sigslot::signal1<TCPRelayServerSocket&> onFull;
    sigslot::signal0 onHostClosed;

private:
    bool full() const;

    std::vector<RelayPeer> clients_;
    int maxClients_ = -1;
    bool open_ = true;
    bool autoAccept_ = true;
    bool closing_ = false;
};

class TCPRelayClientSocket : public TCPRelaySocket {
public:
    TCPRelayClientSocket(const std::string& peerId, const std::string& name, const RelayGameInfo* gameInfo);

    void leave(bool shutDown);
    bool isHost(const std::string& peerId) const { return joined_ && hostPeer_ && hostPeer_->peerId == peerId; }
    bool isJoined() const { return joined_; }
    bool isLeaving() const { return leaving_; }

    void update() override;
    void onConnectionPacket(const std::string& sender, const RelayConnectionDatenPaket_OLD& packet) override;
    bool sendNow(const RelayBaseDatenpaket_OLD* packet, bool front) override;
    double getLatency(const std::string& peerId) override;
    void requestTime() override;
    void sendClockSync() override;
    void onLeaveDone();

    // Kicked, left by this client, and whether the host's connection was lost.
    sigslot::signal4<const TCPRelayClientSocket&, bool, bool, bool> onHostGone;
    sigslot::signal2<const TCPRelayClientSocket&, const std::string&> onJoinAccepted;
    // Whether the table takes no guests, rather than its host saying no.
    sigslot::signal2<const TCPRelayClientSocket&, bool> onJoinRefused;

private:
    void forgetHost();

    std::unique_ptr<RelayPeer> hostPeer_;
    bool joined_ = false;
    bool leaving_ = false;
};

} // namespace Velkor
