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

#include <algorithm>
#include <cstdio>
#include <random>

namespace Velkor::relay {

namespace {

constexpr size_t kAuthentLength = 126;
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

std::string newToken() {
    static const char hex[] = "0123456789abcdef";
    std::random_device entropy;
    std::string token;
    while (token.size() < kRelayTokenLength) {
        const uint32_t bits = entropy();
        for (int i = 0; i < 8 && token.size() < kRelayTokenLength; ++i) token.push_back(hex[(bits >> (4 * i)) & 15]);
    }
    return token;
}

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
    FrameReader reader;
    TransferEndpoint transfer;
    bool authenticated = false;
    bool closed = false;
    std::string peerId;
    std::string name;
    char role = 0;
    uint64_t acceptedMs = 0;
    uint64_t lastFrameMs = 0;
    uint64_t lastAliveMs = 0;
    int faults = 0;
    uint64_t logWindowStart = 0;
    int logLines = 0;
    // The peers this one exchanged relayed data with, and its last connection
    // notice as relayed: on its loss they are told in that notice's form that it left.
    std::vector<std::string> contacts;
    std::vector<uint8_t> leaveNotice;
};

namespace {
// The peers' connection notice: 280 bytes, its kind (0) at 209, its type at
// 213 and the receiver's id at 100; type 11 says the sender left.
constexpr size_t kNoticeSize = 280;
constexpr size_t kNoticeReceiver = 100;
constexpr size_t kNoticeKind = 209;
constexpr size_t kNoticeType = 213;
constexpr uint8_t kNoticeLeft = 11;
constexpr size_t kMaxContacts = 16;

void noteContact(std::vector<std::string>& contacts, const std::string& peerId) {
    if (std::find(contacts.begin(), contacts.end(), peerId) != contacts.end()) return;
    if (contacts.size() >= kMaxContacts) contacts.erase(contacts.begin());
    contacts.push_back(peerId);
}
} // namespace

bool parseRelayOptions(const std::vector<std::string>& args, RelayServerOptions& options, std::string& message) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            message = "usage: romme-relay [--address IPv4] [--port N] [--max-connections N] [--max-per-address N] [--log-level 0-3]";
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
    static const char* words[] = {"", "error", "warning", "info"};
    std::fprintf(stderr, "romme-relay %s: %s\n", words[std::clamp(level, 0, 3)], line.c_str());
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
    for (auto& connection : connections_)
        if (connection->fd >= 0) ::close(connection->fd);
    connections_.clear();
    byId_.clear();
    perAddress_.clear();
    claims_.clear();
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
}

void RelayServer::enqueue(Connection& connection, std::vector<uint8_t> message) {
    // A peer that asks and never answers must not grow its queue without end.
    if (connection.transfer.queuedBytes() + message.size() > kOutQueueCap) {
        fault(connection, "out-queue full, message dropped");
        return;
    }
    if (!connection.transfer.enqueue(std::move(message))) logFor(connection, 2, "message not sendable, dropped");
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
        auto claim = claims_.find(connection.peerId);
        if (claim != claims_.end() && --claim->second.live <= 0) {
            claim->second.live = 0;
            claim->second.departedMs = now();
        }
    }
    ::close(connection.fd);
    connection.fd = -1;
    connection.transfer.clear();
    connection.reader.clear();
}

// A peer that goes without a word would leave its table waiting for it:
// everyone it spoke with hears from it, as if it had said goodbye.
void RelayServer::tellContactsOfLoss(Connection& lost) {
    if (lost.leaveNotice.size() != kNoticeSize) return;
    for (const std::string& contact : lost.contacts) {
        auto found = byId_.find(contact);
        if (found == byId_.end() || found->second->closed) continue;
        std::vector<uint8_t> out(kRelayHeader + kNoticeSize);
        std::memcpy(out.data(), "relay     ", kCommandLength);
        std::memcpy(out.data() + kCommandLength, lost.peerId.data(), kPeerIdLength);
        uint8_t* notice = out.data() + kRelayHeader;
        std::memcpy(notice, lost.leaveNotice.data(), kNoticeSize);
        std::memset(notice + kNoticeReceiver, 0, kPeerIdLength);
        std::memcpy(notice + kNoticeReceiver, contact.data(), std::min(contact.size(), kPeerIdLength));
        enqueue(*found->second, std::move(out));
    }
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
        enqueue(*connection, command("toauthent"));
        logFor(*connection, 3, "accepted");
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
    enqueue(*connection, command("toauthent"));
    connections_.push_back(std::move(connection));
}

