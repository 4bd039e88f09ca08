/*
 * Starts a relay, or attaches to one already running, and loads it with one hostile pattern per
 * case while honest game traffic is timed, then prints loss, delay, memory and processor figures.
 * `run` picks the cases by name. Each case owns a `Relay` and a `Table`; the calling thread drives
 * the honest clients and a second thread drives hand-made `Conn`s. The threads share atomics and
 * values set before the second thread starts, so a case sets `stop` and joins before it reads the
 * counts.
 */
#pragma once
// The relay under attack, measured from outside: the relay as its own
// process on loopback, the program's relay client for the honest peers and
// hand-made connections for the hostile ones. Included by romme_relay.cpp
// after its helpers (freePort, peakRssMiB, nowNs).
#include "RelayTransport.h"
#if __has_include("RelayProof.h")
#include "RelayProof.h"
// Marks a build whose relay protocol signs logins. It adds a key to each hand-made connection, the
// signed tail to `Conn::login` and the owners file to the relay's arguments, so these parts have
// to change together.
#define ATTACK_BENCH_KEYS 1
#endif

#include <netinet/tcp.h>
#include <poll.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <random>
#include <thread>

namespace attackbench {

using Clock = std::chrono::steady_clock;
using namespace Velkor;

// Whether the relays started here run at their own default limits rather
// than 400 connections, 400 from one address.
bool atDefaultLimits = false;

// One relay process for the length of one case. `start` spawns it or attaches to a running one,
// and the destructor stops just what was spawned.
struct Relay {
    // 0 while there is no process to signal, or when a relay was attached without its pid.
    // `cpuSeconds` then finds no /proc entry to read and returns 0.
    pid_t pid = 0;
    int port = 0;
    // Path of the owners file given to a spawned relay and removed again by `stop`. It holds the
    // bench's pid and the relay's port, so two benches running side by side don't share one.
    std::string owners;
    bool attached = false;
    double idleMiB = 0; // before anybody came
    bool start(std::vector<std::string> extra) {
        // BENCH_RELAY_PORT (and BENCH_RELAY_PID for its figures) turns the
        // attack on a relay already running, e.g. one that programs play on.
        if (const char* given = std::getenv("BENCH_RELAY_PORT")) {
            // Keeps `stop` from signalling a process this bench did not start. The limits, log
            // level and extra arguments below have no effect on an attached relay, as `start`
            // returns before they are used.
            attached = true;
            port = std::atoi(given);
            const char* givenPid = std::getenv("BENCH_RELAY_PID");
            pid = givenPid ? std::atoi(givenPid) : 0;
            idleMiB = peakRssMiB(pid);
            // `atoi` gives 0 for text that is no number, so an unreadable port makes the case end
            // as one that could not start.
            return port > 0;
        }
        const std::string server = std::string(CG_BINARY_DIR) + "/bin/romme-relay/romme-relay";
        // `freePort` has closed its probing socket again by the time it returns, so that the relay
        // can bind the port itself.
        port = freePort();
        owners = "/tmp/bench-relay-owners-" + std::to_string(::getpid()) + "-" + std::to_string(port);
        const char* logLevel = std::getenv("BENCH_RELAY_LOG_LEVEL");
        std::vector<std::string> args = {server, "--port", std::to_string(port), "--log-level", logLevel ? logLevel : "0"};
        // The raised limits make room for the cases: `resets` opens 241 connections from one
        // address, and `memory` holds 339 in all (3 of the table, 16 hosts, 64 askers, 256
        // holders). With the defaults, the relay's own limits decide how many of them get in.
        if (!atDefaultLimits)
            for (const char* limit : {"--max-connections", "400", "--max-per-address", "400"}) args.push_back(limit);
#ifdef ATTACK_BENCH_KEYS
        args.push_back("--owners");
        args.push_back(owners);
#endif
        args.insert(args.end(), extra.begin(), extra.end());
        // These pointers lead into the strings of `args`, so `args` has to be complete before this
        // loop and stay unchanged until the spawn. The closing null pointer is how the new process
        // finds the end of its arguments.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid, server.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
        // Time for the relay to start listening. Nothing here checks that it does; that shows when
        // the table logs in. The idle memory is read after the wait so that it includes the
        // start-up.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        idleMiB = peakRssMiB(pid);
        return true;
    }
    // User and system time the relay has used so far, from /proc/<pid>/stat. Callers take the
    // difference of two readings around their measuring span; a process that can't be read gives
    // 0.
    double cpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), {});
        // The second field is the program's name in parentheses, and it may itself contain spaces
        // or parentheses. Counting fields is reliable just after the last closing one.
        const size_t close = text.rfind(')');
        if (close == std::string::npos) return 0;
        // Skips the parenthesis and the space after it, so the first field read is number 3 of the
        // line. The loop counts from 3 for that reason and finds utime at 14 and stime at 15.
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) utime = std::stoull(field);
            if (i == 15) stime = std::stoull(field);
        }
        // Both fields are in clock ticks: 150 user and 50 system ticks at 100 ticks a second make
        // 2.0 seconds.
        return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    // Asks the relay to end and waits until it has, which also reaps the child. Setting `pid` to 0
    // makes a second call, such as the destructor's, do nothing.
    void stop() {
        if (attached || pid <= 0) return;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        pid = 0;
        std::remove(owners.c_str());
    }
    ~Relay() { stop(); }
};

// An id is exactly 100 digits because `login` and `relayBytes` copy 100 bytes from it without
// looking at its length. The generators have fixed seeds, so a case uses the same ids in each run.
std::string randomId(std::mt19937_64& random) {
    std::string id(100, '0');
    for (char& c : id) c = static_cast<char>('0' + random() % 10);
    return id;
}

// A message as a ten-byte command, filled up with zero bytes, and then the body. "begin" becomes
// five letters and five zeros, "listserver" fills all ten; longer text would be cut. The login and
// relay messages pad their command with spaces instead and are built elsewhere.
std::vector<uint8_t> commandBytes(const char* text, const std::string& body = {}) {
    std::vector<uint8_t> m(10, 0);
    std::memcpy(m.data(), text, std::min<size_t>(std::strlen(text), 10));
    m.insert(m.end(), body.begin(), body.end());
    return m;
}

// Adds the ten closing bytes a frame has on the wire. It is needed for frames that go out through
// `sendRaw`, which bypasses `transfer`.
std::vector<uint8_t> frameBytes(const std::vector<uint8_t>& frame) {
    std::vector<uint8_t> bytes = frame;
    bytes.insert(bytes.end(), 10, 0x40);
    return bytes;
}

