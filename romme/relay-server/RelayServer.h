#pragma once
// The relay server the Rommé program's online play goes through: peers
// authenticate with their 100-digit id and prove it with their key, hosts are
// listed, and data is relayed by id with the sender's registered id stamped on
// by the server. One thread: update() polls every socket once, so tests drive
// it in-process.

#include "RelayProof.h"
#include "RelayTransport.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velkor::relay {

constexpr uint32_t kAliveIntervalMs = 20000;
constexpr uint32_t kSilenceLimitMs = 60000;
constexpr uint32_t kAuthenticationLimitMs = 10000;
// Relayed bytes waiting in the relay: what one sender may have waiting for one
// receiver and for all, and what all connections of one address may have
// waiting at one receiver and at all (those that left included). A message
// over a share waits with its acknowledgement held back, so its sender sends
// no more.
constexpr size_t kPairShare = 16 * 1024;
constexpr size_t kSenderShare = 96 * 1024;
constexpr size_t kAddressShareAtReceiver = 128 * 1024;
constexpr size_t kAddressShare = 512 * 1024;
// What all connections hold (waiting, under way in and out, held back) before
// the relay is short. Then each receiver and each receiver address takes no
// more than its part of this budget, so those that never drain cannot take
// what a draining table needs; over the eviction mark, the connections that
// hold more than a receiver's part themselves and made no progress for
// kStallMs are closed, the addresses holding the most first. Only what was
// received or queued counts: a size a peer announced is no holding.
constexpr size_t kRelayedBudget = 4 * 1024 * 1024;
constexpr size_t kEvictionMark = 6 * 1024 * 1024;
constexpr size_t kReceiverFloor = 16 * 1024; // a receiver's part is never smaller
constexpr uint64_t kStallMs = 1000;
// Short, an address whose connections hold this much of their own messages
// (under way in or held back) is read no further until that went: what its
// other connections send waits in their sockets, not in the relay.
constexpr size_t kAddressTakenShare = 64 * 1024;
constexpr size_t kServerStreamCap = 2048; // peers send no frame over 1034 bytes
constexpr int kFaultLimit = 32;             // protocol faults before a peer is closed
constexpr int kPeerLogLinesPerWindow = 100; // lines peers may cause in 10 s, all together
constexpr uint64_t kAcceptBackoffMs = 1000; // out of descriptors: listener left alone this long
constexpr int kReservedDescriptors = 16;    // listener, standard streams and some room

// Ids bound to a key for good: one address binds only so many an hour, and
// a binding unused for a year is dropped. A full table gives up its longest
// unused binding unused for a week; failing that, the address that was last
// seen with the most bindings gives up its longest unused one, so a few
// addresses cannot crowd out a player from anywhere else. An id bound beyond
// its address's hourly count is held in memory only, for a while after it
// left.
constexpr int kNewOwnersPerAddressHour = 30;
constexpr uint32_t kOwnerKeptDays = 365;
constexpr uint32_t kOwnerProtectedDays = 7;
// A departed peer's id not bound for good stays its own this long, so that
// no one else receives what is still sent to it, nor takes it before its
// owner comes back the same evening.
constexpr uint64_t kIdReservationMs = 6 * 3600000;
// Addresses whose hourly count is kept; when that many bound within the
// hour, further addresses bind nothing until the oldest count runs out.
constexpr size_t kBindingAddresses = 65536;
constexpr uint64_t kOwnersSaveIntervalMs = 10000;
constexpr uint64_t kRefusalLingerMs = 5000; // a refused peer is closed once told, or after this

struct RelayServerOptions {
    std::string address = "127.0.0.1";
    uint16_t port = kDefaultRelayPort; // 0: any free port (tests)
    int maxConnections = 256;
    int maxPerAddress = 16; // one address (a home behind one router) may not take every slot
    int logLevel = 2; // 0 nothing, 1 errors, 2 warnings, 3 info
    // Where the log goes (capped, one earlier part kept); empty: stderr.
    std::string logFile;
    // Which key owns which id, kept across restarts; empty: in memory only.
    std::string ownersFile;
    int maxOwners = 50000;
    // What clients dial to reach this relay besides the address a connection
    // arrives at ("<IPv4>:<port>", e.g. behind a forwarded port): a login
    // names the relay it is for, and one for another relay is refused.
    std::vector<std::string> relayNames;
};

