// Relay load: the romme-relay server as its own process, 50 loopback clients
// in pairs, each relaying a 252-byte packet (a card packet's size) to its
// partner every 0.1 s for 30 s, while one more connection floods garbage.
// Prints delivery, latency and the server's peak memory.
//   bench_romme_relay [seconds]
// The relay under attack, each figure beside its goal:
//   bench_romme_relay attack [seconds]   flood, logins, memory (at most 20 s), resets, stall, departures,
//                                        announce and pause; at 400 connections, then at the relay's defaults
//   bench_romme_relay flood|logins|memory|resets|stall|departures|announce|pause [seconds]
//                                        one row (BENCH_RELAY_DEFAULT_LIMITS=1: at the relay's defaults)
//   bench_romme_relay leaves [seconds]   84,000 logins in 300 s that write to one receiver and leave
// With BENCH_RELAY_PORT (and BENCH_RELAY_PID) set, the attack cases go to that
// running relay instead of starting their own.
#include "FreePort.h"
#include "Logger.h"
#include "TCPRelayClient.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Runs the server in its own process and all fifty clients plus the flooder on one thread. After a
// login phase, each pass of the main loop sends the packets that are due, updates each client and
// pushes more garbage. A sender writes its index, the partner's index, a sequence number and a
// time stamp into the packet; Peer::onData checks them on arrival and adds the latency to one
// vector shared by the peers. The totals are summed once the server has been stopped.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kClients = 50;
// Only the first 24 bytes carry fields: magic at 0, sender at 4, receiver at 8, sequence at 12,
// 8-byte stamp at 16. The rest is filler.
constexpr int kPacketSize = 252;
constexpr uint32_t kMagic = 0x52454c59;

int64_t nowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

// Ninety zeros followed by index + 1 in ten digits, so idOf(0) ends in 0000000001. The size 11
// includes the terminator, which lands on the string's own at position 100.
std::string idOf(int index) {
    std::string id(100, '0');
    std::snprintf(id.data() + 90, 11, "%010u", static_cast<unsigned>(index + 1));
    return id;
}

// VmHWM is the peak resident size in kB, hence the division. Yields -1 when the process entry or
// the line is absent, so call it before the process is reaped.
double peakRssMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

struct Peer : sigslot::has_slots {
    int index = 0;
    std::unique_ptr<Velkor::TCPRelayClient> client;
    uint32_t nextSeq = 0;
    uint32_t expectedSeq = 0;
    long delivered = 0, misdelivered = 0, outOfOrder = 0;
    std::vector<double>* latencies = nullptr;
    // Flipping the lowest bit pairs 0 with 1 and 6 with 7; this needs an even kClients.
    int partner() const { return index ^ 1; }
    void onData(const std::string& sender, const char* data, unsigned int size) {
        uint32_t magic, from, to, seq;
        int64_t sent;
        // Checked first, so the fixed-offset copies below stay inside the data.
        if (size != kPacketSize) { ++misdelivered; return; }
        // Copied because the buffer need not be aligned; host byte order will do, as one process
        // writes and reads the fields.
        std::memcpy(&magic, data, 4);
        std::memcpy(&from, data + 4, 4);
        std::memcpy(&to, data + 8, 4);
        std::memcpy(&seq, data + 12, 4);
        std::memcpy(&sent, data + 16, 8);
        if (magic != kMagic || static_cast<int>(to) != index || static_cast<int>(from) != partner() || sender != idOf(partner())) {
            ++misdelivered;
            return;
        }
        // Expectation follows the last arrival, so one gap counts once: 0, 1, 3, 4 gives one. A
        // swap counts three times: 0, 1, 3, 2, 4 misses at 3, 2 and 4.
        if (seq != expectedSeq) ++outOfOrder;
        expectedSeq = seq + 1;
        ++delivered;
        latencies->push_back(static_cast<double>(nowNs() - sent) / 1e6);
    }
};

} // namespace

#include "RelayAttackBench.h"

