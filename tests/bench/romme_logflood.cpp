// The host's log under a flood: the romme-relay server as its own process,
// a host socket as the program runs it (its logger set as the program sets
// it, writing logs/logfile.log in a fresh user folder), and 16 connections
// from one address, in a child process, relaying too-short packets to the
// host as fast as the relay takes them. Prints the log's growth beside its
// goal, and the relay's own log (at its most talkative level) beside it.
//   bench_romme_logflood [seconds]   (30)
#include "FreePort.h"
#include "Logger.h"
#include "TCPRelaySocket.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFlooders = 16;

std::string idOf(int index) {
    std::string id(100, '7');
    std::snprintf(id.data() + 90, 11, "%010u", static_cast<unsigned>(index + 1));
    return id;
}

uintmax_t sizeOf(const std::filesystem::path& path) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// The flooders: logged in, each keeps a few too-short packets on their way.
[[noreturn]] void flood(int port, const std::string& hostId, double seconds) {
    Velkor::Logger::instance().setQuiet(true);
    std::vector<std::unique_ptr<Velkor::TCPRelayClient>> clients;
    for (int i = 0; i < kFlooders; ++i) {
        clients.push_back(std::make_unique<Velkor::TCPRelayClient>(idOf(i), "Flut", false, 0));
        clients.back()->connectToRelay("127.0.0.1", port);
    }
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        for (auto& client : clients) {
            if (client->isAuthenticated() && !client->hasOutgoingWork()) client->relayToPeer(hostId, "xy", 2);
            client->update();
        }
    }
    std::_Exit(0);
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
    std::signal(SIGPIPE, SIG_IGN);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench-logflood-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "user");
    const int port = freePort();
    const std::string server = std::string(CG_BINARY_DIR) + "/bin/romme-relay/romme-relay";
    const std::string relayLog = (folder / "relay.log").string();
    std::vector<std::string> args = {server, "--port", std::to_string(port), "--log-level", "3", "--log-file", relayLog,
                                     "--max-connections", "400", "--max-per-address", "400",
                                     "--owners", (folder / "owners.txt").string()};
    std::vector<char*> argv2;
    for (auto& a : args) argv2.push_back(a.data());
    argv2.push_back(nullptr);
    pid_t relay = 0;
    if (posix_spawn(&relay, server.c_str(), nullptr, nullptr, argv2.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", server.c_str());
        return 1;
    }
    // Until the relay listens.
    for (const auto bound = Clock::now() + std::chrono::seconds(10); Clock::now() < bound;) {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        const bool listening = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(probe);
        if (listening) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    // The host, logging as the program does.
    Velkor::Logger& logger = Velkor::Logger::instance();
    logger.setQuiet(false);
    logger.setThreshold(25, 0x0F);
    logger.setFolder((folder / "user").wstring());
    const std::filesystem::path log = folder / "user" / "logs" / "logfile.log";
    Velkor::RelayGameInfo game;
    const std::string hostId = idOf(99);
    Velkor::TCPRelayServerSocket host(hostId, "Tisch", &game);
    long relayed = 0;
    struct Counter : sigslot::has_slots {
        long* count;
        void onData(const std::string&, const char*, unsigned int) { ++*count; }
    } counter;
    counter.count = &relayed;
    host.connect("127.0.0.1", port);
    host.onDataReceived.connect(&counter, &Counter::onData);
    const auto loginBound = Clock::now() + std::chrono::seconds(5);
    while (!host.isAuthenticated() && Clock::now() < loginBound) host.update();
    const uintmax_t before = sizeOf(log) + sizeOf(log.string() + ".1");

    const pid_t flooder = fork();
    if (flooder == 0) flood(port, hostId, seconds);
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds + 1.0);
    while (Clock::now() < end) {
        host.update();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    waitpid(flooder, nullptr, 0);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    logger.setFolder(L""); // what was held back is told before the size is taken
    const uintmax_t after = sizeOf(log) + sizeOf(log.string() + ".1");
    kill(relay, SIGTERM);
    waitpid(relay, nullptr, 0);
    const uintmax_t relayBytes = sizeOf(relayLog) + sizeOf(relayLog + ".1");
    const double perMinute = static_cast<double>(after - before) / elapsed * 60.0 / 1024.0;
    std::printf("seconds=%.0f flooders=%d packets_at_host=%ld host_log_growth_kb=%.1f host_log_kb_per_minute=%.1f "
                "(goal under 1024) relay_log_kb=%.1f relay_log_kb_per_minute=%.1f\n",
                seconds, kFlooders, relayed, static_cast<double>(after - before) / 1024.0, perMinute,
                static_cast<double>(relayBytes) / 1024.0, static_cast<double>(relayBytes) / elapsed * 60.0 / 1024.0);
    // BENCH_KEEP=1 leaves the logs for a look.
    if (const char* keep = std::getenv("BENCH_KEEP"); keep && *keep == '1') std::printf("logs kept in %s\n", folder.c_str());
    else std::filesystem::remove_all(folder);
    return 0;
}