// The owners file: a header line, "<id key hex> <public key hex> <day>"
// lines, and a last line "end <count>" that shows a cut at a line end (files
// of the first version have none). Every readable line is used; a line that
// is not one goes to `badLines`; a file cut short sets `cut`.
struct OwnerRecord {
    IdKey id{};
    PublicKey key{};
    uint32_t day = 0;
};
struct OwnersContent {
    std::vector<OwnerRecord> records;
    std::vector<std::string> badLines;
    bool cut = false;
};
OwnersContent parseOwners(const std::string& bytes);
std::string formatOwners(const std::vector<OwnerRecord>& records);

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
    size_t ownerCount() const { return owners_.size(); }
    size_t relayedBytes() const { return relayedBytes_; }
    // Everything connections hold: relayed bytes waiting, transfers under way
    // in and out, held-back messages (as of the last round).
    size_t heldBytes() const { return relayedBytes_ + outstandingBytes_; }
    // Every byte waiting to go out to peers: relayed, own messages and transfers under way.
    size_t queuedBytes() const;
    // Writes the owners file now when it changed (also done every 10 s and at stop()).
    void saveOwners();

private:
    struct Connection;
    struct Owner {
        PublicKey key{};
        uint32_t day = 0;
        bool kept = false; // written to the owners file
        int live = 0;
        uint64_t departedMs = 0;
        // The address it was last used from and when (logged in or left);
        // none for one read from the owners file and not used since.
        bool placed = false;
        uint32_t address = 0;
        uint64_t usedMs = 0;
    };
    struct IdKeyHash {
        size_t operator()(const IdKey& key) const {
            size_t value = 0;
            for (size_t i = 0; i < sizeof value; ++i) value = value << 8 | key[i];
            return value;
        }
    };
    struct NewOwnerWindow {
        uint64_t start = 0;
        int count = 0;
    };

    void acceptNew(uint64_t now);
    void readFrom(Connection& connection, uint64_t now);
    void handleFrame(Connection& connection, const uint8_t* frame, size_t length);
    void handleMessage(Connection& connection, std::vector<uint8_t> message);
    void authenticate(Connection& connection, const std::vector<uint8_t>& message);
    // Tells the peer why it may not log in, then closes it.
    void refuse(Connection& connection, const std::string& reason);
    bool mayBindNewOwner(uint32_t address, uint64_t at);
    void forgetDepartedOwners(uint64_t at);
    // Room for one more owner wanted from `address`: the longest unused
    // binding gives way when it is old enough, else the longest unused one
    // of an address that holds more than `address` would with it. False
    // when the table stays full.
    bool makeOwnerRoom(uint32_t address);
    // Files the owner under the address it is used from now.
    void placeOwner(const IdKey& id, Owner& owner, uint32_t address, uint64_t at);
    void unplaceOwner(const IdKey& id, const Owner& owner);
    void eraseOwner(std::unordered_map<IdKey, Owner, IdKeyHash>::iterator owner);
    void setOwnerDay(const IdKey& id, Owner& owner, uint32_t day);
    void setAsideBadOwnerLines(const std::vector<std::string>& lines);
    bool isOwnName(const Connection& connection, const std::string& name) const;
    void loadOwners();
    std::vector<uint8_t> listFor(const Connection& connection);
    void relay(Connection& connection, std::vector<uint8_t> message);
    // Whether the receiver's queues take `size` more bytes from this sender
    // (its serial, address and bytes waiting anywhere; a departed sender's
    // leave notice counts no sender share).
    bool admits(uint64_t sender, uint32_t address, size_t senderWaiting, const Connection& receiver, size_t size) const;
    void queueRelayed(uint64_t sender, uint32_t address, Connection& receiver, std::vector<uint8_t> message);
    // Takes `size` bytes of `queue`'s messages off every account.
    void unpark(Connection& receiver, uint64_t sender, uint32_t address, size_t size);
    // A departed sender's parked messages are released but for its last
    // words up to a pair share, which stay on its address's account.
    void releaseParked(Connection& sender);
    void releaseHeld(Connection& sender);
    // Hands the transfer its next message: own messages first, then relayed
    // ones, a turn for each sender.
    void feed(Connection& connection);
    void dropQueued(Connection& receiver);
    void noteContact(Connection& a, Connection& b);
    Connection* bySerial(uint64_t serial) const;
    void writeTo(Connection& connection, uint64_t now);
    // What the connection holds in the relay: what waits for it, its
    // transfers under way and its held-back message.
    size_t holdingOf(const Connection& connection) const;
    bool stalled(const Connection& connection, uint64_t at) const;
    bool stalledBeyondHeld(const Connection& connection, uint64_t at) const;
    // Per round: the figures the budget and the parts are judged by, and
    // progress of each connection.
    void takeStock(uint64_t at);
    // Short beyond the eviction mark: closes stalled holders over their part, the biggest first.
    void evictStalled(uint64_t at);
    // Its own message under way in (what came of it so far) and the one held back.
    size_t takenBy(const Connection& connection) const;
    // The same for its address's reading pause, where a logged-in peer's
    // message counts whole once begun: that address's other connections
    // cannot each begin one meanwhile. Before a login only what came counts.
    size_t claimedBy(const Connection& connection) const;
    bool readPaused(const Connection& connection) const;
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
    std::unordered_map<uint64_t, Connection*> bySerial_;
    uint64_t nextSerial_ = 1;
    std::unordered_map<uint32_t, int> perAddress_;
    // Which key may use an id. Kept owners are written to the owners file; the
    // others are held while they are online and for a while after.
    std::unordered_map<IdKey, Owner, IdKeyHash> owners_;
    std::deque<std::pair<uint64_t, IdKey>> departed_; // unkept owners, oldest departure first
    std::set<std::pair<uint32_t, IdKey>> keptByDay_; // kept owners, longest unused first
    // Owners by the address they were last used from, longest unused first,
    // and those addresses by how many owners they hold.
    std::unordered_map<uint32_t, std::set<std::pair<uint64_t, IdKey>>> ownersAt_;
    std::set<std::pair<size_t, uint32_t>> addressesByOwners_;
    std::unordered_map<uint32_t, NewOwnerWindow> newOwnerWindows_;
    std::deque<std::pair<uint64_t, uint32_t>> windowStarts_; // oldest first
    // Relayed bytes waiting from each address, its departed connections' included.
    std::unordered_map<uint32_t, size_t> addressWaiting_;
    bool ownersChanged_ = false;
    bool ownersWritable_ = true;
    uint64_t ownersSavedMs_ = 0;
    size_t relayedBytes_ = 0;
    // As of the last round: bytes held besides relayedBytes_, what each
    // receiver address holds, and each receiver's and address's part when short.
    size_t outstandingBytes_ = 0;
    std::unordered_map<uint32_t, size_t> receiverAddressHolding_;
    std::unordered_map<uint32_t, size_t> addressTaken_; // claimedBy() of each sender address's connections
    size_t announcedBeyond_ = 0; // what logged-in peers announced beyond what came of it
    size_t holders_ = 0; // receivers with bytes waiting or under way to them
    size_t receiverPart_ = kRelayedBudget;
    size_t addressPart_ = kRelayedBudget;
    uint64_t logWindowStart_ = 0;
    int logLinesInWindow_ = 0;
    uint64_t linesHeldBack_ = 0;
    uint64_t acceptPausedUntil_ = 0;
    bool outOfDescriptors_ = false;
};

} // namespace Velkor::relay