void RelayServer::readFrom(Connection& connection, uint64_t at) {
    uint8_t buffer[kMaxReceive];
    for (int rounds = 0; rounds < 4 && !connection.closed; ++rounds) {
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
    case FrameOutcome::Message: handleMessage(connection, connection.transfer.message()); break;
    case FrameOutcome::IgnoredBegin: fault(connection, "transfer of a refused size"); break;
    case FrameOutcome::Damaged: fault(connection, "damaged transfer, asked again"); break;
    case FrameOutcome::Unknown: fault(connection, "unknown frame \"" + loggable(commandOf(frame, length)) + "\" of " + std::to_string(length) + " bytes"); break;
    case FrameOutcome::TooManyFailures: closeConnection(connection, "peer refused a message too often"); break;
    }
}

void RelayServer::handleMessage(Connection& connection, const std::vector<uint8_t>& message) {
    const uint8_t* data = message.data();
    const size_t size = message.size();
    if (startsWith(data, size, "authent") && !startsWith(data, size, "authentic")) {
        authenticate(connection, message);
    } else if (!connection.authenticated) {
        fault(connection, "message before authentication");
    } else if (startsWith(data, size, "listserver") && size == kCommandLength) {
        sendList(connection);
    } else if (startsWith(data, size, "relay") && size > kRelayHeader) {
        relay(connection, message);
    } else if (startsWith(data, size, "alive") && size == kCommandLength) {
        // the frame itself kept the connection alive
    } else {
        fault(connection, "unknown message \"" + loggable(commandOf(data, size)) + "\"");
    }
}

