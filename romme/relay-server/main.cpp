// romme-relay: the relay server of Rommé's online play.
#include "Logger.h"
#include "RelayServer.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

// "$XDG_DATA_HOME/romme-relay/owners.txt", by default below
// ~/.local/share; empty (owners in memory only) without either.
std::string defaultOwnersFile() {
    std::string base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') base = data;
    else if (const char* home = std::getenv("HOME"); home && *home == '/') base = std::string(home) + "/.local/share";
    return base.empty() ? std::string() : base + "/romme-relay/owners.txt";
}
} // namespace

int main(int argc, char** argv) {
    Velkor::relay::RelayServerOptions options;
    // Which key owns which id survives a restart unless told otherwise.
    options.ownersFile = defaultOwnersFile();
    std::string message;
    if (!Velkor::relay::parseRelayOptions(std::vector<std::string>(argv + 1, argv + argc), options, message)) {
        std::fprintf(stderr, "%s\n", message.c_str());
        return message.rfind("usage:", 0) == 0 ? 0 : 2;
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    if (!options.logFile.empty()) Velkor::Logger::instance().setFile(options.logFile);
    Velkor::relay::RelayServer server(options);
    if (!server.start()) return 1;
    // Its folder is made once the relay runs, so a refused start leaves nothing behind.
    if (!options.ownersFile.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(options.ownersFile).parent_path(), ignored);
    }
    std::fprintf(stderr, "romme-relay listening on %s:%u\n", options.address.c_str(), server.port());
    if (options.ownersFile.empty()) std::fprintf(stderr, "romme-relay: no data folder; which key owns which id is kept in memory only\n");
    // A round at most every 2 ms: what arrives meanwhile is handled in
    // one round, not one wakeup and one walk over every peer per frame.
    constexpr auto kRoundSpacing = std::chrono::milliseconds(2);
    while (!stopRequested) {
        const auto started = std::chrono::steady_clock::now();
        server.update(100);
        std::this_thread::sleep_until(started + kRoundSpacing);
    }
    server.stop();
    std::fprintf(stderr, "romme-relay stopped\n");
    return 0;
}
