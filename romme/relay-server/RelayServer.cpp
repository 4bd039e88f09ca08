#include "RelayServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Logger.h"
#include "TextCodec.h"
#include "UserFile.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unordered_set>

namespace Velkor::relay {

namespace {

constexpr size_t kAuthentLength = 126; // the login before keys, refused with a word why
constexpr size_t kVersionOffset = kAuthentLength;
constexpr size_t kKeyOffset = kVersionOffset + 4;
constexpr size_t kSignatureOffset = kKeyOffset + 2 * kKeyLength;
constexpr size_t kLoginLength = kSignatureOffset + 2 * kSignatureLength;
constexpr size_t kNameLength = 15;
constexpr size_t kRelayHeader = kCommandLength + kPeerIdLength;
constexpr uint64_t kLogWindowMs = 10000;
constexpr int kLogLinesPerWindow = 8;

uint64_t steadyMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::vector<uint8_t> command(const char* text) {
    std::vector<uint8_t> message(kCommandLength, 0);
    std::memcpy(message.data(), text, std::min(std::strlen(text), kCommandLength));
    return message;
}

std::vector<uint8_t> command(const char* text, const std::string& body) {
    std::vector<uint8_t> message = command(text);
    message.insert(message.end(), body.begin(), body.end());
    return message;
}

uint32_t today() { return static_cast<uint32_t>(std::time(nullptr) / 86400); }

constexpr const char* kOwnersHeader = "romme-relay owners 1";

bool allDigits(const uint8_t* data, size_t size) {
    return std::all_of(data, data + size, [](uint8_t c) { return c >= '0' && c <= '9'; });
}

bool parsePositive(const std::string& text, long max, long& value) {
    if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), ::isdigit)) return false;
    value = std::stol(text);
    return value >= 0 && value <= max;
}

} // namespace

struct RelayServer::Connection {
    uint64_t serial = 0;
    int fd = -1;
    uint32_t remoteAddress = 0; // IPv4, network order
    std::string remoteText;
    FrameReader reader{kServerStreamCap};
    TransferEndpoint transfer;
    bool authenticated = false;
    bool closed = false;
    // Told why it may not log in: closed once that is out.
    bool refused = false;
    uint64_t refusedMs = 0;
    std::array<uint8_t, kChallengeLength> challenge{};
    PublicKey key{};
    std::string peerId;
    std::string name;
    char role = 0;
    uint64_t acceptedMs = 0;
    uint64_t lastFrameMs = 0;
    uint64_t lastAliveMs = 0;
    int faults = 0;
    uint64_t logWindowStart = 0;
    int logLines = 0;
    // The peers (by serial) this one exchanged relayed data with, and its last
    // connection notice as relayed: on its loss they are told in that notice's
    // form that it left. Only connections still open are kept, so no number
    // of strangers can push a partner out.
    std::unordered_set<uint64_t> contacts;
    std::vector<uint8_t> leaveNotice;
    // The relay's own messages for this peer, and whether it asked for the list.
    std::deque<std::vector<uint8_t>> own;
    bool listWanted = false;
    // Relayed messages waiting for this peer, one queue per sender.
    struct SenderQueue {
        uint64_t sender = 0;
        std::deque<std::vector<uint8_t>> messages;
        size_t bytes = 0;
    };
    std::vector<SenderQueue> waiting;
    size_t nextQueue = 0;
    size_t waitingBytes = 0;
    // As a sender: its bytes waiting at receivers, and its message waiting for
    // room (its acknowledgement held back) with the receiver's serial.
    size_t sentWaiting = 0;
    std::vector<uint8_t> held;
    uint64_t heldFor = 0;
};

namespace {
// The peers' connection notice: 280 bytes, its flag at 208, its kind (0) at
// 209, its type at 213 and the receiver's id at 100; type 11 says the sender
// left, flag 2 that its connection ended without a word.
constexpr size_t kNoticeSize = 280;
constexpr size_t kNoticeReceiver = 100;
constexpr size_t kNoticeFlag = 208;
constexpr uint8_t kNoticeConnectionLost = 2;
constexpr size_t kNoticeKind = 209;
constexpr size_t kNoticeType = 213;
constexpr uint8_t kNoticeLeft = 11;
// Contacts that closed are swept out once a set grows past this.
constexpr size_t kContactSweep = 512;
} // namespace

