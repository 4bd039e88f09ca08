#pragma once
// The Rommé program's connection to the relay server: dials without blocking,
// authenticates under the installation's peer id, fetches the list of open
// games and relays data to other peers by id. Everything happens in update(),
// called on every engine update tick; results arrive through signals.

#include "RelayProof.h"
#include "RelayTransport.h"
#include "sigslot.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velkor {

struct ServerInfo {
    std::string peerId;
    std::string name;
    bool operator==(const ServerInfo&) const = default;
};

class TCPRelayClient : public sigslot::has_slots {
public:
    static constexpr size_t kNameLength = 15;
    static constexpr size_t kRelayHeader = relay::kCommandLength + relay::kPeerIdLength;
    static constexpr unsigned kMaxRelayData = relay::kMaxMessage - kRelayHeader;
    static constexpr uint32_t kDialUpLimitMs = 60000;
    // However the goodbye data moves, the wait for it ends after this.
    static constexpr uint32_t kGoodbyeLimitMs = 10000;

    TCPRelayClient(const std::string& peerId, std::string name, bool host, int logThreshold);
    ~TCPRelayClient() override;
    TCPRelayClient(const TCPRelayClient&) = delete;
    TCPRelayClient& operator=(const TCPRelayClient&) = delete;

    virtual bool hasPendingWork();
    // Own data not yet written whole and acknowledged by the relay.
    virtual bool hasOutgoingWork();
    virtual void update();
    // Something for update() to do at once: data or a dial's end to read, own
    // data to send, a close asked for. The relay's timers may wait a second.
    bool hasNewsWaiting();

    bool connectToRelay(const std::string& address, int port);
    // The key this client proves its id with: the installation's unless set.
    void useKey(const relay::RelayKey& key) { key_ = key; }
    // Queues data for the peer; true means queued, not delivered.
    bool relayToPeer(const std::string& targetPeerId, const char* data, unsigned int size);
    void requestServerList();
    // Delayed: waits for the own outgoing data first; `seconds` without any
    // progress end the wait (negative: only the overall limit does).
    void requestShutdown(bool delayed, double seconds);
    void waitForPendingWork(double seconds);

    std::string getPeerId() const { return peerId_; }
    std::string getName() const { return name_; }
    bool isUsable() const { return usable_ && socket_ >= 0; }
    bool isAuthenticated() const { return connected_ && authenticated_; }
    bool isConnected() const { return connected_; }
    // When data last came from or went to the relay (platform ticks, 0: never).
    uint64_t lastTrafficAt() const { return lastTrafficAt_; }
    const std::string& lastListText() const { return lastListText_; }

    static std::vector<ServerInfo> parseServerList(const std::string& text);
    // Received bytes handed in directly, as the socket would (fuzzing, tests).
    void feedStream(const uint8_t* data, size_t size);

    sigslot::signal1<const std::vector<ServerInfo>&> onServerList;
    sigslot::signal3<const std::string&, const char*, unsigned int> onDataReceived;
    sigslot::signal0 onAuthenticated;
    sigslot::signal0 onDialUpTimeout;
    sigslot::signal0 onClosed;
    sigslot::signal0 onConnectionRefused;
    sigslot::signal0 onShutdownReady;
    // The relay would not let this client log in; its reason as it gave it.
    sigslot::signal1<const std::string&> onLoginRefused;

protected:
    void close();
    void log(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

private:
    // At the debug level: every byte as a signed number.
    void printData(const uint8_t* data, size_t size);
    bool enqueue(std::vector<uint8_t> message);
    void receiveStep(uint64_t now);
    size_t receiveOnce();
    void sendStep(uint64_t now);
    bool sendFrame(uint64_t now);
    void handleFrame(const uint8_t* frame, size_t length);
    void handleLongCommand(const std::vector<uint8_t>& message);
    void deliverBundle(const std::vector<uint8_t>& message);
    bool goodbyeWaitOver(uint64_t step);
    std::vector<uint8_t> authenticationMessage() const;

    int logThreshold_;
    relay::RelayKey key_;
    std::array<uint8_t, relay::kChallengeLength> challenge_{};
    relay::TransferEndpoint transfer_;
    relay::FrameReader stream_;
    int socket_ = -1;
    bool connected_ = false;
    bool authenticated_ = false;
    bool host_;
    bool usable_;
    std::string lastListText_;
    uint64_t dialUpMs_ = 0;
    bool shutdownRequested_ = false;
    bool delayedWait_ = false;
    uint64_t waitedMs_ = 0;
    uint64_t stalledMs_ = 0;
    uint64_t waitProgress_ = 0;
    double delaySeconds_ = 0.5;
    uint64_t lastTick_ = 0;
    uint64_t lastTrafficAt_ = 0;
    std::string peerId_;
    std::string name_;
    std::string address_;
    int port_ = 0;
};

} // namespace Velkor
