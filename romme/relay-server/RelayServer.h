#pragma once
// The relay server the Rommé program's online play goes through: peers
// authenticate with their 100-digit id, hosts are listed, and data is relayed
// by id with the sender's registered id stamped on by the server. One thread:
// update() polls every socket once, so tests drive it in-process.

#include "RelayTransport.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velkor::relay {

constexpr uint32_t kAliveIntervalMs = 20000;
constexpr uint32_t kSilenceLimitMs = 60000;
constexpr uint32_t kAuthenticationLimitMs = 10000;
constexpr size_t kOutQueueCap = 512 * 1024; // bytes waiting for one peer
constexpr int kFaultLimit = 32;             // protocol faults before a peer is closed
constexpr int kPeerLogLinesPerWindow = 100; // lines peers may cause in 10 s, all together
constexpr uint64_t kAcceptBackoffMs = 1000; // out of descriptors: listener left alone this long
constexpr int kReservedDescriptors = 16;    // listener, standard streams and some room
// A departed peer's id stays its own this long, so that no one else receives
// what is still sent to it.
constexpr uint64_t kIdReservationMs = 120000;

struct RelayServerOptions {
    std::string address = "127.0.0.1";
    uint16_t port = kDefaultRelayPort; // 0: any free port (tests)
    int maxConnections = 256;
    int maxPerAddress = 16; // one address (a home behind one router) may not take every slot
    int logLevel = 2; // 0 nothing, 1 errors, 2 warnings, 3 info
};

// Parses the command line; false with a message for the user.
bool parseRelayOptions(const std::vector<std::string>& args, RelayServerOptions& options, std::string& message);

class RelayServer {
public:
    using Clock = std::function<uint64_t()>;
    using LogSink = std::function<void(int level, const std::string& line)>;

    explicit RelayServer(RelayServerOptions options, Clock clock = {}, LogSink sink = {});
    ~RelayServer();
    RelayServer(const RelayServer&) = delete;
    RelayServer& operator=(const RelayServer&) = delete;

    // Binds and listens; false (logged) when that fails.
    bool start();
    uint16_t port() const { return boundPort_; }
    // One round: waits up to timeoutMs for sockets, then accepts, reads,
    // handles timers and writes what the sockets take.
    void update(int timeoutMs);
    void stop();
    // Takes an already connected socket as a peer from `remoteAddress` (IPv4,
    // network order): tests and fuzzing drive the server without a listener.
    void adoptConnection(int fd, uint32_t remoteAddress);

    size_t connectionCount() const { return connections_.size(); }
    size_t authenticatedCount() const { return byId_.size(); }

private:
    struct Connection;

    void acceptNew(uint64_t now);
    void readFrom(Connection& connection, uint64_t now);
    void handleFrame(Connection& connection, const uint8_t* frame, size_t length);
    void handleMessage(Connection& connection, const std::vector<uint8_t>& message);
    void authenticate(Connection& connection, const std::vector<uint8_t>& message);
    void sendList(Connection& connection);
    void relay(Connection& connection, const std::vector<uint8_t>& message);
    void writeTo(Connection& connection, uint64_t now);
    void fault(Connection& connection, const std::string& what);
    void closeConnection(Connection& connection, const std::string& why);
    void tellContactsOfLoss(Connection& lost);
    void enqueue(Connection& connection, std::vector<uint8_t> message);
    void log(int level, const std::string& line);
    // Lines a peer causes: a budget for the whole server, with a count of what it held back.
    void logPeer(int level, const std::string& line);
    void rollLogWindow(uint64_t at);
    void logFor(Connection& connection, int level, const std::string& line);
    uint64_t now() const;

    RelayServerOptions options_;
    Clock clock_;
    LogSink sink_;
    int listenFd_ = -1;
    uint16_t boundPort_ = 0;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::unordered_map<std::string, Connection*> byId_;
    uint64_t nextSerial_ = 1;
    std::unordered_map<uint32_t, int> perAddress_;
    // Who may use an id: the secret token given at its first authentication.
    struct Claim {
        std::string token;
        int live = 0;
        uint64_t departedMs = 0;
    };
    std::unordered_map<std::string, Claim> claims_;
    uint64_t logWindowStart_ = 0;
    int logLinesInWindow_ = 0;
    uint64_t linesHeldBack_ = 0;
    uint64_t acceptPausedUntil_ = 0;
    bool outOfDescriptors_ = false;
};

} // namespace Velkor::relay