bool parseOwners(const std::string& bytes, std::vector<OwnerRecord>& records, bool& cut) {
    records.clear();
    cut = false;
    const std::string header = std::string(kOwnersHeader) + "\n";
    if (bytes.compare(0, header.size(), header) != 0) return false;
    const size_t lineLength = 2 * 16 + 1 + 2 * kKeyLength + 1; // and the day, 1 to 10 digits
    size_t at = header.size();
    while (at < bytes.size()) {
        const size_t end = bytes.find('\n', at);
        if (end == std::string::npos) {
            cut = true;
            return true;
        }
        const std::string line = bytes.substr(at, end - at);
        at = end + 1;
        OwnerRecord record;
        if (line.size() < lineLength + 1 || line.size() > lineLength + 10 || line[32] != ' ' || line[lineLength - 1] != ' ' ||
            !parseHex(line.substr(0, 32), record.id.data(), record.id.size()) ||
            !parseHex(line.substr(33, 2 * kKeyLength), record.key.data(), record.key.size()))
            return false;
        const std::string day = line.substr(lineLength);
        if (!std::all_of(day.begin(), day.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
        const unsigned long long value = std::stoull(day);
        if (value > 0xffffffffull) return false;
        record.day = static_cast<uint32_t>(value);
        records.push_back(record);
    }
    return true;
}

std::string formatOwners(const std::vector<OwnerRecord>& records) {
    std::string text = std::string(kOwnersHeader) + "\n";
    text.reserve(text.size() + records.size() * 110);
    for (const OwnerRecord& record : records) {
        text += toHex(record.id.data(), record.id.size());
        text += ' ';
        text += toHex(record.key.data(), record.key.size());
        text += ' ';
        text += std::to_string(record.day);
        text += '\n';
    }
    return text;
}

bool parseRelayOptions(const std::vector<std::string>& args, RelayServerOptions& options, std::string& message) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            message = "usage: romme-relay [--address IPv4] [--port N] [--max-connections N] [--max-per-address N] [--log-level 0-3]"
                      " [--log-file FILE] [--owners FILE] [--max-owners N]";
            return false;
        }
        if (i + 1 >= args.size()) {
            message = "missing value for " + arg;
            return false;
        }
        const std::string& value = args[++i];
        long number = 0;
        if (arg == "--address") {
            in_addr parsed{};
            if (inet_pton(AF_INET, value.c_str(), &parsed) != 1) {
                message = "not an IPv4 address: " + value;
                return false;
            }
            options.address = value;
        } else if (arg == "--port") {
            if (!parsePositive(value, 65535, number)) {
                message = "not a port: " + value;
                return false;
            }
            options.port = static_cast<uint16_t>(number);
        } else if (arg == "--max-connections") {
            if (!parsePositive(value, 100000, number) || number < 1) {
                message = "not a connection count: " + value;
                return false;
            }
            options.maxConnections = static_cast<int>(number);
        } else if (arg == "--max-per-address") {
            if (!parsePositive(value, 100000, number) || number < 1) {
                message = "not a connection count: " + value;
                return false;
            }
            options.maxPerAddress = static_cast<int>(number);
        } else if (arg == "--owners") {
            if (value.empty()) {
                message = "no owners file given";
                return false;
            }
            options.ownersFile = value;
        } else if (arg == "--max-owners") {
            if (!parsePositive(value, 999999, number) || number < 1) {
                message = "not an owner count: " + value;
                return false;
            }
            options.maxOwners = static_cast<int>(number);
        } else if (arg == "--log-file") {
            if (value.empty()) {
                message = "no log file given";
                return false;
            }
            options.logFile = value;
        } else if (arg == "--log-level") {
            if (!parsePositive(value, 3, number)) {
                message = "log level is 0 to 3: " + value;
                return false;
            }
            options.logLevel = static_cast<int>(number);
        } else {
            message = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

RelayServer::RelayServer(RelayServerOptions options, Clock clock, LogSink sink)
    : options_(std::move(options)), clock_(std::move(clock)), sink_(std::move(sink)) {}

RelayServer::~RelayServer() { stop(); }

uint64_t RelayServer::now() const { return clock_ ? clock_() : steadyMs(); }

void RelayServer::log(int level, const std::string& line) {
    if (level > options_.logLevel) return;
    if (sink_) {
        sink_(level, line);
        return;
    }
    // Through the engine's logger: lines of one kind once a minute, the file capped.
    static const char* words[] = {"", "error", "warning", "info"};
    const std::string text = std::string("romme-relay ") + words[std::clamp(level, 0, 3)] + ": " + line + "\n";
    Logger::instance().write(100, LogLevel::Misc, utf8ToWide(text));
}

// Many peers, or one that reconnects, must not fill the log either.
void RelayServer::logPeer(int level, const std::string& line) {
    if (level > options_.logLevel) return;
    rollLogWindow(now());
    if (++logLinesInWindow_ > kPeerLogLinesPerWindow) {
        ++linesHeldBack_;
        return;
    }
    log(level, line);
}

void RelayServer::rollLogWindow(uint64_t at) {
    if (at - logWindowStart_ < kLogWindowMs) return;
    if (linesHeldBack_ > 0)
        log(2, std::to_string(linesHeldBack_) + " lines about peers held back in the last " +
                   std::to_string((at - logWindowStart_) / 1000) + " s");
    logWindowStart_ = at;
    logLinesInWindow_ = 0;
    linesHeldBack_ = 0;
}

// A misbehaving peer must not fill the log: a few lines per window each.
void RelayServer::logFor(Connection& connection, int level, const std::string& line) {
    const uint64_t at = now();
    if (at - connection.logWindowStart > kLogWindowMs) {
        connection.logWindowStart = at;
        connection.logLines = 0;
    }
    if (++connection.logLines > kLogLinesPerWindow) {
        if (connection.logLines == kLogLinesPerWindow + 1)
            logPeer(level, "connection " + std::to_string(connection.serial) + ": further lines held back");
        return;
    }
    logPeer(level, "connection " + std::to_string(connection.serial) + " (" + connection.remoteText + "): " + line);
}

bool RelayServer::start() {
    // Every peer holds a descriptor: a limit the process cannot hold would end
    // in refused accepts long before the refused-connection line.
    const rlim_t needed = static_cast<rlim_t>(options_.maxConnections) + kReservedDescriptors;
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY && files.rlim_cur < needed) {
        if (files.rlim_max == RLIM_INFINITY || files.rlim_max >= needed) {
            files.rlim_cur = needed;
            setrlimit(RLIMIT_NOFILE, &files);
            getrlimit(RLIMIT_NOFILE, &files);
        }
        if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < needed) {
            log(1, "--max-connections " + std::to_string(options_.maxConnections) + " needs " + std::to_string(needed) +
                       " file descriptors, this process may open " + std::to_string(files.rlim_cur));
            return false;
        }
    }
    loadOwners();
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        log(1, std::string("cannot create socket: ") + std::strerror(errno));
        return false;
    }
    int reuse = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(options_.port);
    if (inet_pton(AF_INET, options_.address.c_str(), &address.sin_addr) != 1 ||
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 128) != 0) {
        log(1, "cannot listen on " + options_.address + ":" + std::to_string(options_.port) + ": " + std::strerror(errno));
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    socklen_t length = sizeof address;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    boundPort_ = ntohs(address.sin_port);
    log(3, "listening on " + options_.address + ":" + std::to_string(boundPort_));
    return true;
}

