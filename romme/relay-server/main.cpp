// romme-relay: the relay server of Rommé's online play.
#include "RelayServer.h"

#include <csignal>
#include <cstdio>

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }
} // namespace

int main(int argc, char** argv) {
    Velkor::relay::RelayServerOptions options;
    // Which key owns which id survives a restart unless told otherwise.
    options.ownersFile = "romme-relay-owners.txt";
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

    Velkor::relay::RelayServer server(options);
    if (!server.start()) return 1;
    std::fprintf(stderr, "romme-relay listening on %s:%u\n", options.address.c_str(), server.port());
    while (!stopRequested) server.update(100);
    server.stop();
    std::fprintf(stderr, "romme-relay stopped\n");
    return 0;
}
