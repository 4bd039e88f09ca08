/*
 * Runs a TCP relay that passes messages between logged-in peers, driven by a caller that repeats
 * update(). Bytes read from a socket become frames, frames become messages, and a message either
 * changes the relay's state or joins a queue at its receiver, from where feed() and writeTo() send
 * it on. Peers refer to each other by serial number, so a closed one is noticed at lookup and
 * freed at the end of the round. Byte counts per pair, sender, address and relay decide what may
 * be queued, and a table binding ids to public keys decides who may use an id.
 */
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
#include <filesystem>
#include <unordered_set>

namespace Velkor::relay {

namespace {

constexpr size_t kAuthentLength = 126; // the login before keys, refused with a word why
// A login with keys continues behind the first 126 bytes: the protocol version at 126, the public
// key in hex at 130, the signature in hex after it, and from kLoginLength to the end the name of
// the relay it is meant for. The factor 2 comes from hex, two digits to a byte.
constexpr size_t kVersionOffset = kAuthentLength;
constexpr size_t kKeyOffset = kVersionOffset + 4;
constexpr size_t kSignatureOffset = kKeyOffset + 2 * kKeyLength;
constexpr size_t kLoginLength = kSignatureOffset + 2 * kSignatureLength;
// What a connection may announce before it logged in: the longest login.
constexpr size_t kLargestLogin = kLoginLength + kMaxRelayName;
// The name is a fixed field between the id and the role in a login, so its 15 bytes are copied
// whatever they hold, and printableName() makes them fit to show.
constexpr size_t kNameLength = 15;
// The header is the same in both directions, a command and one id. On the way in the id names the
// receiver; relay() overwrites it with the sender's before the message goes on.
constexpr size_t kRelayHeader = kCommandLength + kPeerIdLength;
// Two limits share this length: the relay-wide window of rollLogWindow() and each connection's own
// in logFor().
constexpr uint64_t kLogWindowMs = 10000;
constexpr int kLogLinesPerWindow = 8;

// A monotonic clock, so setting the system time neither stretches nor cuts a timeout. Its values
// mean nothing after a restart; what goes to the owners file is counted by today().
uint64_t steadyMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The command field has a fixed width. A shorter word is filled up with zero bytes, and the
// minimum keeps a longer one from running past the field.
std::vector<uint8_t> command(const char* text) {
    std::vector<uint8_t> message(kCommandLength, 0);
    std::memcpy(message.data(), text, std::min(std::strlen(text), kCommandLength));
    return message;
}

// The body begins at kCommandLength however short the word is, since the word was padded first.
std::vector<uint8_t> command(const char* text, const std::string& body) {
    std::vector<uint8_t> message = command(text);
    message.insert(message.end(), body.begin(), body.end());
    return message;
}

// Whole days since 1970 in UTC, by the wall clock because the number is stored and compared again
// after a restart. 259205 seconds, for example, give day 3.
uint32_t today() { return static_cast<uint32_t>(std::time(nullptr) / 86400); }

// Files of this form close with an "end" line carrying the number of lines, which shows up a file
// cut exactly between two lines. Both headers are read, this one is written.
constexpr const char* kOwnersHeader = "romme-relay owners 2";
constexpr const char* kFirstOwnersHeader = "romme-relay owners 1"; // no end line
constexpr size_t kBadLinesLogged = 8;

// An empty range passes, so the length has to be settled by the caller.
bool allDigits(const uint8_t* data, size_t size) {
    return std::all_of(data, data + size, [](uint8_t c) { return c >= '0' && c <= '9'; });
}

// Zero passes despite the name; callers that need at least one test for it themselves. Six
// characters at most keep stol() within range. The value is stored even when it is over the
// maximum: "70000" as a port leaves 70000 in it and returns false.
bool parsePositive(const std::string& text, long max, long& value) {
    if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), ::isdigit)) return false;
    value = std::stol(text);
    return value >= 0 && value <= max;
}

} // namespace

// State of one peer. byId_ and bySerial_ hold plain pointers to it, so it must stay where it is:
// connections_ owns it through a unique_ptr, and closeConnection() marks it closed while update()
// frees it at the end of the round.
struct RelayServer::Connection {
    // Counted up and not handed out twice, unlike a descriptor, so an old serial left in a queue
    // or contact set cannot hit a newer peer.
    uint64_t serial = 0;
    int fd = -1;
    // Key of the accounts kept per address. It is compared and hashed as it came from the system;
    // remoteText is the form for the log.
    uint32_t remoteAddress = 0; // IPv4, network order
    std::string remoteText;
    // This relay as the connection reached it, "<IPv4>:<port>"; empty when unknown.
    std::string localName;
    // Collects the stream until whole frames can be taken out. readFrom() receives no more than
    // there is room for and closes the connection when there is none left.
    FrameReader reader{kServerStreamCap};
    // Holds the message being sent and the one being received. feed() gives it more only when
    // nothing is outgoing, so the rest stays in the queues below, where it is charged to its
    // sender.
    TransferEndpoint transfer;
    // Stays set when a newer login takes the id over. Whether this connection still holds its id
    // is seen by comparing it with the entry in byId_.
    bool authenticated = false;
    bool closed = false;
    // Told why it may not log in: closed once that is out.
    bool refused = false;
    // Starts the linger time after which update() closes the connection even if the reason could
    // not be sent completely.
    uint64_t refusedMs = 0;
    // Made for this connection and checked with the signature, so a login recorded on another
    // connection does not fit here.
    std::array<uint8_t, kChallengeLength> challenge{};
    PublicKey key{};
    std::string peerId;
    std::string name;
    // 'S' for a host, 'C' for a client, 0 before the login.
    char role = 0;
    // A host's table is listed while it takes guests; it says when that changes.
    bool listed = true;
    uint64_t acceptedMs = 0;
    // Moved by each frame that arrives, whatever it holds; the silence limit counts from here.
    uint64_t lastFrameMs = 0;
    // When the relay last queued its own "alive" for this peer. It says nothing about what the
    // peer sent.
    uint64_t lastAliveMs = 0;
    // Only grows: valid frames in between do not lower it, and past kFaultLimit fault() closes the
    // connection.
    int faults = 0;
    uint64_t logWindowStart = 0;
    int logLines = 0;
    // The peers (by serial) this one exchanged relayed data with, and its last
    // connection notice as relayed: on its loss they are told in that notice's
    // form that it left. Only connections still open are kept, so no number
    // of strangers can push a partner out.
    std::unordered_set<uint64_t> contacts;
    // Empty until the peer relays its first connection notice. Without one there is no form for a
    // goodbye, and its contacts hear nothing.
    std::vector<uint8_t> leaveNotice;
    // The relay's own messages for this peer, and whether it asked for the list.
    std::deque<std::vector<uint8_t>> own;
    bool listWanted = false;
    // Relayed messages waiting for this peer, one queue per sender (by
    // serial), served in turn; what waits from each sender address.
    struct SenderQueue {
        // Copied from the sender because the queue can outlive its connection, and unpark() must
        // still credit the right address.
        uint32_t address = 0;
        // Holds at least one message as long as the queue is in the map: feed() takes the front
        // without asking, so whoever removes the last message removes the queue as well.
        std::deque<std::vector<uint8_t>> messages;
        size_t bytes = 0;
    };
    std::unordered_map<uint64_t, SenderQueue> waiting;
    // Senders whose turn comes next; one whose queue went meanwhile is passed over.
    std::deque<uint64_t> turns;
    // The bytes of all sender queues here added up by sender address; waitingBytes is the sum over
    // all of them.
    std::unordered_map<uint32_t, size_t> fromAddress;
    size_t waitingBytes = 0;
    // As a sender: its bytes waiting at receivers and which receivers hold
    // them, and its message waiting for room (its acknowledgement held back)
    // with the receiver's serial.
    size_t sentWaiting = 0;
    // The mirror image of the receivers' waiting maps. It lets a closing sender find its queues
    // without a walk over every connection.
    std::unordered_set<uint64_t> parkedAt;
    // Room for one message. The memory accounts take its capacity(), which is what it really
    // occupies, while admits() is asked about its size().
    std::vector<uint8_t> held;
    // A serial and not a pointer, since the receiver may be closed and freed while the message
    // waits.
    uint64_t heldFor = 0;
    // Progress, for telling a connection that drains from one that only
    // holds: since when its outgoing moved no further, its message waits held
    // back and its incoming message is under way.
    uint64_t progressSeen = 0;
    // takeStock() moves these stamps forward as long as there is progress or nothing to do. One
    // that stands still is what stallLasted() measures.
    uint64_t outStuckSince = 0;
    uint64_t heldSince = 0;
    uint64_t incomingSince = 0;
};

namespace {
// The local end of an accepted connection: the relay as this peer dialled it.
std::string localNameOf(int fd) {
    // Any failure gives an empty name, which stands for unknown; then only the names given with
    // --name can match a login.
    sockaddr_in local{};
    socklen_t length = sizeof local;
    char text[INET_ADDRSTRLEN] = {};
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET ||
        !inet_ntop(AF_INET, &local.sin_addr, text, sizeof text))
        return {};
    // getsockname() knows the address as it arrived on this machine. Where it is translated on the
    // way, peers dial another one, and --name has to supply it.
    return relayNameOf(text, ntohs(local.sin_port));
}

// The peers' connection notice: 280 bytes, its flag at 208, its kind (0) at
// 209, its type at 213 and the receiver's id at 100; type 11 says the sender
// left, flag 2 that its connection ended without a word.
constexpr size_t kNoticeSize = 280;
constexpr size_t kNoticeReceiver = 100;
constexpr size_t kNoticeFlag = 208;
constexpr uint8_t kNoticeConnectionLost = 2;
// Kind fills bytes 209 to 212 and type 213 to 216, low byte first. That is why relay() also looks
// at the three bytes behind each of them.
constexpr size_t kNoticeKind = 209;
constexpr size_t kNoticeType = 213;
constexpr uint8_t kNoticeLeft = 11;
// A host tells whether its table takes guests in a notice of type 13 to its
// own id, flag 1 when it does; a relay that does not know it hands it back.
constexpr uint8_t kNoticeTableState = 13;
// Contacts that closed are swept out once a set grows past this.
constexpr size_t kContactSweep = 512;
} // namespace