void RelayServer::stop() {
    saveOwners();
    for (auto& connection : connections_)
        if (connection->fd >= 0) ::close(connection->fd);
    connections_.clear();
    byId_.clear();
    bySerial_.clear();
    perAddress_.clear();
    owners_.clear();
    departed_.clear();
    relayedBytes_ = 0;
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
}

void RelayServer::loadOwners() {
    if (options_.ownersFile.empty()) return;
    std::vector<OwnerRecord> records;
    bool cut = false;
    UserFile file(options_.ownersFile);
    const UserFileState state = file.load([&](const std::string& bytes) {
        if (!parseOwners(bytes, records, cut)) return UserFileContent::Damaged;
        return cut ? UserFileContent::Incomplete : UserFileContent::Whole;
    });
    ownersWritable_ = file.mayWrite();
    switch (state) {
    case UserFileState::Whole:
    case UserFileState::Incomplete:
    // neither comes from this reader: it refuses no values, and a load never judges the folder
    case UserFileState::ValuesRefused:
    case UserFileState::FolderNotWritable: break;
    case UserFileState::Missing:
    case UserFileState::Empty: records.clear(); break;
    case UserFileState::Damaged:
        records.clear();
        log(1, "owners file " + options_.ownersFile + " is damaged; kept as " + file.asidePath() + ", starting without owners");
        break;
    case UserFileState::NotSetAside:
    case UserFileState::Unreadable:
        records.clear();
        log(1, "owners file " + options_.ownersFile + " cannot be read; it is left as it is and owners are kept in memory only");
        break;
    }
    if (state == UserFileState::Incomplete) log(2, "owners file " + options_.ownersFile + " was cut short; a copy is kept as " + file.asidePath());
    const uint32_t day = today();
    for (const OwnerRecord& record : records) {
        if (day > record.day && day - record.day > kOwnerKeptDays) continue;
        if (owners_.size() >= static_cast<size_t>(options_.maxOwners)) break;
        Owner& owner = owners_[record.id];
        owner.key = record.key;
        owner.day = record.day;
        owner.kept = true;
    }
    ownersChanged_ = state == UserFileState::Incomplete;
    if (!owners_.empty()) log(3, std::to_string(owners_.size()) + " owners read from " + options_.ownersFile);
}

void RelayServer::saveOwners() {
    if (options_.ownersFile.empty() || !ownersChanged_ || !ownersWritable_) return;
    ownersChanged_ = false;
    ownersSavedMs_ = now();
    std::vector<OwnerRecord> records;
    records.reserve(owners_.size());
    for (const auto& [id, owner] : owners_)
        if (owner.kept) records.push_back({id, owner.key, owner.day});
    UserFile file(options_.ownersFile);
    if (!file.save(formatOwners(records))) log(1, "cannot write owners file " + options_.ownersFile);
}

void RelayServer::enqueue(Connection& connection, std::vector<uint8_t> message) {
    // The relay's own messages are few per peer: a list is made only when it
    // goes out, and a notice only once per lost contact.
    connection.own.push_back(std::move(message));
}