int main(int argc, char** argv) {
    // An argument that doesn't start with a digit names an attack case, handled before this run
    // starts a server.
    if (argc > 1 && !std::isdigit(static_cast<unsigned char>(argv[1][0]))) return attackbench::run(argv[1], argc > 2 ? std::atof(argv[2]) : 60.0);
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 30.0;
    Velkor::Logger::instance().setQuiet(true);
    // Otherwise writing to a connection the server has closed could end the benchmark.
    std::signal(SIGPIPE, SIG_IGN);

    const std::string server = std::string(CG_BINARY_DIR) + "/bin/romme-relay/romme-relay";
    const std::string port = std::to_string(freePort());
    // every client here comes from one loopback address
    const char* serverArgs[] = {server.c_str(), "--port", port.c_str(), "--log-level", "1", "--max-connections", "128",
                                "--max-per-address", "128", nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, server.c_str(), nullptr, nullptr, const_cast<char**>(serverArgs), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", server.c_str());
        return 1;
    }
    // Gives the server time to listen, since connectToRelay is called just once per client below.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    std::vector<double> latencies;
    // Peers live on the heap so that the address given to the signal stays valid while the vector
    // grows.
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < kClients; ++i) {
        auto peer = std::make_unique<Peer>();
        peer->index = i;
        peer->latencies = &latencies;
        peer->client = std::make_unique<Velkor::TCPRelayClient>(idOf(i), "Bench" + std::to_string(i), i % 2 == 0, 0);
        peer->client->onDataReceived.connect(peer.get(), &Peer::onData);
        peer->client->connectToRelay("127.0.0.1", std::stoi(port));
        peers.push_back(std::move(peer));
    }
    const auto allAuthenticated = [&] {
        return std::all_of(peers.begin(), peers.end(), [](const auto& p) { return p->client->isAuthenticated(); });
    };
    // Updates the clients until all are logged in, for ten seconds at most.
    for (auto start = Clock::now(); !allAuthenticated() && Clock::now() - start < std::chrono::seconds(10);) {
        for (auto& peer : peers) peer->client->update();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!allAuthenticated()) {
        std::fprintf(stderr, "not every client authenticated\n");
        // Stop and reap the server here too, or it would outlive the failed run.
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return 1;
    }

    // The flooder: garbage without end over a plain connection.
    int flooder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(port)));
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    ::connect(flooder, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Set after the blocking connect, so a full send buffer can't stall the loop that also serves
    // the clients.
    fcntl(flooder, F_SETFL, fcntl(flooder, F_GETFL, 0) | O_NONBLOCK);
    std::vector<char> garbage(16384);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919) % 251);
    bool flooderClosed = false;
    long floodBytes = 0;

    long sent = 0;
    const auto begin = Clock::now();
    const auto end = begin + std::chrono::duration<double>(seconds);
    std::vector<Clock::time_point> nextSend(kClients);
    // Staggers the first sends from 0 to 98 ms, spreading the clients over the 100 ms period
    // instead of sending in one burst.
    for (int i = 0; i < kClients; ++i) nextSend[i] = begin + std::chrono::milliseconds(2 * i);
    char packet[kPacketSize];
    std::memset(packet, 'p', sizeof packet);
    // Sending stops at the end time; three more seconds of updates let packets under way arrive
    // before they count as lost.
    while (Clock::now() < end + std::chrono::seconds(3)) {
        const auto now = Clock::now();
        for (int i = 0; i < kClients; ++i) {
            Peer& peer = *peers[i];
            if (now < end && now >= nextSend[i]) {
                // Advances from the planned time, not from now, so a late pass is caught up at one
                // packet per pass. Thirty seconds plan 300 packets per client, 15,000 in all.
                nextSend[i] += std::chrono::milliseconds(100);
                const uint32_t magic = kMagic, from = static_cast<uint32_t>(i), to = static_cast<uint32_t>(peer.partner()), seq = peer.nextSeq++;
                // Taken just before the relay call, so the latency includes the wait until the
                // receiver's data is handled.
                const int64_t stamp = nowNs();
                std::memcpy(packet, &magic, 4);
                std::memcpy(packet + 4, &from, 4);
                std::memcpy(packet + 8, &to, 4);
                std::memcpy(packet + 12, &seq, 4);
                std::memcpy(packet + 16, &stamp, 8);
                if (peer.client->relayToPeer(idOf(peer.partner()), packet, kPacketSize)) ++sent;
            }
            peer.client->update();
        }
        if (!flooderClosed) {
            // EAGAIN only means the buffer is full, and the next pass tries again; other errors
            // end the flood.
            const ssize_t n = ::send(flooder, garbage.data(), garbage.size(), MSG_NOSIGNAL);
            if (n > 0) floodBytes += n;
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) flooderClosed = true;
            char sink[4096];
            // Reading zero bytes reveals that the server closed the connection.
            const ssize_t r = ::recv(flooder, sink, sizeof sink, MSG_DONTWAIT);
            if (r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) flooderClosed = true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // Read while the server still runs; its memory figures go away with it.
    const double rss = peakRssMiB(pid);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    ::close(flooder);

    long delivered = 0, misdelivered = 0, outOfOrder = 0;
    for (auto& peer : peers) {
        delivered += peer->delivered;
        misdelivered += peer->misdelivered;
        outOfOrder += peer->outOfOrder;
    }
    std::sort(latencies.begin(), latencies.end());
    // Relies on the sort above. With ten samples, 0.5 picks index 5, the sixth smallest; the cap
    // keeps a share of 1.0 on the last element.
    const auto percentile = [&](double p) {
        return latencies.empty() ? 0.0 : latencies[std::min(latencies.size() - 1, static_cast<size_t>(p * latencies.size()))];
    };
    // server_exit is -1 when a signal ended the server instead of a normal exit.
    std::printf("seconds=%.0f flood_bytes=%ld flooder_closed=%s out_of_order=%ld p50_ms=%.2f max_ms=%.2f server_exit=%d\n",
                seconds, floodBytes, flooderClosed ? "yes" : "no", outOfOrder, percentile(0.5),
                latencies.empty() ? 0.0 : latencies.back(), WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    // Misdelivered packets are kept out of the losses: 15000 sent, 14990 delivered and 2
    // misdelivered leave 8 lost.
    std::printf("relay-load clients=%d sent=%ld delivered=%ld lost=%ld misdelivered=%ld p99_ms=%.2f server_rss_mib=%.1f\n",
                kClients, sent, delivered, sent - delivered - misdelivered, misdelivered, percentile(0.99), rss);
    return 0;
}