namespace {
// A line is the id in 32 hex digits, a space, the key in hex, a space and the day. With lineLength
// at 34 + 2 * kKeyLength the key starts at 33 and the day at lineLength. On false the record may
// be half filled and must be dropped.
bool parseOwnerLine(const std::string& line, OwnerRecord& record) {
    const size_t lineLength = 2 * 16 + 1 + 2 * kKeyLength + 1; // and the day, 1 to 10 digits
    // The length is tested first, so that the fixed positions behind it lie inside the line. One
    // to ten digits cover the largest day, 4294967295, and are few enough for stoull() not to
    // throw.
    if (line.size() < lineLength + 1 || line.size() > lineLength + 10 || line[32] != ' ' || line[lineLength - 1] != ' ' ||
        !parseHex(line.substr(0, 32), record.id.data(), record.id.size()) ||
        !parseHex(line.substr(33, 2 * kKeyLength), record.key.data(), record.key.size()))
        return false;
    const std::string day = line.substr(lineLength);
    if (!std::all_of(day.begin(), day.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    const unsigned long long value = std::stoull(day);
    // Ten digits reach up to 9999999999, more than the 32 bits of a day; the cast below would
    // quietly turn that into another day.
    if (value > 0xffffffffull) return false;
    record.day = static_cast<uint32_t>(value);
    return true;
}
} // namespace

// Goes through the file once and keeps what can be read. Records, bad lines and the cut mark are
// reported side by side, so a damaged file still yields its good owners. A file without a header
// is read too, but a missing end line then proves nothing.
OwnersContent parseOwners(const std::string& bytes) {
    OwnersContent content;
    size_t at = 0;
    bool headerSeen = false, ended = false, endLineExpected = true;
    // Counts readable and bad lines alike, because the number on the end line covers every line
    // written: two good lines and a spoiled one still agree with "end 3".
    size_t lines = 0;
    while (at < bytes.size()) {
        const size_t end = bytes.find('\n', at);
        // A last line without its line end is not used even if it looks complete: a day of 20000
        // cut to 200 would parse without complaint.
        if (end == std::string::npos) {
            content.cut = true;
            return content;
        }
        // a file edited on another system ends its lines with CR LF
        const size_t lineEnd = end > at && bytes[end - 1] == '\r' ? end - 1 : end;
        const std::string line = bytes.substr(at, lineEnd - at);
        at = end + 1;
        // A header counts only ahead of the first record or bad line. Further down, or a second
        // time, it is a bad line like any other.
        if (!headerSeen && lines == 0 && content.badLines.empty() && (line == kOwnersHeader || line == kFirstOwnersHeader)) {
            headerSeen = true;
            endLineExpected = line == kOwnersHeader;
            continue;
        }
        OwnerRecord record;
        // "end " and one to ten digits make 14 characters at most. Once it was seen, whatever
        // follows is taken as a bad line, even a well-formed record.
        if (!ended && line.rfind("end ", 0) == 0 && line.size() > 4 && line.size() <= 14 &&
            std::all_of(line.begin() + 4, line.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            ended = true;
            // lines missing before the end line: as good as cut
            if (std::stoull(line.substr(4)) != lines) content.cut = true;
        } else if (!ended && parseOwnerLine(line, record)) {
            content.records.push_back(record);
            ++lines;
        } else {
            content.badLines.push_back(line);
            ++lines;
        }
    }
    // A file cut exactly at a line end lacks its end line.
    if (headerSeen && endLineExpected && !ended) content.cut = true;
    return content;
}

// Writes what parseOwners() reads back. The closing count must equal the lines between it and the
// header, so two records end with "end 2".
std::string formatOwners(const std::vector<OwnerRecord>& records) {
    std::string text = std::string(kOwnersHeader) + "\n";
    // An estimate per line that saves growing the text again and again; a wrong one costs time,
    // not correctness.
    text.reserve(text.size() + records.size() * 110 + 16);
    for (const OwnerRecord& record : records) {
        text += toHex(record.id.data(), record.id.size());
        text += ' ';
        text += toHex(record.key.data(), record.key.size());
        text += ' ';
        text += std::to_string(record.day);
        text += '\n';
    }
    text += "end " + std::to_string(records.size()) + "\n";
    return text;
}

// Works through the arguments in order, so a later option overrides an earlier one, except --name,
// which adds to a list. On false the options may be partly changed and message says why; --help
// returns false as well, with the usage text as message.
bool parseRelayOptions(const std::vector<std::string>& args, RelayServerOptions& options, std::string& message) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            message = "usage: romme-relay [--address IPv4] [--port N] [--max-connections N] [--max-per-address N] [--log-level 0-3]"
                      " [--log-file FILE] [--owners FILE] [--max-owners N] [--name IPv4:PORT]...";
            return false;
        }
        // Everything that gets here takes a value. The test comes before the option is looked up,
        // so an unknown option standing last is reported as lacking its value.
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
            // Port 0 is accepted: bind() then picks a free port, and start() reads it back into
            // boundPort_.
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
        } else if (arg == "--name") {
            const size_t colon = value.rfind(':');
            long namedPort = 0;
            // A missing colon, a bad port and an address relayNameOf() turns down all end in the
            // same empty name. Going through relayNameOf() gives the text the form localNameOf()
            // uses, which isOwnName() relies on when it compares.
            const std::string name = colon == std::string::npos || !parsePositive(value.substr(colon + 1), 65535, namedPort)
                                         ? std::string()
                                         : relayNameOf(value.substr(0, colon), static_cast<int>(namedPort));
            if (name.empty()) {
                message = "not a relay name (IPv4:port): " + value;
                return false;
            }
            options.relayNames.push_back(name);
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

// Opens nothing yet; that is left to start(). Clock and sink may be empty: now() then uses
// steadyMs() and log() the engine's logger.
RelayServer::RelayServer(RelayServerOptions options, Clock clock, LogSink sink)
    : options_(std::move(options)), clock_(std::move(clock)), sink_(std::move(sink)) {}

// Destroying the relay also writes owners that were not saved yet, through stop().
RelayServer::~RelayServer() { stop(); }

// Timeouts, windows and stamps are read from here, so a clock handed in governs them all. The day
// of an owner is not: today() asks the system.
uint64_t RelayServer::now() const { return clock_ ? clock_() : steadyMs(); }

// Level 1 is an error, 2 a warning, 3 information; what lies above the configured level is
// dropped. These lines are not counted by any window here, so lines that peers can cause go
// through logPeer() or logFor().
void RelayServer::log(int level, const std::string& line) {
    if (level > options_.logLevel) return;
    if (sink_) {
        sink_(level, line);
        return;
    }
    // Through the engine's logger: lines of one kind once a minute, the file capped.
    static const char* words[] = {"", "error", "warning", "info"};
    // Clamping keeps the index inside the four words whatever level is passed.
    const std::string text = std::string("romme-relay ") + words[std::clamp(level, 0, 3)] + ": " + line + "\n";
    Logger::instance().write(100, LogLevel::Misc, utf8ToWide(text));
}

// Many peers, or one that reconnects, must not fill the log either.
void RelayServer::logPeer(int level, const std::string& line) {
    // Tested before counting, so lines that would not be written anyway use up nothing of the
    // window.
    if (level > options_.logLevel) return;
    // Rolled before this line is counted: the first line after a window has ended belongs to the
    // new one.
    rollLogWindow(now());
    if (++logLinesInWindow_ > kPeerLogLinesPerWindow) {
        ++linesHeldBack_;
        return;
    }
    log(level, line);
}

// Called for each counted line and once per round from update(), so the number of lines held back
// is reported even if no peer causes another line.
void RelayServer::rollLogWindow(uint64_t at) {
    if (at - logWindowStart_ < kLogWindowMs) return;
    // Goes straight to log(). logPeer() would come back here before the window is reset, and do so
    // without end.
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
    // Eight lines pass, the ninth is replaced by one note, and from the tenth on nothing is
    // written. What passes is counted once more by logPeer() in the window all peers share.
    if (++connection.logLines > kLogLinesPerWindow) {
        if (connection.logLines == kLogLinesPerWindow + 1)
            logPeer(level, "connection " + std::to_string(connection.serial) + ": further lines held back");
        return;
    }
    logPeer(level, "connection " + std::to_string(connection.serial) + " (" + connection.remoteText + "): " + line);
}

// Checks the descriptor limit, reads the owners and only then listens, so no login can be judged
// without the table. On false no listening socket is left open and the reason is in the log.
bool RelayServer::start() {
    // Every peer holds a descriptor: a limit the process cannot hold would end
    // in refused accepts long before the refused-connection line.
    const rlim_t needed = static_cast<rlim_t>(options_.maxConnections) + kReservedDescriptors;
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY && files.rlim_cur < needed) {
        if (files.rlim_max == RLIM_INFINITY || files.rlim_max >= needed) {
            files.rlim_cur = needed;
            setrlimit(RLIMIT_NOFILE, &files);
            // Read again because setrlimit() may have failed; the test below goes by the limit
            // that really holds.
            getrlimit(RLIMIT_NOFILE, &files);
        }
        if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < needed) {
            log(1, "--max-connections " + std::to_string(options_.maxConnections) + " needs " + std::to_string(needed) +
                       " file descriptors, this process may open " + std::to_string(files.rlim_cur));
            return false;
        }
    }
    loadOwners();
    // Non-blocking, because acceptNew() accepts until nobody is left, and the last of those calls
    // would otherwise stop the whole relay.
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) {
        log(1, std::string("cannot create socket: ") + std::strerror(errno));
        return false;
    }
    int reuse = 1;
    // Allows binding again right after a restart, while connections of the previous run still
    // linger in the system.
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(options_.port);
    if (inet_pton(AF_INET, options_.address.c_str(), &address.sin_addr) != 1 ||
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listenFd_, 128) != 0) {
        // Written before the socket is closed, since close() may overwrite errno.
        log(1, "cannot listen on " + options_.address + ":" + std::to_string(options_.port) + ": " + std::strerror(errno));
        ::close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    socklen_t length = sizeof address;
    // With port 0 the system chose the port; this is where the real one is learned.
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    boundPort_ = ntohs(address.sin_port);
    log(3, "listening on " + options_.address + ":" + std::to_string(boundPort_));
    return true;
}