size_t RelayServer::queuedBytes() const {
    size_t total = relayedBytes_;
    for (const auto& connection : connections_) {
        total += connection->transfer.queuedBytes();
        for (const auto& message : connection->own) total += message.size();
    }
    return total;
}

RelayServer::Connection* RelayServer::bySerial(uint64_t serial) const {
    const auto found = bySerial_.find(serial);
    return found == bySerial_.end() || found->second->closed ? nullptr : found->second;
}

void RelayServer::closeConnection(Connection& connection, const std::string& why) {
    if (connection.closed) return;
    logPeer(why.rfind("closed by peer", 0) == 0 ? 3 : 2,
        "connection " + std::to_string(connection.serial) + " (" + connection.remoteText + ") closed: " + why);
    connection.closed = true;
    auto sameAddress = perAddress_.find(connection.remoteAddress);
    if (sameAddress != perAddress_.end() && --sameAddress->second <= 0) perAddress_.erase(sameAddress);
    if (connection.authenticated) {
        auto found = byId_.find(connection.peerId);
        if (found != byId_.end() && found->second == &connection) {
            byId_.erase(found);
            tellContactsOfLoss(connection);
        }
        const IdKey id = idKeyOf(connection.peerId);
        auto owner = owners_.find(id);
        if (owner != owners_.end() && owner->second.key == connection.key && --owner->second.live <= 0) {
            owner->second.live = 0;
            owner->second.departedMs = now();
            if (!owner->second.kept) departed_.emplace_back(owner->second.departedMs, id);
        }
    }
    dropQueued(connection);
    connection.held.clear();
    connection.held.shrink_to_fit();
    ::close(connection.fd);
    connection.fd = -1;
    connection.transfer.clear();
    connection.reader.clear();
    connection.own.clear();
    connection.contacts.clear();
}

// What waited for a peer that is gone frees its senders' shares.
void RelayServer::dropQueued(Connection& receiver) {
    for (auto& queue : receiver.waiting) {
        if (Connection* sender = bySerial(queue.sender)) sender->sentWaiting -= std::min(sender->sentWaiting, queue.bytes);
        relayedBytes_ -= std::min(relayedBytes_, queue.bytes);
    }
    receiver.waiting.clear();
    receiver.waitingBytes = 0;
}

// A peer that goes without a word would leave its table waiting for it:
// everyone it spoke with hears from it, as if it had said goodbye.
void RelayServer::tellContactsOfLoss(Connection& lost) {
    if (lost.leaveNotice.size() != kNoticeSize) return;
    for (const uint64_t serial : lost.contacts) {
        Connection* contact = bySerial(serial);
        if (!contact || !contact->authenticated) continue;
        std::vector<uint8_t> out(kRelayHeader + kNoticeSize);
        std::memcpy(out.data(), "relay     ", kCommandLength);
        std::memcpy(out.data() + kCommandLength, lost.peerId.data(), kPeerIdLength);
        uint8_t* notice = out.data() + kRelayHeader;
        std::memcpy(notice, lost.leaveNotice.data(), kNoticeSize);
        std::memset(notice + kNoticeReceiver, 0, kPeerIdLength);
        std::memcpy(notice + kNoticeReceiver, contact->peerId.data(), std::min(contact->peerId.size(), kPeerIdLength));
        enqueue(*contact, std::move(out));
    }
}

void RelayServer::noteContact(Connection& a, Connection& b) {
    for (Connection* side : {&a, &b}) {
        if (side->contacts.size() >= std::max<size_t>(kContactSweep, 2 * static_cast<size_t>(options_.maxConnections)))
            for (auto it = side->contacts.begin(); it != side->contacts.end();)
                it = bySerial(*it) ? std::next(it) : side->contacts.erase(it);
    }
    a.contacts.insert(b.serial);
    b.contacts.insert(a.serial);
}

void RelayServer::fault(Connection& connection, const std::string& what) {
    logFor(connection, 2, what);
    if (++connection.faults > kFaultLimit) closeConnection(connection, "too many protocol faults");
}