// A hand-made connection: logs in as the program does (with a key where the
// relay asks for one), then does what it is told, hostile or not.
struct Conn {
    // -1 while there is no socket. `pump` and the destructor test for it, and `resetClose` puts it
    // back after closing.
    int fd = -1;
    // Bytes from the socket go into `reader`, whole frames from there into `transfer`, and
    // finished messages into `messages`. What is to be sent is queued in `transfer` and leaves in
    // `pump`, so a connection makes no progress unless `pump` is called again and again.
    relay::FrameReader reader;
    relay::TransferEndpoint transfer;
    // Messages received, and also the progress notes of some cases: they append a made-up "sent"
    // or "noticed" message so that `has` can tell a step is done.
    std::vector<std::vector<uint8_t>> messages;
    std::string id;
    bool closed = false;
    bool readAnything = true; // a hostile peer may read nothing at all
    bool acknowledges = true; // a hostile peer may take one transfer and acknowledge none
    // When false, messages are stored only while fewer than four are held. That keeps the start of
    // the login visible to `has` and `login`, while a long run's traffic does not pile up in the
    // bench.
    bool keepMessages = true;
    size_t received = 0;
#ifdef ATTACK_BENCH_KEYS
    // `login` signs with this key, so the caller has to put one in before the login message is
    // built.
    relay::RelayKey key;
#endif
    // Kept from `connect` because the signed login names the relay by address and port.
    int relayPort = 0;
    bool connect(int port, const char* from = nullptr) {
        relayPort = port;
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (from) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            inet_pton(AF_INET, from, &local.sin_addr);
            ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        }
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) return false;
        // The socket becomes non-blocking after the connect, not before: this way the connect has
        // succeeded or failed when it returns, and there is no half-open state to wait for.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
        const int one = 1;
        // Small frames leave at once instead of waiting to be gathered into larger packets.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return true;
    }
    ~Conn() {
        if (fd >= 0) ::close(fd);
    }
    // Writes hand-built frames past `transfer`. It stops at the first send the socket refuses and
    // keeps no remainder for later, so a peer that does not read can't hold up the calling thread.
    void sendRaw(const std::vector<uint8_t>& bytes) {
        size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n <= 0) return;
            at += static_cast<size_t>(n);
        }
    }
    // One turn of the connection without blocking: reads what has arrived, if this peer reads at
    // all, then writes what `transfer` has pending. A closed or unopened connection is left alone.
    void pump() {
        if (fd < 0 || closed) return;
        if (readAnything) {
            uint8_t buffer[65536];
            for (;;) {
                // The read is limited to the room `reader` has left, so `append` is not handed
                // more than fits. A result of 0 means the relay ended the connection; a negative
                // one, usually that nothing more is there yet, just ends the reading.
                const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, reader.roomLeft()), MSG_DONTWAIT);
                if (n == 0) closed = true;
                if (n <= 0) break;
                reader.append(buffer, static_cast<size_t>(n));
                const uint8_t* frame;
                size_t length;
                while (reader.next(frame, length))
                    if (transfer.handleFrame(frame, length).outcome == relay::FrameOutcome::Message) {
                        ++received;
                        // Has to come straight after the message is finished and before the
                        // writing loop below, which sends whatever is pending.
                        if (!acknowledges) transfer.holdAck();
                        if (keepMessages || messages.size() < 4) messages.push_back(transfer.message());
                    }
            }
        }
        size_t length = 0;
        // Goes on until nothing is pending or the socket takes less than it was offered.
        // `bytesWritten` reports the part that went out, so after a short write the next `pump`
        // carries on at the right byte.
        while (const uint8_t* bytes = transfer.pendingBytes(length)) {
            const ssize_t n = ::send(fd, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n <= 0) break;
            transfer.bytesWritten(static_cast<size_t>(n), 0);
            if (static_cast<size_t>(n) < length) break;
        }
    }
    // Looks for a stored message that begins with `prefix`. It sees just what `messages` kept, so
    // with `keepMessages` off later messages can go unnoticed.
    bool has(const char* prefix) const {
        for (const auto& m : messages)
            if (relay::startsWith(m.data(), m.size(), prefix)) return true;
        return false;
    }
    // Builds the login: command in bytes 0 to 9, id in 10 to 109, name in 110 to 124, role in 125,
    // with spaces where the name is shorter than 15. With signed logins the protocol version,
    // public key, signature and relay name follow. The id must have 100 characters, as that many
    // are copied.
    std::vector<uint8_t> login(const std::string& id, const std::string& name, char role) const {
        std::vector<uint8_t> m(126, ' ');
        std::memcpy(m.data(), "authent   ", 10);
        std::memcpy(m.data() + 10, id.data(), 100);
        std::memcpy(m.data() + 110, name.data(), std::min<size_t>(name.size(), 15));
        m[125] = static_cast<uint8_t>(role);
#ifdef ATTACK_BENCH_KEYS
        // The challenge has to be among the stored messages by now, otherwise the signature is
        // made over zeros. Callers wait for "toauthent" before they call this. The challenge's
        // hexadecimal text begins after the ten-byte command.
        std::array<uint8_t, relay::kChallengeLength> challenge{};
        for (const auto& message : messages)
            if (relay::startsWith(message.data(), message.size(), "challenge"))
                relay::parseHex(std::string(message.begin() + 10, message.end()), challenge.data(), challenge.size());
        uint8_t version[4];
        relay::putU32(version, relay::kRelayProtocolVersion);
        m.insert(m.end(), version, version + 4);
        const std::string keyText = relay::toHex(key.publicKey.data(), key.publicKey.size());
        // The same name goes into the signature and, readable, to the end of the message, and it
        // matches the address `connect` uses. The id and role signed below are likewise those
        // written into the message above.
        const std::string relayName = relay::relayNameOf("127.0.0.1", relayPort);
        const auto signature = relay::signLogin(key, challenge.data(), relayName, id, role);
        const std::string signatureText = relay::toHex(signature.data(), signature.size());
        m.insert(m.end(), keyText.begin(), keyText.end());
        m.insert(m.end(), signatureText.begin(), signatureText.end());
        m.insert(m.end(), relayName.begin(), relayName.end());
#endif
        return m;
    }
    // Connects and logs in; false when that did not happen within 5 s.
    bool join(int port, const std::string& peerId, const std::string& name, char role, const char* from = nullptr) {
        id = peerId;
        if (!connect(port, from)) return false;
        // One deadline covers both waits: if the relay takes 3 s to ask for the login, 2 s remain
        // for its answer. A connection the relay closes ends the waiting early.
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (!has("toauthent") && !closed && Clock::now() < until) {
            pump();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        transfer.enqueue(login(peerId, name, role));
        while (!has("authentic") && !closed && Clock::now() < until) {
            pump();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return has("authentic");
    }
};

// Fresh logins at a steady rate from 200 addresses, each with one of 16 keys
// where logins are signed: the connections under way and when each began.
struct Logins {
#ifdef ATTACK_BENCH_KEYS
    // `launchDue` hands these out in turn: the first login gets key 0, the sixteenth key 15 and
    // the seventeenth key 0 again. Keys repeat this way while each login brings a fresh id.
    std::vector<relay::RelayKey> keys;
    Logins() {
        for (int i = 0; i < 16; ++i) keys.push_back(relay::makeRelayKey());
    }
#endif
    // `active` and `started` run in step: entry i of one belongs to entry i of the other. Whoever
    // erases from one has to erase the same place in the other.
    std::vector<std::unique_ptr<Conn>> active;
    std::vector<Clock::time_point> started;
    const Clock::time_point begin = Clock::now();
    long launched = 0;

    // Opens the connections due by now, at most `most` under way; the count that failed to connect.
    long launchDue(int port, Clock::time_point now, double perSecond, size_t most) {
        long failed = 0;
        // The number due counts from `begin`, not from the last call, so an irregular caller still
        // keeps the rate: at 500 a second, 50 are due after 0.1 s, and if 48 were launched this
        // call opens 2. What `most` holds back stays due and is made up when places become free.
        const long due = static_cast<long>(std::chrono::duration<double>(now - begin).count() * perSecond);
        while (launched < due && active.size() < most) {
            auto conn = std::make_unique<Conn>();
#ifdef ATTACK_BENCH_KEYS
            conn->key = keys[static_cast<size_t>(launched) % keys.size()];
#endif
            const std::string from = "127.0." + std::to_string(1 + launched % 200) + ".9";
            if (conn->connect(port, from.c_str())) {
                active.push_back(std::move(conn));
                started.push_back(now);
            } else {
                ++failed;
            }
            // A failed attempt counts as launched too, so it is reported once and not retried.
            ++launched;
        }
        return failed;
    }
};

// A message for the relay to pass on: ten bytes of command, 100 of target id, then `size` bytes of
// `fill`. Calling it with `kMaxMessage - 110` therefore makes a message of exactly the largest
// size.
std::vector<uint8_t> relayBytes(const std::string& target, size_t size, char fill) {
    std::vector<uint8_t> m(110 + size, static_cast<uint8_t>(fill));
    std::memcpy(m.data(), "relay     ", 10);
    std::memcpy(m.data() + 10, target.data(), 100);
    return m;
}

// Takes a copy because it sorts. The index is p times the count, rounded down and held inside the
// list: of 4 values, 0.5 picks index 2, and 1.0 would be index 4 and becomes 3, the maximum. With
// no values it returns 0.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

// Game traffic between a host and its guests through the program's client:
// a 252-byte packet every 0.1 s each way, the clients updated 60 times a
// second as the program does.
struct Table : sigslot::has_slots {
    // One honest client and the slots its signals call. It passes what arrives on to the table
    // together with its own index.
    struct Member : sigslot::has_slots {
        Table* table = nullptr;
        int index = 0;
        std::unique_ptr<TCPRelayClient> client;
        std::string id;
        int closes = 0; // the relay closed its connection
        void onData(const std::string& sender, const char* data, unsigned int size) { table->arrived(index, sender, data, size); }
        void onClosed() { ++closes; }
    };
    // Held by pointer because the clients' signals are connected to a Member's address, which must
    // not change when the vector grows.
    std::vector<std::unique_ptr<Member>> members; // 0 the host
    std::vector<double> delaysMs;
    // `sent` counts packets the client accepted for relaying and `delivered` those that came out
    // at the other end; their difference is what the cases print as lost. The two fields below
    // count the same for packets to the host alone.
    long sent = 0, delivered = 0;
    long toHostSent = 0, toHostDelivered = 0;
    std::vector<std::vector<double>> arrivalsAtHost; // per guest, seconds since start
    Clock::time_point start;
    // A member that stops answering for pauseSeconds every 10 s, from 5 s on;
    // what it sends and receives is timed apart, as its pause delays it.
    int pausing = -1;
    double pauseSeconds = 1.5;
    // The number of pauses in a run: they begin at 5, 15, 25 s and so on, so 60 s have 6, the last
    // from 55 s on. It repeats the schedule in `play`, and the two have to change together.
    static int pausesIn(double seconds) { return seconds > 5.0 ? static_cast<int>((seconds - 5.0) / 10.0) + 1 : 0; }
    std::vector<double> pauserDelaysMs;

    void arrived(int at, const std::string& sender, const char* data, unsigned int size) {
        // Other traffic is ignored. In the `logins` case 16-byte round-trip packets pass through
        // the same clients and reach this slot too.
        if (size != 252 || std::memcmp(data, "GAME", 4) != 0) return;
        // The stamp and sender index lie where `send` wrote them. Sender and receiver are in the
        // same process and use the same clock, so the difference is the one-way delay. It includes
        // the wait for the receiver's next `update`, up to about 17 ms at 60 updates a second.
        int64_t stamp;
        int from;
        std::memcpy(&stamp, data + 4, 8);
        std::memcpy(&from, data + 12, 4);
        // Checks the index from the packet before using it, and then that this member's id is the
        // sender the relay named. A packet that fails either test does not count as delivered.
        if (from < 0 || from >= static_cast<int>(members.size()) || members[static_cast<size_t>(from)]->id != sender) return;
        ++delivered;
        toHostDelivered += at == 0;
        (at == pausing || from == pausing ? pauserDelaysMs : delaysMs).push_back(static_cast<double>(nowNs() - stamp) / 1e6);
        if (at == 0 && from > 0)
            arrivalsAtHost[static_cast<size_t>(from - 1)].push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    // Creates the host and the guests and drives them until the relay has let all of them in,
    // within 5 s. Member 0 is the host, so `guests` = 2 makes three clients.
    bool open(int port, int guests, std::mt19937_64& random) {
        for (int i = 0; i <= guests; ++i) {
            auto member = std::make_unique<Member>();
            member->table = this;
            member->index = i;
            member->id = randomId(random);
            const char* clientLog = std::getenv("BENCH_CLIENT_LOG_LEVEL");
            member->client = std::make_unique<TCPRelayClient>(member->id, i == 0 ? "Tisch" : "Gast", i == 0, clientLog ? std::atoi(clientLog) : 0);
            // The slots are connected before the client connects, so nothing it reports early is
            // missed.
            member->client->onDataReceived.connect(member.get(), &Member::onData);
            member->client->onClosed.connect(member.get(), &Member::onClosed);
            member->client->connectToRelay("127.0.0.1", port);
            members.push_back(std::move(member));
        }
        // One list per guest has to exist before traffic starts, as `arrived` writes to entry
        // `from - 1` without creating it.
        arrivalsAtHost.assign(static_cast<size_t>(guests), {});
        for (auto until = Clock::now() + std::chrono::seconds(5); Clock::now() < until;) {
            bool all = true;
            for (auto& m : members) {
                // Each client is updated on each pass, whether or not an earlier one is in yet,
                // since logins advance just through `update`.
                m->client->update();
                all = all && m->client->isAuthenticated();
            }
            if (all) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Packet layout: "GAME" in bytes 0 to 3, the time in 4 to 11, the sender's index in 12 to 15,
    // zeros after that. A packet the client refuses is not counted as sent and so does not appear
    // as lost.
    void send(int from, int to) {
        char packet[252] = {};
        std::memcpy(packet, "GAME", 4);
        const int64_t stamp = nowNs();
        std::memcpy(packet + 4, &stamp, 8);
        std::memcpy(packet + 12, &from, 4);
        if (members[static_cast<size_t>(from)]->client->relayToPeer(members[static_cast<size_t>(to)]->id, packet, sizeof packet)) {
            ++sent;
            toHostSent += to == 0;
        }
    }
    // Plays for `seconds`, then lets what is under way arrive.
    void play(double seconds, const std::function<void()>& meanwhile = {}) {
        start = Clock::now();
        const auto end = start + std::chrono::duration<double>(seconds);
        auto nextSend = start;
        auto frame = start;
        while (Clock::now() < end + std::chrono::seconds(5)) {
            const auto now = Clock::now();
            if (now < end && now >= nextSend) {
                // Moves on by fixed steps, not from the current time, so the packet rate holds
                // when a pass runs late: after a delay of 300 ms the next few passes each send a
                // round. With two guests a round is 4 packets, 40 a second.
                nextSend += std::chrono::milliseconds(100);
                for (size_t g = 1; g < members.size(); ++g) {
                    send(static_cast<int>(g), 0);
                    send(0, static_cast<int>(g));
                }
            }
            const double since = std::chrono::duration<double>(now - start).count();
            // True during the first `pauseSeconds` of each ten-second stretch counted from 5 s. At
            // 15.7 s the remainder is 0.7, below 1.5, so the member pauses; at 17 s it is 2.0 and
            // the member runs. There is no pause after `end`, so its outstanding packets can still
            // arrive.
            const bool paused = pausing >= 0 && now < end && since >= 5.0 && std::fmod(since - 5.0, 10.0) < pauseSeconds;
            for (auto& m : members)
                if (!paused || m->index != pausing) m->client->update();
            if (meanwhile) meanwhile();
            // An absolute schedule of 60 passes a second: time spent in a pass comes out of the
            // sleep, and a late pass is followed at once by the next.
            frame += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(frame);
        }
    }
    // A guest the host would give up: nothing from it for 60 s, counted to the
    // end of the run (its last 5 s let what is under way arrive).
    int guestsGivenUp(double seconds) const {
        int count = 0;
        for (const auto& arrivals : arrivalsAtHost) {
            // `last` starts at 0, so silence before a guest's first packet counts as a gap as
            // well.
            double last = 0, gap = 0;
            for (double t : arrivals) {
                gap = std::max(gap, t - last);
                last = t;
            }
            // The silence at the end: in a 60 s run a guest last heard at 4 s has a gap of 60 + 5
            // - 4 = 61 s and counts as given up. A guest never heard from counts even when the run
            // is shorter than a minute.
            gap = std::max(gap, seconds + 5.0 - last);
            count += gap >= 60.0 || arrivals.empty();
        }
        return count;
    }
};

// The relay started and an honest table, a host and `guests` guests of the
// program's own client, logged in through it: what every case plays beside.
bool startWithTable(Relay& relay, Table& table, int guests, std::mt19937_64& random, const char* name) {
    // On false the case returns 1 at once, and its destructors take down whatever was started.
    if (!relay.start({})) return false;
    if (table.open(relay.port, guests, random)) return true;
    std::fprintf(stderr, "%s: the table did not get in\n", name);
    return false;
}

// The honest table beside an attack and the relay's peak, each beside its goal.
void printHonestGoals(const char* name, const Table& table, double seconds, pid_t relay) {
    // Has to be read while the relay still runs; a spawned one is stopped when the case returns.
    const double peak = peakRssMiB(relay);
    const double p99 = percentile(table.delaysMs, 0.99);
    // Covers packets to and from a pausing guest too, while the delay figure above leaves them
    // out.
    const long lost = table.sent - table.delivered;
    const int givenUp = table.guestsGivenUp(seconds);
    std::printf("%s honest_lost=%ld (goal 0: %s) honest_delay_p99_ms=%.1f (goal < 1000: %s) guests_given_up=%d (goal 0: %s) "
                "relay_peak_mib=%.1f (goal < 32: %s)\n",
                name, lost, verdict(lost == 0), p99, verdict(p99 < 1000), givenUp, verdict(givenUp == 0), peak, verdict(peak < 32));
}

// Returns 1 just when the relay or the table could not be set up. A missed goal shows in the
// printed text and the result is still 0; the other cases do the same.
int flood(double seconds) {
    // Declared before the table, so it is destroyed after it: the clients are gone before the
    // relay is stopped.
    Relay relay;
    Table table;
    std::mt19937_64 random(7);
    if (!startWithTable(relay, table, 2, random, "flood")) return 1;
    // The flooder: our own client's wire, relaying small messages to the
    // listed host as fast as the relay takes them, in its own thread.
    std::atomic<bool> stop{false};
    // Raised when a message is queued, so at the end it includes those still in the queue.
    std::atomic<long> floodSent{0};
    const std::string hostId = table.members[0]->id;
    std::thread flooder([&] {
        Conn conn;
        conn.keepMessages = false;
#ifdef ATTACK_BENCH_KEYS
        conn.key = relay::makeRelayKey();
#endif
        // The thread has a generator of its own because sharing one between threads would be a
        // data race. Its seed differs from the table's, so the flooder does not take one of the
        // table's ids.
        std::mt19937_64 own(9);
        // If the flooder is not let in, its thread ends here; the table plays on and the flood
        // count prints as 0. It comes from another address than the table, so limits per address
        // count the two apart.
        if (!conn.join(relay.port, randomId(own), "Flut", 'C', "127.0.0.2")) return;
        const auto message = relayBytes(hostId, 100, 'f');
        while (!stop) {
            // Tops the queue up to 64 messages on each pass, so the pace is set by how fast they
            // are taken, not by this loop.
            while (conn.transfer.queuedMessages() < 64) {
                conn.transfer.enqueue(message);
                ++floodSent;
            }
            conn.pump();
            pollfd entry{conn.fd, POLLIN, 0};
            ::poll(&entry, 1, 1);
        }
    });
    table.play(seconds);
    // The flooding lasts through the whole of `play`, including the 5 s in which late packets
    // arrive. The counts are read after the join.
    stop = true;
    flooder.join();
    const double p99 = percentile(table.delaysMs, 0.99);
    const long lost = table.sent - table.delivered;
    const int givenUp = table.guestsGivenUp(seconds);
    std::printf("flood seconds=%.0f flood_messages_taken=%ld honest_sent=%ld to_host_sent=%ld to_host_delivered=%ld\n", seconds,
                floodSent.load(), table.sent, table.toHostSent, table.toHostDelivered);
    std::printf("flood honest_lost=%ld (goal 0: %s) honest_delay_p99_ms=%.1f (goal < 1000: %s) honest_delay_max_ms=%.1f "
                "guests_given_up=%d (goal 0: %s)\n",
                lost, verdict(lost == 0), p99, verdict(p99 < 1000), percentile(table.delaysMs, 1.0), givenUp, verdict(givenUp == 0));
    return 0;
}

// Measures the relay while fresh ids log in. The pair does not use `Table::play`: the honest
// figures come from round trips between its two clients, one under way at a time.
int logins(double seconds) {
    Relay relay;
    Table pair;
    std::mt19937_64 random(11);
    if (!startWithTable(relay, pair, 1, random, "logins")) return 1;
    std::atomic<bool> stop{false};
    std::atomic<long> done{0}, failed{0};
    // 30,000 fresh ids a minute: one every 2 ms, up to 64 under way.
    std::thread loginThread([&] {
        std::mt19937_64 own(13);
        Logins logins;
        std::vector<std::unique_ptr<Conn>>& active = logins.active;
        std::vector<Clock::time_point>& started = logins.started;
        while (!stop) {
            const auto now = Clock::now();
            failed += logins.launchDue(relay.port, now, 500.0, 64);
            for (size_t i = 0; i < active.size();) {
                Conn& c = *active[i];
                c.pump();
                if (c.has("toauthent") && !c.transfer.hasOutgoing() && !c.has("authentic") && c.messages.size() < 8) {
                    c.transfer.enqueue(c.login(randomId(own), "Neu", 'C'));
                    c.messages.push_back(commandBytes("sent"));
                }
                // Being let in counts as done even if the connection has closed since. A close
                // before that, or 5 s without an answer, counts as failed, together with the
                // connects `launchDue` reports.
                const bool finished = c.has("authentic") || c.closed || now - started[i] > std::chrono::seconds(5);
                if (finished) {
                    (c.has("authentic") ? done : failed)++;
                    // The next entry moves into place i, so i does not advance after an erase.
                    active.erase(active.begin() + static_cast<long>(i));
                    started.erase(started.begin() + static_cast<long>(i));
                } else {
                    ++i;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    // The honest pair: round trips as fast as they come back, the clients
    // updated every millisecond so the figure is the relay's.
    std::vector<double> rtts;
    const double cpuBefore = relay.cpuSeconds();
    const auto begin = Clock::now();
    // Both ends of the round trip. The end without `rtts` answers a packet starting with 'P', and
    // the end that has it records the one starting with 'A'.
    struct Echo : sigslot::has_slots {
        TCPRelayClient* self = nullptr;
        std::string partner;
        std::vector<double>* rtts = nullptr;
        bool back = false;
        void onData(const std::string&, const char* data, unsigned int size) {
            if (size != 16) return;
            if (data[0] == 'P') {
                // The answer is the packet itself with another first byte, so the stamp in bytes 8
                // to 15 returns to the end that wrote it.
                std::string answer(data, size);
                answer[0] = 'A';
                self->relayToPeer(partner, answer.data(), 16);
            } else if (rtts) {
                int64_t stamp;
                std::memcpy(&stamp, data + 8, 8);
                rtts->push_back(static_cast<double>(nowNs() - stamp) / 1e6);
                back = true;
            }
        }
    } ping, echo;
    ping.self = pair.members[0]->client.get();
    ping.partner = pair.members[1]->id;
    ping.rtts = &rtts;
    echo.self = pair.members[1]->client.get();
    echo.partner = pair.members[0]->id;
    pair.members[0]->client->onDataReceived.connect(&ping, &Echo::onData);
    pair.members[1]->client->onDataReceived.connect(&echo, &Echo::onData);
    auto nextPing = begin;
    bool waiting = false;
    while (Clock::now() - begin < std::chrono::duration<double>(seconds)) {
        // A new ping waits for the last answer. An unanswered one is given up 30 s after
        // `nextPing`, about 30.05 s after it was sent, and then leaves no entry in `rtts`.
        if (!waiting || ping.back || Clock::now() - nextPing > std::chrono::seconds(30)) {
            if (Clock::now() >= nextPing) {
                char packet[16] = {'P'};
                const int64_t stamp = nowNs();
                std::memcpy(packet + 8, &stamp, 8);
                ping.back = false;
                pair.members[0]->client->relayToPeer(pair.members[1]->id, packet, 16);
                waiting = true;
                // At least 50 ms between pings, so at most 20 round trips a second are measured.
                nextPing = Clock::now() + std::chrono::milliseconds(50);
            }
        }
        for (auto& m : pair.members) m->client->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
    // Taken right after `wall` and before the login thread is stopped, so both cover the same span
    // under load. 6 s of processor time in 60 s make a share of 10 percent.
    const double cpu = relay.cpuSeconds() - cpuBefore;
    stop = true;
    loginThread.join();
    const double perMinute = static_cast<double>(done.load()) * 60.0 / wall;
    const double cpuShare = 100.0 * cpu / wall;
    const double p99 = percentile(rtts, 0.99);
    std::printf("logins seconds=%.0f logins_done=%ld failed=%ld per_minute=%.0f round_trips=%zu rtt_p50_ms=%.2f rtt_max_ms=%.1f\n",
                wall, done.load(), failed.load(), perMinute, rtts.size(), percentile(rtts, 0.5), percentile(rtts, 1.0));
    std::printf("logins relay_cpu=%.1f%% of a core (goal < 20: %s) honest_rtt_p99_ms=%.2f (goal < 50: %s)\n", cpuShare,
                verdict(cpuShare < 20), p99, verdict(p99 < 50));
    return 0;
}

// Connections gone without a goodbye: the peer's side answers with a reset.
void resetClose(Conn& conn) {
    // Lingering switched on with a time of 0 makes the close drop unsent data and send a reset
    // instead of the usual ending.
    const linger abort{1, 0};
    setsockopt(conn.fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(conn.fd);
    // Keeps the destructor from closing the same number again, which might belong to another
    // socket by then.
    conn.fd = -1;
    conn.closed = true;
}

// A hostile peer's identity: its id and, where logins are signed, its key,
// kept when it comes back.
struct Identity {
    std::string id;
#ifdef ATTACK_BENCH_KEYS
    // Made with the object, so each identity has a key of its own and keeps it when it logs in
    // again.
    relay::RelayKey key = relay::makeRelayKey();
#endif
    explicit Identity(std::mt19937_64& random) : id(randomId(random)) {}
};

// A hostile connection: logs in from `from` as `who`.
std::unique_ptr<Conn> hostileConn(int port, const Identity& who, const std::string& from, char role, const std::string& name) {
    auto conn = std::make_unique<Conn>();
    conn->keepMessages = false;
#ifdef ATTACK_BENCH_KEYS
    conn->key = who.key;
#endif
    // The login runs with acknowledging still on; callers switch it off afterwards, so the relay
    // finishes the login first. This may block for up to 5 s and gives null when the relay does
    // not let the connection in.
    if (!conn->join(port, who.id, name, role, from.c_str())) return nullptr;
    return conn;
}

// 16 listed hosts, 64 list askers that never answer, and 256 connections from
// 64 addresses that take one transfer and acknowledge none, each writing the
// largest messages to the next: one under way to each, one waiting for it
// and one held back from it. Closed ones come back. An honest table plays.
int memory(double seconds) {
    Relay relay;
    Table table;
    std::mt19937_64 random(17);
    if (!startWithTable(relay, table, 2, random, "memory")) return 1;
    const double idleMiB = relay.idleMiB;
    // Their identities are temporary, so unlike the holders these are not brought back when the
    // relay closes them.
    std::vector<std::unique_ptr<Conn>> hosts, askers;
    for (int i = 0; i < 16; ++i)
        if (auto c = hostileConn(relay.port, Identity(random), "127.0.1.1", 'S', "Langer Tisch " + std::to_string(i))) hosts.push_back(std::move(c));
    for (int i = 0; i < 64; ++i)
        if (auto c = hostileConn(relay.port, Identity(random), "127.0.2.1", 'C', "Frager")) askers.push_back(std::move(c));
    constexpr int kHolders = 256;
    std::vector<Identity> holderIds;
    std::vector<std::string> holderFrom;
    std::vector<std::unique_ptr<Conn>> holders(kHolders);
    for (int i = 0; i < kHolders; ++i) {
        holderIds.emplace_back(random);
        holderFrom.push_back("127.3." + std::to_string(1 + i / 4) + ".1");
    }
    // A message from holder i to the next one, with holder 255 writing to holder 0. Together with
    // its 110 bytes of header it is exactly the largest size.
    const auto large = [&](int i) { return relayBytes(holderIds[static_cast<size_t>((i + 1) % kHolders)].id, relay::kMaxMessage - 110, 'm'); };
    // Starts at -256 so that the first round of joins brings it to 0 and just later ones count as
    // returns.
    long rejoined = -kHolders;
    // All are in before the first writes: a message to an id not yet in is a fault.
    const auto keepHolding = [&] {
        std::vector<int> back;
        for (int i = 0; i < kHolders; ++i) {
            auto& holder = holders[static_cast<size_t>(i)];
            if (holder && !holder->closed) continue;
            // The new connection is made before the assignment destroys the old one, so the
            // bench's end of a closed connection stays open until its successor is in or has
            // failed.
            holder = hostileConn(relay.port, holderIds[static_cast<size_t>(i)], holderFrom[static_cast<size_t>(i)], 'C', "Halter");
            if (!holder) continue;
            ++rejoined;
            holder->acknowledges = false;
            back.push_back(i);
        }
        // A second pass, so that the targets of those who came back in this round are in before
        // anything is queued for them.
        for (const int i : back)
            for (int k = 0; k < 3; ++k) holders[static_cast<size_t>(i)]->transfer.enqueue(large(i));
    };
    keepHolding();
    const auto question = commandBytes("listserver");
    // A complete transfer built by hand, as the askers bypass `transfer` for writing: a begin
    // frame with the checksum at byte 10 and the length at byte 14, a segment frame with the
    // question, and an end frame. The same bytes serve each asker and each repetition, so they are
    // built once.
    std::vector<uint8_t> begin = commandBytes("begin");
    begin.resize(18);
    relay::putU32(begin.data() + 10, relay::crc32(question.data(), question.size()));
    relay::putU32(begin.data() + 14, static_cast<uint32_t>(question.size()));
    std::vector<uint8_t> segment = commandBytes("segm");
    segment.insert(segment.end(), question.begin(), question.end());
    std::vector<uint8_t> askBytes = frameBytes(begin);
    for (const auto& f : {frameBytes(segment), frameBytes(commandBytes("end"))}) askBytes.insert(askBytes.end(), f.begin(), f.end());
    std::atomic<bool> stop{false};
    std::thread attack([&] {
        auto lastChurn = Clock::now();
        while (!stop) {
            for (auto& asker : askers) {
                asker->sendRaw(askBytes);
                uint8_t sink[65536];
                // Empties the socket without decoding anything, so the relay can go on writing
                // while its list answers get no acknowledgement.
                while (::recv(asker->fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {}
            }
            for (auto& c : hosts) c->pump();
            for (auto& holder : holders)
                if (holder) holder->pump();
            // Closed holders are looked for twice a second. A login that has to wait holds up the
            // whole loop, the askers' questions included.
            if (Clock::now() - lastChurn > std::chrono::milliseconds(500)) {
                keepHolding();
                lastChurn = Clock::now();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    table.play(seconds);
    stop = true;
    attack.join();
    const double peak = peakRssMiB(relay.pid);
    int open = 0;
    for (auto& holder : holders) open += holder && !holder->closed;
    const double p99 = percentile(table.delaysMs, 0.99);
    const long lost = table.sent - table.delivered;
    std::printf("memory seconds=%.0f holders=%d from 64 addresses still_open=%d rejoined=%ld relay_idle_mib=%.1f honest_sent=%ld\n",
                seconds, kHolders, open, std::max(0L, rejoined), idleMiB, table.sent);
    std::printf("memory relay_peak_mib=%.1f under 256 connections each with a message under way, one waiting and one held "
                "(goal < 32: %s) honest_lost=%ld (goal 0: %s) honest_delay_p99_ms=%.1f (goal < 1000: %s)\n",
                peak, verdict(peak < 32), lost, verdict(lost == 0), p99, verdict(p99 < 1000));
    return 0;
}

// Forty addresses, six connections each, that take one transfer and
// acknowledge none, write the largest messages to each other as fast as the
// relay takes them, and come back when closed; an honest table plays beside.
int stall(double seconds) {
    Relay relay;
    Table table;
    std::mt19937_64 random(37);
    if (!startWithTable(relay, table, 2, random, "stall")) return 1;
    constexpr int kAddresses = 40, kPerAddress = 6, kCount = kAddresses * kPerAddress;
    std::atomic<bool> stop{false};
    std::atomic<long> rejoined{0}, sent{0};
    std::thread attack([&] {
        std::mt19937_64 own(41);
        std::vector<Identity> ids;
        for (int i = 0; i < kCount; ++i) ids.emplace_back(own);
        std::vector<std::unique_ptr<Conn>> conns(kCount);
        // Counts joins of both kinds. The loop publishes the number beyond the first 240 in
        // `rejoined`, which the other thread prints.
        long joins = 0;
        const auto join = [&](int i) {
            auto& conn = conns[static_cast<size_t>(i)];
            conn = hostileConn(relay.port, ids[static_cast<size_t>(i)], "127.2." + std::to_string(1 + i / kPerAddress) + ".1", 'C', "Steht");
            if (!conn) return;
            conn->acknowledges = false;
            ++joins;
        };
        // All are in before the first writes: a message to an id not yet in is a fault.
        for (int i = 0; i < kCount && !stop; ++i) join(i);
        while (!stop) {
            for (int i = 0; i < kCount && !stop; ++i) {
                auto& conn = conns[static_cast<size_t>(i)];
                if (!conn || conn->closed) join(i);
                if (!conn) continue;
                while (conn->transfer.queuedMessages() < 2) {
                    // Picks one of the other 239 and not itself: the random part is 0 to 238, so
                    // connection 5 reaches from 6 round to (5 + 1 + 238) % 240 = 4.
                    const size_t to = (static_cast<size_t>(i) + 1 + own() % (kCount - 1)) % kCount;
                    conn->transfer.enqueue(relayBytes(ids[to].id, relay::kMaxMessage - 110, 's'));
                    ++sent;
                }
                conn->pump();
            }
            rejoined = std::max(0L, joins - kCount);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    table.play(seconds);
    stop = true;
    attack.join();
    std::printf("stall seconds=%.0f never_acknowledging=%d from %d addresses largest_messages_sent=%ld closed_and_back=%ld honest_sent=%ld\n",
                seconds, kCount, kAddresses, sent.load(), rejoined.load(), table.sent);
    printHonestGoals("stall", table, seconds, relay.pid);
    return 0;
}

// Logins from 1,000 addresses, 100 a second, each saying it is connected to
// one of 40 receivers that take one transfer and acknowledge none, parking
// messages at six of them and leaving at once with a reset; the receivers
// come back when closed. An honest table plays beside them.
int departures(double seconds) {
    Relay relay;
    Table table;
    std::mt19937_64 random(43);
    if (!startWithTable(relay, table, 2, random, "departures")) return 1;
    constexpr int kSinks = 40, kAddresses = 1000;
    std::atomic<bool> stop{false};
    std::atomic<long> logins{0}, leftParked{0}, failed{0};
    std::thread attack([&] {
        std::mt19937_64 own(47);
        std::vector<Identity> sinkIds;
        for (int i = 0; i < kSinks; ++i) sinkIds.emplace_back(own);
        std::vector<std::unique_ptr<Conn>> sinks(kSinks);
        // Brings back receivers that are missing or closed, under their old ids so that messages
        // to them still have a target. Each stops acknowledging once it is in.
        const auto keepSinks = [&] {
            for (int i = 0; i < kSinks; ++i) {
                auto& sink = sinks[static_cast<size_t>(i)];
                if (sink && !sink->closed) continue;
                sink = hostileConn(relay.port, sinkIds[static_cast<size_t>(i)], "127.6." + std::to_string(1 + i) + ".1", 'C', "Senke");
                if (sink) sink->acknowledges = false;
            }
        };
        keepSinks();
        // One short-lived connection. `sink` is the receiver its notice names and the first of the
        // six it writes to; the two flags keep the login and the messages from being queued twice.
        struct Leaver {
            std::unique_ptr<Conn> conn;
            Clock::time_point started;
            int sink = 0;
            bool loggedIn = false, sent = false;
        };
        std::vector<Leaver> leavers;
        const std::string part(15800, 'p');
        const auto begin = Clock::now();
        auto lastSinkCheck = begin;
        long launched = 0;
        while (!stop) {
            const auto now = Clock::now();
            const long due = static_cast<long>(std::chrono::duration<double>(now - begin).count() * 100.0);
            while (launched < due && leavers.size() < 128) {
                Leaver leaver{std::make_unique<Conn>(), now, static_cast<int>(own() % kSinks)};
                leaver.conn->keepMessages = true;
#ifdef ATTACK_BENCH_KEYS
                leaver.conn->key = relay::makeRelayKey();
#endif
                leaver.conn->id = randomId(own);
                const int a = static_cast<int>(launched % kAddresses);
                const std::string from = "127.7." + std::to_string(a / 250) + "." + std::to_string(1 + a % 250);
                // Counted before the connect, so a failed one moves on to the next address instead
                // of repeating this one.
                ++launched;
                if (!leaver.conn->connect(relay.port, from.c_str())) {
                    ++failed;
                    continue;
                }
                leavers.push_back(std::move(leaver));
            }
            for (size_t i = 0; i < leavers.size();) {
                Leaver& l = leavers[i];
                Conn& c = *l.conn;
                c.pump();
                if (c.has("toauthent") && !l.loggedIn) {
                    c.transfer.enqueue(c.login(c.id, "Geht", 'C'));
                    l.loggedIn = true;
                }
                if (c.has("authentic") && !l.sent) {
                    std::string notice(280, '\0');
                    // The notice carries the receiver's id in bytes 100 to 199, behind the 110
                    // bytes of relay header that address the message to the same receiver.
                    std::memcpy(notice.data() + 100, sinkIds[static_cast<size_t>(l.sink)].id.data(), 100);
                    notice[213] = 3;
                    auto message = relayBytes(sinkIds[static_cast<size_t>(l.sink)].id, 0, 0);
                    message.insert(message.end(), notice.begin(), notice.end());
                    c.transfer.enqueue(message);
                    // Six neighbouring receivers, wrapping at 40: from 38 they are 38, 39, 0, 1, 2
                    // and 3.
                    for (int k = 0; k < 6; ++k)
                        c.transfer.enqueue(relayBytes(sinkIds[static_cast<size_t>((l.sink + k) % kSinks)].id, part.size(), 'p'));
                    l.sent = true;
                    ++logins;
                }
                const bool parked = l.sent && !c.transfer.hasOutgoing();
                if (parked || c.closed || now - l.started > std::chrono::seconds(2)) {
                    leftParked += parked;
                    // A connection that sent its messages but did not get rid of them in time is
                    // counted neither here nor in `leftParked`.
                    if (!parked && !l.sent) ++failed;
                    resetClose(c);
                    leavers.erase(leavers.begin() + static_cast<long>(i));
                } else {
                    ++i;
                }
            }
            for (auto& sink : sinks)
                if (sink) sink->pump();
            if (now - lastSinkCheck > std::chrono::milliseconds(500)) {
                keepSinks();
                lastSinkCheck = now;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    table.play(seconds);
    stop = true;
    attack.join();
    std::printf("departures seconds=%.0f from %d addresses logins=%ld left_with_all_parked=%ld failed=%ld at %d receivers acknowledging none honest_sent=%ld\n",
                seconds, kAddresses, logins.load(), leftParked.load(), failed.load(), kSinks, table.sent);
    printHonestGoals("departures", table, seconds, relay.pid);
    return 0;
}

// One address: a receiver that acknowledges once every 45 s, and 240
// connections that log in, park the largest message at it and reset, again
// and again; an honest table plays beside them.
int resets(double seconds) {
    Relay relay;
    Table table;
    std::mt19937_64 random(19);
    if (!startWithTable(relay, table, 2, random, "resets")) return 1;
    std::atomic<bool> stop{false};
    std::atomic<long> parked{0}, resetCount{0};
    std::thread attack([&] {
        std::mt19937_64 own(23);
        Conn slow;
        slow.keepMessages = false;
#ifdef ATTACK_BENCH_KEYS
        slow.key = relay::makeRelayKey();
        // One key for the 240 connections that come and go, while each of them logs in with a
        // fresh id.
        const relay::RelayKey key = relay::makeRelayKey();
#endif
        if (!slow.join(relay.port, randomId(own), "Langsam", 'C', "127.0.0.3")) return;
        // Switched off after the login, so from here on what the relay sends stays unread. `pump`
        // still writes what is pending.
        slow.readAnything = false;
        auto slowRead = Clock::now();
        const auto message = relayBytes(slow.id, relay::kMaxMessage - 110, 'r');
        struct Attacker {
            std::unique_ptr<Conn> conn;
            Clock::time_point started;
            bool sent = false;
        };
        std::vector<Attacker> attackers;
        while (!stop) {
            const auto now = Clock::now();
            if (now - slowRead >= std::chrono::seconds(45)) {
                // Reading is on for one `pump`, which takes what has arrived and acknowledges it,
                // then off for another 45 s.
                slow.readAnything = true;
                slow.pump();
                slow.readAnything = false;
                slowRead = now;
            }
            slow.pump();
            while (attackers.size() < 240) {
                Attacker a{std::make_unique<Conn>(), now, false};
                a.conn->keepMessages = true;
#ifdef ATTACK_BENCH_KEYS
                a.conn->key = key;
#endif
                a.conn->id = randomId(own);
                // A refused connect ends the filling for this pass, and the next pass tries again,
                // instead of looping here.
                if (!a.conn->connect(relay.port, "127.0.0.3")) break;
                attackers.push_back(std::move(a));
            }
            for (size_t i = 0; i < attackers.size();) {
                Attacker& a = attackers[i];
                Conn& c = *a.conn;
                c.pump();
                if (c.has("toauthent") && !c.has("sent")) {
                    c.transfer.enqueue(c.login(c.id, "Wieder", 'C'));
                    // A note for the check above, so the login is queued once.
                    c.messages.push_back(commandBytes("sent"));
                }
                if (c.has("authentic") && !a.sent) {
                    c.transfer.enqueue(message);
                    a.sent = true;
                }
                const bool taken = a.sent && !c.transfer.hasOutgoing();
                // A connection gets one second to log in and hand over its message. Whether it
                // managed that or not it is reset, and the next pass opens a new one in its place.
                if (taken || c.closed || now - a.started > std::chrono::seconds(1)) {
                    parked += taken;
                    ++resetCount;
                    resetClose(c);
                    attackers.erase(attackers.begin() + static_cast<long>(i));
                } else {
                    ++i;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    table.play(seconds);
    stop = true;
    attack.join();
    const double p99 = percentile(table.delaysMs, 0.99);
    const long lost = table.sent - table.delivered;
    std::printf("resets seconds=%.0f connections_reset=%ld largest_messages_parked=%ld honest_sent=%ld relay_peak_mib=%.1f\n", seconds,
                resetCount.load(), parked.load(), table.sent, peakRssMiB(relay.pid));
    std::printf("resets honest_lost=%ld (goal 0: %s) honest_delay_p99_ms=%.1f (goal < 1000: %s) honest_delay_max_ms=%.1f "
                "guests_given_up=%d\n",
                lost, verdict(lost == 0), p99, verdict(p99 < 1000), percentile(table.delaysMs, 1.0), table.guestsGivenUp(seconds));
    return 0;
}

// 280 logins a second (84,000 in 300 s) from 200 addresses, each writing a
// connection notice to one receiver, a host of the program's own client at
// a table, and leaving; the relay's memory and processor time.
int leaves(double seconds) {
    Relay relay;
    Table table;
    std::mt19937_64 random(29);
    if (!startWithTable(relay, table, 1, random, "leaves")) return 1;
    // Read after the table is in, so unlike `Relay::idleMiB` it includes the honest connections.
    const double idleMiB = peakRssMiB(relay.pid);
    const std::string receiver = table.members[0]->id;
    std::atomic<bool> stop{false};
    std::atomic<long> done{0}, failed{0};
    std::thread loginThread([&] {
        std::mt19937_64 own(31);
        std::string notice(280, '\0');
        std::memcpy(notice.data() + 100, receiver.data(), 100);
        notice[213] = 1;
        // The notice is the same for each login, so it is built once before the loop.
        auto message = relayBytes(receiver, 0, 0);
        message.insert(message.end(), notice.begin(), notice.end());
        Logins logins;
        std::vector<std::unique_ptr<Conn>>& active = logins.active;
        std::vector<Clock::time_point>& started = logins.started;
        while (!stop) {
            const auto now = Clock::now();
            failed += logins.launchDue(relay.port, now, 280.0, 128);
            for (size_t i = 0; i < active.size();) {
                Conn& c = *active[i];
                c.pump();
                if (c.has("toauthent") && !c.has("sent")) {
                    c.transfer.enqueue(c.login(randomId(own), "Kommt", 'C'));
                    c.messages.push_back(commandBytes("sent"));
                }
                if (c.has("authentic") && !c.has("noticed")) {
                    c.transfer.enqueue(message);
                    // With this note and "sent" each connection goes through its three steps in
                    // order: login, notice, leaving.
                    c.messages.push_back(commandBytes("noticed"));
                }
                const bool left = c.has("noticed") && !c.transfer.hasOutgoing();
                if (left || c.closed || now - started[i] > std::chrono::seconds(5)) {
                    (left ? done : failed)++;
                    // Destroying the connection is the leaving: its destructor closes the socket
                    // in the ordinary way, without the forced reset of `resetClose`.
                    active.erase(active.begin() + static_cast<long>(i));
                    started.erase(started.begin() + static_cast<long>(i));
                } else {
                    ++i;
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    const double cpuBefore = relay.cpuSeconds();
    const auto begin = Clock::now();
    table.play(seconds);
    // The measured time includes the 5 s `play` adds at the end, as does the processor time, and
    // the logins go on through them. A run of 60 s is divided by about 65.
    const double wall = std::chrono::duration<double>(Clock::now() - begin).count();
    const double cpu = relay.cpuSeconds() - cpuBefore;
    stop = true;
    loginThread.join();
    const double peak = peakRssMiB(relay.pid);
    const double cpuShare = 100.0 * cpu / wall;
    std::printf("leaves seconds=%.0f logins_done=%ld failed=%ld relay_idle_mib=%.1f honest_lost=%ld honest_delay_p99_ms=%.1f\n",
                seconds, done.load(), failed.load(), idleMiB, table.sent - table.delivered, percentile(table.delaysMs, 0.99));
    std::printf("leaves relay_peak_mib=%.1f (goal < 32: %s) relay_cpu=%.1f%% of a core (goal < 20: %s)\n", peak, verdict(peak < 32),
                cpuShare, verdict(cpuShare < 20));
    return 0;
}

// Connections that never log in, one from each of 150 addresses, each
// announcing the largest transfer and sending nothing more. A closed one
// comes back from its address 100 ms later and announces again.
struct Announcers {
    static constexpr int kAddresses = 150;
    std::atomic<bool> stop{false};
    std::atomic<long> announced{0}, closedAndBack{0}, failed{0};
    std::thread thread;
    void start(int port) {
        // The thread works on this object through `this`, so the object has to stay in place until
        // `finish` has joined it.
        thread = std::thread([this, port] {
            std::vector<uint8_t> begin = commandBytes("begin");
            // The begin frame has 18 bytes: the command, a checksum field left at zero and the
            // announced length at byte 14. No segment follows it.
            begin.resize(18);
            relay::putU32(begin.data() + 14, relay::kMaxMessage);
            const std::vector<uint8_t> bytes = frameBytes(begin);
            std::vector<std::unique_ptr<Conn>> conns(kAddresses);
            // Starts at the present, so the first pass opens all the connections without the wait
            // of 100 ms.
            std::vector<Clock::time_point> backAt(kAddresses, Clock::now());
            while (!stop) {
                const auto now = Clock::now();
                for (int i = 0; i < kAddresses && !stop; ++i) {
                    auto& conn = conns[static_cast<size_t>(i)];
                    if (conn && !conn->closed) {
                        // The pump is here to notice that the relay has closed the connection,
                        // which starts the wait for this address.
                        conn->pump();
                        if (conn->closed) backAt[static_cast<size_t>(i)] = now + std::chrono::milliseconds(100);
                        continue;
                    }
                    if (now < backAt[static_cast<size_t>(i)]) continue;
                    closedAndBack += conn != nullptr;
                    conn = std::make_unique<Conn>();
                    conn->keepMessages = false;
                    const std::string from = "127.8." + std::to_string(1 + i) + ".1";
                    if (!conn->connect(port, from.c_str())) {
                        ++failed;
                        conn->closed = true;
                        backAt[static_cast<size_t>(i)] = now + std::chrono::milliseconds(100);
                        continue;
                    }
                    conn->sendRaw(bytes);
                    ++announced;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    // Can be called twice, as happens when a case calls it before the destructor does. The thread
    // has to be joined before it is destroyed, since destroying a running `std::thread` ends the
    // program.
    void finish() {
        stop = true;
        if (thread.joinable()) thread.join();
    }
    ~Announcers() { finish(); }
};

// The announcing connections beside an honest table.
int announcing(double seconds) {
    Relay relay;
    Table table;
    std::mt19937_64 random(53);
    if (!startWithTable(relay, table, 2, random, "announce")) return 1;
    Announcers announcers;
    announcers.start(relay.port);
    const double cpuBefore = relay.cpuSeconds();
    const auto begin = Clock::now();
    table.play(seconds);
    // Read before the announcers are stopped, so the share covers their load and the honest
    // table's together.
    const double cpuShare = 100.0 * (relay.cpuSeconds() - cpuBefore) / std::chrono::duration<double>(Clock::now() - begin).count();
    announcers.finish();
    std::printf("announce seconds=%.0f never_logging_in=%d addresses announced=%ld closed_and_back=%ld failed=%ld honest_sent=%ld "
                "relay_cpu=%.1f%% of a core\n",
                seconds, Announcers::kAddresses, announcers.announced.load(), announcers.closedAndBack.load(),
                announcers.failed.load(), table.sent, cpuShare);
    printHonestGoals("announce", table, seconds, relay.pid);
    return 0;
}

// The announcing connections beside an honest table whose first guest stops
// answering for 1.5 s every 10 s, as a program that is stopped a moment does.
int pausedReceiver(double seconds) {
    Relay relay;
    Table table;
    std::mt19937_64 random(59);
    if (!startWithTable(relay, table, 2, random, "pause")) return 1;
    // Has to be set before `play`. Member 1 is the first guest; from now on the delays to and from
    // it are collected in `pauserDelaysMs`.
    table.pausing = 1;
    Announcers announcers;
    announcers.start(relay.port);
    table.play(seconds);
    announcers.finish();
    const int closes = table.members[1]->closes;
    std::printf("pause seconds=%.0f pauses=%d of %.1f s never_logging_in=%d addresses announced=%ld closed_and_back=%ld "
                "paused_receiver_delay_max_ms=%.1f honest_sent=%ld\n",
                seconds, Table::pausesIn(seconds), table.pauseSeconds, Announcers::kAddresses, announcers.announced.load(),
                announcers.closedAndBack.load(), percentile(table.pauserDelaysMs, 1.0), table.sent);
    // The delays to and from the pausing guest include its pauses: the others' are the honest figures.
    printHonestGoals("pause", table, seconds, relay.pid);
    std::printf("pause paused_receiver_closed=%d (goal 0: %s)\n", closes, verdict(closes == 0));
    return 0;
}

// Runs the case named, or the series for "attack", and returns how many could not be set up.
// Missed goals don't count, and an unknown name runs nothing and gives 0.
int run(const std::string& what, double seconds) {
    Logger::instance().setQuiet(std::getenv("BENCH_CLIENT_LOG_LEVEL") == nullptr);
    // Without this, a write to a connection the relay has closed could end the bench. `Conn` asks
    // for the same on each send, but this covers the other writers in the process as well.
    std::signal(SIGPIPE, SIG_IGN);
    if (seconds <= 0) seconds = 60;
    std::printf("load: ");
    // `uptime` writes to the same output from a process of its own, so the label has to be flushed
    // first to appear before it.
    std::fflush(stdout);
    std::system("uptime");
    int failures = 0;
    // "attack" runs every row at 400 connections and 400 from one address, then again at the relay's defaults.
    for (const bool defaults : {false, true}) {
        if (defaults && what != "attack") break;
        // Set before the cases run, as `Relay::start` reads it. The environment variable lets a
        // single case run at the relay's defaults too.
        atDefaultLimits = defaults || std::getenv("BENCH_RELAY_DEFAULT_LIMITS") != nullptr;
        std::printf("limits: %s\n", std::getenv("BENCH_RELAY_PORT") ? "those of the relay attached to"
                                     : atDefaultLimits             ? "the relay's defaults"
                                                                   : "400 connections, 400 from one address");
        std::fflush(stdout);
        if (what == "flood" || what == "attack") failures += flood(seconds);
        if (what == "logins" || what == "attack") failures += logins(seconds);
        // At most 20 s, whatever was asked for: 60 becomes 20, and 10 stays 10.
        if (what == "memory" || what == "attack") failures += memory(std::min(seconds, 20.0));
        if (what == "resets" || what == "attack") failures += resets(seconds);
        if (what == "stall" || what == "attack") failures += stall(seconds);
        if (what == "departures" || what == "attack") failures += departures(seconds);
        if (what == "announce" || what == "attack") failures += announcing(seconds);
        if (what == "pause" || what == "attack") failures += pausedReceiver(seconds);
        // Runs just when asked for by name; "attack" leaves it out.
        if (what == "leaves") failures += leaves(seconds);
        std::fflush(stdout);
    }
    std::printf("load: ");
    std::fflush(stdout);
    std::system("uptime");
    return failures;
}

} // namespace attackbench