void RelayServer::stop() {
    // Has to come before the tables are cleared, since it writes from them. It also takes back the
    // mark for unsaved changes, so a second stop(), as from the destructor, does not replace the
    // file with an empty table.
    saveOwners();
    // Closed directly and not through closeConnection(): all tables go with them, so there is no
    // departure to book and nobody left to tell.
    for (auto& connection : connections_)
        if (connection->fd >= 0) ::close(connection->fd);
    connections_.clear();
    byId_.clear();
    bySerial_.clear();
    perAddress_.clear();
    owners_.clear();
    keptByDay_.clear();
    ownersAt_.clear();
    addressesByOwners_.clear();
    departed_.clear();
    newOwnerWindows_.clear();
    windowStarts_.clear();
    addressWaiting_.clear();
    receiverAddressHolding_.clear();
    addressTaken_.clear();
    // These sums describe queues that were just freed. Kept, they would make a later start() begin
    // with memory charged that nobody holds.
    holders_ = 0;
    relayedBytes_ = 0;
    outstandingBytes_ = 0;
    announcedBeyond_ = 0;
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
}

// Without a file name the owners live in memory only. Otherwise the file is parsed, bad lines are
// set aside, and the records fill owners_ and keptByDay_, the most recently used first.
void RelayServer::loadOwners() {
    if (options_.ownersFile.empty()) return;
    // A save or a setting aside that a killed relay left half-way.
    const std::filesystem::path path(options_.ownersFile);
    UserFile::removeStaleTemporaries(path.parent_path().string(), {path.filename().string()});
    OwnersContent content;
    UserFile file(options_.ownersFile);
    // The callback does two things: it leaves the parsed content in the variable outside and tells
    // the file class whether the bytes were complete.
    const UserFileState state = file.load([&](const std::string& bytes) {
        content = parseOwners(bytes);
        // Bad lines are set aside one by one below, the readable ones kept.
        return content.cut ? UserFileContent::Incomplete : UserFileContent::Whole;
    });
    // saveOwners() and the setting aside of bad lines go by this; when it is false the file stays
    // untouched until it is loaded again.
    ownersWritable_ = file.mayWrite();
    switch (state) {
    case UserFileState::Whole:
    case UserFileState::Incomplete:
    // none of these comes from this reader: it refuses no values, calls no
    // file damaged, and a load never judges the folder
    case UserFileState::ValuesRefused:
    case UserFileState::Damaged:
    case UserFileState::FolderNotWritable: break;
    case UserFileState::Missing:
    case UserFileState::Empty: content = {}; break;
    case UserFileState::NotSetAside:
    case UserFileState::Unreadable:
        content = {};
        log(1, "owners file " + options_.ownersFile + " cannot be read; it is left as it is and owners are kept in memory only");
        break;
    }
    if (state == UserFileState::Incomplete) log(2, "owners file " + options_.ownersFile + " was cut short; a copy is kept as " + file.asidePath());
    // Only when the file may be rewritten: as long as it is left alone, the bad lines are still in
    // it.
    if (!content.badLines.empty() && ownersWritable_) setAsideBadOwnerLines(content.badLines);
    // The most recently used first, should the file hold more than the table.
    std::stable_sort(content.records.begin(), content.records.end(),
                     [](const OwnerRecord& a, const OwnerRecord& b) { return a.day > b.day; });
    const uint32_t day = today();
    for (const OwnerRecord& record : content.records) {
        // The first comparison keeps the unsigned subtraction from wrapping. If the clock was set
        // back and today is 100 while the record says 103, the difference would be huge and the
        // owner lost; this way it counts as fresh.
        if (day > record.day && day - record.day > kOwnerKeptDays) continue;
        // Stopping here is enough because of the sorting: what follows was used no later than what
        // is already in.
        if (owners_.size() >= static_cast<size_t>(options_.maxOwners)) break;
        Owner& owner = owners_[record.id];
        // For an id listed twice the earlier day entry has to leave first, or the set would hold
        // two entries for one owner.
        if (owner.kept) keptByDay_.erase({owner.day, record.id});
        owner.key = record.key;
        owner.day = record.day;
        owner.kept = true;
        // The file holds no addresses, so a loaded owner is found by day only. It joins the order
        // by address at its next login.
        keptByDay_.insert({owner.day, record.id});
    }
    // A cut or spoiled file counts as a change, so the next save replaces it with a whole one.
    // Records left out for their age do not cause a save by themselves.
    ownersChanged_ = state == UserFileState::Incomplete || !content.badLines.empty();
    if (!owners_.empty()) log(3, std::to_string(owners_.size()) + " owners read from " + options_.ownersFile);
}

// Each line that is no owner goes aside alone, the readable ones stay in use;
// the next save writes the file without it.
void RelayServer::setAsideBadOwnerLines(const std::vector<std::string>& lines) {
    const std::string aside = UserFile::freeAsideName(options_.ownersFile);
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    // An empty name means that no free one was found. Then nothing is written and the lines count
    // as not kept, which below keeps the owners file from being rewritten without them.
    const bool kept = !aside.empty() && UserFile(aside).save(text);
    // The line is file content and may hold anything and be of any length, hence the cut to 40
    // characters and loggable(). Above eight lines, one more log line gives the total.
    for (size_t i = 0; i < lines.size() && i < kBadLinesLogged; ++i)
        log(2, "owners file " + options_.ownersFile + ": line \"" + loggable(lines[i].substr(0, 40)) + "\" is no owner" +
                   (kept ? "; set aside in " + aside : "; it could not be set aside"));
    if (lines.size() > kBadLinesLogged)
        log(2, "owners file " + options_.ownersFile + ": " + std::to_string(lines.size()) + " lines are no owners" +
                   (kept ? "; all set aside in " + aside : "; they could not be set aside"));
    // Lines that could not be kept elsewhere keep the file as it is.
    if (!kept) ownersWritable_ = false;
}

// Writes the whole table each time, but only if something changed and the file may be written.
// update() spaces the calls by kOwnersSaveIntervalMs, stop() makes one at once.
void RelayServer::saveOwners() {
    if (options_.ownersFile.empty() || !ownersChanged_ || !ownersWritable_) return;
    ownersChanged_ = false;
    ownersSavedMs_ = now();
    std::vector<OwnerRecord> records;
    records.reserve(owners_.size());
    // keptByDay_ lists just the owners meant to last, so those bound in memory only are left out.
    // at() relies on every id in it being in owners_ too, which eraseOwner() keeps up by removing
    // both.
    for (const auto& [day, id] : keptByDay_) records.push_back({id, owners_.at(id).key, day});
    UserFile file(options_.ownersFile);
    if (!file.save(formatOwners(records))) log(1, "cannot write owners file " + options_.ownersFile);
}

// Puts the message in line; feed() hands it to the transfer ahead of lists and relayed data. Its
// size enters the memory count at the next takeStock().
void RelayServer::enqueue(Connection& connection, std::vector<uint8_t> message) {
    // The relay's own messages are few per peer: a list is made only when it
    // goes out, and a notice only once per lost contact.
    connection.own.push_back(std::move(message));
}

// relayedBytes_ covers what waits in the sender queues, so the transfers and the relay's own
// messages are added by a walk over all connections. Messages held back at their senders are not
// in this sum.
size_t RelayServer::queuedBytes() const {
    size_t total = relayedBytes_;
    for (const auto& connection : connections_) {
        total += connection->transfer.queuedBytes();
        for (const auto& message : connection->own) total += message.size();
    }
    return total;
}

// A closed connection stays in the map until the end of the round, hence the second test. A
// pointer from here must not be kept beyond the round, because update() frees closed connections
// then; keep the serial instead.
RelayServer::Connection* RelayServer::bySerial(uint64_t serial) const {
    const auto found = bySerial_.find(serial);
    return found == bySerial_.end() || found->second->closed ? nullptr : found->second;
}