void RelayServer::acceptNew(uint64_t at) {
    for (;;) {
        sockaddr_in remote{};
        socklen_t length = sizeof remote;
        const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&remote), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == ECONNABORTED || errno == EINTR) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // The peer stays in the backlog and the listener readable: polling it
                // now would spin. Leave it alone for a while.
                acceptPausedUntil_ = at + kAcceptBackoffMs;
                if (!outOfDescriptors_)
                    log(1, std::string("cannot accept peers: ") + std::strerror(errno) + "; trying again every " +
                               std::to_string(kAcceptBackoffMs) + " ms");
                outOfDescriptors_ = true;
            }
            return;
        }
        if (outOfDescriptors_) {
            outOfDescriptors_ = false;
            log(2, "accepting peers again");
        }
        char addressText[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &remote.sin_addr, addressText, sizeof addressText);
        if (connections_.size() >= static_cast<size_t>(options_.maxConnections)) {
            logPeer(2, std::string("connection limit reached, refusing ") + addressText);
            ::close(fd);
            continue;
        }
        const auto sameAddress = perAddress_.find(remote.sin_addr.s_addr);
        if (sameAddress != perAddress_.end() && sameAddress->second >= options_.maxPerAddress) {
            logPeer(2, std::string("address ") + addressText + " holds " + std::to_string(sameAddress->second) +
                           " connections, refusing another");
            ::close(fd);
            continue;
        }
        // Frames are small and answered one by one: no waiting for more bytes.
        const int noDelay = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        auto connection = std::make_unique<Connection>();
        connection->serial = nextSerial_++;
        connection->fd = fd;
        connection->remoteAddress = remote.sin_addr.s_addr;
        ++perAddress_[connection->remoteAddress];
        connection->remoteText = std::string(addressText) + ":" + std::to_string(ntohs(remote.sin_port));
        connection->acceptedMs = connection->lastFrameMs = connection->lastAliveMs = at;
        connection->logWindowStart = at;
        connection->challenge = makeChallenge();
        enqueue(*connection, command("challenge", toHex(connection->challenge.data(), connection->challenge.size())));
        enqueue(*connection, command("toauthent"));
        logFor(*connection, 3, "accepted");
        bySerial_[connection->serial] = connection.get();
        connections_.push_back(std::move(connection));
    }
}

void RelayServer::adoptConnection(int fd, uint32_t remoteAddress) {
    auto connection = std::make_unique<Connection>();
    connection->serial = nextSerial_++;
    connection->fd = fd;
    connection->remoteAddress = remoteAddress;
    ++perAddress_[remoteAddress];
    connection->remoteText = "adopted";
    const uint64_t at = now();
    connection->acceptedMs = connection->lastFrameMs = connection->lastAliveMs = connection->logWindowStart = at;
    connection->challenge = makeChallenge();
    enqueue(*connection, command("challenge", toHex(connection->challenge.data(), connection->challenge.size())));
    enqueue(*connection, command("toauthent"));
    bySerial_[connection->serial] = connection.get();
    connections_.push_back(std::move(connection));
}

void RelayServer::readFrom(Connection& connection, uint64_t at) {
    uint8_t buffer[kMaxReceive];
    for (int rounds = 0; rounds < 16 && !connection.closed; ++rounds) {
        const size_t room = std::min(sizeof buffer, connection.reader.roomLeft());
        if (room == 0) {
            closeConnection(connection, "stream without delimiter over its cap");
            return;
        }
        const ssize_t count = ::recv(connection.fd, buffer, room, 0);
        if (count == 0) {
            closeConnection(connection, "closed by peer");
            return;
        }
        if (count < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
            closeConnection(connection, std::string("receive failed: ") + std::strerror(errno));
            return;
        }
        connection.reader.append(buffer, static_cast<size_t>(count));
        const uint8_t* frame = nullptr;
        size_t length = 0;
        while (!connection.closed && connection.reader.next(frame, length)) {
            connection.lastFrameMs = at;
            handleFrame(connection, frame, length);
        }
        if (static_cast<size_t>(count) < room) return;
    }
}

void RelayServer::handleFrame(Connection& connection, const uint8_t* frame, size_t length) {
    const FrameResult result = connection.transfer.handleFrame(frame, length);
    switch (result.outcome) {
    case FrameOutcome::Handled: break;
    case FrameOutcome::Message: handleMessage(connection, connection.transfer.takeMessage()); break;
    case FrameOutcome::IgnoredBegin: fault(connection, "transfer of a refused size"); break;
    case FrameOutcome::Damaged: fault(connection, "damaged transfer, asked again"); break;
    case FrameOutcome::Unknown: fault(connection, "unknown frame \"" + loggable(commandOf(frame, length)) + "\" of " + std::to_string(length) + " bytes"); break;
    case FrameOutcome::TooManyFailures: closeConnection(connection, "peer refused a message too often"); break;
    }
}

void RelayServer::handleMessage(Connection& connection, std::vector<uint8_t> message) {
    const uint8_t* data = message.data();
    const size_t size = message.size();
    if (connection.refused) {
        // told already; nothing it says counts
    } else if (startsWith(data, size, "authent") && !startsWith(data, size, "authentic")) {
        authenticate(connection, message);
    } else if (!connection.authenticated) {
        fault(connection, "message before authentication");
    } else if (startsWith(data, size, "listserver") && size == kCommandLength) {
        // However often it asks, one list waits for it, made when it goes out.
        connection.listWanted = true;
    } else if (startsWith(data, size, "relay") && size > kRelayHeader) {
        relay(connection, std::move(message));
    } else if (startsWith(data, size, "alive") && size == kCommandLength) {
        // the frame itself kept the connection alive
    } else {
        fault(connection, "unknown message \"" + loggable(commandOf(data, size)) + "\"");
    }
}

