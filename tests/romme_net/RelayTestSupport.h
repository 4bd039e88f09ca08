/*
 * Tests drive everything by polling: runUntil alternates one server update with a step supplied by
 * the test until a condition holds. That step calls RawPeer::step or updates real sockets. A raw
 * peer dials with connectTo, or waits with listen and acceptOne; its step then feeds received
 * bytes through the frame reader into the transfer endpoint and files finished messages in a list.
 * The query methods and login read that list, so a login is built after the challenge has been
 * pumped in.
 */
#pragma once
// A relay server in-process on a free loopback port, a fake clock shared by
// server and clients, and a raw peer that speaks the wire by hand.
#include "RelayProof.h"
#include "RelayServer.h"
#include "RelayTransport.h"
#include "VelkorClock.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace relaytest {

// The id is one digit repeated 100 times, which fills the id field of a login exactly, so no
// padding or cutting takes place.
inline std::string peerId(char digit) { return std::string(100, digit); }

struct RelayFixture {
    Velkor::platform::FakeClock clock;
    std::vector<std::string> serverLog;
    std::unique_ptr<Velkor::relay::RelayServer> server;

    RelayFixture() {
        clock.install();
        restartWith({});
    }
    // A fresh server on a free port, its options adjusted for one test.
    void restartWith(const std::function<void(Velkor::relay::RelayServerOptions&)>& adjust) {
        // The old server goes before the log is cleared, so a line it logs while being destroyed
        // does not show up in the next server's log.
        server.reset();
        serverLog.clear();
        Velkor::relay::RelayServerOptions options;
        // Port 0 lets the system pick a free port, which port() reports afterwards. The adjustment
        // runs later and may override this and the log level.
        options.port = 0;
        options.logLevel = 3;
        if (adjust) adjust(options);
        // Both callbacks capture this fixture, so it must stay at its address while the server
        // lives. The time is read at each call, so a test that advances clock.now is seen by the
        // running server.
        server = std::make_unique<Velkor::relay::RelayServer>(
            options, [this] { return clock.now; }, [this](int, const std::string& line) { serverLog.push_back(line); });
        server->start();
    }
    ~RelayFixture() {
        // The server is destroyed while the clock it reads is still installed.
        server.reset();
        Velkor::platform::FakeClock::uninstall();
    }
    int port() const { return server->port(); }
    bool logHas(const std::string& part) const {
        for (const auto& line : serverLog)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    // Runs server and `step` until `done` holds; false after the bound.
    // Bounded by real time, as the bytes travel through real sockets.
    bool runUntil(const std::function<bool()>& done, const std::function<void()>& step, int limitMs = 10000) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0;; ++i) {
            // The condition is tested before any work, so one that already holds returns without
            // running the server. At the deadline it is tested once more, and a condition that is
            // always false simply pumps for the whole limit.
            if (done()) return true;
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(limitMs)) return done();
            server->update(0);
            step();
            // Every twentieth pass (i = 19, 39, ...) sleeps 100 microseconds, so waiting does not
            // keep a core fully busy.
            if (i % 20 == 19) usleep(100);
        }
    }
};

// A hand-driven peer: connects (optionally from another loopback address),
// sends raw bytes or whole transfers, and collects the messages it receives.
struct RawPeer {
    Velkor::relay::RelayKey key = Velkor::relay::makeRelayKey();
    // -1 means no connection: step does nothing, acceptOne may still fill it, and the destructor
    // skips it.
    int fd = -1;
    Velkor::relay::FrameReader reader;
    Velkor::relay::TransferEndpoint transfer;
    std::vector<std::vector<uint8_t>> messages;
    std::vector<Velkor::relay::FrameResult> results;
    bool closedByPeer = false;
    // A hostile peer takes what comes and never acknowledges it.
    bool acknowledges = true;
    // The relay a login is for: the one this peer dialled, unless set.
    std::string relayName;