// Ends a connection but leaves the object in place, so callers further up may still look at its
// closed mark. A second call does nothing. The steps take back, one after another, its share of
// its address, its queued messages, its id and its owner entry.
void RelayServer::closeConnection(Connection& connection, const std::string& why) {
    if (connection.closed) return;
    // A peer that hangs up is ordinary and logged as information; any other reason is a warning.
    logPeer(why.rfind("closed by peer", 0) == 0 ? 3 : 2,
        "connection " + std::to_string(connection.serial) + " (" + connection.remoteText + ") closed: " + why);
    // Set before the steps below: from here bySerial() no longer finds this connection, so the
    // queue helpers leave its own sender counts alone.
    connection.closed = true;
    auto sameAddress = perAddress_.find(connection.remoteAddress);
    if (sameAddress != perAddress_.end() && --sameAddress->second <= 0) perAddress_.erase(sameAddress);
    // Comes before the goodbye, since trimming makes room for it. The other way round, trimming
    // from the back could remove the goodbye itself.
    releaseParked(connection);
    if (connection.authenticated) {
        auto found = byId_.find(connection.peerId);
        // Only the connection that still holds the id gives it up. One that was taken over would
        // otherwise remove its successor and announce the loss of a peer who is online.
        if (found != byId_.end() && found->second == &connection) {
            byId_.erase(found);
            tellContactsOfLoss(connection);
        }
        const IdKey id = idKeyOf(connection.peerId);
        auto owner = owners_.find(id);
        // Several connections may use one id with the same key, the older ones having been taken
        // over. With two of them booked, the first to close leaves live at 1 and no departure is
        // recorded.
        if (owner != owners_.end() && owner->second.key == connection.key && --owner->second.live <= 0) {
            owner->second.live = 0;
            owner->second.departedMs = now();
            // Files the owner under the time it left, so that makeOwnerRoom() meets the longest
            // unused of an address first.
            if (owner->second.placed) placeOwner(id, owner->second, owner->second.address, owner->second.departedMs);
            // A kept owner stays until its place is needed. One that is not kept holds its id for
            // kIdReservationMs, and forgetDepartedOwners() finds it through this entry.
            if (!owner->second.kept) {
                // An owner that comes and goes leaves stale entries behind; now and then they are swept.
                if (departed_.size() >= 2 * owners_.size() + 64)
                    std::erase_if(departed_, [&](const std::pair<uint64_t, IdKey>& entry) {
                        // The same test as in forgetDepartedOwners(): an entry counts only if the
                        // owner is still away and left at exactly this time.
                        const auto held = owners_.find(entry.second);
                        return held == owners_.end() || held->second.kept || held->second.live > 0 ||
                               held->second.departedMs != entry.first;
                    });
                departed_.emplace_back(owner->second.departedMs, id);
            }
        }
    }
    dropQueued(connection);
    connection.held.clear();
    // clear() alone leaves the capacity in place, and a message can be large; this asks for the
    // memory back without waiting for the end of the round.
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
    // Each sender gets its bytes back and forgets this receiver, so it can use its share for
    // others.
    for (auto& [serial, queue] : receiver.waiting) {
        unpark(receiver, serial, queue.address, queue.bytes);
        if (Connection* sender = bySerial(serial)) sender->parkedAt.erase(receiver.serial);
    }
    receiver.waiting.clear();
    receiver.turns.clear();
    receiver.fromAddress.clear();
    receiver.waitingBytes = 0;
}

// When a sender goes, its receivers still get what it sent, from the front and up to kPairShare
// each. admits() lets a single larger message into an empty queue; such a one is dropped here as a
// whole, since not even the first fits the share.
void RelayServer::releaseParked(Connection& sender) {
    for (const uint64_t serial : sender.parkedAt) {
        Connection* receiver = bySerial(serial);
        if (!receiver) continue;
        const auto found = receiver->waiting.find(sender.serial);
        if (found == receiver->waiting.end()) continue;
        Connection::SenderQueue& queue = found->second;
        size_t kept = 0, keptCount = 0;
        // Counted from the front, so what is kept is an unbroken beginning in the order it was
        // sent.
        while (keptCount < queue.messages.size() && kept + queue.messages[keptCount].size() <= kPairShare)
            kept += queue.messages[keptCount++].size();
        size_t released = 0;
        while (queue.messages.size() > keptCount) {
            released += queue.messages.back().size();
            queue.messages.pop_back();
        }
        queue.bytes -= released;
        unpark(*receiver, sender.serial, queue.address, released);
        // The serial may stay in the receiver's turns; feed() passes over turns without a queue.
        if (queue.messages.empty()) receiver->waiting.erase(found);
    }
    sender.parkedAt.clear();
    // unpark() did not lower this, because the closed sender is no longer found by its serial.
    sender.sentWaiting = 0;
}

// A peer that goes without a word would leave its table waiting for it:
// everyone it spoke with hears from it, as if it had said goodbye. The notice
// waits with what the peer sent, on its address's account: strangers by the
// thousand that leave cost their addresses' shares, no more.
void RelayServer::tellContactsOfLoss(Connection& lost) {
    if (lost.leaveNotice.size() != kNoticeSize) return;
    for (const uint64_t serial : lost.contacts) {
        Connection* contact = bySerial(serial);
        if (!contact || !contact->authenticated) continue;
        const size_t size = kRelayHeader + kNoticeSize;
        // Zero is passed for what the sender has waiting, its own count having ended with the
        // connection. The shares of its address still bind, and a contact for whom they leave no
        // room is not told.
        if (!admits(lost.serial, lost.remoteAddress, 0, *contact, size)) continue;
        std::vector<uint8_t> out(size);
        std::memcpy(out.data(), "relay     ", kCommandLength);
        std::memcpy(out.data() + kCommandLength, lost.peerId.data(), kPeerIdLength);
        uint8_t* notice = out.data() + kRelayHeader;
        std::memcpy(notice, lost.leaveNotice.data(), kNoticeSize);
        // The stored notice names whoever received it last, so the field is cleared and written
        // anew for each contact.
        std::memset(notice + kNoticeReceiver, 0, kPeerIdLength);
        std::memcpy(notice + kNoticeReceiver, contact->peerId.data(), std::min(contact->peerId.size(), kPeerIdLength));
        queueRelayed(lost.serial, lost.remoteAddress, *contact, std::move(out));
    }
}

// Entered on both sides, as either of the two may be the one that is lost.
void RelayServer::noteContact(Connection& a, Connection& b) {
    for (Connection* side : {&a, &b}) {
        // With 1000 connections allowed, a set is swept once it has 2000 entries. Accepted peers
        // number 1000 at most, so half or more of the entries belong to closed ones, and the walk
        // does not come back with every message.
        if (side->contacts.size() >= std::max<size_t>(kContactSweep, 2 * static_cast<size_t>(options_.maxConnections)))
            for (auto it = side->contacts.begin(); it != side->contacts.end();)
                it = bySerial(*it) ? std::next(it) : side->contacts.erase(it);
    }
    a.contacts.insert(b.serial);
    b.contacts.insert(a.serial);
}

// May close the connection, so a caller has to return or test its closed mark afterwards. The log
// lines are limited, the count is not.
void RelayServer::fault(Connection& connection, const std::string& what) {
    logFor(connection, 2, what);
    if (++connection.faults > kFaultLimit) closeConnection(connection, "too many protocol faults");
}

// Accepts until nobody is waiting. Only an error leaves the loop; a peer turned away for a limit
// just moves it on to the next.
void RelayServer::acceptNew(uint64_t at) {
    for (;;) {
        sockaddr_in remote{};
        socklen_t length = sizeof remote;
        const int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&remote), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // The peer gave up while waiting, or a signal came in between; neither says anything
            // about the next one.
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
        // The mark turns a shortage into two log lines, one when it begins and one when it ends,
        // however many tries lie between.
        if (outOfDescriptors_) {
            outOfDescriptors_ = false;
            log(2, "accepting peers again");
        }
        char addressText[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &remote.sin_addr, addressText, sizeof addressText);
        // A peer too many is accepted and closed at once. Left in the backlog it would keep the
        // listener readable and poll() from sleeping. Connections closed earlier in this round
        // still count until the round ends.
        if (connections_.size() >= static_cast<size_t>(options_.maxConnections)) {
            logPeer(2, std::string("connection limit reached, refusing ") + addressText);
            ::close(fd);
            continue;
        }
        const auto sameAddress = perAddress_.find(remote.sin_addr.s_addr);
        // This count, unlike the one above, is given back as soon as a connection closes.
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
        connection->localName = localNameOf(fd);
        connection->acceptedMs = connection->lastFrameMs = connection->lastAliveMs = at;
        connection->logWindowStart = at;
        connection->challenge = makeChallenge();
        // Queued ahead of "toauthent", so the peer has the challenge in hand when it is asked to
        // log in.
        enqueue(*connection, command("challenge", toHex(connection->challenge.data(), connection->challenge.size())));
        enqueue(*connection, command("toauthent"));
        logFor(*connection, 3, "accepted");
        // The plain pointer stays good after the move below: the unique_ptr changes its place, the
        // connection does not.
        bySerial_[connection->serial] = connection.get();
        connections_.push_back(std::move(connection));
    }
}

// Takes over a socket that is already connected and greets it as acceptNew() does, but without the
// connection limits. The descriptor belongs to the relay from here on. It must be non-blocking,
// because readFrom() receives until the socket is empty.
void RelayServer::adoptConnection(int fd, uint32_t remoteAddress) {
    auto connection = std::make_unique<Connection>();
    connection->serial = nextSerial_++;
    connection->fd = fd;
    connection->remoteAddress = remoteAddress;
    ++perAddress_[remoteAddress];
    connection->remoteText = "adopted";
    connection->localName = localNameOf(fd);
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
    // At most 16 receives per round, so one busy peer cannot keep the others waiting. What is left
    // stays in the socket, and poll() reports it again.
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
        // One receive can complete several frames. Handling one may close the connection and clear
        // the reader, so the mark is tested before the next frame is taken.
        while (!connection.closed && connection.reader.next(frame, length)) {
            connection.lastFrameMs = at;
            handleFrame(connection, frame, length);
        }
        // Fewer bytes than there was room for mean the socket is empty for now; another call would
        // most likely find nothing.
        if (static_cast<size_t>(count) < room) return;
    }
}

// The transfer puts messages together and most frames end there. A complete message goes to
// handleMessage(), a breach of the protocol costs a fault, and a peer that refuses too often is
// closed.
void RelayServer::handleFrame(Connection& connection, const uint8_t* frame, size_t length) {
    const FrameResult result = connection.transfer.handleFrame(frame, length);
    switch (result.outcome) {
    case FrameOutcome::Handled:
        // Nobody who has not logged in has more to say than a login.
        if (!connection.authenticated && connection.transfer.incomingAnnounced() > kLargestLogin)
            closeConnection(connection, "announced a transfer of " + std::to_string(connection.transfer.incomingAnnounced()) +
                                            " bytes before logging in; a login takes at most " + std::to_string(kLargestLogin));
        break;
    case FrameOutcome::Message:
        // A sender that sends one message after another is not stuck mid-transfer.
        connection.incomingSince = connection.lastFrameMs;
        handleMessage(connection, connection.transfer.takeMessage());
        break;
    case FrameOutcome::IgnoredBegin: fault(connection, "transfer of a refused size"); break;
    case FrameOutcome::Damaged: fault(connection, "damaged transfer, asked again"); break;
    case FrameOutcome::Unknown: fault(connection, "unknown frame \"" + loggable(commandOf(frame, length)) + "\" of " + std::to_string(length) + " bytes"); break;
    case FrameOutcome::TooManyFailures: closeConnection(connection, "peer refused a message too often"); break;
    }
}