void RelayServer::authenticate(Connection& connection, const std::vector<uint8_t>& message) {
    if (connection.authenticated) {
        fault(connection, "second authentication on one connection");
        return;
    }
    const uint8_t* id = message.data() + kCommandLength;
    // The token the relay gave this id follows the role when the peer has one.
    const bool withToken = message.size() == kAuthentLength + kRelayTokenLength;
    const char role = message.size() >= kAuthentLength ? static_cast<char>(message[kAuthentLength - 1]) : 0;
    if ((message.size() != kAuthentLength && !withToken) || !allDigits(id, kPeerIdLength) || (role != 'S' && role != 'C')) {
        closeConnection(connection, "malformed authentication");
        return;
    }
    std::string peerId(reinterpret_cast<const char*>(id), kPeerIdLength);
    const std::string shown = withToken ? std::string(message.begin() + kAuthentLength, message.end()) : std::string();
    const uint64_t at = now();
    if (claims_.size() > 4096)
        for (auto it = claims_.begin(); it != claims_.end();)
            it = it->second.live == 0 && at - it->second.departedMs >= kIdReservationMs ? claims_.erase(it) : std::next(it);
    auto claim = claims_.find(peerId);
    const bool held = claim != claims_.end() && (claim->second.live > 0 || at - claim->second.departedMs < kIdReservationMs);
    if (held && shown != claim->second.token) {
        // Only the machine the relay gave the token to (its probe and game
        // socket) may use the id, also for a while after it left.
        closeConnection(connection, claim->second.live > 0 ? "id in use, no token shown" : "id of a departed peer, no token shown");
        return;
    }
    if (!held) claims_[peerId] = Claim{newToken(), 0, 0};
    Claim& owner = claims_[peerId];
    ++owner.live;
    auto found = byId_.find(peerId);
    if (found != byId_.end() && found->second != &connection)
        // The older connection stays open but receives nothing further.
        logFor(*found->second, 3, "id taken over by connection " + std::to_string(connection.serial));
    std::string name;
    for (size_t i = 0; i < kNameLength; ++i) {
        const char c = static_cast<char>(message[kCommandLength + kPeerIdLength + i]);
        if (c != ',' && c != ';' && c != '\0') name.push_back(c);
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    connection.peerId = peerId;
    connection.name = name;
    connection.role = role;
    connection.authenticated = true;
    byId_[peerId] = &connection;
    std::vector<uint8_t> answer = command("authentic");
    answer.insert(answer.end(), owner.token.begin(), owner.token.end());
    enqueue(connection, std::move(answer));
    logFor(connection, 3, std::string("authenticated as ") + (role == 'S' ? "host " : "client ") + loggable(name));
}

void RelayServer::sendList(Connection& connection) {
    std::vector<uint8_t> message = command("list");
    for (const auto& other : connections_) {
        if (other.get() == &connection || other->closed || !other->authenticated || other->role != 'S') continue;
        if (byId_.count(other->peerId) == 0 || byId_[other->peerId] != other.get()) continue;
        const size_t record = other->peerId.size() + 1 + other->name.size() + 1;
        if (message.size() + record > kMaxMessage) break;
        message.insert(message.end(), other->peerId.begin(), other->peerId.end());
        message.push_back(',');
        message.insert(message.end(), other->name.begin(), other->name.end());
        message.push_back(';');
    }
    enqueue(connection, std::move(message));
}

void RelayServer::relay(Connection& connection, const std::vector<uint8_t>& message) {
    const std::string target(reinterpret_cast<const char*>(message.data() + kCommandLength), kPeerIdLength);
    auto found = byId_.find(target);
    if (found == byId_.end()) {
        fault(connection, "relay to an unknown id");
        return;
    }
    Connection& receiver = *found->second;
    if (receiver.transfer.queuedBytes() + message.size() > kOutQueueCap) {
        // The sender is not at fault: count nothing against it.
        logFor(connection, 2, "receiver's queue is full, relay dropped");
        return;
    }
    // The sender is who this connection authenticated as, never what the data says.
    std::vector<uint8_t> out(message.size());
    std::memcpy(out.data(), "relay     ", kCommandLength);
    std::memcpy(out.data() + kCommandLength, connection.peerId.data(), kPeerIdLength);
    std::memcpy(out.data() + kRelayHeader, message.data() + kRelayHeader, message.size() - kRelayHeader);
    noteContact(connection.contacts, receiver.peerId);
    noteContact(receiver.contacts, connection.peerId);
    const uint8_t* payload = out.data() + kRelayHeader;
    if (out.size() - kRelayHeader == kNoticeSize && payload[kNoticeKind] == 0 && payload[kNoticeKind + 1] == 0 &&
        payload[kNoticeKind + 2] == 0 && payload[kNoticeKind + 3] == 0) {
        connection.leaveNotice.assign(payload, payload + kNoticeSize);
        const uint8_t left[4] = {kNoticeLeft, 0, 0, 0};
        std::memcpy(connection.leaveNotice.data() + kNoticeType, left, sizeof left);
    }
    enqueue(receiver, std::move(out));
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
    for (auto& connection : connections_) {
        if (connection->closed) continue;
        if (at - connection->lastFrameMs > kSilenceLimitMs) closeConnection(*connection, "silent for 60 s");
        else if (!connection->authenticated && at - connection->acceptedMs > kAuthenticationLimitMs)
            closeConnection(*connection, "no authentication within 10 s");
        else if (connection->transfer.ackOverdue(at)) closeConnection(*connection, "message unanswered for 60 s");
        else if (connection->authenticated && at - connection->lastAliveMs >= kAliveIntervalMs) {
            connection->lastAliveMs = at;
            enqueue(*connection, command("alive"));
        }
    }
    for (auto& connection : connections_) writeTo(*connection, at);
    connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                      [](const std::unique_ptr<Connection>& c) { return c->closed; }),
                       connections_.end());
}

} // namespace Velkor::relay