    bool connectTo(int port, const char* from = nullptr) {
        relayName = Velkor::relay::relayNameOf("127.0.0.1", port);
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (from) {
            // The port stays 0 from the initialisation, so only the source address is fixed and
            // the system chooses the port.
            sockaddr_in local{};
            local.sin_family = AF_INET;
            inet_pton(AF_INET, from, &local.sin_addr);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return false;
        }
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) return false;
        // Non-blocking mode comes only after connect, which would otherwise return before the
        // connection is made and be taken for a failure.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return true;
    }
    // Listens on a free port for a client to dial.
    int listenFd = -1;
    int listen() {
        listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        ::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listenFd, 4);
        // The bind used port 0, so the port actually chosen has to be read back from the socket.
        socklen_t length = sizeof address;
        getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length);
        fcntl(listenFd, F_SETFL, fcntl(listenFd, F_GETFL, 0) | O_NONBLOCK);
        return ntohs(address.sin_port);
    }
    // Meant to be polled: false means no client has dialled yet, and once one is accepted further
    // calls return true without taking another.
    bool acceptOne() {
        if (fd >= 0) return true;
        fd = ::accept(listenFd, nullptr, nullptr);
        if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
        return fd >= 0;
    }
    ~RawPeer() {
        if (fd >= 0) ::close(fd);
        if (listenFd >= 0) ::close(listenFd);
    }
    void sendRaw(const std::vector<uint8_t>& bytes) { sendRaw(bytes.data(), bytes.size()); }
    void sendRaw(const uint8_t* bytes, size_t size) {
        while (size > 0) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a signal
            // that would end the test process. A full buffer is waited out here without running
            // the server; other errors drop the rest silently.
            const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
            if (n <= 0) {
                if (errno == EAGAIN) { usleep(100); continue; }
                return;
            }
            bytes += n;
            size -= static_cast<size_t>(n);
        }
    }
    // Appends the ten '@' that end a frame, so the caller passes the frame without them.
    void sendFrame(const std::vector<uint8_t>& frame) {
        std::vector<uint8_t> bytes = frame;
        bytes.insert(bytes.end(), 10, '@');
        sendRaw(bytes);
    }
    // One step: read what arrived, answer and write what the transfer has.
    void step() {
        if (fd < 0) return;
        uint8_t buffer[65536];
        for (;;) {
            // Reads no more than the reader can hold; the loop below takes out the complete frames
            // before the next read.
            const size_t room = std::min(sizeof buffer, reader.roomLeft());
            const ssize_t n = ::recv(fd, buffer, room, 0);
            if (n == 0) closedByPeer = true;
            if (n <= 0) break;
            reader.append(buffer, static_cast<size_t>(n));
            const uint8_t* frame;
            size_t length;
            while (reader.next(frame, length)) {
                // Every frame's result is kept, so tests can also check frames that did not
                // complete a message.
                results.push_back(transfer.handleFrame(frame, length));
                if (results.back().outcome != Velkor::relay::FrameOutcome::Message) continue;
                take(transfer.message());
                if (!acknowledges) transfer.holdAck();
            }
        }
        size_t length = 0;
        while (const uint8_t* pending = transfer.pendingBytes(length)) {
            const ssize_t n = ::send(fd, pending, length, MSG_NOSIGNAL);
            if (n <= 0) break;
            // A send may take only part of the bytes; reporting the count lets the next
            // pendingBytes continue from there. What the socket refuses waits for a later step.
            transfer.bytesWritten(static_cast<size_t>(n), 0);
        }
    }
    // A bundle counts as the relayed messages in it, each as if it came alone.
    size_t bundles = 0;
    void take(const std::vector<uint8_t>& message) {
        if (!Velkor::relay::startsWith(message.data(), message.size(), "bundle")) {
            messages.push_back(message);
            return;
        }
        ++bundles;
        // After the ten-byte tag, each entry is a four-byte length and its body. With bodies of 5
        // and 3 bytes the message has 26 bytes: at goes 10, 14, 19, 23, 26 and the loop ends.
        for (size_t at = 10; at + 4 <= message.size();) {
            const uint32_t length = Velkor::relay::getU32(message.data() + at);
            at += 4;
            // Comparing with the remaining bytes avoids an overflow from adding a huge length. A
            // cut-off entry ends the unpacking, but the entries before it stay.
            if (length > message.size() - at) break;
            std::vector<uint8_t> single(10);
            std::memcpy(single.data(), "relay     ", 10);
            single.insert(single.end(), message.begin() + static_cast<long>(at), message.begin() + static_cast<long>(at + length));
            messages.push_back(std::move(single));
            at += length;
        }
    }
    // Bundles are unpacked before they are stored, so their contents are counted here under
    // "relay", while the bundles themselves are counted in bundles.
    size_t countOf(const std::string& prefix) const {
        size_t count = 0;
        for (const auto& m : messages) count += Velkor::relay::startsWith(m.data(), m.size(), prefix.c_str());
        return count;
    }
    bool hasMessage(const std::string& prefix) const {
        for (const auto& m : messages)
            if (Velkor::relay::startsWith(m.data(), m.size(), prefix.c_str())) return true;
        return false;
    }
    // The login of this program: the relay's challenge signed with this peer's key.
    std::vector<uint8_t> login(const std::string& id, const std::string& name, char role, uint32_t version = Velkor::relay::kRelayProtocolVersion) const {
        // The challenge follows the ten-byte tag as hex text. If several have arrived, the last
        // one is signed.
        std::array<uint8_t, Velkor::relay::kChallengeLength> challenge{};
        for (const auto& m : messages)
            if (Velkor::relay::startsWith(m.data(), m.size(), "challenge"))
                Velkor::relay::parseHex(std::string(m.begin() + 10, m.end()), challenge.data(), challenge.size());
        std::vector<uint8_t> m = authent(id, name, role);
        uint8_t versionBytes[4];
        Velkor::relay::putU32(versionBytes, version);
        m.insert(m.end(), versionBytes, versionBytes + 4);
        const std::string keyText = Velkor::relay::toHex(key.publicKey.data(), key.publicKey.size());
        // The id is cut to 100 characters, as in the message itself, so the signed and the sent id
        // agree. relayName is both signed and sent; changing it beforehand yields a login for
        // another relay.
        const auto signature = Velkor::relay::signLogin(key, challenge.data(), relayName, id.substr(0, 100), role);
        const std::string signatureText = Velkor::relay::toHex(signature.data(), signature.size());
        m.insert(m.end(), keyText.begin(), keyText.end());
        m.insert(m.end(), signatureText.begin(), signatureText.end());
        m.insert(m.end(), relayName.begin(), relayName.end());
        return m;
    }
    // The login of programs before keys.
    static std::vector<uint8_t> authent(const std::string& id, const std::string& name, char role, const std::string& token = {}) {
        // The 126 bytes are tag 10, id 100, name 15 and role 1. Short fields keep their spaces and
        // long ones are cut: "Anna" fills bytes 110 to 113, and the role sits at 125. A token, or
        // the fields login adds, starts at 126.
        std::vector<uint8_t> m(126, ' ');
        std::memcpy(m.data(), "authent   ", 10);
        std::memcpy(m.data() + 10, id.data(), std::min<size_t>(id.size(), 100));
        std::memcpy(m.data() + 110, name.data(), std::min<size_t>(name.size(), 15));
        m[125] = static_cast<uint8_t>(role);
        m.insert(m.end(), token.begin(), token.end());
        return m;
    }
};

} // namespace relaytest