// The order of the tests is the rule: a refused peer is ignored, a login is looked at next, and
// everything after that needs a finished login.
void RelayServer::handleMessage(Connection& connection, std::vector<uint8_t> message) {
    const uint8_t* data = message.data();
    const size_t size = message.size();
    if (connection.refused) {
        // told already; nothing it says counts
    } else if (startsWith(data, size, "authent") && !startsWith(data, size, "authentic")) {
        // "authentic" is the relay's own answer and starts with the same letters, so the test
        // above rules it out.
        authenticate(connection, message);
    } else if (!connection.authenticated) {
        fault(connection, "message before authentication");
    } else if (startsWith(data, size, "listserver") && size == kCommandLength) {
        // However often it asks, one list waits for it, made when it goes out.
        connection.listWanted = true;
    } else if (startsWith(data, size, "relay") && size > kRelayHeader) {
        // The size test promises a whole header and at least one byte of data, on which relay()
        // relies when it cuts the id out and subtracts the header.
        relay(connection, std::move(message));
    } else if (startsWith(data, size, "alive") && size == kCommandLength) {
        // the frame itself kept the connection alive
    } else {
        fault(connection, "unknown message \"" + loggable(commandOf(data, size)) + "\"");
    }
}

// Keeps the connection open so that the reason can reach the peer. Messages still in line are
// dropped, so the reason comes next. update() closes the connection when it is out or
// kRefusalLingerMs have passed.
void RelayServer::refuse(Connection& connection, const std::string& reason) {
    logFor(connection, 2, "login refused: " + reason);
    connection.refused = true;
    connection.refusedMs = now();
    connection.own.clear();
    enqueue(connection, command("refused", reason));
}

// Each address has its own count, kept for the hour from its first binding:
// no other address's count can take its place.
bool RelayServer::mayBindNewOwner(uint32_t address, uint64_t at) {
    // Removes windows that opened an hour ago or more. They stand in the order of their start, so
    // looking at the front is enough. A window is fixed and does not slide: opened at minute 0 it
    // ends at minute 60, however late its last binding was.
    while (!windowStarts_.empty() && at - windowStarts_.front().first >= 3600000) {
        const auto window = newOwnerWindows_.find(windowStarts_.front().second);
        if (window != newOwnerWindows_.end() && window->second.start == windowStarts_.front().first) newOwnerWindows_.erase(window);
        windowStarts_.pop_front();
    }
    auto window = newOwnerWindows_.find(address);
    if (window == newOwnerWindows_.end()) {
        if (newOwnerWindows_.size() >= kBindingAddresses) return false;
        window = newOwnerWindows_.emplace(address, NewOwnerWindow{at, 0}).first;
        windowStarts_.emplace_back(at, address);
    }
    // A no, here or above, does not refuse the login. authenticate() then leaves the owner unkept:
    // in memory only, and its id free again some time after it left.
    if (window->second.count >= kNewOwnersPerAddressHour) return false;
    ++window->second.count;
    return true;
}

// Frees one place at most. First choice is the owner with the oldest day, if it is offline and
// past its protected days; only this one is looked at. Otherwise an offline owner of an address
// that holds many has to go.
bool RelayServer::makeOwnerRoom(uint32_t address) {
    if (!keptByDay_.empty()) {
        const auto [day, id] = *keptByDay_.begin();
        const uint32_t now = today();
        const auto owner = owners_.find(id);
        // A day in the future would make the unsigned difference wrap, so the order of the two is
        // tested first.
        if (now >= day && now - day > kOwnerProtectedDays && (owner == owners_.end() || owner->second.live == 0)) {
            if (owner != owners_.end()) eraseOwner(owner);
            else keptByDay_.erase(keptByDay_.begin());
            ownersChanged_ = true;
            return true;
        }
    }
    // Else an address that would still hold more than this one with the new
    // id gives up its longest unused: never a lone player's, never its own.
    const auto own = ownersAt_.find(address);
    // If this address holds two owners, it would hold three with the new id, so only addresses
    // with four or more are considered. Such a one is left with three or more, and two addresses
    // cannot go on taking places from each other.
    const size_t holdsWithNew = (own == ownersAt_.end() ? 0 : own->second.size()) + 1;
    // Addresses whose owners are all online hold no more than the connections.
    for (auto most = addressesByOwners_.rbegin(); most != addressesByOwners_.rend() && most->first > holdsWithNew; ++most) {
        // The entries of an address are ordered by last use, so the first one offline is the
        // longest unused.
        for (const auto& [usedMs, id] : ownersAt_.at(most->second)) {
            const auto owner = owners_.find(id);
            if (owner == owners_.end() || owner->second.live > 0) continue;
            if (owner->second.kept) ownersChanged_ = true;
            eraseOwner(owner);
            // Has to return at once: eraseOwner() has just changed the sets both loops are walking
            // through.
            return true;
        }
    }
    return false;
}

// Takes the owner out of its address's entries. The ranking stores pairs of count and address, so
// a pair leaves with the old count and returns with the new one: {3, a} becomes {2, a}, and an
// address with no owners left disappears. The placed mark is not reset; callers place the owner
// anew or erase it.
void RelayServer::unplaceOwner(const IdKey& id, const Owner& owner) {
    if (!owner.placed) return;
    const auto at = ownersAt_.find(owner.address);
    if (at == ownersAt_.end()) return;
    addressesByOwners_.erase({at->second.size(), owner.address});
    at->second.erase({owner.usedMs, id});
    if (at->second.empty()) ownersAt_.erase(at);
    else addressesByOwners_.insert({at->second.size(), owner.address});
}

void RelayServer::placeOwner(const IdKey& id, Owner& owner, uint32_t address, uint64_t at) {
    // Must come first, because it finds the old entry by the address and time that are overwritten
    // below.
    unplaceOwner(id, owner);
    owner.placed = true;
    owner.address = address;
    owner.usedMs = at;
    auto& entries = ownersAt_[address];
    // For an address seen for the first time the count is 0 and there is no such pair; the erase
    // then does nothing.
    addressesByOwners_.erase({entries.size(), address});
    entries.insert({at, id});
    addressesByOwners_.insert({entries.size(), address});
}

// Removes an owner from the orders by address and by day and then from the table, in this order
// because the first two steps read from the entry. The iterator is invalid afterwards. An entry in
// departed_ may remain and is recognised there as outdated.
void RelayServer::eraseOwner(std::unordered_map<IdKey, Owner, IdKeyHash>::iterator owner) {
    unplaceOwner(owner->first, owner->second);
    if (owner->second.kept) keptByDay_.erase({owner->second.day, owner->first});
    owners_.erase(owner);
}

// The set is ordered by day, so the entry is replaced and not altered. Meant for kept owners only,
// since it puts the id among those that are saved.
void RelayServer::setOwnerDay(const IdKey& id, Owner& owner, uint32_t day) {
    keptByDay_.erase({owner.day, id});
    owner.day = day;
    keptByDay_.insert({day, id});
    ownersChanged_ = true;
}

// An empty name is turned away first, because localName is empty when the local end is unknown and
// the two would match.
bool RelayServer::isOwnName(const Connection& connection, const std::string& name) const {
    if (name.empty()) return false;
    return name == connection.localName ||
           std::find(options_.relayNames.begin(), options_.relayNames.end(), name) != options_.relayNames.end();
}

// Unkept owners that left long enough ago free their ids; the oldest
// departure is first, so each login looks at a few entries at most.
void RelayServer::forgetDepartedOwners(uint64_t at) {
    while (!departed_.empty()) {
        const auto& [departedMs, id] = departed_.front();
        auto owner = owners_.find(id);
        // An owner that left at 1000, came back and left again at 5000 has two entries. The first
        // no longer agrees with departedMs and is just dropped; only the second can free the id.
        const bool current = owner != owners_.end() && !owner->second.kept && owner->second.live == 0 &&
                             owner->second.departedMs == departedMs;
        // An entry that counts but is too young ends the walk, as all behind it are younger still.
        if (current && at - departedMs < kIdReservationMs) return;
        if (current) eraseOwner(owner);
        departed_.pop_front();
    }
}

