// The relay client's receiving side: arbitrary bytes as the server's stream
// (framing, transfers, acknowledgements and the messages inside them).
#include "Logger.h"
#include "TCPRelayClient.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Velkor::Logger::instance().setQuiet(true);
    Velkor::TCPRelayClient client(std::string(100, '1'), "Fuzz", false, 0);
    // The first byte picks how the stream is cut into receives.
    const size_t piece = size ? 1 + data[0] % 64 * 37 : 1;
    for (size_t at = size ? 1 : 0; at < size; at += piece)
        client.feedStream(data + at, std::min(piece, size - at));
    return 0;
}