void RelayServer::refuse(Connection& connection, const std::string& reason) {
    logFor(connection, 2, "login refused: " + reason);
    connection.refused = true;
    connection.refusedMs = now();
    connection.own.clear();
    enqueue(connection, command("refused", reason));
}

bool RelayServer::mayBindNewOwner(uint32_t address, uint64_t at) {
    NewOwnerWindow& window = newOwnerWindows_[(address * 2654435761u) >> 22];
    if (window.address != address || at - window.start >= 3600000) window = {address, at, 0};
    if (window.count >= kNewOwnersPerAddressHour) return false;
    ++window.count;
    return true;
}

// Unkept owners that left long enough ago free their ids; the oldest
// departure is first, so each login looks at a few entries at most.
void RelayServer::forgetDepartedOwners(uint64_t at) {
    while (!departed_.empty()) {
        const auto& [departedMs, id] = departed_.front();
        auto owner = owners_.find(id);
        const bool current = owner != owners_.end() && !owner->second.kept && owner->second.live == 0 &&
                             owner->second.departedMs == departedMs;
        if (current && at - departedMs < kIdReservationMs) return;
        if (current) owners_.erase(owner);
        departed_.pop_front();
    }
}

void RelayServer::authenticate(Connection& connection, const std::vector<uint8_t>& message) {
    if (connection.authenticated) {
        fault(connection, "second authentication on one connection");
        return;
    }
    const uint8_t* id = message.data() + kCommandLength;
    // The login before keys ends at the role, maybe with a token after it.
    if (message.size() == kAuthentLength || message.size() == kAuthentLength + kRelayTokenLength ||
        (message.size() == kLoginLength && getU32(message.data() + kVersionOffset) != kRelayProtocolVersion)) {
        refuse(connection, "version: this relay needs relay protocol " + std::to_string(kRelayProtocolVersion) +
                               "; please update the program");
        return;
    }
    const char role = message.size() == kLoginLength ? static_cast<char>(message[kAuthentLength - 1]) : 0;
    if (message.size() != kLoginLength || !allDigits(id, kPeerIdLength) || (role != 'S' && role != 'C')) {
        closeConnection(connection, "malformed authentication");
        return;
    }
    std::string peerId(reinterpret_cast<const char*>(id), kPeerIdLength);
    PublicKey key{};
    uint8_t signature[kSignatureLength];
    const std::string keyText(message.begin() + kKeyOffset, message.begin() + kSignatureOffset);
    const std::string signatureText(message.begin() + kSignatureOffset, message.end());
    if (!parseHex(keyText, key.data(), key.size()) || !parseHex(signatureText, signature, sizeof signature) ||
        !checkLogin(key, connection.challenge.data(), peerId, role, signature)) {
        refuse(connection, "proof: the login's signature does not hold");
        return;
    }
    const uint64_t at = now();
    forgetDepartedOwners(at);
    // Only the key that owns an id may use it: online, offline and after a restart.
    const IdKey idKey = idKeyOf(peerId);
    auto owner = owners_.find(idKey);
    auto live = byId_.find(peerId);
    if ((owner != owners_.end() && owner->second.key != key) || (live != byId_.end() && live->second->key != key)) {
        refuse(connection, "owner: this id belongs to another installation");
        return;
    }
    if (owner == owners_.end() && owners_.size() < static_cast<size_t>(options_.maxOwners)) {
        owner = owners_.emplace(idKey, Owner{key, 0, false, 0, 0}).first;
    }
    if (owner != owners_.end()) {
        Owner& entry = owner->second;
        ++entry.live;
        const uint32_t day = today();
        if (!entry.kept && mayBindNewOwner(connection.remoteAddress, at)) {
            entry.kept = true;
            ownersChanged_ = true;
        }
        if (entry.kept && entry.day != day) {
            entry.day = day;
            ownersChanged_ = true;
        }
    } else {
        logFor(connection, 2, "owner table full; the id is held while online only");
    }
    connection.key = key;
    if (live != byId_.end() && live->second != &connection)
        // The older connection stays open but receives nothing further.
        logFor(*live->second, 3, "id taken over by connection " + std::to_string(connection.serial));
    std::string name;
    for (size_t i = 0; i < kNameLength; ++i) name.push_back(static_cast<char>(message[kCommandLength + kPeerIdLength + i]));
    connection.peerId = peerId;
    connection.name = printableName(name);
    connection.role = role;
    connection.authenticated = true;
    byId_[peerId] = &connection;
    enqueue(connection, command("authentic"));
    logFor(connection, 3, std::string("authenticated as ") + (role == 'S' ? "host " : "client ") + loggable(connection.name));
}