// Checks the form first, then the relay's name and the signature, and last who owns the id.
// Nothing is entered in a table before the signature holds, so an unproven login can neither take
// an id nor refresh one. Each failure ends the login with a fault, a refusal with its reason, or a
// close.
void RelayServer::authenticate(Connection& connection, const std::vector<uint8_t>& message) {
    if (connection.authenticated) {
        fault(connection, "second authentication on one connection");
        return;
    }
    const uint8_t* id = message.data() + kCommandLength;
    // The login before keys ends at the role, maybe with a token after it.
    if (message.size() == kAuthentLength || message.size() == kAuthentLength + kRelayTokenLength ||
        (message.size() >= kLoginLength && getU32(message.data() + kVersionOffset) != kRelayProtocolVersion)) {
        // An older program gets a reason it can show its user. What does not have the shape of a
        // login at all is closed below without one.
        refuse(connection, "version: this relay needs relay protocol " + std::to_string(kRelayProtocolVersion) +
                               "; please update the program");
        return;
    }
    // The relay name has to have at least one byte. The ranges cut out of the message further down
    // are within bounds only because of this test.
    const bool sized = message.size() > kLoginLength && message.size() <= kLoginLength + kMaxRelayName;
    // The role is the last byte of the first part, index 125; it is read only when the message is
    // known to be long enough.
    const char role = sized ? static_cast<char>(message[kAuthentLength - 1]) : 0;
    if (!sized || !allDigits(id, kPeerIdLength) || (role != 'S' && role != 'C')) {
        closeConnection(connection, "malformed authentication");
        return;
    }
    std::string peerId(reinterpret_cast<const char*>(id), kPeerIdLength);
    PublicKey key{};
    uint8_t signature[kSignatureLength];
    const std::string keyText(message.begin() + kKeyOffset, message.begin() + kSignatureOffset);
    const std::string signatureText(message.begin() + kSignatureOffset, message.begin() + kLoginLength);
    // A login seen at another relay, passed on here, is for that relay.
    const std::string relayName(message.begin() + kLoginLength, message.end());
    if (!isOwnName(connection, relayName)) {
        refuse(connection, "relay: this login is for the relay at " + loggable(relayName) + ", not this one");
        return;
    }
    // The tests stop at the first that fails, so checkLogin() sees only a key and signature that
    // were decoded. Relay name, id and role go in together with the challenge, which ties the
    // proof to all of them.
    if (!parseHex(keyText, key.data(), key.size()) || !parseHex(signatureText, signature, sizeof signature) ||
        !checkLogin(key, connection.challenge.data(), relayName, peerId, role, signature)) {
        refuse(connection, "proof: the login's signature does not hold");
        return;
    }
    const uint64_t at = now();
    // Before the lookup, so that an id whose reservation has run out is free for this very login.
    forgetDepartedOwners(at);
    // Only the key that owns an id may use it: online, offline and after a restart.
    const IdKey idKey = idKeyOf(peerId);
    auto owner = owners_.find(idKey);
    auto live = byId_.find(peerId);
    // Both places have to be asked. An id that logged in while the table was full has no owner
    // entry, and only its open connection shows whose it is.
    if ((owner != owners_.end() && owner->second.key != key) || (live != byId_.end() && live->second->key != key)) {
        refuse(connection, "owner: this id belongs to another installation");
        return;
    }
    // makeOwnerRoom() is reached only when the table is full, since it throws another owner out.
    // If it finds none, the login goes on without an entry.
    if (owner == owners_.end() &&
        (owners_.size() < static_cast<size_t>(options_.maxOwners) || makeOwnerRoom(connection.remoteAddress))) {
        owner = owners_.emplace(idKey, Owner{}).first;
        owner->second.key = key;
    }
    if (owner != owners_.end()) {
        Owner& entry = owner->second;
        ++entry.live;
        // For known owners too: the id is from now on counted at the address it was last used
        // from.
        placeOwner(idKey, entry, connection.remoteAddress, at);
        const uint32_t day = today();
        // mayBindNewOwner() counts a binding each time it says yes, so it is asked only when the
        // owner is not kept already.
        if (!entry.kept && mayBindNewOwner(connection.remoteAddress, at)) {
            entry.kept = true;
            entry.day = day;
            keptByDay_.insert({day, idKey});
            ownersChanged_ = true;
        }
        // Moves the day on at most once a day, so further logins of the same day leave the file as
        // it is.
        if (entry.kept && entry.day != day) setOwnerDay(idKey, entry, day);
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
    // relay() looks receivers up here, so data for this id reaches the newest login from now on.
    byId_[peerId] = &connection;
    enqueue(connection, command("authentic"));
    logFor(connection, 3, std::string("authenticated as ") + (role == 'S' ? "host " : "client ") + loggable(connection.name));
}

// Builds the list of open tables as one record per host: id, comma, name, semicolon. The asking
// peer itself is left out.
std::vector<uint8_t> RelayServer::listFor(const Connection& connection) {
    std::vector<uint8_t> message = command("list");
    for (const auto& other : connections_) {
        if (other.get() == &connection || other->closed || !other->authenticated || other->role != 'S' || !other->listed)
            continue;
        // A connection that was taken over is still open and logged in but no longer holds its id;
        // without this test the host would appear twice.
        const auto holder = byId_.find(other->peerId);
        if (holder == byId_.end() || holder->second != other.get()) continue;
        const size_t record = other->peerId.size() + 1 + other->name.size() + 1;
        // A host named "Ann" takes the length of its id and 5 bytes more. When the next record
        // does not fit, the list ends there, between two records.
        if (message.size() + record > kMaxMessage) break;
        message.insert(message.end(), other->peerId.begin(), other->peerId.end());
        message.push_back(',');
        message.insert(message.end(), other->name.begin(), other->name.end());
        message.push_back(';');
    }
    return message;
}

// Tells whether a message may be queued at a receiver, without changing anything. The shares of
// the pair, the sender, the sender's address at this receiver and that address in total must all
// have room, then the relay's budget. The answer holds for the counts of the moment, so the
// message has to be queued right away.
bool RelayServer::admits(uint64_t sender, uint32_t address, size_t senderWaiting, const Connection& receiver, size_t size) const {
    const auto queue = receiver.waiting.find(sender);
    const size_t pair = queue == receiver.waiting.end() ? 0 : queue->second.bytes;
    const auto atReceiver = receiver.fromAddress.find(address);
    const size_t addressAtReceiver = atReceiver == receiver.fromAddress.end() ? 0 : atReceiver->second;
    const auto fromAddress = addressWaiting_.find(address);
    const size_t addressBytes = fromAddress == addressWaiting_.end() ? 0 : fromAddress->second;
    // A sender with nothing waiting may always send one message of any size,
    // as far as its address's shares reach.
    if (!((pair == 0 || pair + size <= kPairShare) && (senderWaiting == 0 || senderWaiting + size <= kSenderShare) &&
          addressAtReceiver + size <= kAddressShareAtReceiver && addressBytes + size <= kAddressShare))
        return false;
    // While the relay is within its budget, the receiver's own part does not matter.
    if (heldBytes() + size <= kRelayedBudget) return true;
    // Short: what waits for a receiver counts against it and its address, so
    // receivers that take nothing cannot take a draining table's room.
    const size_t receiverHolds = receiver.waitingBytes + receiver.transfer.queuedBytes();
    const auto atAddress = receiverAddressHolding_.find(receiver.remoteAddress);
    const size_t addressHolds = atAddress == receiverAddressHolding_.end() ? 0 : atAddress->second;
    // A receiver below its part gets its message even though the budget is used up, so the total
    // can rise above the budget.
    return receiverHolds + size <= receiverPart_ && addressHolds + size <= addressPart_;
}

// All the memory one connection ties up, in both directions; evictStalled() ranks by it.
size_t RelayServer::holdingOf(const Connection& connection) const {
    return connection.waitingBytes + connection.transfer.queuedBytes() + connection.transfer.incomingBytes() +
           connection.held.capacity();
}

namespace {
// The first comparison is needed because heldSince is read from the clock during a round and may
// lie after the round's own time; the unsigned difference would then be huge.
bool stallLasted(uint64_t at, uint64_t since) { return at > since && at - since >= kStallMs; }
} // namespace

// True for a peer that takes nothing although something waits for it, and for one that began a
// message and does not finish it. A held message is left out, as there it is the receiver that
// does not drain.
bool RelayServer::stalledBeyondHeld(const Connection& connection, uint64_t at) const {
    return ((connection.waitingBytes > 0 || connection.transfer.hasOutgoing()) && stallLasted(at, connection.outStuckSince)) ||
           (connection.transfer.incomingBytes() > 0 && stallLasted(at, connection.incomingSince));
}

bool RelayServer::stalled(const Connection& connection, uint64_t at) const {
    return stalledBeyondHeld(connection, at) || (!connection.held.empty() && stallLasted(at, connection.heldSince));
}

// The memory a connection takes as a sender: what has arrived of its current message and the one
// held back.
size_t RelayServer::takenBy(const Connection& connection) const {
    return connection.transfer.incomingBytes() + connection.held.capacity();
}

// Like takenBy(), but a message a logged-in peer began counts in full. With 100000 bytes announced
// and 3000 arrived, takenBy() has 3000 and this 100000; the 97000 between them go to
// announcedBeyond_. The maximum keeps it from falling below takenBy(), so that difference cannot
// wrap.
size_t RelayServer::claimedBy(const Connection& connection) const {
    const size_t incoming = connection.authenticated
                                ? std::max(connection.transfer.incomingBytes(), connection.transfer.incomingAnnounced())
                                : connection.transfer.incomingBytes();
    return incoming + connection.held.capacity();
}

// When memory is short, stops reading from peers that would begin something new, if their address
// already has its share. A peer in the middle of a message is read on, since only a complete
// message can be passed on and free its memory. Unread bytes stay in the socket and slow the
// sender down.
bool RelayServer::readPaused(const Connection& connection) const {
    // Messages logged-in peers began count whole here: a round in which every
    // connection begins one cannot take the relay far past its budget.
    if (heldBytes() + announcedBeyond_ <= kRelayedBudget || !connection.held.empty() || connection.transfer.incomingBytes() > 0)
        return false;
    const auto taken = addressTaken_.find(connection.remoteAddress);
    return taken != addressTaken_.end() && taken->second >= kAddressTakenShare;
}

// Counts afresh what was adjusted piece by piece since the last round, so small differences do not
// add up, and moves the stall stamps. relayedBytes_ and the shares by sender address are not
// recounted; queueRelayed() and unpark() keep those.
void RelayServer::takeStock(uint64_t at) {
    outstandingBytes_ = 0;
    announcedBeyond_ = 0;
    receiverAddressHolding_.clear();
    addressTaken_.clear();
    size_t holders = 0;
    for (auto& connection : connections_) {
        Connection& c = *connection;
        if (c.closed) continue;
        // Any progress, or nothing left to send, starts the time anew. Otherwise the stamp stays
        // at the last round in which something moved.
        if (c.transfer.outgoingProgress() != c.progressSeen || (c.waitingBytes == 0 && !c.transfer.hasOutgoing())) {
            c.progressSeen = c.transfer.outgoingProgress();
            c.outStuckSince = at;
        }
        if (c.held.empty()) c.heldSince = at;
        if (c.transfer.incomingBytes() == 0) c.incomingSince = at;
        for (const auto& message : c.own) outstandingBytes_ += message.size();
        // What waits in the sender queues is left out here because relayedBytes_ has it already.
        outstandingBytes_ += c.transfer.queuedBytes() + takenBy(c);
        if (const size_t claimed = claimedBy(c)) addressTaken_[c.remoteAddress] += claimed;
        announcedBeyond_ += claimedBy(c) - takenBy(c);
        const size_t waitsFor = c.waitingBytes + c.transfer.queuedBytes();
        if (waitsFor == 0) continue;
        ++holders;
        receiverAddressHolding_[c.remoteAddress] += waitsFor;
    }
    holders_ = holders;
    // The budget is split evenly among receivers for whom something waits: with four of them each
    // may hold a quarter, but no part falls below kReceiverFloor. Addresses are treated likewise,
    // so many connections from one address share one part. The inner maximum avoids dividing by
    // zero when nothing waits.
    receiverPart_ = std::max(kReceiverFloor, kRelayedBudget / std::max<size_t>(holders, 1));
    addressPart_ = std::max(kReceiverFloor, kRelayedBudget / std::max<size_t>(receiverAddressHolding_.size(), 1));
}

// The last resort when shares and pauses were not enough. It starts above kEvictionMark and closes
// stalled connections, the largest holders first, until the total is down to kRelayedBudget. Peers
// that make progress are not touched.
void RelayServer::evictStalled(uint64_t at) {
    size_t total = heldBytes();
    if (total <= kEvictionMark) return;
    struct Candidate {
        Connection* connection;
        size_t holds;
        size_t addressHolds;
    };
    std::vector<Candidate> candidates;
    std::unordered_map<uint32_t, size_t> byAddress;
    for (auto& connection : connections_) {
        if (connection->closed || !stalled(*connection, at)) continue;
        // One that holds no more than a receiver's part is not what keeps the relay short.
        const size_t holds = holdingOf(*connection);
        if (holds <= receiverPart_) continue;
        candidates.push_back({connection.get(), holds, 0});
        byAddress[connection->remoteAddress] += holds;
    }
    // A second pass, because the sum of an address is complete only after all its candidates were
    // seen.
    for (Candidate& candidate : candidates) candidate.addressHolds = byAddress[candidate.connection->remoteAddress];
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        // By address first: two connections of 40 KB from one address, 80 together, go before a
        // single one of 60. The serial settles ties, so the order does not depend on chance.
        return a.addressHolds != b.addressHolds ? a.addressHolds > b.addressHolds
                                                : a.holds != b.holds ? a.holds > b.holds : a.connection->serial < b.connection->serial;
    });
    for (const Candidate& candidate : candidates) {
        if (total <= kRelayedBudget) break;
        Connection& connection = *candidate.connection;
        // One stalled only by a message held for a receiver closed here: that message goes, the sender stays.
        if (connection.closed) continue;
        if (!connection.held.empty() && !bySerial(connection.heldFor) && !stalledBeyondHeld(connection, at)) {
            // releaseHeld() drops that message later in this round, so its memory is counted as
            // free already.
            total -= std::min(total, connection.held.capacity());
            continue;
        }
        // A running estimate, as closing one peer also shortens queues at others. The minimum
        // stops it at zero, and takeStock() below counts properly.
        total -= std::min(total, candidate.holds);
        closeConnection(connection, "holds " + std::to_string(candidate.holds / 1024) +
                                                   " KB and took nothing for " + std::to_string(kStallMs / 1000) +
                                                   " s while the relay is short");
    }
    // The closings changed the number of receivers and so everyone's part, which held messages are
    // measured by later in this round.
    takeStock(at);
}

