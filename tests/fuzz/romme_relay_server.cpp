// The relay server's connection reader: arbitrary bytes from one peer through
// a socket pair, read, framed and handled by the real update loop.
#include "RelayServer.h"

#include <cstdint>
#include <sys/socket.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Velkor::relay;
    if (size > 200000) return 0;
    uint64_t clock = 1000;
    RelayServerOptions options;
    options.logLevel = 0;
    RelayServer server(options, [&clock] { return clock; }, [](int, const std::string&) {});
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair) != 0) return 0;
    server.adoptConnection(pair[0], 0x0100007f);
    // a second, authenticated-looking peer gives relays somewhere to go
    int other[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, other) == 0) server.adoptConnection(other[0], 0x0100007f);
    size_t at = 0;
    char sink[65536];
    for (int round = 0; round < 64 && at < size; ++round) {
        const ssize_t sent = ::send(pair[1], data + at, std::min<size_t>(size - at, 8192), MSG_NOSIGNAL);
        if (sent > 0) at += static_cast<size_t>(sent);
        server.update(0);
        while (::recv(pair[1], sink, sizeof sink, MSG_DONTWAIT) > 0) {
        }
        clock += 700;
    }
    server.update(0);
    server.stop();
    ::close(pair[1]);
    if (other[1] >= 0) ::close(other[1]);
    return 0;
}