std::vector<uint8_t> RelayServer::listFor(const Connection& connection) {
    std::vector<uint8_t> message = command("list");
    for (const auto& other : connections_) {
        if (other.get() == &connection || other->closed || !other->authenticated || other->role != 'S') continue;
        const auto holder = byId_.find(other->peerId);
        if (holder == byId_.end() || holder->second != other.get()) continue;
        const size_t record = other->peerId.size() + 1 + other->name.size() + 1;
        if (message.size() + record > kMaxMessage) break;
        message.insert(message.end(), other->peerId.begin(), other->peerId.end());
        message.push_back(',');
        message.insert(message.end(), other->name.begin(), other->name.end());
        message.push_back(';');
    }
    return message;
}

bool RelayServer::admits(const Connection& sender, const Connection& receiver, size_t size) const {
    size_t pair = 0;
    for (const auto& queue : receiver.waiting)
        if (queue.sender == sender.serial) pair = queue.bytes;
    // A sender with nothing waiting may always send one message of any size.
    return (pair == 0 || pair + size <= kPairShare) && (sender.sentWaiting == 0 || sender.sentWaiting + size <= kSenderShare) &&
           relayedBytes_ + size <= kRelayedBudget;
}

void RelayServer::queueRelayed(Connection& sender, Connection& receiver, std::vector<uint8_t> message) {
    auto queue = std::find_if(receiver.waiting.begin(), receiver.waiting.end(),
                              [&](const Connection::SenderQueue& q) { return q.sender == sender.serial; });
    if (queue == receiver.waiting.end()) {
        receiver.waiting.push_back({sender.serial, {}, 0});
        queue = receiver.waiting.end() - 1;
    }
    const size_t size = message.size();
    queue->bytes += size;
    queue->messages.push_back(std::move(message));
    receiver.waitingBytes += size;
    sender.sentWaiting += size;
    relayedBytes_ += size;
}

void RelayServer::relay(Connection& connection, std::vector<uint8_t> message) {
    const std::string target(reinterpret_cast<const char*>(message.data() + kCommandLength), kPeerIdLength);
    auto found = byId_.find(target);
    if (found == byId_.end()) {
        fault(connection, "relay to an unknown id");
        return;
    }
    Connection& receiver = *found->second;
    // The sender is who this connection authenticated as, never what the data says.
    std::memcpy(message.data(), "relay     ", kCommandLength);
    std::memcpy(message.data() + kCommandLength, connection.peerId.data(), kPeerIdLength);
    noteContact(connection, receiver);
    const uint8_t* payload = message.data() + kRelayHeader;
    if (message.size() - kRelayHeader == kNoticeSize && payload[kNoticeKind] == 0 && payload[kNoticeKind + 1] == 0 &&
        payload[kNoticeKind + 2] == 0 && payload[kNoticeKind + 3] == 0) {
        connection.leaveNotice.assign(payload, payload + kNoticeSize);
        const uint8_t left[4] = {kNoticeLeft, 0, 0, 0};
        std::memcpy(connection.leaveNotice.data() + kNoticeType, left, sizeof left);
        connection.leaveNotice[kNoticeFlag] = kNoticeConnectionLost;
    }
    if (admits(connection, receiver, message.size())) {
        queueRelayed(connection, receiver, std::move(message));
        return;
    }
    // No room: the message waits here and its sender hears nothing until it
    // is queued, so it can send nothing further meanwhile.
    connection.held = std::move(message);
    connection.heldFor = receiver.serial;
    connection.transfer.holdAck();
}

void RelayServer::releaseHeld(Connection& sender) {
    if (sender.held.empty() || sender.closed) return;
    Connection* receiver = bySerial(sender.heldFor);
    if (receiver && !receiver->authenticated) receiver = nullptr;
    if (receiver && !admits(sender, *receiver, sender.held.size())) return;
    if (receiver) queueRelayed(sender, *receiver, std::move(sender.held));
    else logFor(sender, 3, "receiver left before its message could be queued");
    sender.held = std::vector<uint8_t>();
    sender.transfer.releaseAck();
}