// Puts a message in its sender's queue at the receiver and raises every count unpark() lowers
// again. It tests no share itself, so admits() has to have agreed just before. The sender may be
// closed already, as with a goodbye.
void RelayServer::queueRelayed(uint64_t sender, uint32_t address, Connection& receiver, std::vector<uint8_t> message) {
    auto [queue, fresh] = receiver.waiting.try_emplace(sender);
    if (fresh) {
        queue->second.address = address;
        // Turns of senders whose queues went are passed over; now and then they are swept.
        if (receiver.turns.size() >= 2 * receiver.waiting.size() + 64) {
            // Keeps one turn for each sender that has a queue. Repeats arise when a queue went and
            // was made anew while its old turn was still in line.
            std::unordered_set<uint64_t> seen;
            std::erase_if(receiver.turns, [&](uint64_t serial) { return !receiver.waiting.count(serial) || !seen.insert(serial).second; });
        }
        // One turn per queue, not per message: a sender with many messages waiting comes up no
        // more often than one with a single message.
        receiver.turns.push_back(sender);
    }
    const size_t size = message.size();
    // A receiver or receiver address that holds its first bytes shrinks everyone's part at
    // once: a round that fills many receivers cannot give each the whole budget.
    if (receiver.waitingBytes + receiver.transfer.queuedBytes() == 0) {
        // Has to happen before the sizes are added below, since an empty count is what marks a
        // receiver as new among the holders.
        ++holders_;
        receiverPart_ = std::max(kReceiverFloor, kRelayedBudget / holders_);
    }
    // The lookup creates the entry if there is none, so the size used as divisor already includes
    // this address and is not zero.
    if (receiverAddressHolding_[receiver.remoteAddress] == 0)
        addressPart_ = std::max(kReceiverFloor, kRelayedBudget / receiverAddressHolding_.size());
    queue->second.bytes += size;
    queue->second.messages.push_back(std::move(message));
    receiver.waitingBytes += size;
    receiver.fromAddress[address] += size;
    addressWaiting_[address] += size;
    relayedBytes_ += size;
    receiverAddressHolding_[receiver.remoteAddress] += size;
    // Null for the goodbye of a closed sender, whose own account has ended.
    if (Connection* from = bySerial(sender)) {
        from->sentWaiting += size;
        from->parkedAt.insert(receiver.serial);
    }
}

// Lowers the counts queueRelayed() raised; the messages and the byte count of the queue itself are
// the caller's part. Subtractions stop at zero, and address entries that reach zero are removed,
// so those maps hold only addresses with something waiting. What a receiver's address holds is
// left to takeStock().
void RelayServer::unpark(Connection& receiver, uint64_t sender, uint32_t address, size_t size) {
    if (size == 0) return;
    receiver.waitingBytes -= std::min(receiver.waitingBytes, size);
    relayedBytes_ -= std::min(relayedBytes_, size);
    const auto atReceiver = receiver.fromAddress.find(address);
    if (atReceiver != receiver.fromAddress.end() && (atReceiver->second -= std::min(atReceiver->second, size)) == 0)
        receiver.fromAddress.erase(atReceiver);
    const auto fromAddress = addressWaiting_.find(address);
    if (fromAddress != addressWaiting_.end() && (fromAddress->second -= std::min(fromAddress->second, size)) == 0)
        addressWaiting_.erase(fromAddress);
    if (Connection* from = bySerial(sender)) from->sentWaiting -= std::min(from->sentWaiting, size);
}

// Passes one message on to the peer it names. Only the header is rewritten, in place, so the data
// goes on as it came and without being copied.
void RelayServer::relay(Connection& connection, std::vector<uint8_t> message) {
    const std::string target(reinterpret_cast<const char*>(message.data() + kCommandLength), kPeerIdLength);
    const uint8_t* payload = message.data() + kRelayHeader;
    const bool notice = message.size() - kRelayHeader == kNoticeSize && payload[kNoticeKind] == 0 &&
                        payload[kNoticeKind + 1] == 0 && payload[kNoticeKind + 2] == 0 && payload[kNoticeKind + 3] == 0;
    // A notice to the sender's own id is a word to the relay, not to a peer: it switches the
    // listing of the table and goes no further.
    if (notice && target == connection.peerId && payload[kNoticeType] == kNoticeTableState && payload[kNoticeType + 1] == 0 &&
        payload[kNoticeType + 2] == 0 && payload[kNoticeType + 3] == 0) {
        connection.listed = payload[kNoticeFlag] != 0;
        return;
    }
    // The target is looked up among ids that are online now, so a message to anyone else costs the
    // sender a fault.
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
    if (notice) {
        // Copied before the message is moved into a queue below, because payload points into it.
        // Type and flag are changed in the copy only; the receiver gets the notice as it was sent.
        connection.leaveNotice.assign(payload, payload + kNoticeSize);
        const uint8_t left[4] = {kNoticeLeft, 0, 0, 0};
        std::memcpy(connection.leaveNotice.data() + kNoticeType, left, sizeof left);
        connection.leaveNotice[kNoticeFlag] = kNoticeConnectionLost;
    }
    if (admits(connection.serial, connection.remoteAddress, connection.sentWaiting, receiver, message.size())) {
        queueRelayed(connection.serial, connection.remoteAddress, receiver, std::move(message));
        return;
    }
    // No room: the message waits here and its sender hears nothing until it
    // is queued, so it can send nothing further meanwhile.
    connection.held = std::move(message);
    connection.heldFor = receiver.serial;
    connection.heldSince = now();
    outstandingBytes_ += connection.held.capacity();
    addressTaken_[connection.remoteAddress] += connection.held.capacity();
    // With an acknowledgement the sender would take the message for delivered and send the next,
    // and there is room for one held message only.
    connection.transfer.holdAck();
}