void RelayServer::feed(Connection& connection) {
    if (connection.closed || connection.transfer.hasOutgoing()) return;
    if (!connection.own.empty()) {
        std::vector<uint8_t> message = std::move(connection.own.front());
        connection.own.pop_front();
        if (!connection.transfer.enqueue(std::move(message))) logFor(connection, 2, "message not sendable, dropped");
        return;
    }
    if (connection.refused) return;
    if (connection.listWanted) {
        connection.listWanted = false;
        connection.transfer.enqueue(listFor(connection));
        return;
    }
    if (connection.waiting.empty()) return;
    // As many waiting messages as one transfer carries, a turn for each sender.
    std::vector<std::vector<uint8_t>> taken;
    size_t bundleSize = kCommandLength;
    for (bool progress = true; progress;) {
        progress = false;
        for (size_t turn = 0; turn < connection.waiting.size(); ++turn) {
            auto& queue = connection.waiting[(connection.nextQueue + turn) % connection.waiting.size()];
            if (queue.messages.empty()) continue;
            const size_t entry = 4 + queue.messages.front().size() - kCommandLength;
            if (!taken.empty() && bundleSize + entry > kMaxMessage) continue;
            bundleSize += entry;
            const size_t size = queue.messages.front().size();
            taken.push_back(std::move(queue.messages.front()));
            queue.messages.pop_front();
            queue.bytes -= size;
            connection.waitingBytes -= size;
            relayedBytes_ -= size;
            if (Connection* sender = bySerial(queue.sender)) sender->sentWaiting -= std::min(sender->sentWaiting, size);
            progress = true;
        }
    }
    connection.nextQueue = (connection.nextQueue + 1) % std::max<size_t>(connection.waiting.size(), 1);
    std::erase_if(connection.waiting, [](const Connection::SenderQueue& q) { return q.messages.empty(); });
    if (taken.size() == 1) {
        connection.transfer.enqueue(std::move(taken.front()));
        return;
    }
    // "bundle": each message as its length (u32) and its sender id and data.
    std::vector<uint8_t> bundle = command("bundle");
    bundle.reserve(bundleSize);
    for (const auto& message : taken) {
        uint8_t length[4];
        putU32(length, static_cast<uint32_t>(message.size() - kCommandLength));
        bundle.insert(bundle.end(), length, length + 4);
        bundle.insert(bundle.end(), message.begin() + kCommandLength, message.end());
    }
    if (connection.transfer.enqueue(std::move(bundle))) return;
    for (auto& message : taken) connection.transfer.enqueue(std::move(message));
}

void RelayServer::writeTo(Connection& connection, uint64_t at) {
    while (!connection.closed) {
        size_t length = 0;
        const uint8_t* bytes = connection.transfer.pendingBytes(length);
        if (!bytes || length == 0) return;
        const ssize_t count = ::send(connection.fd, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
            closeConnection(connection, std::string("send failed: ") + std::strerror(errno));
            return;
        }
        connection.transfer.bytesWritten(static_cast<size_t>(count), at);
        if (static_cast<size_t>(count) < length) return;
    }
}

void RelayServer::update(int timeoutMs) {
    const uint64_t before = now();
    const bool acceptPaused = before < acceptPausedUntil_;
    if (acceptPaused) timeoutMs = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(std::max(timeoutMs, 0)), acceptPausedUntil_ - before));
    std::vector<pollfd> fds;
    fds.reserve(connections_.size() + 1);
    fds.push_back({listenFd_, static_cast<short>(listenFd_ >= 0 && !acceptPaused ? POLLIN : 0), 0});
    for (auto& connection : connections_)
        fds.push_back({connection->fd, static_cast<short>(POLLIN | (connection->transfer.midFrame() ? POLLOUT : 0)), 0});
    const int ready = ::poll(fds.data(), fds.size(), std::max(timeoutMs, 0));
    const uint64_t at = now();
    rollLogWindow(at);
    const size_t existing = connections_.size();
    if (ready > 0) {
        for (size_t i = 0; i < existing; ++i) {
            const short events = fds[i + 1].revents;
            if (events & (POLLIN | POLLERR | POLLHUP)) readFrom(*connections_[i], at);
        }
        if (listenFd_ >= 0 && (fds[0].revents & POLLIN)) acceptNew(at);
    }
    forgetDepartedOwners(at);
    for (auto& connection : connections_) {
        if (connection->closed) continue;
        if (connection->refused && (at - connection->refusedMs > kRefusalLingerMs ||
                                    (connection->own.empty() && !connection->transfer.hasPendingWork())))
            closeConnection(*connection, "login refused");
        else if (at - connection->lastFrameMs > kSilenceLimitMs) closeConnection(*connection, "silent for 60 s");
        else if (!connection->authenticated && at - connection->acceptedMs > kAuthenticationLimitMs)
            closeConnection(*connection, "no authentication within 10 s");
        else if (connection->transfer.ackOverdue(at)) closeConnection(*connection, "message unanswered for 60 s");
        else if (connection->authenticated && at - connection->lastAliveMs >= kAliveIntervalMs) {
            connection->lastAliveMs = at;
            enqueue(*connection, command("alive"));
        }
    }
    for (auto& connection : connections_) {
        feed(*connection);
        writeTo(*connection, at);
    }
    // What went out made room: held messages take it, and their senders hear
    // their answers in this same round.
    for (auto& connection : connections_) {
        if (connection->held.empty()) continue;
        releaseHeld(*connection);
        if (connection->held.empty()) writeTo(*connection, at);
    }
    for (auto& connection : connections_) {
        feed(*connection);
        writeTo(*connection, at);
    }
    if (ownersChanged_ && at - ownersSavedMs_ >= kOwnersSaveIntervalMs) saveOwners();
    for (const auto& connection : connections_)
        if (connection->closed) bySerial_.erase(connection->serial);
    connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                      [](const std::unique_ptr<Connection>& c) { return c->closed; }),
                       connections_.end());
}

} // namespace Velkor::relay