// Tries a held message again. If there is still no room it stays; if the receiver is gone it is
// dropped; else it is queued. In both latter cases the acknowledgement goes out, as the sender
// would otherwise wait on without a reason.
void RelayServer::releaseHeld(Connection& sender) {
    if (sender.held.empty() || sender.closed) return;
    Connection* receiver = bySerial(sender.heldFor);
    if (receiver && !receiver->authenticated) receiver = nullptr;
    if (receiver && !admits(sender.serial, sender.remoteAddress, sender.sentWaiting, *receiver, sender.held.size())) return;
    // Taken off before the move, after which the capacity can no longer be read.
    outstandingBytes_ -= std::min(outstandingBytes_, sender.held.capacity());
    if (receiver) queueRelayed(sender.serial, sender.remoteAddress, *receiver, std::move(sender.held));
    else logFor(sender, 3, "receiver left before its message could be queued");
    // A new vector and not clear(), so that the memory is given back also when the message was
    // dropped.
    sender.held = std::vector<uint8_t>();
    sender.transfer.releaseAck();
}

// Gives an idle transfer its next message: the relay's own first, then a list that was asked for,
// then relayed data. One call serves one of the three. While something is outgoing nothing is
// added, so the queues remain the place where messages wait.
void RelayServer::feed(Connection& connection) {
    if (connection.closed || connection.transfer.hasOutgoing()) return;
    if (!connection.own.empty()) {
        std::vector<uint8_t> message = std::move(connection.own.front());
        connection.own.pop_front();
        if (!connection.transfer.enqueue(std::move(message))) logFor(connection, 2, "message not sendable, dropped");
        return;
    }
    // A refused peer gets the reason and nothing more.
    if (connection.refused) return;
    if (connection.listWanted) {
        connection.listWanted = false;
        connection.transfer.enqueue(listFor(connection));
        return;
    }
    if (connection.waiting.empty()) return;
    // What leaves the waiting bytes is held on in the transfer until the next stock is taken.
    const size_t queuedBefore = connection.transfer.queuedBytes();
    const auto stillHeld = [&] { outstandingBytes_ += connection.transfer.queuedBytes() - queuedBefore; };
    // As many waiting messages as one transfer carries, a turn for each sender.
    std::vector<std::vector<uint8_t>> taken;
    size_t bundleSize = kCommandLength;
    // The length, the sender's id and one byte of data. When not even that fits, the loop need not
    // look at further senders.
    constexpr size_t kSmallestEntry = 4 + kPeerIdLength + 1;
    // passed counts the senders in a row whose next message did not fit. When it reaches the
    // number of turns, everyone left was tried in vain; a message that does fit sets it back to
    // zero.
    for (size_t passed = 0; !connection.turns.empty() && passed < connection.turns.size() && bundleSize + kSmallestEntry <= kMaxMessage;) {
        const uint64_t serial = connection.turns.front();
        connection.turns.pop_front();
        const auto found = connection.waiting.find(serial);
        if (found == connection.waiting.end()) continue;
        Connection::SenderQueue& queue = found->second;
        const size_t size = queue.messages.front().size();
        // Inside a bundle a message loses its command and gains four bytes of length: 300 bytes
        // take 304 less kCommandLength.
        const size_t entry = 4 + size - kCommandLength;
        // The first message is taken whatever its size, since it can go out alone. Held to this
        // limit, a very large one would block its sender's queue for good.
        if (!taken.empty() && bundleSize + entry > kMaxMessage) {
            connection.turns.push_back(serial);
            ++passed;
            continue;
        }
        passed = 0;
        bundleSize += entry;
        taken.push_back(std::move(queue.messages.front()));
        queue.messages.pop_front();
        queue.bytes -= size;
        // Before the queue may be erased below, because its address is read from it.
        unpark(connection, serial, queue.address, size);
        if (!queue.messages.empty()) {
            connection.turns.push_back(serial);
            continue;
        }
        if (Connection* sender = bySerial(serial)) sender->parkedAt.erase(connection.serial);
        connection.waiting.erase(found);
    }
    // A single message goes out as it was queued, still with its "relay" header, and saves the
    // bundle's overhead.
    if (taken.size() == 1) {
        connection.transfer.enqueue(std::move(taken.front()));
        stillHeld();
        return;
    }
    // "bundle": each message as its length (u32) and its sender id and data.
    std::vector<uint8_t> bundle = command("bundle");
    // The exact final size, summed above by the same rule the entries are written by.
    bundle.reserve(bundleSize);
    for (const auto& message : taken) {
        uint8_t length[4];
        putU32(length, static_cast<uint32_t>(message.size() - kCommandLength));
        bundle.insert(bundle.end(), length, length + 4);
        bundle.insert(bundle.end(), message.begin() + kCommandLength, message.end());
    }
    // The messages were copied into the bundle and are still whole, so if the transfer does not
    // take it they go one by one.
    if (!connection.transfer.enqueue(std::move(bundle)))
        for (auto& message : taken) connection.transfer.enqueue(std::move(message));
    stillHeld();
}

// Writes until the transfer has nothing to send for now or the socket takes no more. The rest of a
// half-written frame stays in the transfer, and update() then waits for the socket to become
// writable.
void RelayServer::writeTo(Connection& connection, uint64_t at) {
    while (!connection.closed) {
        size_t length = 0;
        const uint8_t* bytes = connection.transfer.pendingBytes(length);
        if (!bytes || length == 0) return;
        // Without MSG_NOSIGNAL, writing to a peer that has hung up would raise SIGPIPE and by
        // default end the process. MSG_DONTWAIT keeps a full socket from blocking the round.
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

// One round of the relay, to be called again and again; timeoutMs limits the wait for events, and
// a negative value counts as zero. Connections closed on the way stay in the list until the end,
// so indexes, references and loops hold throughout.
void RelayServer::update(int timeoutMs) {
    const uint64_t before = now();
    const bool acceptPaused = before < acceptPausedUntil_;
    // Wakes up in time to accept again: asked to wait 1000 ms with 200 ms of the pause left, it
    // waits 200.
    if (acceptPaused) timeoutMs = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(std::max(timeoutMs, 0)), acceptPausedUntil_ - before));
    std::vector<pollfd> fds;
    fds.reserve(connections_.size() + 1);
    // The listener takes place 0, so connection i is found at i + 1 below. A missing or paused
    // listener keeps its place, with no events asked for.
    fds.push_back({listenFd_, static_cast<short>(listenFd_ >= 0 && !acceptPaused ? POLLIN : 0), 0});
    // Writability is asked for only while a frame is half written. A socket with room in its
    // buffer is writable all the time, and poll() would return at once in every round.
    for (auto& connection : connections_)
        fds.push_back({connection->fd, static_cast<short>((readPaused(*connection) ? 0 : POLLIN) | (connection->transfer.midFrame() ? POLLOUT : 0)), 0});
    const int ready = ::poll(fds.data(), fds.size(), std::max(timeoutMs, 0));
    const uint64_t at = now();
    rollLogWindow(at);
    const size_t existing = connections_.size();
    if (ready > 0) {
        for (size_t i = 0; i < existing; ++i) {
            const short events = fds[i + 1].revents;
            // An event for writing alone needs nothing here, as every connection gets its chance
            // to write further down.
            if (!(events & (POLLIN | POLLERR | POLLHUP))) continue;
            Connection& connection = *connections_[i];
            // Judged again with what this round took so far, so one round cannot take from every address at once.
            if (!(events & (POLLERR | POLLHUP)) && readPaused(connection)) continue;
            const size_t takenBefore = takenBy(connection), claimedBefore = claimedBy(connection);
            readFrom(connection, at);
            const size_t takenAfter = connection.closed ? 0 : takenBy(connection);
            const size_t claimedAfter = connection.closed ? 0 : claimedBy(connection);
            // What came in of a message counts, and one that came in and waits held back still counts.
            outstandingBytes_ = outstandingBytes_ + takenAfter - std::min(outstandingBytes_ + takenAfter, takenBefore);
            const size_t beyondBefore = claimedBefore - takenBefore, beyondAfter = claimedAfter - takenAfter;
            announcedBeyond_ = announcedBeyond_ + beyondAfter - std::min(announcedBeyond_ + beyondAfter, beyondBefore);
            size_t& claimed = addressTaken_[connection.remoteAddress];
            claimed = claimed + claimedAfter - std::min(claimed + claimedAfter, claimedBefore);
        }
        // After the reading, so that peers that hung up in this round have already given back
        // their address's place when newcomers are judged.
        if (listenFd_ >= 0 && (fds[0].revents & POLLIN)) acceptNew(at);
    }
    // Done in each round as well as at logins, so reserved ids become free even when nobody logs
    // in.
    forgetDepartedOwners(at);
    // The limits form one chain, so at most one applies to a connection per round. An "alive" goes
    // out at its interval whatever other traffic there was, and only to peers that have logged in.
    for (auto& connection : connections_) {
        if (connection->closed) continue;
        // refusedMs may lie after `at`: it was taken while this round read
        if (connection->refused && ((at > connection->refusedMs && at - connection->refusedMs > kRefusalLingerMs) ||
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
    // After the closings above, so that their memory is free, and before the eviction, which goes
    // by the stall stamps and parts set here.
    takeStock(at);
    evictStalled(at);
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
    // Held messages have just reached their receivers' queues. Without this second pass they would
    // lie there until poll() returns again, which may take the whole timeout.
    for (auto& connection : connections_) {
        feed(*connection);
        writeTo(*connection, at);
    }
    if (ownersChanged_ && at - ownersSavedMs_ >= kOwnersSaveIntervalMs) saveOwners();
    // bySerial_ holds plain pointers to the objects freed below, so its entries have to go first.
    // byId_ was cleaned when each connection was closed.
    for (const auto& connection : connections_)
        if (connection->closed) bySerial_.erase(connection->serial);
    connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                      [](const std::unique_ptr<Connection>& c) { return c->closed; }),
                       connections_.end());
}

} // namespace Velkor::relay
